// An imported game replaced the save files: the game in memory is built
// again from them as the start builds it, in the window it has.
#include <utility>

#include "screens/apps/dozize_app.h"
#include "screens/settings_screen.h"
#include "screens/sound_choice.h"
#include "shell/main.h"

namespace qc {

void Main::rebuild_from_folder(std::string notice) { rebuild_notice_ = std::move(notice); }

void Main::rebuild_game() {
    const std::string notice = *std::exchange(rebuild_notice_, std::nullopt);
    // The window stays where the player has it, whatever the file said of another screen.
    const WindowPlacement window_now = prefs.window;
    screens.drop_owned();
    use_error_sink(nullptr);
    victory.reset();
    round_end.reset();
    game.reset();
    forget_save_failures();
    progress = Progress();
    prefs = Preferences(kPreferencesFile);
    prefs.window = window_now;
    game = std::make_unique<Game>(this);
    round_end = std::make_unique<RoundEnd>(this);
    victory = std::make_unique<VictoryScreen>(this);
    screens = ScreenStack();
    screens.push(*game);
    screens.settle();
    focus = Focus();
    restart_play_count();
    use_error_sink(this);
    apply_sound(prefs);
    // Back where the import was made, saying so.
    SettingsScreen& settings = *game->apps->settings_screen;
    game->menu.open(settings);
    settings.turn_page(settings.page_of(*settings.transfer));
    settings.transfer->tell(notice);
    if (!game->apps->channel->start_notice.empty()) display_error(game->apps->channel->start_notice);
}

}  // namespace qc
