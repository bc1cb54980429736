// Playing without a mouse: the focus goes through every click area of the
// screen shown, and Enter on one does what a left click at its middle does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <typeinfo>
#include <utility>
#include <vector>

#include "model/preferences.h"
#include "model/rules.h"
#include "screens/apps/dozize_app.h"
#include "screens/apps/like_sub_hack_app.h"
#include "screens/apps/stock_app.h"
#include "screens/focus.h"
#include "screens/game.h"
#include "screens/settings_screen.h"
#include "shell/desktop_host.h"
#include "places.h"
#include "test_support.h"

namespace qc {
namespace {

// ---------------------------------------------------------------- a screen of a few areas

// Areas laid out as given; each click is noted with the point it came at.
struct Board final : Screen {
    explicit Board(std::vector<std::pair<std::string, SDL_Rect>> layout) : places(std::move(layout)) {}
    // The click is noted before click_at looks for an area under it, so a click that misses all of
    // them still lands in `clicks` while `clicked` stays as it was.
    void handle(const Event& event) override {
        if (event.left_click()) {
            clicks.push_back(event.at);
            from_focus = event.from_focus;
        }
        click_at(hit_areas(), event);
    }
    bool draw() const override { return true; }
    HitAreas hit_areas() override {
        HitAreas areas;
        // The list is built anew from `places` on each call, so a test makes an area go by erasing
        // it there. The action copies the name, because the binding refers into `places`, but it
        // also holds `this`: the areas must not outlive the board. Looking up groups[name] adds an
        // empty group for a name that has none.
        for (const auto& [name, rect] : places)
            areas.push_back({name, rect, [this, n = name] { clicked.push_back(n); }, groups[name]});
        return areas;
    }
    bool uses_key(SDL_Keycode key) const override { return key == taken_key; }
    // The exchange empties `request` as it is handed out, so a second call without a new request
    // gives nullopt. `unseen` is not reset and holds for later requests until a test changes it.
    std::optional<FocusRequest> take_focus_request() override {
        if (!request) return std::nullopt;
        return FocusRequest{*std::exchange(request, std::nullopt), unseen};
    }

    // An area without an entry gets the empty group, which the focus treats as belonging to no
    // group.
    std::map<std::string, std::string> groups;  // by the area's name
    std::optional<std::string> request;
    bool unseen = false;  // the request's

