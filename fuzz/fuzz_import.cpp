// The import of a whole game file (model/game_transfer.h), as a file dropped
// on the window reaches it. Every input must be refused with a GameError that
// names the file, leaving every file of the folder as it was, or be accepted;
// an accepted one is then written, and every save file must read back as the
// start reads it, holding the very bytes the input gave it, and every picture
// hold the very bytes too.
#include <map>

#include "fuzz_common.h"
#include "model/game_transfer.h"
#include "platform/files.h"

namespace {

constexpr const char* kInput = "incoming.json";

// Every regular file of the saves and the videos' pictures, with its bytes.
std::map<std::string, std::string> files_now() {
    std::map<std::string, std::string> out;
    for (const char* folder : {"data", "images/posts"}) {
        std::error_code ec;
        for (const auto& e : qc::fuzz::fs::recursive_directory_iterator(folder, ec))
            if (e.is_regular_file()) out[e.path().string()] = qc::read_file(e.path().string(), 1LL << 30);
    }
    return out;
}

void fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

void judge_written(const qc::GameFiles& files) {
    qc::write_game_files(files, kInput);
    for (const auto& file : files) {
        if (qc::read_file(file.first, qc::kPictureFileLimit) != file.second)
            fail(file.first + " does not hold what the import gave it");
        if (qc::is_picture_entry(file.first)) continue;
        try {
            qc::save_file_of(file.first)->load(file.first);
        } catch (const qc::GameError& e) {
            fail(std::string("imported, but the start refuses it: ") + e.what());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qc::fuzz::make_folder();
    {
        std::ofstream out(kInput, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::map<std::string, std::string> before = files_now();
    qc::GameFiles files;
    try {
        files = qc::read_game_file(kInput);
    } catch (const qc::GameError& e) {
        if (std::string(e.what()).rfind(std::string(kInput) + ": ", 0) != 0)
            fail(std::string("an error that does not name ") + kInput + ": " + e.what());
        if (files_now() != before) fail("a refused import changed the folder");
        return 0;
    }
    if (files_now() != before) fail("reading an import changed the folder");
    judge_written(files);
    qc::fuzz::lay_out_saves();
    return 0;
}
