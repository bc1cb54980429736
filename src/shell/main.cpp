#include "shell/main.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "platform/gamepad.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/saves.h"
#include "platform/sound.h"
#include "platform/utf8.h"
#include "platform/window.h"
#include "screens/apps/dozize_app.h"
#include "screens/sound_choice.h"
#include "view/box_gui.h"
#include "view/effects.h"
#include "view/focus_ring.h"

namespace qc {

Main::Main() {
    // Failures are told and shown per game: a new one starts with none known.
    forget_save_failures();
    open_window();
    game = std::make_unique<Game>(this);
    SDL_SetWindowTitle(window, "Quibbet Clicker");
    SurfacePtr icon = load_picture(picture_path("icon"));
    SDL_SetWindowIcon(window, icon.get());
    round_end = std::make_unique<RoundEnd>(this);
    victory = std::make_unique<VictoryScreen>(this);
    screens.push(*game);
    screens.settle();
    restart_play_count();
    // Built whole: from now on a problem is shown on the main screen too.
    use_error_sink(this);
    // What the channel left out at its start (stderr has it already).
    if (!game->apps->channel->start_notice.empty()) display_error(game->apps->channel->start_notice);
}

Main::~Main() {
    use_error_sink(nullptr);
    // The members go in the reverse of their order: see window_owner.
    screens.drop_owned();
}

void Main::open_window() {
    // Resizable; the frame of kFrameWidth x kFrameHeight is drawn on `surface`
    // and shown scaled to the window.
    window_owner.reset(open_game_window(prefs.window, kFrameWidth, kFrameHeight));
    window = window_owner.get();
    if (!window) throw GameError(std::string("cannot open the window: ") + SDL_GetError());
    surface = open_frame(window, kFrameWidth, kFrameHeight);
    window_owner.get_deleter().frame = surface;
    if (!surface) throw GameError(std::string("cannot draw in the window: ") + SDL_GetError());
}

void Main::start() {
    // Show the game as soon as it is built instead of an empty window
    // during the first pass's pause.
    game->step();
    draw_frame(*game);
    present();
    show_pointer(game->takes_click_at(mouse_position()) ? Pointer::Hand : Pointer::Arrow);
    // The audio device only once the game is on screen: opening it can
    // take a while, and nothing the player sees waits for it.
    apply_sound(prefs);
    sound_output().open();
    // The pads too: looking for them takes a while, and a pad plugged in
    // arrives as an event whenever it comes.
    start_gamepads();
    wake_ = clock().now();
}

void Main::begin_round_end() {
    game->stop_effects();
    if (round_end->begin()) {
        victory->begin();
        screens.push(*victory);
    } else {
        screens.push(*round_end);
    }
    screens.settle();
}

void Main::take_events() {
    Screen& top = *screens.turn_screen();
    if (top.standing().own_window) return;
    Event event;
    begin_events();
    while (!ending_ && !screens.changing() && poll_event(event))
        if (!focus.take(top, event)) {
            top.handle(event);
            focus.follow(top);
        }
}

bool Main::begin_wait() {
    Screen& top = *screens.turn_screen();
    const int wait_ms = top.standing().wait_before_frame_ms;
    slicing_ = effects_kept_ = false;
    if (wait_ms <= 0) {
        effects_drawn_.drop();
        return false;
    }
    const double start = clock().now();
    wait_end_ = start + wait_ms / 1000.0;
    waiting_ = true;
    const Effects effects = top.effects(start);
    if (effects == Effects::None) {
        effects_drawn_.drop();
        return true;
    }
    const std::optional<SDL_Rect> area = top.effects_area();
    effects_drawn_.keep(surface, area ? &*area : nullptr);
    effects_kept_ = true;
    // A caret only blinks: one frame of it per wait, and the one pause.
    // Moving effects: the same wait in slices, with a frame of them before each.
    slicing_ = effects == Effects::Moving;
    if (!slicing_) show_effect_frame(top, start);
    return true;
}

std::optional<double> Main::wait_on(double now) {
    Screen& top = *screens.turn_screen();
    if (slicing_) {
        const double at = clock().now();
        if (top.effects_running(at)) show_effect_frame(top, at);
        const int left = ms_until(wait_end_, clock().now());
        if (left > 0) return clock().now() + std::min(left, kEffectFrameMs) / 1000.0;
    } else if (ms_until(wait_end_, now) > 0) {
        return wait_end_;
    }
    // The frame the screen drew goes back for the next one to be drawn on;
    // pixels the screen kept too are left to it, to keep its next frame into.
    if (effects_kept_) {
        effects_drawn_.put_back(surface);
        effects_drawn_.unshare();
    }
    waiting_ = false;
    top.waited();
    return std::nullopt;
}

double Main::turn(double now) {
    if (exit_status || ms_until(wake_, now) > 0) return wake_;
    if (!waiting_) start_turn();
    if (waiting_)
        if (const std::optional<double> wake = wait_on(now)) return wake_ = *wake;
    finish_turn();
    return wake_;
}

void Main::start_turn() {
    // The pass that ended a round is over: the round end comes next.
    if (screens.turn_screen() == game.get() && !progress.game_running && !game->step_held()) begin_round_end();
    // A step a chart held goes on where it stopped: its events and wait were had.
    if (screens.turn_screen()->step_held()) return;
    take_events();
    if (!ending_ && !screens.changing()) begin_wait();
}

void Main::finish_turn() {
    Screen& top = *screens.turn_screen();
    bool shown = false;
    if (!ending_ && !screens.changing()) {
        top.step();
        if (!ending_ && !screens.changing() && !top.step_held()) shown = draw_frame(top);
    }
    if (shown) show_turn_frame(top);
    wake_ = clock().now();
    if (!ending_ && !screens.changing())
        if (const int pause = top.pause_after_frame_ms(); pause > 0) wake_ += pause / 1000.0;
    settle_turn();
    ++turns_finished;
}

void Main::show_turn_frame(Screen& top) {
    set_bar_color(surface, top.standing().bar_color);
    show_focus(top);
    present();
    show_pointer(top.takes_click_at(mouse_position()) ? Pointer::Hand : Pointer::Arrow);
    if (&top == game.get()) count_play_and_save();
}

void Main::show_effect_frame(Screen& top, double now) {
    top.step_effects(now);
#ifdef NDEBUG
    top.draw_effect_frame(now);
#else
    const std::string before = model_state();
    top.draw_effect_frame(now);
    if (model_state() != before) throw std::logic_error("an effect frame changed the game's state");
#endif
    present();
}

bool Main::draw_frame(Screen& top) {
#ifdef NDEBUG
    return top.draw();
#else
    // A frame only draws: what the game holds is the same after it.
    const std::string before = model_state();
    const bool drawn = top.draw();
    if (model_state() != before) throw std::logic_error("a frame changed the game's state");
    return drawn;
#endif
}

#ifndef NDEBUG
std::string Main::model_state() const {
    std::string out = progress.current_list().dump();
    // Each word is appended in place: `" " + text` makes g++ 12 warn falsely (-Wrestrict) at -O2.
    const auto word = [&out](std::string_view text) {
        out += ' ';
        out += text;
    };
    const auto add = [&word](long long n) { word(std::to_string(n)); };
    word(progress.game_running ? "running" : "over");
    for (const std::string& app : progress.apps_bought_this_round) word(app);
    word("|");
    for (const std::string& app : progress.apps_open_this_run) word(app);
    add(reinterpret_cast<std::intptr_t>(screens.top()));
    add(reinterpret_cast<std::intptr_t>(screens.pane()));
    add(screens.changing());
    if (!game) return out;
    add(static_cast<long long>(game->left.floaters.size()));
    // Every app's own, a test's too; then every text as its step prepared it.
    for (const App* app : game->apps->apps) word(app->kept_state());
    word(text_boxes_state());
    return out;
}
#endif

void Main::show_focus(Screen& top) {
    const std::optional<HitArea> focused = focus.focused(top);
    set_focus_ring(surface, focused ? std::optional<SDL_Rect>(focused->ring.value_or(focused->rect)) : std::nullopt);
    hide_pointer(focus.shown());
}

void Main::settle_turn() {
    for (Screen* closed : screens.settle()) {
        // The round end left every file on disk: a new minute begins.
        if (closed == round_end.get() || closed == victory.get()) restart_play_count();
        if (closed == round_end.get()) game->right_pane_blank = true;
    }
    if (rebuild_notice_ && !ending_) rebuild_game();
    if (ending_) finish_exit();
}

void Main::open(std::unique_ptr<Screen> opened) {
    Screen& shown = *opened;
    screens.push(shown, std::move(opened));
}

void Main::show(Screen& shown) {
    if (shown.standing().right_pane) screens.show_in_pane(shown);
    else screens.push(shown);
}

void Main::close(Screen& closed) {
    if (closed.standing().right_pane) screens.take_from_pane(closed);
    else screens.pop(closed);
}

Screen* Main::right_pane_screen() const { return screens.pane(); }

void Main::request_exit(Ending ending) {
    if (!ending_) ending_ = ending;
}

void Main::restart_play_count() {
    play_ms = 0;
    last_pass_end = clock().now();
}

void Main::count_play_and_save() {
    const double now = clock().now();
    // Whole milliseconds: passes of 100 ms add up to the minute exactly.
    const double pass_ms = std::clamp((now - last_pass_end) * 1000.0, 0.0, static_cast<double>(kLongestPassMs));
    play_ms += std::llround(pass_ms);
    last_pass_end = now;
    // The pass that ends a round hands over to the round end, which saves.
    if (!progress.game_running || play_ms < save_every_ms) return;
    save_progress();
    play_ms = 0;
}

bool Main::save_progress() {
    bool saved = progress.save();
    // Each app's own files: a stock history or a keyword pick the disk refused is still only in memory.
    if (game)
        for (App* app : game->apps->apps) saved = app->save_state() && saved;
    // A setting the disk refused when it changed is written with the rest.
    return prefs.save_if_unsaved() && saved;
}

void Main::finish_exit() {
    // A chart open over the game closes first, as its window does.
    screens.drop_owned();
    // The window as the player left it, read before it goes: it leaves the
    // screen at once, and the saves and the teardown follow unseen.
    remember_window(game_window_placement());
    if (window) SDL_HideWindow(window);
    exit_errors.clear();
    exiting = true;
    forget_save_failures();  // the message box lists every save that fails now
    // The victory screen saved the progress on entry; the preferences may still wait.
    const bool saved = ending_ == Ending::Save ? save_progress() : prefs.save_if_unsaved();
    progress.game_running = false;
    round_end->end_screen_running = false;
    window_owner.reset();
    window = nullptr;
    surface = nullptr;
    // A save that did not reach the disk is not a clean end, and the player,
    // whose window is gone, must hear of it.
    if (!saved) {
        std::string text = "Your progress could not be saved:";
        for (const auto& e : exit_errors) text += "\n" + e;
        show_error_box(text);
    }
    exit_status = saved ? 0 : 1;
}

void Main::remember_window(const WindowPlacement& now) {
    if (now == prefs.window || now.width <= 0) return;
    prefs.window = now;
    prefs.unsaved = true;  // the exit's save writes it
}

void Main::report(const std::string& message) {
    std::fprintf(stderr, "quibbet-clicker: %s\n", message.c_str());
    if (exiting) exit_errors.push_back(message);
    else if (game && surface) game->display_error(message);
}

void Main::display_error(const std::string& message) {
    if (game) game->display_error(message);
}

void show_error_box(const std::string& message) { show_message_box("Quibbet Clicker: error", message); }

void show_fatal_error(const std::string& message, bool on_stderr) {
    if (on_stderr) std::fprintf(stderr, "quibbet-clicker: %s\n", message.c_str());
    // A player who started the game from a menu sees no terminal: show a box
    // too, wherever a real display can be had. The box is as wide as its
    // longest line: short lines keep it on a small screen (stderr above has
    // the text unbroken).
    show_message_box("Quibbet Clicker: error", wrap_text(message, 76));
}

}  // namespace qc