    std::vector<std::pair<std::string, SDL_Rect>> places;
    std::vector<std::string> clicked;
    std::vector<SDL_Point> clicks;
    bool from_focus = false;  // of the last click
    // The unknown key stands for none taken, so by default the arrows, Enter and Space are left to
    // the focus.
    SDL_Keycode taken_key = SDLK_UNKNOWN;
};

// Builds the event by hand, without SDL's queue, so a test can give it straight to Focus::take and
// look at what it returns.
Event key(SDL_Keycode k, Uint16 mod = KMOD_NONE) {
    Event e;
    e.kind = EventKind::KeyDown;
    e.key = k;
    e.mod = mod;
    return e;
}

// "(none)" covers two states: the focus is hidden, or it is shown but its area is no longer in the
// board's list.
std::string focused_name(const Focus& focus, Board& board) {
    const auto area = focus.focused(board);
    return area ? area->name : "(none)";
}

// Listed out of order: a 3 x 2 grid, with a wide area under it.
Board grid() {
    return Board({{"b2", {100, 100, 40, 40}},
                  {"a1", {0, 0, 40, 40}},
                  {"wide", {0, 200, 140, 40}},
                  {"a2", {100, 0, 40, 40}},
                  {"b1", {0, 100, 40, 40}},
                  {"a3", {200, 0, 40, 40}}});
}

TEST(FocusOrder, ReadsTopToBottomThenLeftToRight) {
    Board board = grid();
    std::vector<std::string> names;
    const HitAreas areas = board.hit_areas();
    // reading_order gives indices into `areas`, not areas. For this grid they are 1, 3, 5, 4, 0,
    // 2, which the lookup turns into a1, a2, a3, b1, b2, wide.
    for (size_t k : reading_order(areas)) names.push_back(areas[k].name);
    EXPECT_EQ(names, (std::vector<std::string>{"a1", "a2", "a3", "b1", "b2", "wide"}));
}

TEST(FocusOrder, ReadsPaneByPaneAndLineByLine) {
    struct Case {
        const char* what;
        std::vector<std::tuple<std::string, SDL_Rect, int>> areas;  // name, place, pane
        std::vector<std::string> order;
    };
    // In the first case the buttons span y 78 to 122 and the steps 80 to 120, with middles at 100:
    // sorting by top edge alone would read both buttons before the steps. In the second the tall
    // area's middle is 150 while the small ones' are 30 and 270, so they make lines of their own.
    // In the third, help at y 20 stands above bear at 300 and still comes after it, as its pane is
    // 1.
    const std::vector<Case> cases{
        {"a tall area's line holds the shorter ones centred on it",
         {{"plus", {300, 78, 44, 44}, 0}, {"step 2", {130, 80, 20, 40}, 0}, {"minus", {50, 78, 44, 44}, 0},
          {"step 1", {100, 80, 20, 40}, 0}, {"below", {50, 140, 40, 40}, 0}},
         {"minus", "step 1", "step 2", "plus", "below"}},
        {"a small area beside a tall one is not on its line",
         {{"tall", {0, 0, 100, 300}, 0}, {"low", {200, 250, 40, 40}, 0}, {"high", {200, 10, 40, 40}, 0}},
         {"tall", "high", "low"}},
        {"the first pane before the second, whatever their heights",
         {{"icon", {500, 90, 120, 120}, 1}, {"help", {1080, 20, 50, 30}, 1}, {"bear", {0, 300, 400, 300}, 0},
          {"gear", {1140, 540, 44, 44}, 1}, {"quibbet", {0, 0, 400, 300}, 0}},
         {"quibbet", "bear", "help", "icon", "gear"}},
    };
    for (const Case& c : cases) {
        HitAreas areas;
        // Order depends on place and pane, so the action does nothing and the group is empty.
        for (const auto& [name, rect, pane] : c.areas) areas.push_back({name, rect, [] {}, "", pane});
        std::vector<std::string> names;
        for (size_t k : reading_order(areas)) names.push_back(areas[k].name);
        EXPECT_EQ(names, c.order) << c.what;
    }
}

TEST(FocusKeys, AnAreaThatWentAfterAnEventLeavesTheFocusOnTheNearestInItsPane) {
    Board board({{"far", {0, 0, 40, 40}},
                 {"near", {100, 150, 40, 40}},
                 {"going", {100, 100, 40, 40}},
                 {"beside", {150, 100, 40, 40}}});
    board.groups.clear();
    Focus focus;
    // The first Tab shows the focus and the loop goes on from there. The loop ends only on
    // reaching the name, so the name has to be one the Tab cycle visits.
    focus.take(board, key(SDLK_TAB));
    while (focused_name(focus, board) != "going") focus.take(board, key(SDLK_TAB));
    std::erase_if(board.places, [](const auto& p) { return p.first == "going"; });
    // follow is what moves the focus once its area is gone. Middle to middle, "beside" (170, 120)
    // and "near" (120, 170) are both 50 from "going" (120, 120); the one level with it is
    // expected.
    focus.follow(board);
    EXPECT_EQ(focused_name(focus, board), "beside") << "shown on the nearest that remains";
    std::erase_if(board.places, [](const auto& p) { return p.first == "beside"; });
    // From "beside" at (170, 120), "near" is about 71 away and "far" at (20, 20) about 180.
    focus.follow(board);
    EXPECT_EQ(focused_name(focus, board), "near");
    // A screen that went asks the focus to wait, unseen, where the next key shows it.
    board.request = "far";
    // An unseen request hides a focus that was showing, unlike a plain request, which moves a
    // shown focus and leaves it shown.
    board.unseen = true;
    focus.follow(board);
    EXPECT_FALSE(focus.shown());
    // A hidden focus is shown by this press without taking a step, so it appears on "far" itself
    // and not on the area after it.
    focus.take(board, key(SDLK_TAB));
    EXPECT_EQ(focused_name(focus, board), "far") << "the next Tab shows it there";
}

TEST(FocusKeys, TabCyclesBothWaysAndTheFirstPressOnlyShows) {
    Board board = grid();
    Focus focus;
    // True from take means the focus used the key up; false means the event is still the screen's
    // to handle.
    EXPECT_TRUE(focus.take(board, key(SDLK_TAB)));
    EXPECT_EQ(focused_name(focus, board), "a1") << "the first press shows the focus where reading starts";
    std::vector<std::string> seen;
    // The focus already stands on a1, so with six areas the sixth press wraps round to it.
    for (int k = 0; k < 6; ++k) {
        focus.take(board, key(SDLK_TAB));
        seen.push_back(focused_name(focus, board));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a2", "a3", "b1", "b2", "wide", "a1"}));
    // The left and right Shift are separate modifier bits in SDL, so each is tried alone. The
    // first step back goes from a1 round to the last area.
    focus.take(board, key(SDLK_TAB, KMOD_LSHIFT));
    EXPECT_EQ(focused_name(focus, board), "wide");
    focus.take(board, key(SDLK_TAB, KMOD_RSHIFT));
    EXPECT_EQ(focused_name(focus, board), "b2");
    EXPECT_TRUE(board.clicked.empty());
}

TEST(FocusKeys, ArrowsGoToTheNearestAreaThatWay) {
    struct Case {
        std::string from;
        SDL_Keycode arrow;
        std::string to;
    };
    // Some answers are not straight ahead. Below a3 (x 200 to 240) there is nothing, as the areas
    // under it end at x 140, so b2, down and to the left, is expected. Up from "wide", whose
    // middle is at x 70, b1 at 20 and b2 at 120 are equally far, and b1 is expected.
    const std::vector<Case> cases{
        {"a1", SDLK_RIGHT, "a2"}, {"a2", SDLK_RIGHT, "a3"}, {"a3", SDLK_RIGHT, "a3"},  // nothing further: stays
        {"a1", SDLK_DOWN, "b1"},  {"b1", SDLK_DOWN, "wide"}, {"b2", SDLK_DOWN, "wide"},
        {"wide", SDLK_UP, "b1"},  {"b2", SDLK_UP, "a2"},    {"a3", SDLK_LEFT, "a2"},
        {"b2", SDLK_LEFT, "b1"},  {"a1", SDLK_UP, "a1"},    {"a3", SDLK_DOWN, "b2"},
    };
    for (const Case& c : cases) {
        Board board = grid();
        Focus focus;
        focus.take(board, key(SDLK_TAB));
        while (focused_name(focus, board) != c.from) focus.take(board, key(SDLK_TAB));
        // The arrow counts as used even when nothing lies that way and the focus stays, as with
        // Right from a3.
        EXPECT_TRUE(focus.take(board, key(c.arrow)));
        EXPECT_EQ(focused_name(focus, board), c.to) << "from " << c.from << " by " << SDL_GetKeyName(c.arrow);
    }
}

TEST(FocusKeys, ArrowsKeepToTheLaneAndToTheGroup) {
    // A keyboard's last row under its first, and a button beside it all.
    Board board({{"k1", {0, 0, 40, 40}},
                 {"k2", {50, 0, 40, 40}},
                 {"k3", {100, 0, 40, 40}},
                 {"wide", {0, 50, 140, 40}},
                 {"end", {150, 50, 40, 40}},
                 {"button", {300, 0, 40, 40}},
                 {"field", {0, -50, 40, 40}}});
    // "button" and "field" are left out and so keep the empty group. Inside this loop `key` is the
    // area's name and hides the function that makes key events.
    for (const char* key : {"k1", "k2", "k3", "wide", "end"}) board.groups[key] = "keys";
    struct Case {
        std::string from;
        SDL_Keycode arrow;
        std::string to;
    };
    // From the middle of "wide" (70, 70), k3 at (120, 20) is about 71 away and "end" at (170, 70)
    // is 100, yet the row wins. Up from k1 goes nowhere although "field" is straight above,
    // because a grouped area keeps the arrows within its group. Tab has no such limit: the loop
    // below reaches these starting places from outside and inside the group.
    const std::vector<Case> cases{
        {"wide", SDLK_RIGHT, "end"},  // along its row, though k3 a row up is nearer
        {"k3", SDLK_RIGHT, "end"},    // a key, not the button straight ahead: the keys keep the focus
        {"end", SDLK_RIGHT, "end"},
        {"k1", SDLK_UP, "k1"},        {"k2", SDLK_DOWN, "wide"},
        {"field", SDLK_DOWN, "k1"},   // from no group, anywhere
        {"button", SDLK_LEFT, "k3"},
    };
    for (const Case& c : cases) {
        // Only the focus has to be new for each case, as moving it changes nothing on the board.
        Focus focus;
        focus.take(board, key(SDLK_TAB));
        while (focused_name(focus, board) != c.from) focus.take(board, key(SDLK_TAB));
        focus.take(board, key(c.arrow));
        EXPECT_EQ(focused_name(focus, board), c.to) << "from " << c.from << " by " << SDL_GetKeyName(c.arrow);
    }
}

TEST(FocusKeys, TheScreenMayAskForTheFocusAfterAnEvent) {
    Board board = grid();
    Focus focus;
    focus.follow(board);
    EXPECT_FALSE(focus.shown()) << "nothing asked, nothing shown";
    board.request = "b2";
    focus.follow(board);
    EXPECT_FALSE(focus.shown()) << "a mouse player's focus moves unseen";
    // Without the unseen request this first press would have shown a1, where reading starts.
    focus.take(board, key(SDLK_TAB));
    EXPECT_EQ(focused_name(focus, board), "b2") << "shown where the screen asked";
    board.request = "gone";
    focus.follow(board);
    EXPECT_EQ(focused_name(focus, board), "b2") << "an area not there leaves the focus";
    // Asked by the click the focus made, which is marked as the focus's.
    board.request = "a1";
    // The key clicks b2, where the focus still stands, and the same call then picks up the
    // request, with no follow in between. Set beforehand, the request stands for one that the
    // click's own action would leave.
    focus.take(board, key(SDLK_RETURN));
    EXPECT_EQ(board.clicked, std::vector<std::string>{"b2"});
    EXPECT_EQ(focused_name(focus, board), "a1");
    EXPECT_EQ(board.request, std::nullopt) << "asked once";
}

TEST(FocusKeys, EnterAndSpaceClickTheMiddleOncePerPress) {
    for (SDL_Keycode act : {SDLK_RETURN, SDLK_KP_ENTER, SDLK_SPACE}) {
        Board board = grid();
        Focus focus;
        focus.take(board, key(SDLK_TAB));
        focus.take(board, key(SDLK_TAB));  // a2
        EXPECT_TRUE(focus.take(board, key(act)));
        EXPECT_EQ(board.clicked, std::vector<std::string>{"a2"}) << SDL_GetKeyName(act);
        // An assertion that stops the test, because the next lines read the first click.
        ASSERT_EQ(board.clicks.size(), 1u);
        // a2 is at (100, 0) and 40 by 40, so its middle is 100 + 20 by 0 + 20.
        EXPECT_EQ(board.clicks[0].x, 120);
        EXPECT_EQ(board.clicks[0].y, 20);
        EXPECT_TRUE(board.from_focus) << "the screen can tell the focus's click from the mouse's";
    }
}

TEST(FocusKeys, HiddenFocusShowsBeforeItActs) {
    Board board = grid();
    Focus focus;
    // The key is used up although it clicks nothing: if it were passed on, the screen could act on
    // a key that was only meant to bring the focus up.
    EXPECT_TRUE(focus.take(board, key(SDLK_RETURN)));
    EXPECT_TRUE(board.clicked.empty()) << "nothing was shown to act on";
    EXPECT_TRUE(focus.shown());
    focus.take(board, key(SDLK_RIGHT));  // a2
    Event moved;
    // Mouse movement hides the focus but does not forget its place, which is why the next Space
    // shows it on a2 and not back on a1.
    moved.pointer_moved = true;
    EXPECT_FALSE(focus.take(board, moved)) << "the screen still sees the mouse";
    EXPECT_FALSE(focus.shown());
    EXPECT_EQ(focused_name(focus, board), "(none)");
    focus.take(board, key(SDLK_SPACE));
    EXPECT_TRUE(board.clicked.empty());
    EXPECT_EQ(focused_name(focus, board), "a2") << "shown again where it was";
    focus.take(board, key(SDLK_SPACE));
    EXPECT_EQ(board.clicked, std::vector<std::string>{"a2"});
    // A click hides it too.
    Event click;
    click.kind = EventKind::MouseDown;
    click.button = 1;
    EXPECT_FALSE(focus.take(board, click));
    EXPECT_FALSE(focus.shown());
}

TEST(FocusKeys, KeysTheScreenUsesAndOtherKeysGoToIt) {
    Board board = grid();
    board.taken_key = SDLK_LEFT;
    Focus focus;
    focus.take(board, key(SDLK_TAB));
    // Left from a1 leads nowhere in any case, so the result is what tells the two apart: an arrow
    // the focus handles gives true even when it does not move.
    EXPECT_FALSE(focus.take(board, key(SDLK_LEFT)));
    for (SDL_Keycode other : {SDLK_ESCAPE, SDLK_m, SDLK_F11, SDLK_a, SDLK_BACKSPACE})
        EXPECT_FALSE(focus.take(board, key(other))) << SDL_GetKeyName(other);
    EXPECT_EQ(focused_name(focus, board), "a1");
}

TEST(FocusKeys, AnAreaThatWentLeavesTheFocusWhereItWas) {
    Board board = grid();
    Focus focus;
    focus.take(board, key(SDLK_TAB));
    focus.take(board, key(SDLK_DOWN));  // b1
    // Here follow is not called after the area goes, so the focus is left pointing at a missing
    // area. It still knows its spot in the reading order, and the later Tab goes on from there.
    std::erase_if(board.places, [](const auto& p) { return p.first == "b1"; });
    EXPECT_EQ(focused_name(focus, board), "(none)");
    EXPECT_TRUE(focus.take(board, key(SDLK_RETURN)));
    EXPECT_TRUE(board.clicked.empty()) << "Enter clicks nothing that is gone";
    focus.take(board, key(SDLK_TAB));
    EXPECT_EQ(focused_name(focus, board), "b2") << "the next after where it was";
    // With no areas at all, Tab and Enter are still used up and the focus stays on nothing.
    Board empty({});
    Focus none;
    EXPECT_TRUE(none.take(empty, key(SDLK_TAB)));
    EXPECT_TRUE(none.take(empty, key(SDLK_RETURN)));
    EXPECT_EQ(none.focused(empty), std::nullopt);
}

// ---------------------------------------------------------------- every screen of the game

void push_key(SDL_Keycode k, Uint16 mod = KMOD_NONE) { test::push_key_with(k, mod); }

// The end of a press: a mouse button or a key let go.
void push_release(Uint32 type) {
    // Everything but the type is zero, so a key release names no key; a mouse release does get its
    // button. SDL copies the event into its queue, so a local one will do.
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEBUTTONUP) e.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&e);
}

// A new game, brought to one screen; with a pad plugged in, when asked.
struct Played {
    explicit Played(const std::function<void(Main&)>& bring, bool with_pad = false) {
        m.game->last_audience_step = 1e18;  // no audience tick between the two games compared
        if (with_pad) {
            test::start_test_pads();
            pad.emplace();
        }
        // The pad, when asked for, is plugged in before this, so the screen is brought up with it
        // already there. The pass that follows lets the game run with the new state before a test
        // acts on it.
        bring(m);
        run_pass(m);
        closer = std::make_unique<qc::test::ChartCloser>(m.window);
    }
    Screen& top() { return *m.screens.turn_screen(); }

