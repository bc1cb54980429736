#pragma once
// The small layer between the game and the machine: input events, the
// pointer, the browser and SDL itself, on top of the SDL-free part (errors,
// files, time, randomness) in system.h.
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/system.h"

namespace qc {

// ---- input ----
enum class EventKind { Quit, KeyDown, MouseDown, Other };
struct Event {
    EventKind kind = EventKind::Other;
    SDL_Keycode key = SDLK_UNKNOWN;  // key presses
    std::string text;                // characters the key press types
    int button = 0;                  // mouse presses: 1 is the left button
};
// Takes the next pending event. A key press is joined with the text-input
// event SDL sends right after it; a held key's repeats are skipped.
bool poll_event(Event& out);
// The pointer position, read when the event is handled.
SDL_Point mouse_position();

// ---- the pointer's look ----
// The hand over what takes a click, the arrow elsewhere. The system cursors
// are made on first use and SDL is told only of a change; a driver without
// cursors (dummy) keeps the request alone, which `shown_pointer` reads back.
enum class Pointer { Arrow, Hand };
void show_pointer(Pointer p);
Pointer shown_pointer();

// ---- browser ----
std::string percent_encode_path(std::string_view path);
std::string help_page_url(const std::string& cwd);
// Starts the desktop's opener (xdg-open) on the URL, as one argument and
// without a shell, its own messages kept off the terminal. False when there
// is no opener to start.
bool open_url(const std::string& url);
// Whether an opener started lately has ended with a failure (it found no
// browser). Reaps ended openers; each failure is told once. Called every frame.
bool opener_failed();

// ---- SDL surfaces ----
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Runs `release` when the last SdlSession ends, before SDL_ttf, SDL_image and
// SDL stop: caches of fonts and pictures register here.
void at_sdl_quit(std::function<void()> release);

// Starts SDL's video on a real display: X11 or Wayland, never SDL's fallback
// to a driver without a screen, on which the game would run unseen. Another
// driver (the tests' dummy) only when SDL_VIDEODRIVER names it. An X server
// drops a connection still being set up when it resets (its last client left
// at that moment), so a named display that fails is tried again for a short
// while. Throws GameError naming DISPLAY and WAYLAND_DISPLAY. Each success
// is one more reference on SDL's video, which SDL_Quit ends.
void start_video();

// SDL (its video through start_video), SDL_image and SDL_ttf started for the
// lifetime of this object.
struct SdlSession {
    SdlSession();
    ~SdlSession();
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
};

}  // namespace qc
