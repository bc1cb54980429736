#include "screens/victory_screen.h"

#include <cmath>
#include <numbers>
#include <string>

#include "platform/paths.h"
#include "platform/sound.h"
#include "screens/sound_choice.h"
#include "view/canvas.h"
#include "view/effects.h"
#include "view/frame_output.h"

namespace qc {

namespace {

// The victory screen's burst: a moment after it opens, so the player sees the
// picture first; short, so the screen is soon still again.
constexpr double kBurstDelay = 1.0, kBurstLength = 0.9;
constexpr Color kSparkleGold{255, 236, 150};
struct Sparkle {
    int dx, dy;  // from the picture's centre, below the text's band
    int size;
    double at;  // its start within the burst, as a share of it
};
constexpr Sparkle kSparkles[] = {
    {-150, -40, 14, 0.00}, {140, -60, 12, 0.08}, {-60, 120, 16, 0.16}, {170, 90, 14, 0.22},
    {-185, 70, 10, 0.30},  {40, -110, 12, 0.36}, {95, 165, 10, 0.44},  {-120, 160, 12, 0.50},
    {190, -10, 10, 0.56},  {-30, -100, 14, 0.62}, {120, 40, 12, 0.68}, {-90, 20, 10, 0.74},
};
constexpr double kSparkleShare = 0.26;  // each sparkle's life, as a share of the burst
// A sparkle's size grows from this share of its own with its strength, to all of it.
constexpr double kSparkleFaintSize = 0.6, kSparkleGrowth = 0.4;
// The golden picture in the frame's middle, the text over its top.
constexpr int kPictureSide = 450, kTextAboveMiddle = 200, kTextFont = 30;

}  // namespace

VictoryScreen::VictoryScreen(Shell* owner) : shell(owner) {
    const int w = kFrameWidth, h = kFrameHeight;
    golden_txt = std::make_unique<TextBox>(shell, "YOU WON!! (click quibbet to restart)",
                                           TextStyle{.x = w / 2,
                                                     .y = h / 2 - kTextAboveMiddle,
                                                     .font_size = kTextFont,
                                                     .color = kWhite,
                                                     .background = kBlack,
                                                     .align = Align::Center});
    gold_quibbet = std::make_unique<ImageBox>(
        shell, picture_path("golden_quibbet"),
        SDL_Rect{w / 2 - kPictureSide / 2, h / 2 - kPictureSide / 2, kPictureSide, kPictureSide});
}

void VictoryScreen::begin() {
    shell->progress.golden_quibbets = 0;
    shell->progress.save();
    golden_opened = clock().now();
    closing = false;
    play_sound(Sound::Victory);
}

void VictoryScreen::handle(const Event& event) {
    if (event.kind == EventKind::Quit) {
        shell->request_exit(Ending::Saved);  // saved on entry
        return;
    }
    if (click_at(hit_areas(), event) && closing) return;
    if (event.kind == EventKind::KeyDown && event.key == SDLK_m) toggle_sound(*shell);
}

bool VictoryScreen::draw() {
    FrameDrawing drawing(shell->surface);
    draw_victory_frame(clock().now());
    return true;
}

HitAreas VictoryScreen::hit_areas() {
    if (closing || !gold_quibbet) return {};
    return {{"golden quibbet", gold_quibbet->rect, [this] {
                 shell->progress.game_running = true;
                 // Events that came with the winning click are dropped with it.
                 SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
                 closing = true;
                 shell->close(*this);
             }}};
}

int VictoryScreen::pause_after_frame_ms() const {
    return sparkles_running(clock().now()) && !shell->prefs.reduced_motion ? kBurstFramePauseMs : kStillScreenPauseMs;
}

bool VictoryScreen::sparkles_running(double now) const {
    const double p = elapsed_fraction(now, golden_opened + kBurstDelay, kBurstLength);
    return p >= 0 && p < 1;
}

void VictoryScreen::draw_victory_frame(double now) {
    // Each frame from black: the picture's translucent glow is blended once,
    // and nothing a sparkle left stays under it.
    fill_rect(shell->surface, nullptr, kBlack);
    gold_quibbet->draw_image();
    golden_txt->draw_box();
    // Reduced motion: the screen as described, without the burst.
    if (!sparkles_running(now) || shell->prefs.reduced_motion) return;
    const double p = elapsed_fraction(now, golden_opened + kBurstDelay, kBurstLength);
    const SDL_Rect& pic = gold_quibbet->rect;
    const SDL_Point mid = middle(pic);
    for (const Sparkle& s : kSparkles) {
        const double q = (p - s.at) / kSparkleShare;
        if (q < 0 || q >= 1) continue;
        const double strength = std::sin(std::numbers::pi * q);
        const int size = static_cast<int>(std::lround(s.size * (kSparkleFaintSize + kSparkleGrowth * strength)));
        draw_sparkle(shell->surface, {mid.x + s.dx, mid.y + s.dy}, size, kSparkleGold, strength);
    }
}

}  // namespace qc