    // Members are destroyed in reverse order: the pad first, then the closer, which was given the
    // game's window, then the game, and last the directory and the seams, which have to be in
    // place before Main is built.
    test::Seams seams;
    test::GameDir dir;
    Main m;
    std::unique_ptr<qc::test::ChartCloser> closer;
    std::optional<test::VirtualPad> pad;  // gone before the game's SDL
};

// All the player could tell apart after one action: the screen shown and
// its panel, the frame, the sounds, and every file once progress is saved.
struct Outcome {
    std::string screens;
    std::vector<Sound> sounds;
    std::map<std::string, std::string> files;
    SurfacePtr frame;
    bool keyboard = false;  // the channel's on-screen keyboard shown
};

// Sounds, frame and keyboard are read before the progress is saved, so the saving cannot show up
// in them. The save then puts the game's state into files, where a difference that is not visible
// on the screen can be found.
Outcome outcome_of(Played& p) {
    Outcome o;
    Screen& top = p.top();
    // typeid of a reference to a polymorphic object names the actual class, so two different
    // screens give different strings. The names are only compared within this run and need not be
    // readable.
    o.screens = typeid(top).name();
    if (Screen* panel = p.m.game->pane()) o.screens += std::string(" + ") + typeid(*panel).name();
    o.sounds = p.seams.sounds.played;
    if (p.m.exit_status) o.screens += " (ended)";
    // The outcome outlives the game it came from, so it needs its own copy of the pixels. Without
    // a surface the frame stays empty, which expect_same reports.
    if (p.m.surface) o.frame.reset(SDL_DuplicateSurface(p.m.surface));
    o.keyboard = p.m.game->apps->channel->keyboard_shown();
    p.m.save_progress();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(p.dir.path())) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        // The key is the path relative to the game's directory, so that files of two games, each
        // with a directory of its own, can be matched.
        o.files[std::filesystem::relative(entry.path(), p.dir.path()).string()] = content.str();
    }
    return o;
}

