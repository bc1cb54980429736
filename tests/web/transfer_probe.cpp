// The desktop game's side of a game moved between the desktop and the browser, for the browser's
// tests (tests/web/test_page.py): a game played and exported through the settings' button, or a
// file imported by dropping it on the window, each in a throw-away game folder under SDL's dummy
// driver. It prints what the game holds after it: its quibbets, its note, and each video with its
// picture's bytes in hexadecimal. An export with "video" plays a game with a video posted, its
// picture in a colour of the clicks' own.
//
//     usage: quibbet-transfer-probe export CLICKS OUT_FILE [video]   (run with SDL_VIDEODRIVER=dummy)
//            quibbet-transfer-probe import FILE
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "form/json_form.h"
#include "game_folder.h"
#include "model/video_record.h"
#include "places.h"
#include "platform/files.h"
#include "screens/apps/dozize_app.h"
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
    test::open_in_pane(*m.game, settings);
    settings.turn_page(settings.page_of(*settings.transfer));
    run_pass(m);
}

constexpr const char* kVideoId = "000042";

// A posted video and its 500 x 500 picture, for a game not started yet.
void post_video(double now, int clicks) {
    VideoRecord r;
    r.save_path = post_picture_path(kVideoId);
    r.points = 6;
    r.range = {0, 6, 6, 12};
    r.posted = now;
    r.brand = "pingles";
    write_file_atomic(kVideosFile, to_json(video_map_to_json({{kVideoId, r}})));
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 500, 500, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, static_cast<Uint8>(40 * clicks), 90, 160));
    IMG_SavePNG(s, post_picture_path(kVideoId).c_str());
    SDL_FreeSurface(s);
}

std::string hex(const std::string& bytes) {
    std::string out;
    char two[3];
    for (const char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(c));
        out += two;
    }
    return out;
}

void report(Main& m) {
    std::printf("quibbets %s\nnote %s\n", m.number(m.progress.quibbets).c_str(),
                m.game->apps->settings_screen->transfer->told.c_str());
    for (const auto& video : m.game->apps->channel->videos.posted)
        std::printf("video %s %s\n", video.first.c_str(),
                    hex(read_file(post_picture_path(video.first), kPictureFileLimit)).c_str());
}

int export_game(int clicks, const fs::path& out, bool video) {
    test::Seams seams;
    test::GameDir dir;
    if (video) post_video(seams.clock.t, clicks);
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
    if (how == "export" && (argc == 4 || (argc == 5 && std::string(argv[4]) == "video")))
        return export_game(std::atoi(argv[2]), fs::absolute(argv[3]), argc == 5);
    if (how == "import" && argc == 3) return import_game(fs::absolute(argv[2]));
    std::fprintf(stderr, "usage: quibbet-transfer-probe export CLICKS OUT_FILE [video] | import FILE\n");
    return 2;
}
