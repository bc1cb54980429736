#include "screens/app_menu.h"

#include <cstdio>
#include <iterator>

#include "model/purchases.h"
#include "platform/browser.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "screens/settings_screen.h"
#include "view/canvas.h"

namespace qc {

namespace {

// Said in the menu, at its foot, with the page's full path on a line of its
// own: the player can open it by hand.
constexpr const char* kNoBrowser = "Cannot open a web browser: the help page is";
constexpr int kHelpNoteBottom = 75, kHelpNoteLine = 24, kHelpNoteMargin = 15, kHelpNoteFont = 20;
// The icons, a fifth of the frame's height each, stand in rows of places
// from the pane's left edge: the channel's, the booster's and the market's
// first, then one more at the market's step. A menu with more apps than one
// row holds goes on in the row under it, in the same columns, clear of the
// help note at the foot.
constexpr int kIconSize = kFrameHeight / 5;
constexpr int kIconOffset = kFrameWidth / 15;
constexpr int kIconSpacing = (kFrameWidth / 80) * 2 + kIconSize / 2;
constexpr int kIconColumns[] = {kIconSpacing, kIconSpacing * 2 + kIconOffset, kIconSpacing * 4 + kIconOffset,
                                kIconSpacing * 6 + kIconOffset};
constexpr int kIconColumnCount = static_cast<int>(std::size(kIconColumns));
constexpr int kFirstIconRow = kIconSpacing, kIconRowStep = kIconSpacing * 2, kIconRowCount = 2;
static_assert(kIconColumns[kIconColumnCount - 1] + kIconSize <= kAppPane.w, "the last column stands in the pane");

}  // namespace

SDL_Rect menu_icon_place(size_t index) {
    const int k = static_cast<int>(index);
    if (k >= kIconColumnCount * kIconRowCount)
        throw GameError("the menu has room for " + std::to_string(kIconColumnCount * kIconRowCount) +
                        " apps, not " + std::to_string(k + 1));
    const int x = kAppPane.x + kIconColumns[k % kIconColumnCount];
    return {x, kFirstIconRow + kIconRowStep * (k / kIconColumnCount), kIconSize, kIconSize};
}

AppMenu::AppMenu(Shell* main, Apps& registry, RedMessage& red)
    : shell(main), apps(registry), message(red) {
    const int right = right_of(kAppPane);
    help_btn = std::make_unique<TextBox>(shell, "Help", TextStyle{.x = right - 120, .y = 20, .font_size = 30});
    paper = std::make_unique<ImageBox>(shell, picture_path("paper_texture"), kAppPane);
    title = std::make_unique<TextBox>(
        shell, "Apps", TextStyle{.x = kAppPane.x + kAppPane.w / 2, .y = 40, .font_size = 30, .align = Align::Center});
    make_icons();
    gear = std::make_unique<ImageBox>(shell, picture_path("gear"), SDL_Rect{right - 60, kFrameHeight - 60, 44, 44});
    muted_badge =
        std::make_unique<ImageBox>(shell, picture_path("muted_badge"), SDL_Rect{right - 70, kFrameHeight - 68, 24, 24});
}

void AppMenu::make_icons() {
    // One icon per row of the registry's table, each with its lock and the
    // level it needs while unbought.
    for (size_t k = 0; k < apps.menu.size(); ++k) {
        const SDL_Rect place = menu_icon_place(k);
        app_buttons.push_back(std::make_unique<ImageBox>(shell, picture_path(apps.menu[k].icon), place));
        locks.push_back(std::make_unique<ImageBox>(shell, picture_path("lock"), place));
        level_locks.push_back(std::make_unique<TextBox>(shell, "lvl " + std::to_string(apps.menu[k].app->level_needed),
                                                        TextStyle{.x = place.x + kIconSize / 2,
                                                                  .y = place.y + kIconSize / 2,
                                                                  .font_size = 20,
                                                                  .color = kWhite,
                                                                  .align = Align::Center}));
    }
}

void AppMenu::step() {
    if (opener_failed()) help_unavailable();
}

void AppMenu::draw() const {
    paper->draw_image();
    help_btn->draw_box();
    for (const auto& line : help_note) line->draw_box();
    title->draw_box();
    for (size_t k = 0; k < app_buttons.size(); ++k) {
        app_buttons[k]->draw_image();
        if (!apps.menu[k].app->bought()) {
            locks[k]->draw_image();
            level_locks[k]->draw_box();
        }
    }
    gear->draw_image();
    if (!shell->prefs.sound_on) muted_badge->draw_image();
}

HitAreas AppMenu::hit_areas() {
    HitAreas areas;
    areas.push_back({"help", help_btn->msg_image_rect, [this] {
                         if (!open_url(help_page_url(working_directory()))) help_unavailable();
                     }});
    for (size_t k = 0; k < app_buttons.size(); ++k)
        // Named by the app, as the player reads it under the icon's lock.
        areas.push_back({apps.menu[k].app->app_name, app_buttons[k]->rect,
                         [this, app = apps.menu[k].app] { buy_or_open(*app); }});
    areas.push_back({kSettingsArea, gear->rect, [this] { open(*apps.settings_screen); }});
    return areas;
}

void AppMenu::open(Screen& app) {
    shell->show(app);
    no_app_open = false;
}

std::optional<std::string> AppMenu::opener_of(const Screen& shown) const {
    if (&shown == apps.settings_screen.get()) return kSettingsArea;
    for (const MenuRow& row : apps.menu)
        if (row.app == &shown) return row.app->app_name;
    return std::nullopt;
}

void AppMenu::buy_or_open(App& app) {
    Progress& s = shell->progress;
    if (s.app_open(app.app_name)) {
        open(app);
        return;
    }
    const Num missing = Num(app.cost) - s.quibbets;
    switch (s.buy_app(app.app_name, app.cost, app.level_needed)) {
    case AppPurchase::ShortOfQuibbets:
        refuse("You need " + shell->number(missing.value()) + " quibbets to buy " + app.app_name + ".");
        return;
    case AppPurchase::LevelTooLow:
        refuse("You need to be at level " + std::to_string(app.level_needed) + " to buy " + app.app_name + ".");
        return;
    case AppPurchase::Bought:
        open(app);
        play_sound(Sound::BuyApp);
        return;
    }
}

void AppMenu::refuse(const std::string& why) {
    message.show(why);
    play_sound(Sound::Refused);
}

void AppMenu::help_unavailable() {
    std::string page = kHelpPage;
    try {
        page = working_directory() + "/" + kHelpPage;
    } catch (const GameError&) {
        // A working folder that cannot be named (removed under the game): the
        // page's place within it is still the best the player can be told.
    }
    // Not the red message: across the left pane it would stand on the black
    // counters, where red cannot be read.
    std::fprintf(stderr, "quibbet-clicker: %s %s\n", kNoBrowser, page.c_str());
    help_note.clear();
    // At the foot of the menu, left of the gear: clear of the icons.
    const int right = gear->rect.x - kHelpNoteMargin;
    for (const std::string& line : {std::string(kNoBrowser), page}) {
        const int y = kAppPane.h - kHelpNoteBottom + kHelpNoteLine * static_cast<int>(help_note.size());
        auto box = std::make_unique<TextBox>(
            shell, line,
            TextStyle{.x = right, .y = y, .font_size = kHelpNoteFont, .color = kErrorRed, .align = Align::Right});
        box->room = right - kAppPane.x - kHelpNoteMargin;  // a long path is drawn smaller, never past the pane
        box->prep_msg(line);
        help_note.push_back(std::move(box));
    }
}

std::string AppMenu::help_note_text() const {
    std::string out;
    for (const auto& line : help_note) out += (out.empty() ? "" : " ") + line->msg;
    return out;
}

}  // namespace qc