// `apart`: where the frames may differ (none: nowhere).
void expect_same(const Outcome& clicked, const Outcome& entered, const std::string& what,
                 const SDL_Rect& apart = {0, 0, 0, 0}) {
    EXPECT_EQ(clicked.screens, entered.screens) << what;
    EXPECT_EQ(clicked.sounds, entered.sounds) << what;
    ASSERT_TRUE(clicked.frame && entered.frame) << what << ": no frame";
    // An example for the bands: in an 800 x 600 frame with `apart` {100, 200, 300, 50}, they are
    // {0, 0, 800, 200}, {0, 250, 800, 350}, {0, 200, 100, 50} and {400, 200, 400, 50}. Where
    // `apart` reaches the frame's edge a band has no size left and is skipped.
    const int w = clicked.frame->w, h = clicked.frame->h;
    // The frame in the bands above, below, left and right of `apart`.
    const SDL_Rect bands[] = {{0, 0, w, apart.y},
                              {0, apart.y + apart.h, w, h - apart.y - apart.h},
                              {0, apart.y, apart.x, apart.h},
                              {apart.x + apart.w, apart.y, w - apart.x - apart.w, apart.h}};
    // A width of zero, the default, means no exception, and the whole frame is compared at once.
    if (apart.w == 0)
        EXPECT_TRUE(test::same_pixels(clicked.frame.get(), entered.frame.get(), {0, 0, w, h}))
            << what << ": the frames differ";
    else
        for (const SDL_Rect& band : bands)
            EXPECT_TRUE(band.w <= 0 || band.h <= 0 || test::same_pixels(clicked.frame.get(), entered.frame.get(), band))
                << what << ": the frames differ beside the keyboard";
    EXPECT_EQ(clicked.keyboard, entered.keyboard) << what;
    for (const auto& [path, content] : clicked.files) {
        const auto other = entered.files.find(path);
        if (other == entered.files.end()) ADD_FAILURE() << what << ": no " << path << " after Enter";
        else EXPECT_EQ(content, other->second) << what << ": " << path;
    }
    // Files present in both were compared above; this pass finds the ones that exist only on the
    // other side.
    for (const auto& [path, content] : entered.files)
        if (!clicked.files.contains(path)) ADD_FAILURE() << what << ": " << path << " only after Enter";
}

