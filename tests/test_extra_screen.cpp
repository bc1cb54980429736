// A screen that only the tests build, made the way a new screen of the game
// is made: its class with its events, its frame and its click areas, opened
// over the main screen through the shell and closed by its own area or by
// Escape. Nothing of the program or of the main screen changes for it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "screens/screen.h"
#include "screens/shell.h"
#include "shell/desktop_host.h"
#include "places.h"
#include "test_support.h"
#include "view/box_gui.h"
#include "view/frame_output.h"

namespace qc {
namespace {

constexpr SDL_Rect kOkArea{500, 400, 200, 60};
constexpr Color kNoticePaper{20, 40, 90};

// A notice over the game: a dark page with an "OK" that closes it.
struct NoticeScreen final : Screen {
    explicit NoticeScreen(Shell* owner)
        : shell(owner),
          ok(owner, "OK",
             TextStyle{.x = kOkArea.x + kOkArea.w / 2,
                       .y = kOkArea.y + kOkArea.h / 2,
                       .w = kOkArea.w,
                       .h = kOkArea.h,
                       .color = kBlack,
                       .background = kWhite,
                       .align = Align::Center}) {}

    void handle(const Event& event) override {
        if (event.kind == EventKind::Quit) {  // the window's close button, as on every screen
            shell->request_exit();
            return;
        }
        if (event.kind == EventKind::KeyDown && event.key == SDLK_ESCAPE) shell->close(*this);
        click_at(hit_areas(), event);
    }
    bool draw() const override {
        SDL_Surface* frame = shell->surface;
        SDL_FillRect(frame, nullptr, SDL_MapRGB(frame->format, kNoticePaper[0], kNoticePaper[1], kNoticePaper[2]));
        frame_written(frame);  // pixels written past the widgets
        ok.draw_box();
        ++frames;
        return true;
    }
    HitAreas hit_areas() override {
        return {{"OK", kOkArea, [this] {
                     ++oks;
                     shell->close(*this);
                 }}};
    }
    Standing standing() const override { return {.bar_color = kBlack}; }
    int pause_after_frame_ms() const override { return kStillScreenPauseMs; }

    Shell* shell;
    TextBox ok;
    mutable int frames = 0;  // frames drawn: the test's own count
    int oks = 0;
};


class ExtraScreenTest : public ::testing::Test {
protected:
    test::Seams seams;
    test::GameDir dir;
    Main m;
    ExtraScreenTest() { m.progress.quibbets_per_click = 5; }

    // Opens a notice; the stack owns it, `notice` watches it until it closes.
    NoticeScreen& open_notice() {
        auto owned = std::make_unique<NoticeScreen>(&m);
        NoticeScreen& notice = *owned;
        m.open(std::move(owned));
        run_turn(m);  // the turn that asked for it; the notice is on top from the next
        return notice;
    }
};

TEST_F(ExtraScreenTest, OpensOverTheGameTakesItsEventsAndDrawsItsFrame) {
    run_pass(m);
    NoticeScreen& notice = open_notice();
    ASSERT_EQ(m.screens.turn_screen(), &notice);
    const double quibbets = m.progress.quibbets.value();
    test::push_click(m.window, test::point_of(*m.game, "quibbet"));  // under the notice's paper
    run_turn(m);
    EXPECT_EQ(m.progress.quibbets.value(), quibbets) << "a click on the notice reached the game";
    EXPECT_EQ(notice.frames, 1);
    EXPECT_EQ(test::pixel(m.surface, 10, 10), kNoticePaper);
    // Its area is where the pointer shows a hand, and nowhere else.
    EXPECT_TRUE(m.screens.turn_screen()->takes_click_at(middle(kOkArea)));
    EXPECT_FALSE(m.screens.turn_screen()->takes_click_at({10, 10}));
}

TEST_F(ExtraScreenTest, ClosedByItsAreaOrEscapeAndThePlayGoesOn) {
    struct Case {
        const char* name;
        bool by_escape;
    };
    for (const Case c : {Case{"Escape", true}, Case{"OK", false}}) {
        open_notice();
        if (c.by_escape) test::push_key(SDLK_ESCAPE);
        else test::push_click(m.window, middle(kOkArea));
        run_turn(m);
        EXPECT_EQ(m.screens.turn_screen(), m.game.get()) << c.name;
        // The main screen's passes run again, and a click reaches the quibbet in the first.
        const double quibbets = m.progress.quibbets.value();
        test::push_click(m.window, test::point_of(m, "quibbet"));
        run_pass(m);
        EXPECT_EQ(m.progress.quibbets.value(), quibbets + 5) << c.name;
    }
}

TEST_F(ExtraScreenTest, TheGameEndedFromItSavesThePlayersProgress) {
    m.progress.quibbets = 1234;
    open_notice();
    test::push_quit();
    run_turn(m);
    ASSERT_EQ(m.exit_status, std::optional<int>(0));
    Main again;
    EXPECT_EQ(again.progress.quibbets.value(), 1234.0);
}

}  // namespace
}  // namespace qc
