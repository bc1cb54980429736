/*
 * Lays the settings rows out in pages and puts the list of keys, the links to two views and a
 * pager around them. The constructor adds the rows first, because the keys and the pager are then
 * measured by how many rows there are. After that `page` decides what the player meets:
 * rows_shown() cuts that page out of `rows`, and drawing and click areas both go through it, while
 * step() refreshes the rows of the other pages too. Switches given to use_added_switches() reach
 * only screens constructed afterwards.
 */
#include "screens/settings_screen.h"

#include <algorithm>
#include <string>

namespace qc {

namespace {

// The rows stand one under the other from the first; the keys follow them.
constexpr int kFirstRow = 140, kRowStep = 90;
constexpr int kKeysTop = 450, kKeyTextX = 200;
constexpr int kKeyLineFirst = 45, kKeyLineStep = 35, kKeyLines = 2, kKeyLineHeight = 20;
// The buttons to the views, right of the keys' heading in the pane's empty corner.
constexpr int kButtonsAboveKeys = 22;
constexpr ViewButton kStatisticsButton{.label = "Statistics", .area = "statistics", .x = 430};
// A view button is 150 wide (kButtonW in settings_view.cpp), so the one at 430 ends at 580 and
// leaves 20 before this one.
constexpr ViewButton kControlsButton{.label = "Controls", .area = "controls", .x = 600};
// A page holds the rows that leave the keys room in the frame under them;
// more rows go on further pages, which the pager turns.
constexpr int kKeysHeight = kKeyLineFirst + kKeyLineStep * (kKeyLines - 1) + kKeyLineHeight;
// Whole rows only: the division drops the remainder, so kFirstRow + kRowStep * kRowsPerPage +
// kKeysHeight never exceeds the frame's height. kKeysHeight is 45 + 35 + 20 = 100.
constexpr size_t kRowsPerPage = (kFrameHeight - kKeysHeight - kFirstRow) / kRowStep;
static_assert(kRowsPerPage >= 3, "the game's own rows stand on one page");
// The pager, in the pane's top right corner while there is more than one page.
constexpr int kPagerTop = 22, kPagerButtonW = 44, kPagerButtonH = 36;
// The label's centre lies midway between the buttons: "<" ends at 540 + 44 = 584, ">" starts at
// 716, and (584 + 716) / 2 = 650.
constexpr int kPreviousPageX = 540, kPageLabelX = 650, kNextPageX = 716;
constexpr int kPagerFont = 24, kPageLabelFont = 20;

// The sound's switch heads the rows, the volume under it.
const SwitchLook kSoundSwitch{.member = "sound",
                              .area = "sound",
                              .label = "Sound",
                              .icon_on = "speaker_on",
                              .icon_off = "speaker_off",
                              .note = "",
                              .is_sound = true};
// The game's other switches, under the volume, top to bottom.
const SwitchLook kSwitchesBelowVolume[] = {
    {.member = "reduced_motion",
     .area = "reduced motion",
     .label = "Reduced motion",
     .icon_on = "motion",
     .icon_off = "motion",
     .note = "No floating numbers, squash, bounce, glow or sparkles"},
};

// Static inside the function, so the list is built on first use and shared by every settings
// screen.
std::vector<SwitchLook>& extra_switches() {
    static std::vector<SwitchLook> looks;
    return looks;
}

// The middle of the row `k` places from its page's top.
int row_at(size_t k) { return kFirstRow + kRowStep * static_cast<int>(k); }

std::unique_ptr<TextBox> pager_button(Shell* shell, const char* text, int x) {
    return settings_button(shell, text, {x, kPagerTop, kPagerButtonW, kPagerButtonH}, kPagerFont);
}

}  // namespace

void use_added_switches(std::vector<SwitchLook> looks) {
    std::vector<std::string> members;
    for (const SwitchLook& look : looks) members.push_back(look.member);
    // Runs before `looks` is moved from; should it throw, the earlier list of looks stays as it
    // was.
    use_added_switch_choices(members);
    // Replaces the earlier list rather than adding to it, so an empty vector takes the added
    // switches away again.
    extra_switches() = std::move(looks);
}

SettingsScreen::SettingsScreen(Shell* main) : App(main, "Settings", 0, 0) {
    const auto add_switch = [this](const SwitchLook& look) {
        // rows.size() is read before the push, so it is the new row's index. With four rows a
        // page, the fifth row has index 4, slot 0, and stands at 140 on the second page.
        rows.push_back(std::make_unique<SwitchRow>(shell, look, row_at(rows.size() % kRowsPerPage)));
    };
    add_switch(kSoundSwitch);
    auto volume_row = std::make_unique<VolumeRow>(shell, row_at(rows.size() % kRowsPerPage));
    // The plain pointer outlives the move into `rows`: when the vector grows it moves the
    // unique_ptrs, not the rows they own.
    volume = volume_row.get();
    rows.push_back(std::move(volume_row));
    for (const SwitchLook& look : kSwitchesBelowVolume) add_switch(look);
    rows.push_back(std::make_unique<NotationRow>(shell, row_at(rows.size() % kRowsPerPage)));
    add_transfer_row();
    for (const SwitchLook& look : extra_switches()) add_switch(look);
    sound = &switch_row("sound");
    motion = &switch_row("reduced_motion");
    make_keys();
    make_pager();
}

void SettingsScreen::add_transfer_row() {
    // Its note grows down to the keys, or to the next row where one follows on its page.
    const size_t slot = rows.size() % kRowsPerPage;
    // The constructor adds the extra switches straight after this row, so a non-empty list means
    // one follows; the slot test then asks whether it falls on the same page.
    const bool next_below = !extra_switches().empty() && slot + 1 < kRowsPerPage;
    // With a row below, the note stops 30 above that row's middle: for slot 0 that is 230 - 30 =
    // 200.
    const int bottom = next_below ? row_at(slot + 1) - kRowStep / 3 : kKeysTop;
    auto row = std::make_unique<TransferRow>(shell, row_at(slot), bottom);
    transfer = row.get();
    rows.push_back(std::move(row));
}

// Needs every row in place, since the row count sets the keys' top. With three rows on the fullest
// page row_at(3) is 410 and kKeysTop, 450, wins; with four, row_at(4) is 500 and the keys move
// down.
void SettingsScreen::make_keys() {
    // Clear of the fullest page's last row and its note.
    const int top = std::max(kKeysTop, row_at(std::min(rows.size(), kRowsPerPage)));
    const auto key_line = [&](const char* key, const char* what, int line) {
        const int at = top + kKeyLineFirst + kKeyLineStep * line;
        keys.push_back(row_label(shell, key, kSettingIconX, at, kKeyLineHeight));
        keys.push_back(row_label(shell, what, kKeyTextX, at, kKeyLineHeight));
    };
    keys.push_back(row_label(shell, "Keys", kSettingIconX, top, 30));
    key_line("M", "sound off or on, anywhere but in a video's text", 0);
    key_line("Escape", "back to the menu, as the arrow does", 1);
    controls = std::make_unique<SettingsViewLink<ControlsScreen>>(shell, *this, kControlsButton, top - kButtonsAboveKeys);
    statistics =
        std::make_unique<SettingsViewLink<StatisticsScreen>>(shell, *this, kStatisticsButton, top - kButtonsAboveKeys);
}

void SettingsScreen::make_pager() {
    // On a single page the three pager boxes stay null, and the tests on them elsewhere rely on
    // that.
    if (page_count() < 2) return;
    previous_page = pager_button(shell, "<", kPreviousPageX);
    next_page = pager_button(shell, ">", kNextPageX);
    page_label = std::make_unique<TextBox>(
        shell, "", TextStyle{.x = kAppPane.x + kPageLabelX, .y = kPagerTop + kPagerButtonH / 2,
                             .font_size = kPageLabelFont, .align = Align::Center});
    show_page_number();
}

void SettingsScreen::show_page_number() {
    if (page_label) page_label->prep_msg("Page " + std::to_string(page + 1) + " of " + std::to_string(page_count()));
}

// Rounds up, so a part-filled last page counts: five rows at four a page give (5 + 3) / 4 = 2.
size_t SettingsScreen::page_count() const { return (rows.size() + kRowsPerPage - 1) / kRowsPerPage; }

// The last page may be short, hence the min. `page` must stay below page_count(), or `first` would
// pass the end and the unsigned subtraction would wrap; turn_page() keeps to that.
std::span<const std::unique_ptr<SettingRow>> SettingsScreen::rows_shown() const {
    const size_t first = page * kRowsPerPage;
    return std::span(rows).subspan(first, std::min(kRowsPerPage, rows.size() - first));
}

void SettingsScreen::turn_page(size_t to) {
    if (to >= page_count() || to == page) return;
    page = to;
    show_page_number();
    // The focus goes on with the page's first row.
    HitAreas first;
    // A row has to offer at least one area, because the focus takes the name of the first.
    rows_shown().front()->add_areas(first);
    focus_request = FocusRequest{first.front().name};
}

size_t SettingsScreen::page_of(const SettingRow& row) const {
    // Compares addresses, not contents: the row must be one that this screen owns.
    for (size_t k = 0; k < rows.size(); ++k)
        if (rows[k].get() == &row) return k / kRowsPerPage;
    throw GameError("the settings show no such row");
}

// The first match wins, so the game's own switch is found before an added one with the same
// member. Rows of other kinds fail the cast and are passed over.
SwitchRow& SettingsScreen::switch_row(const std::string& member) {
    for (const auto& row : rows)
        if (auto* s = dynamic_cast<SwitchRow*>(row.get()); s && s->look.member == member) return *s;
    throw GameError("the settings show no switch \"" + member + "\"");
}

void SettingsScreen::handle(const Event& event) {
    if (event.kind == EventKind::KeyDown) {
        if (event.key == SDLK_ESCAPE) close();
        else if (event.key == SDLK_PAGEDOWN) turn_page(page + 1);
        else if (event.key == SDLK_PAGEUP && page > 0) turn_page(page - 1);
    }
    if (event.kind == EventKind::Drop) {
        // Brings the import row into view before it acts on the drop. If its page is already
        // shown, turn_page() returns early and the focus stays where it was.
        turn_page(page_of(*transfer));
        transfer->import_from(event.text);
    }
    click(event);
}

HitAreas SettingsScreen::hit_areas() {
    HitAreas areas = App::hit_areas();
    for (const auto& row : rows_shown()) row->add_areas(areas);
    areas.push_back(statistics->area());
    areas.push_back(controls->area());
    // The action reads `page` when it is clicked, not when the area is built. On the first page
    // there is no area, so page - 1 cannot wrap below 0.
    if (previous_page && page > 0)
        areas.push_back({"previous page", previous_page->rect, [this] { turn_page(page - 1); }});
    if (next_page && page + 1 < page_count())
        areas.push_back({"next page", next_page->rect, [this] { turn_page(page + 1); }});
    return areas;
}

void SettingsScreen::step() {
    // Rows on hidden pages are stepped as well, so their texts are up to date when their page is
    // turned to.
    for (const auto& row : rows) row->step();
}

bool SettingsScreen::draw() const {
    paper->draw_image();
    for (const auto& row : rows_shown()) row->draw();
    for (const auto& line : keys) line->draw_box();
    statistics->draw();
    controls->draw();
    if (page_label) draw_pager();
    title->draw_box();
    back_button->draw_image();
    return true;
}

// Called only when page_label exists; make_pager() creates both buttons along with it, so they
// need no test of their own.
void SettingsScreen::draw_pager() const {
    page_label->draw_box();
    if (page > 0) previous_page->draw_box();
    if (page + 1 < page_count()) next_page->draw_box();
}

}  // namespace qc