struct Place {
    std::string name;
    SDL_Rect rect;
    int pane = 0;
    // The rect is part of the order, so two areas with the same name at different places stay
    // distinct. The pane is not, and equality, being built on this, ignores it too.
    bool operator<(const Place& o) const {
        return std::tie(name, rect.x, rect.y, rect.w, rect.h) < std::tie(o.name, o.rect.x, o.rect.y, o.rect.w, o.rect.h);
    }
    bool operator==(const Place& o) const { return !(*this < o) && !(o < *this); }
};

// Keeps what identifies an area and drops its action, since the places are used after the game
// that listed them is gone.
std::vector<Place> places_of(const HitAreas& areas) {
    std::vector<Place> out;
    for (const HitArea& a : areas) out.push_back({a.name, a.rect, a.pane});
    return out;
}

void open_app(Main& m, App& app) {
    app.progress->apps_open_this_run.push_back(app.app_name);
    test::open_in_pane(*m.game, app);
}

// Ends the round by a last feeding; `golden` golden quibbets before it.
void end_round(Main& m, long long golden) {
    m.progress.golden_quibbets = golden;
    m.progress.t_bear_fed = 109;
    m.progress.bear_feed_cost = 18992;
    // The feeding has to be affordable for the click to work: 20000 against a cost of 18992. The
    // callers run a turn afterwards to get to the screen that follows.
    m.progress.quibbets = 20000;
    test::push_click(m.window, test::point_of(m, "bear"));
    run_pass(m);
}

struct Shown {
    const char* name;
    std::function<void(Main&)> bring;
    // The place where Enter, unlike a click, also brings the on-screen keyboard.
    const char* brings_keyboard = nullptr;
};

// GoogleTest finds this by its name and prints the screen's name for a parameter, where it would
// otherwise print the struct's bytes.
void PrintTo(const Shown& shown, std::ostream* os) { *os << shown.name; }

