#include "screens/left_pane.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "model/purchases.h"
#include "platform/paths.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "view/canvas.h"
#include "view/effects.h"
#include "view/focus_ring.h"
#include "view/frame_output.h"

namespace qc {

namespace {

// Python-style round(x, places): correctly rounded from the double's exact value.
double round_places(double x, int places) {
    // From 2^52 on every double is whole: nothing to round, and the printed
    // digits would not fit the buffer.
    if (!(std::fabs(x) < 0x1p52)) return x;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", places, x);
    return std::strtod(buf, nullptr);
}

std::string bear_picture(long long level) { return picture_path("bear" + std::to_string(level)); }

// The quibbet takes the pane's top half, the bear's scene its bottom half.
constexpr int kHalf = kFrameHeight / 2;
// The counters: large ones on black across the top of each half, small ones
// a line high (kSmallLine) along the foot of each half.
constexpr int kLargeFont = 30, kSmallFont = 20, kSmallLine = 30, kEdge = 5;
// The golden glow reaches past the bear's scene by this much, at this strength at its brightest.
constexpr int kGlowReach = 40;
constexpr double kGlowStrength = 0.6;
// The feel of a click: how long each effect lasts (s).
constexpr double kFloatTime = 0.6, kSquashTime = 0.15, kBounceTime = 0.35, kFlashTime = 0.5;
// How far they go: the squash's widening and lowering (shares of the
// picture), the bounce's height and the "+N"'s rise (px).
constexpr double kSquashWider = 0.06, kSquashLower = 0.10;
constexpr int kBounceHeight = 14, kFloatRise = 70;
constexpr Color kFloatColor{150, 70, 0};  // dark enough on the quibbet and on the pane
constexpr Color kGold{255, 200, 40};

}  // namespace

std::string quibbets_count_text(const Num& quibbets, Notation notation) {
    const double q = quibbets.value();
    if (notation != Notation::Plain)
        return (quibbets.real ? number_text(q, notation) : number_text(quibbets.i, notation)) + " quibbets";
    const double millions = q / 1000000.0;
    const std::string s = format_real(round_places(millions, 6));
    if (q >= 1000000 && s.size() >= 7) return format_real(round_places(millions, 3)) + "mil. quibbets";
    return (quibbets.real ? whole_text(q) : std::to_string(quibbets.i)) + " quibbets";
}

void share_line(TextBox& first, const std::string& first_text, TextBox& second, const std::string& second_text,
                int right) {
    // Each may take what the other leaves, and at least half: however long
    // the numbers grow, the two never overlap.
    constexpr int kGap = 10;
    const int span = right - first.rect.x - kGap, half = span / 2;
    first.room = std::max(half, span - second.natural_width(second_text));
    second.room = std::max(span - half, span - first.natural_width(first_text));
    first.prep_msg(first_text);
    second.prep_msg(second_text);
}

LeftPane::LeftPane(Shell* main, const Screen& on, KeptFrame& shown, RedMessage& red, const std::vector<App*>& apps)
    : shell(main), holder(on), last_frame(shown), message(red), progress(&main->progress) {
    quibbet_button =
        std::make_unique<ImageBox>(shell, picture_path("quibbet"), SDL_Rect{0, 0, kLeftPaneWidth, kHalf});
    bear_button = std::make_unique<ImageBox>(shell, bear_picture(progress->level),
                                             SDL_Rect{0, kHalf, kLeftPaneWidth, kHalf});
    make_counters();
    make_figures(apps);
    for (TextBox* counter : counters()) counter->set_tabular(true);
}

void LeftPane::make_counters() {
    const int right = kAppPane.x;
    quibbet_counter = std::make_unique<TextBox>(
        shell, "", TextStyle{.font_size = kLargeFont, .color = kWhite, .background = kBlack});
    pps_counter = std::make_unique<TextBox>(shell, "", TextStyle{.y = kHalf - kSmallLine, .font_size = kSmallFont});
    bear_fed_counter = std::make_unique<TextBox>(
        shell, "", TextStyle{.y = kHalf, .font_size = kLargeFont, .color = kWhite, .background = kBlack});
    bear_lvl_counter = std::make_unique<TextBox>(
        shell, "", TextStyle{.x = kEdge, .y = kFrameHeight - kSmallLine, .font_size = kSmallFont, .color = kWhite});
    bear_feed_cost_count = std::make_unique<TextBox>(shell, "",
                                                     TextStyle{.x = right,
                                                               .y = kFrameHeight - kSmallLine,
                                                               .font_size = kSmallFont,
                                                               .color = kWhite,
                                                               .align = Align::Right});
    // The right pane is drawn over anything past the left pane's edge.
    quibbet_counter->room = bear_fed_counter->room = right;
}

void LeftPane::make_figures(const std::vector<App*>& apps) {
    for (App* app : apps)
        if (app->pane_figure()) figure_apps.push_back(app);
    pps_line_figure =
        std::make_unique<TextBox>(shell, figure_apps.empty() ? "" : *figure_apps[0]->pane_figure(),
                                  TextStyle{.x = kLeftPaneWidth,
                                            .y = kHalf - kSmallLine,
                                            .font_size = kSmallFont,
                                            .align = Align::Right});
    // The others one a line under the quibbets' count.
    for (size_t k = 1; k < figure_apps.size(); ++k)
        figure_lines.push_back(std::make_unique<TextBox>(
            shell, *figure_apps[k]->pane_figure(),
            TextStyle{.x = kEdge,
                      .y = static_cast<int>(kSmallLine / 2 + kSmallLine * static_cast<int>(k)),
                      .font_size = kSmallFont,
                      .color = kWhite}));
}

SDL_Rect LeftPane::ring_around(const SDL_Rect& place) const {
    // Within the pane, off the right pane's paper and whatever stands there.
    SDL_Rect r = place;
    r.x = std::max(r.x, kLeftPane.x + kRingReach);
    r.w = std::min(right_of(place), right_of(kLeftPane) - kRingReach) - r.x;
    // Between the counters over and under the place, which touch its edges.
    std::vector<SDL_Rect> texts;
    for (const TextBox* counter : counters()) texts.push_back(counter->msg_image_rect);
    return ring_clear_of(r, texts, {0, 0, kFrameWidth, kFrameHeight});
}

std::vector<TextBox*> LeftPane::counters() const {
    std::vector<TextBox*> out{quibbet_counter.get(),  pps_counter.get(),          bear_fed_counter.get(),
                              bear_lvl_counter.get(), bear_feed_cost_count.get(), pps_line_figure.get()};
    for (const auto& line : figure_lines) out.push_back(line.get());
    return out;
}

void LeftPane::show_bear_level() {
    bear_button->image_str = bear_picture(progress->level);
    bear_button->reload_img();
}

void LeftPane::update_counters() {
    const Progress& s = *progress;
    quibbet_counter->prep_msg(quibbets_count_text(s.quibbets, shell->prefs.numbers));
    bear_fed_counter->prep_msg("Bear has been fed " + shell->number(s.t_bear_fed) + " times");
    const int right = kAppPane.x;
    share_line(*pps_counter, shell->number(s.pps) + " pps", *pps_line_figure, figure_text(0, *pps_line_figure), right);
    for (size_t k = 1; k < figure_apps.size(); ++k)
        figure_lines[k - 1]->prep_msg(figure_text(k, *figure_lines[k - 1]));
    share_line(*bear_lvl_counter, "Level " + shell->number(s.level) + " Bear", *bear_feed_cost_count,
               "Bear needs " + shell->number(s.bear_feed_cost) + " quibbets", right);
}

std::string LeftPane::figure_text(size_t k, const TextBox& shown) const {
    // A closed app's figure stays as last shown.
    if (k >= figure_apps.size() || !figure_apps[k]->is_open()) return std::string(shown.shown_text());
    return figure_apps[k]->pane_figure().value_or("");
}

void LeftPane::draw(const PaneMotion& motion) const {
    SDL_Rect pane = kLeftPane;
    fill_rect(shell->surface, &pane, kPaneColor);
    draw_quibbet(motion.squash);
    draw_bear(motion.bear_lift);
    if (motion.flash > 0) {
        // The bear's art is a whole scene: the glow lights it rather than hiding behind it.
        const SDL_Rect& r = bear_button->rect;
        draw_glow(shell->surface, middle(r), r.h / 2 + kGlowReach, kGold,
                  kGlowStrength * motion.flash);
    }
    for (TextBox* counter : counters()) counter->draw_box();
}

void LeftPane::draw_quibbet(double squash) const {
    if (squash <= 0) {
        quibbet_button->draw_image();
        return;
    }
    // Wider and lower, standing on the same ground.
    const SDL_Rect& r = quibbet_button->rect;
    const int w = static_cast<int>(std::lround(r.w * (1 + kSquashWider * squash)));
    const int h = static_cast<int>(std::lround(r.h * (1 - kSquashLower * squash)));
    draw_faded(quibbet_button->picture(), shell->surface, {r.x + (r.w - w) / 2, r.y + r.h - h, w, h}, 255);
}

void LeftPane::draw_bear(int lift) const {
    if (lift <= 0) {
        bear_button->draw_image();
        return;
    }
    // The bear's scene jumps, its floor stays.
    SDL_Surface* screen = shell->surface;
    const SDL_Rect& r = bear_button->rect;
    SDL_Rect clip;
    SDL_GetClipRect(screen, &clip);
    SDL_Rect inside;
    SDL_IntersectRect(&clip, &r, &inside);
    SDL_SetClipRect(screen, &inside);
    SDL_Rect up{r.x, r.y - lift, r.w, r.h};
    blit(bear_button->picture(), nullptr, screen, up);
    SDL_Rect floor_src{0, r.h - lift, r.w, lift}, floor_dst{r.x, r.y + r.h - lift, r.w, lift};
    blit(bear_button->picture(), &floor_src, screen, floor_dst);
    SDL_SetClipRect(screen, &clip);
}

HitAreas LeftPane::hit_areas(SDL_Point at) {
    HitAreas areas;
    areas.push_back({"quibbet", quibbet_button->rect, [this, at] {
                         const long long earned = progress->click_quibbet();
                         play_sound(Sound::Click);
                         click_feedback(earned, at);
                     }});
    areas.push_back({"bear", bear_button->rect, [this] { bear_clicked(); }});
    for (HitArea& area : areas) area.ring = ring_around(area.rect);
    return areas;
}

void LeftPane::keep_shown_frame() {
    const std::optional<SDL_Rect> area = holder.effects_area();
    if (!last_frame.holds(shell->surface, area ? &*area : nullptr)) last_frame.keep(shell->surface, area ? &*area : nullptr);
}

void LeftPane::click_feedback(long long amount, SDL_Point at) {
    if (shell->prefs.reduced_motion) return;
    // The squash starts first: the frame kept holds the pane it moves in.
    const double now = clock().now();
    squash_start = now;
    keep_shown_frame();
    std::string text = "+";  // appended in place: g++ 12 warns falsely (-Wrestrict) on "+" + text at -O2
    text += shell->number(amount);
    const SDL_Color c{Uint8(kFloatColor[0]), Uint8(kFloatColor[1]), Uint8(kFloatColor[2]), 255};
    if (SurfacePtr s = render_text(shared_font(40), text, c, nullptr, true)) floaters.push_back({std::move(s), at, now});
}

void LeftPane::bear_clicked() {
    Progress& s = *progress;
    const Feeding outcome = s.feed_bear();
    // The round end follows this pass, over the menu.
    if (outcome.ends_round)
        if (Screen* open = shell->right_pane_screen()) shell->close(*open);
    if (!outcome.fed) {
        const std::string missing = shell->number((Num(s.bear_feed_cost) - s.quibbets).value());
        message.show("You need " + missing + " more quibbets to do that.");
        play_sound(Sound::Refused);
    }
    if (outcome.levelled_up) {
        show_bear_level();
        play_sound(Sound::LevelUp);
    } else if (outcome.fed) {
        play_sound(Sound::Feed);
    }
    // Reduced motion: the frame as it is drawn, without the bounce and the glow.
    if (shell->prefs.reduced_motion) return;
    if (outcome.fed) {
        bounce_start = clock().now();
        keep_shown_frame();
    }
    if (outcome.levelled_up) flash_start = clock().now();
}

bool LeftPane::moving_effects(double now) const {
    return !floaters.empty() || elapsed_fraction(now, squash_start, kSquashTime) < 1 ||
           elapsed_fraction(now, bounce_start, kBounceTime) < 1 || elapsed_fraction(now, flash_start, kFlashTime) < 1;
}

void LeftPane::drop_finished_floaters(double now) {
    std::erase_if(floaters, [&](const Floater& f) { return elapsed_fraction(now, f.start, kFloatTime) >= 1; });
}

PaneMotion LeftPane::motion_at(double now) const {
    const auto under_way = [](double p) { return p >= 0 && p < 1; };
    const double ps = elapsed_fraction(now, squash_start, kSquashTime);
    const double pb = elapsed_fraction(now, bounce_start, kBounceTime);
    const double pf = elapsed_fraction(now, flash_start, kFlashTime);
    PaneMotion motion;
    // Each answers at once: the squash snaps in and eases out, the bounce
    // leaves the ground on the first frame.
    if (under_way(ps)) motion.squash = 1 - ps;
    if (under_way(pb))
        motion.bear_lift = static_cast<int>(std::lround(kBounceHeight * std::sin(std::numbers::pi * (0.2 + 0.8 * pb))));
    if (under_way(pf)) motion.flash = 1 - pf;
    motion.under_way = under_way(ps) || under_way(pb) || under_way(pf);
    return motion;
}

void LeftPane::draw_floaters(double now) const {
    for (const Floater& f : floaters) {
        const double p = std::max(0.0, elapsed_fraction(now, f.start, kFloatTime));
        const int rise = static_cast<int>(std::lround(kFloatRise * (1 - (1 - p) * (1 - p))));
        const Uint8 alpha = static_cast<Uint8>(std::lround(255 * (p < 0.5 ? 1 : 2 * (1 - p))));
        draw_faded(f.text.get(), shell->surface,
                   {f.at.x - f.text->w / 2, f.at.y - f.text->h - rise, f.text->w, f.text->h}, alpha);
    }
}

void LeftPane::stop_effects() {
    floaters.clear();
    squash_start = bounce_start = flash_start = -1e9;
}

}  // namespace qc
