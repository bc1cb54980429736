#pragma once
// One screen on the shell's one stack: the main screen, an open app, the
// settings and their views, the round-end sequence, the victory screen, a
// stock's chart. What sets one apart is its `Standing`. The shell's turn runs
// the screen whose turn it is, a part at a time as each is due: its events,
// the wait before its frame, its step (every change the turn makes), its
// frame (pixels only, which the turn shows), the pause after it. The main
// screen hands the screen in its right pane the parts of its pass, through
// this same interface.
#include <SDL.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/events.h"
#include "view/frame_output.h"

namespace qc {

// A place on a screen that takes a left click, and what the click does. A
// screen lists its areas as they are now in one function: its clicks, the
// pointer's hand and the tests all read that list.
struct HitArea {
    std::string name;
    SDL_Rect rect;
    std::function<void()> click;
    // Areas of one group (an on-screen keyboard's keys) keep the focus's
    // arrows among them; none: the arrows go to any area.
    std::string group{};
    // The pane it stands in (the main screen's left pane 0, its right pane
    // 1): the focus reads pane by pane, and one whose area went goes to the
    // nearest in its own pane.
    int pane = 0;
    // Where the focus ring goes around, when not `rect`: a place whose edges
    // touch texts, which the ring must leave whole.
    std::optional<SDL_Rect> ring{};
};
using HitAreas = std::vector<HitArea>;

// Where a screen asks the focus to go: the area named, shown or hidden as the
// focus was, or with `unseen` waiting there for the next key, which shows it
// (the screen it was shown on is gone).
struct FocusRequest {
    std::string area;
    bool unseen = false;
};
// The name of the area that opens the settings (the main screen's gear): a
// pad's Start clicks it.
inline constexpr const char* kSettingsArea = "gear";

// The first area that holds `p`, or none.
const HitArea* area_at(const HitAreas& areas, SDL_Point p);
// A left click runs the click of every area that holds the event's point,
// in the list's order. Returns whether `event` is a left click.
bool click_at(const HitAreas& areas, const Event& event);
// The first area named `name`, or none.
const HitArea* area_named(const HitAreas& areas, std::string_view name);
// The middle of the area named `name`; GameError when none is.
SDL_Point area_centre(const HitAreas& areas, std::string_view name);

// How often the wait before a frame shows a frame of the effects.
inline constexpr int kEffectFrameMs = 25;
// The pause after a frame of the still screens (the round end, the victory).
// Nothing moves on them but the victory's burst: a frame every 100 ms answers
// a click as fast as the main screen does, while a frame every 20 ms kept the
// game at several per cent of a core for a still picture.
inline constexpr int kStillScreenPauseMs = 100;
inline constexpr int kBurstFramePauseMs = 20;

// What a screen's effects ask of the wait before its frame: none; a still
// one (a caret's blink), drawn once a wait; or moving ones, a frame every
// kEffectFrameMs.
enum class Effects { None, Still, Moving };

// How a screen stands on the stack over the ones under it.
struct Standing {
    // Shown in the main screen's right pane alone, in the menu's place (an
    // app, the settings, their views): it comes and goes at once, within the
    // pass it stands in, and replaces the one shown there.
    bool right_pane = false;
    // The screen under it goes on with its turn around it (the main screen's
    // income, left pane, audience and saves), handing it the parts of its
    // own; else the screens under it wait (no frame, no input, no income).
    bool beneath_runs = false;
    // Wants a window of its own (a stock's chart) where the platform gives
    // one: the turn then reads no events for it, its step reads its window's.
    bool own_window = false;
    // The wait before each frame, during which the turn shows the effect
    // frames (the main screen's pass); 0: none.
    int wait_before_frame_ms = 0;
    // The colour of the bars beside the frame when the window's shape differs.
    Color bar_color = kBarColor;
};

struct Screen {
    Screen() = default;
    virtual ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // One event of the turn. The loop stops handing events once the screen
    // asked to close, to open another one or to end the game.
    virtual void handle(const Event& event) = 0;
    // How it stands over the screens under it: a whole screen that holds
    // them unless it says otherwise.
    virtual Standing standing() const { return {}; }

    // After the wait before its frame (Standing::wait_before_frame_ms): what
    // the time waited brings.
    virtual void waited() {}
    // Effects drawn only in the extra frames of that wait, over the kept last frame.
    virtual Effects effects(double /*now*/) const { return Effects::None; }
    bool effects_running(double now) const { return effects(now) != Effects::None; }
    // Before each effect frame: the effects that are over at `now` go (and
    // the first of a wait keeps the frame it is drawn over).
    virtual void step_effects(double /*now*/) {}
    // Draws one effect frame, and changes nothing else.
    virtual void draw_effect_frame(double /*now*/) const {}
    // The part of the frame its effect frames draw on (none: anywhere), all
    // the wait keeps of the frame to put back.
    virtual std::optional<SDL_Rect> effects_area() const { return std::nullopt; }

    // The turn's changes, after the events and the wait, before the frame:
    // the rules and timers, saves, screens opened or closed. Nothing else in
    // the turn changes the game but the events and the wait.
    virtual void step() {}
    // Whether a screen opened in the middle of the step (a stock's chart)
    // holds the rest of it: the next turn of this screen calls `step` again
    // to finish it, without events or a wait, and then draws the frame.
    virtual bool step_held() const { return false; }
    // Draws the turn's frame on the window surface, and changes nothing
    // else (the step prepared its texts and colours); false when there is
    // none to show (a chart's own window).
    virtual bool draw() const = 0;

    // The places that take a left click now, each with what the click does.
    virtual HitAreas hit_areas() { return {}; }
    // Whether a left click at `p` does something (the pointer shows a hand there).
    bool takes_click_at(SDL_Point p) { return area_at(hit_areas(), p) != nullptr; }
    // The pause after a frame shown (a still screen need not be redrawn at once).
    virtual int pause_after_frame_ms() const { return 0; }
    // Whether typed text goes to this screen now (then M types, it does not mute).
    virtual bool takes_typing() const { return false; }
    // Whether a key that moves or uses the focus (Tab, an arrow, Enter, Space)
    // means something else here now: then the screen gets it. Space types.
    virtual bool uses_key(SDL_Keycode key) const { return key == SDLK_SPACE && takes_typing(); }
    // The area that the last event asks the focus to go to (an on-screen
    // keyboard's first key as it opens, its field as it closes, an app's
    // icon as it closes); asked once. None: the focus stays where it is.
    virtual std::optional<FocusRequest> take_focus_request() { return std::nullopt; }
};

}  // namespace qc