const std::vector<Shown>& every_screen() {
    // A static inside the function is built on the first call, so the list is ready whenever the
    // tests are registered.
    static const std::vector<Shown> screens{
        {"Menu", [](Main&) {}},
        {"MenuWithQuibbetsToSpend",
         [](Main& m) {
             m.progress.quibbets = 1000000;
             m.progress.level = 10;
         }},
        {"Channel", [](Main& m) { open_app(m, *m.game->apps->channel); }},
        {"ChannelForm",
         [](Main& m) {
             open_app(m, *m.game->apps->channel);
             // The form is opened without setting `typing` or showing the keyboard, so that
             // pressing Enter on "text" is what brings it. ChannelKeyboard below starts with both
             // already done.
             m.game->apps->channel->posting = true;
             m.game->apps->channel->typed_text = "cats";
         },
         "text"},
        {"ChannelKeyboard",
         [](Main& m) {
             DoZizeApp& channel = *m.game->apps->channel;
             open_app(m, channel);
             channel.posting = true;
             channel.typing = true;
             channel.typed_text = "cats";
             channel.keyboard->show();
         }},
        {"Booster",
         [](Main& m) {
             m.progress.quibbets = 1000000;
             open_app(m, *m.game->apps->booster);
         }},
        {"Market",
         [](Main& m) {
             m.progress.quibbets = 5000;
             open_app(m, *m.game->apps->stocks);
         }},
        {"Settings", [](Main& m) { test::open_in_pane(*m.game, *m.game->apps->settings_screen); }},
        {"Controls",
         [](Main& m) {
             test::open_in_pane(*m.game, *m.game->apps->settings_screen);
             m.game->shell->show(*m.game->apps->settings_screen->controls->view);
         }},
        {"RoundEnd",
         [](Main& m) {
             // The golden quibbets are the one difference between the two endings: none here, four
             // for Victory.
             end_round(m, 0);
             run_turn(m);
         }},
        {"Victory",
         [](Main& m) {
             end_round(m, 4);
             run_turn(m);
         }},
    };
    return screens;
}

class EveryScreen : public ::testing::TestWithParam<Shown> {
protected:
    // The help page opens in a browser that says nothing: a real opener's
    // answer comes late, into whichever game runs then.
    static void SetUpTestSuite() {
        // The process id keeps test processes running side by side from sharing, and removing, one
        // directory.
        opener_dir = std::filesystem::temp_directory_path() / ("qc-focus-opener-" + std::to_string(getpid()));
        std::filesystem::create_directories(opener_dir);
        // The stream is a temporary and closes at the end of the statement, so the script is
        // complete before it is made executable.
        std::ofstream(opener_dir / "xdg-open") << "#!/bin/sh\nexit 0\n";
        std::filesystem::permissions(opener_dir / "xdg-open", std::filesystem::perms::owner_all);
        old_path = std::getenv("PATH");
        // The directory goes in front of the old path, so this xdg-open is found before an
        // installed one and other programs are still found.
        setenv("PATH", (opener_dir.string() + ":" + old_path).c_str(), 1);
    }
    static void TearDownTestSuite() {
        setenv("PATH", old_path.c_str(), 1);
        std::filesystem::remove_all(opener_dir);
    }
    static inline std::filesystem::path opener_dir;
    static inline std::string old_path;
};

