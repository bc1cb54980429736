#include "game_folder.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace qc::test {

GameFolder::GameFolder() {
    std::string tmpl = (fs::temp_directory_path() / "qc-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    // The same default data files a player's first start gets.
    fs::copy(fs::path(QC_ASSET_DIR) / "seed", dir_, fs::copy_options::recursive);
    fs::create_directories(dir_ / "images/posts");
    const fs::path assets = QC_ASSET_DIR;
    // Folders of the folder's own (the game refuses a linked one), their files
    // links to the built assets.
    for (const char* folder : {"images", "fonts", "sounds"}) {
        fs::create_directories(dir_ / folder);
        for (const auto& entry : fs::directory_iterator(assets / folder))
            fs::create_symlink(entry.path(), dir_ / folder / entry.path().filename());
    }
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);
}

GameFolder::~GameFolder() {
    std::error_code ec;
    fs::current_path(old_cwd_, ec);
    fs::remove_all(dir_, ec);
}

void GameFolder::write(const std::string& relative, const std::string& content) const {
    std::ofstream(dir_ / relative, std::ios::binary) << content;
}

std::string GameFolder::read(const std::string& relative) const {
    std::ifstream in(dir_ / relative, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool GameFolder::exists(const std::string& relative) const { return fs::exists(dir_ / relative); }

}  // namespace qc::test
