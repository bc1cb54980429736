#pragma once
// SDL itself: starting its video on a real display, the session that keeps
// SDL, SDL_image and SDL_ttf running, and the surfaces they hand out.
#include <SDL.h>

#include <functional>
#include <memory>

namespace qc {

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
// Whether an SdlSession is alive: then SDL is its to end, no one else's.
bool sdl_session_running();

}  // namespace qc