TEST_P(EveryScreen, TabVisitsEachAreaOnceAndEnterAndAPadsAClickIt) {
    const Shown& shown = GetParam();
    std::vector<Place> listed;
    {
        Played p(shown.bring);
        const HitAreas areas = p.top().hit_areas();
        listed = places_of(areas);
        ASSERT_FALSE(listed.empty()) << "a screen the player can leave has something to click";
        std::vector<Place> visited;
        // The first press shows the first area and each later one moves on, so as many presses as
        // areas make one full cycle.
        for (size_t k = 0; k < listed.size(); ++k) {
            push_key(SDLK_TAB);
            p.m.take_events();
            const auto focused = p.m.focus.focused(p.top());
            ASSERT_TRUE(focused) << "Tab " << k + 1;
            visited.push_back({focused->name, focused->rect, focused->pane});
        }
        push_key(SDLK_TAB);
        p.m.take_events();
        EXPECT_EQ(p.m.focus.focused(p.top())->name, visited.front().name) << "a cycle ends where it began";
        push_key(SDLK_TAB, KMOD_SHIFT);
        p.m.take_events();
        EXPECT_EQ(p.m.focus.focused(p.top())->name, visited.back().name) << "Shift+Tab goes back";
        // The visits come in reading order and the list in the screen's own, so both are sorted
        // before comparing. An area missed or visited twice then shows as a difference.
        std::sort(visited.begin(), visited.end());
        std::vector<Place> all = listed;
        std::sort(all.begin(), all.end());
        EXPECT_EQ(visited, all) << "each area once in a cycle";
    }
    // Works out which area the k-th Tab reaches, as indices into `listed`. The areas are rebuilt
    // from the stored places because the first game is gone by now.
    const std::vector<size_t> order = reading_order([&] {
        HitAreas areas;
        for (const Place& place : listed) areas.push_back({place.name, place.rect, [] {}, "", place.pane});
        return areas;
    }());
    for (size_t k = 0; k < order.size(); ++k) {
        const Place& place = listed[order[k]];
        Outcome by_mouse, by_keys, by_pad;
        // Each game with a pad plugged in, as the Controls view names it; each
        // press let go again, as a player's is (an event after it).
        {
            // Each action gets a new game, since a click can change progress, screen and files.
            // The outcomes can be compared because the games start alike.
            Played clicked(shown.bring, true);
            test::push_click(clicked.m.window, {place.rect.x + place.rect.w / 2, place.rect.y + place.rect.h / 2});
            push_release(SDL_MOUSEBUTTONUP);
            run_pass(clicked.m);
            by_mouse = outcome_of(clicked);
        }
        {
            Played entered(shown.bring, true);
            // k + 1 presses, as the first only shows the focus: the third area in reading order, k
            // = 2, takes three. They are queued ahead of Enter and handled in that order by the
            // one pass.
            for (size_t tab = 0; tab <= k; ++tab) push_key(SDLK_TAB);
            push_key(SDLK_RETURN);
            push_release(SDL_KEYUP);
            run_pass(entered.m);
            by_keys = outcome_of(entered);
        }
        {
            Played pressed(shown.bring, true);
            for (size_t tab = 0; tab <= k; ++tab) push_key(SDLK_TAB);
            pressed.pad->press(SDL_CONTROLLER_BUTTON_A);
            run_pass(pressed.m);
            by_pad = outcome_of(pressed);
        }
        const std::string what = std::string(shown.name) + ": " + place.name;
        const std::string by_a = what + ", by the pad's A";
        // `brings_keyboard` is null for the screens without such a place, and those are compared
        // in full.
        if (shown.brings_keyboard && place.name == shown.brings_keyboard) {
            // The mouse's frame shows the form where the keys' and the pad's show the keyboard.
            EXPECT_FALSE(by_mouse.keyboard) << what << ": a click never brings the keyboard";
            EXPECT_TRUE(by_keys.keyboard) << what << ": Enter on the field brings it";
            EXPECT_TRUE(by_pad.keyboard) << by_a << ": A on the field brings it";
            // Having been checked, the flags are set to the mouse's value so that expect_same does
            // not report the expected difference.
            by_keys.keyboard = by_pad.keyboard = false;
            // And its red line, when there is one, stands under the keyboard.
            Played sized(shown.bring);
            const DoZizeApp& channel = *sized.m.game->apps->channel;
            const SDL_Rect& under = channel.error_under_keyboard->rect;
            // A strip from the error line's corner to the pane's right edge and down to y =
            // kAppPane.h.
            const SDL_Rect below{under.x, under.y, right_of(kAppPane) - under.x, kAppPane.h - under.y};
            SDL_Rect apart{};
            // expect_same takes a single rectangle, so `apart` is the smallest one enclosing the
            // keyboard, the form's error message and the strip. Whatever lies inside it is not
            // compared.
            SDL_UnionRect(&channel.keyboard->rect(), &channel.error_msg->msg_image_rect, &apart);
            SDL_UnionRect(&apart, &below, &apart);
            expect_same(by_mouse, by_keys, what, apart);
            expect_same(by_mouse, by_pad, by_a, apart);
            continue;
        }
        expect_same(by_mouse, by_keys, what);
        expect_same(by_mouse, by_pad, by_a);
    }
}

// GoogleTest builds test names from these, so the names in every_screen have to be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Focus, EveryScreen, ::testing::ValuesIn(every_screen()),
                         [](const auto& shown) { return std::string(shown.param.name); });

// The keys the screens gave a meaning keep it.
class FocusInGame : public ::testing::Test {
protected:
    // The seams and the directory come before Main so that they exist when the game is built and
    // last until it is gone.
    test::Seams seams;
    test::GameDir dir;
    Main m;
};

// The names Tab shows, `count` presses from where the focus is.
std::vector<std::string> tabbed(Main& m, size_t count) {
    std::vector<std::string> names;
    for (size_t k = 0; k < count; ++k) {
        push_key(SDLK_TAB);
        run_pass(m);
        // The focus is looked up on the game itself, whose areas take in those of an app open in
        // its pane.
        const auto focused = m.focus.focused(*m.game);
        names.push_back(focused ? focused->name : "(none)");
    }
    return names;
}

// Tab until the focus is on `name`: false when a whole cycle does not reach it.
bool tab_to(Main& m, const std::string& name) {
    // One check more than there are areas, because the first comes before any Tab. With 7 areas
    // and a hidden focus, checks 2 to 8 see the seven places; stopping at 7 would miss the last.
    for (size_t k = 0; k <= m.game->hit_areas().size(); ++k) {
        const auto focused = m.focus.focused(*m.game);
        if (focused && focused->name == name) return true;
        push_key(SDLK_TAB);
        run_pass(m);
    }
    return false;
}

std::string focused_in(Main& m) {
    const auto focused = m.focus.focused(*m.game);
    return focused ? focused->name : "(none)";
}

TEST_F(FocusInGame, TabReadsEachPaneTogetherAndTheVolumeInItsRow) {
    const std::vector<std::string> menu = tabbed(m, 7);
    EXPECT_EQ(menu, (std::vector<std::string>{"quibbet", "bear", "help", kChannelName, kBoosterName, kMarketName,
                                              kSettingsArea}));
    test::open_in_pane(*m.game, *m.game->apps->settings_screen);
    run_pass(m);
    ASSERT_TRUE(tab_to(m, "volume down"));
    std::vector<std::string> expected;
    // The focus already stands on "volume down", so the first Tab should reach the lowest step and
    // the rest follow in rising order, ending on "volume up".
    for (int v = Preferences::kVolumeStep; v <= Choices::kLoudest; v += Preferences::kVolumeStep)
        expected.push_back("volume " + std::to_string(v));
    expected.push_back("volume up");
    EXPECT_EQ(tabbed(m, expected.size()), expected);
}

