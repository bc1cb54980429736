#pragma once
// The main screen's left pane: the quibbet and the bear that take the
// clicks, the counters under and over them, the apps' figures, and the feel
// of a click (the floating "+N", the squash, the bounce and the golden glow).
#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "form/number.h"
#include "screens/app.h"
#include "screens/red_message.h"
#include "screens/screen.h"
#include "screens/shell.h"
#include "view/box_gui.h"
#include "view/effects.h"

namespace qc {

// "1234567 quibbets" or "1.235mil. quibbets"; in another notation than the
// plain one, the whole count in it ("1,234,567 quibbets", "1.23M quibbets").
std::string quibbets_count_text(const Num& quibbets, Notation notation = Notation::Plain);

// Two counters on one line of a pane: `first` from its left edge, `second`
// ending at `right`; prepares both with their texts, each fitted to its share.
void share_line(TextBox& first, const std::string& first_text, TextBox& second, const std::string& second_text,
                int right);

// How far each effect of a click has gone in one effect frame: 0 where it
// does not show.
struct PaneMotion {
    double squash = 0;  // the quibbet's squash, 1 at its deepest
    int bear_lift = 0;  // pixels the bear's scene is up
    double flash = 0;   // the glow's strength, 1 at its brightest
    bool under_way = false;  // one of them is (a bounce ends at a lift of 0)
};

struct LeftPane {
    // `holder` is the screen the pane stands on, which says which part of the
    // frame its effects draw on; `last_frame` is its copy of the frame the
    // effects are drawn over. `apps` are the registry's, in its order.
    LeftPane(Shell* shell, const Screen& holder, KeptFrame& last_frame, RedMessage& message,
             const std::vector<App*>& apps);

    // The bear's picture for its level now.
    void show_bear_level();
    // The counters' texts as the statistics stand now.
    void update_counters();
    // The pane as it stands, with the effects of `motion`.
    void draw(const PaneMotion& motion = {}) const;

    // The quibbet (a click at `at` earns and floats its "+N" from there) and the bear.
    HitAreas hit_areas(SDL_Point at);
    // The answer a click on the quibbet sees at once: "+N" and a squash.
    void click_feedback(long long amount, SDL_Point at);
    // Feeds the bear (feed_bear in the model) and shows the outcome: the
    // message and sound of a refusal, the new level's picture, the sounds
    // and the effects.
    void bear_clicked();

    // ---- the feel: drawn only in the extra frames of the main screen's wait ----
    bool moving_effects(double now) const;
    // Drops the "+N" that are over at `now`.
    void drop_finished_floaters(double now);
    // How far the effects are at `now`.
    PaneMotion motion_at(double now) const;
    void draw_floaters(double now) const;
    void stop_effects();

    struct Floater {  // "+N" rising from where the quibbet was clicked
        SurfacePtr text;
        SDL_Point at;
        double start;
    };
    std::vector<Floater> floaters;
    double squash_start = -1e9, bounce_start = -1e9, flash_start = -1e9;

    Shell* shell;
    const Screen& holder;
    KeptFrame& last_frame;
    RedMessage& message;
    Progress* progress;

    std::unique_ptr<ImageBox> quibbet_button;
    std::unique_ptr<ImageBox> bear_button;
    std::unique_ptr<TextBox> quibbet_counter;
    std::unique_ptr<TextBox> pps_counter;
    std::unique_ptr<TextBox> bear_fed_counter;
    std::unique_ptr<TextBox> bear_lvl_counter;
    std::unique_ptr<TextBox> bear_feed_cost_count;
    // The first app's figure, on the pps line: the market's stock gain ("120 from stocks").
    std::unique_ptr<TextBox> pps_line_figure;
    // The apps with a left-pane figure, in the registry's order, and the
    // lines under the quibbets of all but the first.
    std::vector<App*> figure_apps;
    std::vector<std::unique_ptr<TextBox>> figure_lines;

private:
    // A click's first effect is drawn over the frame the player sees now.
    void keep_shown_frame();
    void make_counters();
    void make_figures(const std::vector<App*>& apps);
    void draw_quibbet(double squash) const;
    void draw_bear(int lift) const;
    // The counters, each drawn as it was last prepared.
    std::vector<TextBox*> counters() const;
    // Where the focus ring goes around `place`, one of the pane's halves.
    SDL_Rect ring_around(const SDL_Rect& place) const;
    std::string figure_text(size_t k, const TextBox& shown) const;
};

}  // namespace qc
