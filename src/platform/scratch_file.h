#pragma once
// A file written only to be read back once: an imported save is checked by
// its loader before anything of the game is replaced.
#include <string>
#include <string_view>

namespace qc {

// Holds `data` in a new file beside `path`, named as the atomic replace names
// its temporaries (".NAME.XXXXXX"), so that the start's sweep removes one a
// kill left behind; the file goes when this does. Throws GameError naming `path`.
class ScratchFile {
public:
    ScratchFile(const std::string& path, std::string_view data);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace qc