TEST_F(FocusInGame, WhileTheFieldTakesTheKeysTheFocusStandsOnIt) {
    DoZizeApp& channel = *m.game->apps->channel;
    open_app(m, channel);
    channel.posting = true;
    // The form has to be up before "text" can be looked up and clicked.
    run_pass(m);
    test::push_click(m.window, test::point_of(m, "text"));
    run_pass(m);
    ASSERT_TRUE(channel.typing);
    test::push_key(SDLK_a, "a");
    run_pass(m);
    // If the focus came up where reading starts instead of on the field, the second Return would
    // click the quibbet and change this number.
    const Num quibbets = m.progress.quibbets;
    // The mouse click left the focus hidden, so this Return shows it and the next one acts on the
    // field.
    push_key(SDLK_RETURN);
    run_pass(m);
    EXPECT_EQ(focused_in(m), "text") << "the first key shows the focus on the field";
    push_key(SDLK_RETURN);
    run_pass(m);
    EXPECT_EQ(m.progress.quibbets, quibbets) << "Return clicked the quibbet";
    EXPECT_TRUE(channel.typing);
    EXPECT_EQ(channel.typed_text, "a");
    push_key(SDLK_TAB);
    run_pass(m);
    EXPECT_EQ(m.focus.focused(*m.game)->pane, 1) << "Tab goes on from the field, in its pane";
}

TEST_F(FocusInGame, TheFocusStaysWhenItsPlaceGoesAndWaitsOnTheIconOfAnAppLeft) {
    // Enough to pay for what the "keywords" area offers.
    m.progress.quibbets = 1000000;
    LikeSubHackApp& booster = *m.game->apps->booster;
    open_app(m, booster);
    run_pass(m);
    ASSERT_TRUE(tab_to(m, "keywords"));
    // The click makes its own area go away, so the focus has to find another place within the same
    // press.
    push_key(SDLK_RETURN);
    run_pass(m);
    ASSERT_TRUE(m.progress.daily_keywords) << "revealed";
    EXPECT_EQ(focused_in(m), "per click") << "the nearest that remains";
    // Leaving the app asks the focus to wait unseen on its icon. The next Tab shows it there, and
    // does not move on to the icon after it.
    push_key(SDLK_ESCAPE);
    run_pass(m);
    ASSERT_FALSE(booster.is_open());
    EXPECT_EQ(tabbed(m, 1), std::vector<std::string>{kBoosterName}) << "the next Tab goes to the app's icon";

    DoZizeApp& channel = *m.game->apps->channel;
    open_app(m, channel);
    run_pass(m);
    // The random numbers are set before the video is posted, so the outcome does not depend on
    // chance.
    seams.rng.wholes = {10, 200, 30, 0, 4, 2, 0, 4, 2};
    ASSERT_TRUE(tab_to(m, "post"));
    push_key(SDLK_RETURN);
    run_pass(m);
    ASSERT_TRUE(tab_to(m, "submit"));
    push_key(SDLK_RETURN);
    run_pass(m);
    ASSERT_EQ(channel.videos.posted.size(), 1u) << "posted";
    // Submitting closes the form and takes the focused area with it; the focus must land in the
    // channel's pane and not fall back to the menu's.
    const auto focused = m.focus.focused(*m.game);
    ASSERT_TRUE(focused) << "the ring stays on the screen";
    EXPECT_EQ(focused->pane, 1) << focused->name << ": in the channel's pane";
    push_key(SDLK_ESCAPE);
    run_pass(m);
    EXPECT_EQ(tabbed(m, 1), std::vector<std::string>{kChannelName});
}

TEST_F(FocusInGame, DescribedKeysKeepTheirMeaning) {
    DoZizeApp& channel = *m.game->apps->channel;
    open_app(m, channel);
    run_pass(m);
    // The size is made signed first, so an empty list gives -1 and not a huge number.
    const long long last = static_cast<long long>(channel.videos.posted.size()) - 1;
    const long long shown = channel.shown_video_index;
    // The focus is shown before Left is pressed, so that it could move if the key were not the
    // channel's.
    push_key(SDLK_TAB);
    m.take_events();
    const std::string focused = m.focus.focused(*m.game)->name;
    push_key(SDLK_LEFT);
    run_pass(m);
    // Left goes one index up and wraps: with three videos, 0 goes to 1 and 2 goes back to 0.
    EXPECT_EQ(channel.shown_video_index, shown == last ? 0 : shown + 1) << "Left still browses the videos";
    EXPECT_EQ(m.focus.focused(*m.game)->name, focused) << "and does not move the focus";
    // Typing: Space is a letter, M too; Enter still acts.
    channel.posting = true;
    channel.typing = true;
    // SDL reports a typed space twice, as a key press and as text, so both are pushed. A single "
    // " in the field shows that the press added nothing of its own.
    push_key(SDLK_SPACE);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, " ");
    SDL_PushEvent(&text);
    run_pass(m);
    EXPECT_EQ(channel.typed_text, " ");
    // Escape is pressed while the form is still taking text, and it leaves the channel all the
    // same.
    push_key(SDLK_ESCAPE);
    run_pass(m);
    EXPECT_FALSE(channel.is_open()) << "Escape still leaves the channel";
}

}  // namespace
}  // namespace qc
