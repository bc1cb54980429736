// The desktop game's side of a game moved between the desktop and the browser, for the browser's
// tests (tests/web/test_page.py): a game played and exported through the settings' button, or a
// file imported by dropping it on the window, each in a throw-away game folder under SDL's dummy
// driver. It prints what the game holds after it.
//
//     usage: quibbet-transfer-probe export CLICKS OUT_FILE    (run with SDL_VIDEODRIVER=dummy)
//            quibbet-transfer-probe import FILE
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game_folder.h"
#include "places.h"
#include "screens/apps.h"
#include "screens/game.h"
#include "screens/settings_screen.h"
#include "shell/desktop_host.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace qc;

namespace {

void open_transfer_row(Main& m) {
    SettingsScreen& settings = *m.game->apps->settings_screen;
    test::open_panel(*m.game, settings);
    settings.turn_page(settings.page_of(*settings.transfer));
    run_pass(m);
}

void report(Main& m) {
    std::printf("quibbets %s\nnote %s\n", m.number(m.progress.quibbets).c_str(),
                m.game->apps->settings_screen->transfer->told.c_str());
}

int export_game(int clicks, const fs::path& out) {
    test::Seams seams;
    test::GameDir dir;
    Main m;
    for (int k = 0; k < clicks; ++k) m.progress.click_quibbet();
    open_transfer_row(m);
    test::push_click(m.window, test::point_of(m, "export game"));
    run_pass(m);
    report(m);
    for (const auto& e : fs::directory_iterator("."))
        if (e.path().filename().string().starts_with("quibbet-export-")) {
            fs::copy_file(e.path(), out, fs::copy_options::overwrite_existing);
            return 0;
        }
    return 1;
}

int import_game(const fs::path& file) {
    test::Seams seams;
    test::GameDir dir;
    Main m;
    open_transfer_row(m);
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    e.drop.file = SDL_strdup(file.c_str());
    SDL_PushEvent(&e);
    run_pass(m);
    report(m);
    return m.game->apps->settings_screen->transfer->told.starts_with("Imported ") ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string how = argc > 1 ? argv[1] : "";
    if (how == "export" && argc == 4) return export_game(std::atoi(argv[2]), fs::absolute(argv[3]));
    if (how == "import" && argc == 3) return import_game(fs::absolute(argv[2]));
    std::fprintf(stderr, "usage: quibbet-transfer-probe export CLICKS OUT_FILE | import FILE\n");
    return 2;
}
