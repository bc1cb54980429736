#pragma once
// A throw-away game folder in /tmp with the default data files and the staged
// pictures and font; tests and benchmarks run inside it.
#include <filesystem>
#include <string>

namespace qc::test {

class GameFolder {
public:
    GameFolder();
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    void write(const std::string& relative, const std::string& content) const;
    std::string read(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    const std::filesystem::path& path() const { return dir_; }

private:
    std::filesystem::path dir_;
    std::filesystem::path old_cwd_;
};

}  // namespace qc::test
