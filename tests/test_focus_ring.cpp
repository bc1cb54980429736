// The focus ring: shown on the window from the first key, around the area
// focused, at output pixels at any scale; gone, with the window exactly as
// before, once the mouse moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/events.h"
#include "screens/apps/dozize_app.h"
#include "screens/apps/like_sub_hack_app.h"
#include "screens/apps/stock_app.h"
#include "screens/round_end.h"
#include "screens/settings_screen.h"
#include "screens/switch_row.h"
#include "screens/victory_screen.h"
#include "screens/volume_row.h"
#include "platform/window_placement.h"
#include "view/focus_ring.h"
#include "game_fixture.h"
#include "places.h"
#include "test_support.h"

namespace qc {
namespace {

// The frame's size at 1x. Area and text rectangles are in these units, and output sizes are this
// times the scale.
constexpr int kW = 1200, kH = 600;


// Right and bottom edges are outside, as in SDL: a rect at x 10 with width 5 holds columns 10 to
// 14. The ring and hole tests below need this to meet without sharing a pixel.
bool inside(const SDL_Rect& r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

// The parameter is a whole-number scale. The test sizes the window to kW by kH times it, and
// ring_on_output multiplies the gap and line width by the same number, so a window of another size
// would make it expect the wrong pixels.
class FocusRing : public test::GameFixture, public ::testing::WithParamInterface<int> {
protected:
    FocusRing() { game.last_audience_step = 1e18; }  // no audience tick between frames

    // The zeroed event carries no modifiers and no repeat. The pass runs at once, so the key has
    // been handled when this returns.
    void key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        SDL_PushEvent(&e);
        run_pass(m);
    }
    // Fetched anew on each use, since SDL invalidates the window surface when the window is
    // resized.
    SDL_Surface* out() { return SDL_GetWindowSurface(m.window); }
    // The output pixels of the ring around the focused area: its outer edge, and the line width.
    SDL_Rect ring_on_output(int& line) {
        const auto focused = m.focus.focused(game);
        EXPECT_TRUE(focused);
        // An area may give a separate rectangle for its ring; without one the ring goes around its
        // rect.
        const SDL_Rect r = focused->ring.value_or(focused->rect);
        const Area shown = fit_frame(out()->w, out()->h, kW, kH);
        line = kRingLineWidth * GetParam();
        // The ring's lines stand outside the area and its gap.
        const int outset = kRingGap * GetParam() + kRingLines * line;
        // The area is mapped to output pixels first and widened afterwards, because outset is
        // already counted in output pixels.
        const Area at = frame_to_output(shown, {r.x, r.y, r.w, r.h}, kW, kH);
        const Area ring{at.x - outset, at.y - outset, at.w + 2 * outset, at.h + 2 * outset};
        // On the picture, even around an area at its edge.
        const int x0 = std::max(ring.x, shown.x), y0 = std::max(ring.y, shown.y);
        // Width and height are the clipped far edge minus the clipped near edge. For an area at
        // the picture's left edge the ring begins at shown.x, so its left lines lie over the area
        // and not beside it.
        return {x0, y0, std::min(ring.x + ring.w, shown.x + shown.w) - x0,
                std::min(ring.y + ring.h, shown.y + shown.h) - y0};
    }
    // Every pixel off the ring is as `before`; the ring's three lines are dark, bright, dark.
    void expect_ring_over(const std::vector<Uint32>& before) {
        int line = 0;
        const SDL_Rect ring = ring_on_output(line);
        // The lines are taken off the clipped ring, so the hole holds the gap as well as the
        // area's inside. Both count as off the ring and have to stay as they were.
        const SDL_Rect hole{ring.x + kRingLines * line, ring.y + kRingLines * line, ring.w - 2 * kRingLines * line,
                            ring.h - 2 * kRingLines * line};
        const std::vector<Uint32> now = qc::test::pixels_of(out());
        // Counted first and checked once, so a ring in the wrong place gives one failure with a
        // number, not one for each pixel.
        int off_ring_changed = 0;
        for (int y = 0; y < out()->h; ++y)
            for (int x = 0; x < out()->w; ++x) {
                const size_t k = static_cast<size_t>(y) * static_cast<size_t>(out()->w) + static_cast<size_t>(x);
                if ((!inside(ring, x, y) || inside(hole, x, y)) && now[k] != before[k]) ++off_ring_changed;
            }
        EXPECT_EQ(off_ring_changed, 0);
        // At half height the row crosses the ring's left side away from the corners, where lines
        // of two sides meet.
        const int mid = ring.y + ring.h / 2;
        const std::array<int, 3> dark{16, 16, 16}, bright{255, 214, 0};
        // The bright line is two line widths thick. With line = 2, columns 0 and 1 from the ring's
        // left are dark, 2 to 5 bright, 6 and 7 dark; at d = 1 the bright checks read columns 4
        // and 5.
        for (int d = 0; d < line; ++d) {
            EXPECT_EQ(test::pixel(out(), ring.x + d, mid), dark);
            EXPECT_EQ(test::pixel(out(), ring.x + line + 2 * d, mid), bright);
            EXPECT_EQ(test::pixel(out(), ring.x + line + 2 * d + 1, mid), bright);
            EXPECT_EQ(test::pixel(out(), ring.x + 3 * line + d, mid), dark);
        }
    }
};

TEST_P(FocusRing, ShownWhileKeysAreUsedAndGoneWithTheMouse) {
    SDL_SetWindowSize(m.window, kW * GetParam(), kH * GetParam());
    run_pass(m);
    run_pass(m);
    // Everything later is compared with this picture, so it is taken after the resize has been
    // through two passes and before any key is pressed.
    const std::vector<Uint32> before = qc::test::pixels_of(out());
    // m.surface is the frame at 1x, apart from the window's output. The copy tells a ring put on
    // the window from one drawn into the frame.
    const SurfacePtr frame_before(SDL_DuplicateSurface(m.surface));
    // A mouse player never sees it.
    test::push_mouse_motion();
    test::push_click(m.window, 700 * GetParam(), 450 * GetParam());  // the paper: nothing there
    run_pass(m);
    EXPECT_EQ(qc::test::pixels_of(out()), before);
    EXPECT_FALSE(pointer_hidden());

    key(SDLK_TAB);
    expect_ring_over(before);
    EXPECT_TRUE(pointer_hidden());
    EXPECT_TRUE(test::same_pixels(m.surface, frame_before.get(), {0, 0, kW, kH})) << "the frame holds no ring";
    run_pass(m);
    expect_ring_over(before);  // an idle frame keeps it
    key(SDLK_DOWN);  // moved: nothing is left where it was
    // The ring's place is worked out again from the new focus while `before` stays the picture
    // without a ring, so pixels left over from the first ring count as changed.
    expect_ring_over(before);

    test::push_mouse_motion();
    run_pass(m);
    EXPECT_EQ(qc::test::pixels_of(out()), before);
    EXPECT_FALSE(pointer_hidden());
}

INSTANTIATE_TEST_SUITE_P(Scales, FocusRing, ::testing::Values(1, 2),
                         [](const auto& scale) { return std::to_string(scale.param) + "x"; });

// ---------------------------------------------------------------- the ring and the texts

// Where a text has ink on the frame: the pixels of its picture that show it.
std::vector<SDL_Point> ink_of(const TextBox& text) {
    // The points are offset by msg_image_rect into frame coordinates, so they can be compared with
    // a ring directly.
    std::vector<SDL_Point> ink;
    // A box without a picture has no ink, so it has none to lose.
    if (!text.msg_image) return ink;
    // After this conversion the alpha is the top byte of a pixel, which p >> 24 relies on.
    SurfacePtr argb(SDL_ConvertSurfaceFormat(text.msg_image.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    const SDL_Surface* s = argb.get();
    // One byte per pixel means a palette picture, as SDL_ttf's shaded rendering makes. Its
    // background has a colour of its own, so the index is tested there and not the alpha.
    const bool indexed = text.msg_image->format->BytesPerPixel == 1;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            // Rows are stepped by each surface's own pitch, which can be more than the width
            // needs. The converted copy's pitch is in bytes, hence the division by 4 to step in
            // pixels.
            const Uint8* at = static_cast<const Uint8*>(text.msg_image->pixels) + y * text.msg_image->pitch;
            const Uint32 p = static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x];
            // Shaded: every index but the background's; blended: any coverage.
            if (indexed ? at[x] != 0 : (p >> 24) != 0) ink.push_back({text.msg_image_rect.x + x, text.msg_image_rect.y + y});
        }
    return ink;
}

// One case of the test below. `bring` sets up a fresh Main, and `texts` is called after the
// passes, so it reads the boxes as they are by then. The pointers it returns are borrowed and die
// with that Main.
struct TextScreen {
    const char* name;
    std::function<void(Main&)> bring;
    std::function<std::vector<const TextBox*>(Main&)> texts;  // besides the left pane's
};

// GoogleTest finds this by argument lookup and prints the name for a failing case; without it the
// struct would be printed as raw bytes.
void PrintTo(const TextScreen& screen, std::ostream* os) { *os << screen.name; }

std::vector<const TextBox*> left_pane_texts(Main& m) {
    const LeftPane& left = m.game->left;
    std::vector<const TextBox*> out{left.quibbet_counter.get(),  left.pps_counter.get(),
                                    left.bear_fed_counter.get(), left.bear_lvl_counter.get(),
                                    left.bear_feed_cost_count.get(), left.pps_line_figure.get()};
    for (const auto& line : left.figure_lines) out.push_back(line.get());
    return out;
}

// The name is entered in apps_open_this_run before the pane opens, which puts the app in the state
// of one already paid for.
void open_app(Main& m, App& app) {
    app.progress->apps_open_this_run.push_back(app.app_name);
    test::open_in_pane(*m.game, app);
}

// A function's static is built on the first call, so the list is ready whenever the instantiation
// below asks for it.
const std::vector<TextScreen>& text_screens() {
    static const std::vector<TextScreen> screens{
        {"Menu", [](Main& m) { m.progress.quibbets = 123456789; },
         [](Main& m) {
             const AppMenu& menu = m.game->menu;
             std::vector<const TextBox*> out{menu.help_btn.get(), menu.title.get()};
             for (const auto& lock : menu.level_locks) out.push_back(lock.get());
             return out;
         }},
        {"ChannelForm",
         [](Main& m) {
             open_app(m, *m.game->apps->channel);
             m.game->apps->channel->posting = true;
             m.game->apps->channel->typed_text = "cats";
             m.progress.quibbets = 3;
         },
         [](Main& m) {
             const DoZizeApp& ch = *m.game->apps->channel;
             std::vector<const TextBox*> out{ch.title.get(), ch.brand_choice.get(), ch.video_text_choice.get(),
                                             ch.video_text_input.get(), ch.error_msg.get()};
             for (const auto& label : ch.brands_textbox) out.push_back(label.get());
             return out;
         }},
        {"ChannelKeyboard",
         [](Main& m) {
             DoZizeApp& ch = *m.game->apps->channel;
             open_app(m, ch);
             ch.posting = true;
             ch.typing = true;
             ch.typed_text = "cats";
             // The flags above are set by hand and not through clicks, so the keyboard is shown by
             // hand as well.
             ch.keyboard->show();
             m.progress.quibbets = 3;
         },
         [](Main& m) {
             const DoZizeApp& ch = *m.game->apps->channel;
             std::vector<const TextBox*> out{ch.video_text_input.get(), ch.error_under_keyboard.get()};
             for (const OnscreenKey& key : ch.keyboard->keys()) out.push_back(key.label.get());
             return out;
         }},
        {"ChannelList", [](Main& m) { open_app(m, *m.game->apps->channel); },
         [](Main& m) {
             const DoZizeApp& ch = *m.game->apps->channel;
             return std::vector<const TextBox*>{ch.title.get(), ch.stat_counter.get()};
         }},
        {"Booster",
         [](Main& m) {
             m.progress.quibbets = 1000000;
             open_app(m, *m.game->apps->booster);
         },
         [](Main& m) {
             const LikeSubHackApp& b = *m.game->apps->booster;
             return std::vector<const TextBox*>{b.title.get(),         b.sub_btn_cost.get(), b.like_btn_cost.get(),
                                                b.like_btn_value.get(), b.ppc_btn_cost.get(), b.ppc_counter.get(),
                                                b.keyword_show.get()};
         }},
        {"Market",
         [](Main& m) {
             m.progress.quibbets = 5000;
             for (const auto& stock : m.game->apps->stocks->stocks) stock->value = -10000;
             open_app(m, *m.game->apps->stocks);
         },
         [](Main& m) {
             const StockApp& st = *m.game->apps->stocks;
             std::vector<const TextBox*> out{st.title.get(), st.reset_btn.get()};
             for (const auto* row : {&st.stock_btns, &st.buy_stock_btns, &st.rise_percents, &st.fall_percents})
                 for (const auto& box : *row) out.push_back(box.get());
             return out;
         }},
        {"Settings", [](Main& m) { test::open_in_pane(*m.game, *m.game->apps->settings_screen); },
         [](Main& m) {
             const SettingsScreen& st = *m.game->apps->settings_screen;
             // `rows` mixes kinds of row: the cast gives null for one that is not a SwitchRow, and
             // that row is passed over. The volume label is therefore added by name here. A switch
             // may have no note, hence the null check on each box.
             std::vector<const TextBox*> out{st.title.get(), st.controls->button.get(), st.volume->label.get()};
             for (const auto& line : st.keys) out.push_back(line.get());
             for (const auto& row : st.rows)
                 if (const auto* sw = dynamic_cast<const SwitchRow*>(row.get()))
                     for (const TextBox* box : {sw->label.get(), sw->state.get(), sw->note.get()})
                         if (box) out.push_back(box);
             return out;
         }},
        {"RoundEnd",
         [](Main& m) {
             test::play_last_feeding(m);
             run_turn(m);
         },
         [](Main& m) {
             std::vector<const TextBox*> out{m.round_end->skip_btn.get()};
             for (const auto& line : m.round_end->txt_boxes) out.push_back(line.get());
             return out;
         }},
        {"Victory",
         [](Main& m) {
             // With four golden quibbets already held, the same last feeding leads to the victory
             // screen and not to the round end, so this has to be set before it.
             m.progress.golden_quibbets = 4;
             test::play_last_feeding(m);
             run_turn(m);
         },
         [](Main& m) { return std::vector<const TextBox*>{m.victory->golden_txt.get()}; }},
    };
    return screens;
}

class RingAndTexts : public ::testing::TestWithParam<TextScreen> {};

TEST_P(RingAndTexts, NoTextLosesAPixelToTheRing) {
    // Main is built last and so destroyed first, while the seams and the folder it ran with still
    // exist.
    test::Seams seams;
    test::GameDir dir;
    Main m;
    m.game->last_audience_step = 1e18;
    const TextScreen& shown = GetParam();
    shown.bring(m);
    run_pass(m);
    run_pass(m);
    // Asked for after the passes, since a set-up may have replaced the game with the round end or
    // the victory screen.
    Screen& top = *m.screens.turn_screen();
    std::vector<const TextBox*> texts = shown.texts(m);
    if (&top == m.game.get())
        for (const TextBox* t : left_pane_texts(m)) texts.push_back(t);
    const HitAreas areas = top.hit_areas();
    // With no areas the loop would check nothing and the test would pass.
    ASSERT_FALSE(areas.empty());
    for (const HitArea& area : areas) {
        // The ring at 1x, as the window shows it: its lines outside the gap, kept on the picture.
        const SDL_Rect r = area.ring.value_or(area.rect);
        const int outset = kRingGap + kRingLines * kRingLineWidth, lines = kRingLines * kRingLineWidth;
        // Clipped like the ring on the output: an area at x = 0 gets x0 = 0, so its left lines
        // take columns 0 to lines - 1, over the area itself, where a text may stand.
        const int x0 = std::max(0, r.x - outset), y0 = std::max(0, r.y - outset);
        const SDL_Rect ring{x0, y0, std::min(kW, r.x + r.w + outset) - x0, std::min(kH, r.y + r.h + outset) - y0};
        const SDL_Rect hole{ring.x + lines, ring.y + lines, ring.w - 2 * lines, ring.h - 2 * lines};
        for (const TextBox* text : texts) {
            int lost = 0;
            // Ink in the gap or inside the hole is not lost. Each area is tried against each text,
            // so a ring that reaches a neighbour's label is caught too.
            for (const SDL_Point& p : ink_of(*text))
                if (inside(ring, p.x, p.y) && !inside(hole, p.x, p.y)) ++lost;
            EXPECT_EQ(lost, 0) << shown.name << ": the ring of \"" << area.name << "\" over \"" << text->shown_text()
                               << "\"";
        }
    }
}

// GoogleTest makes these part of the test names, so each screen's name must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Screens, RingAndTexts, ::testing::ValuesIn(text_screens()),
                         [](const auto& screen) { return std::string(screen.param.name); });

}  // namespace
}  // namespace qc
