#include "platform/sdl_session.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <string>
#include <vector>

#include "platform/system.h"
#include "platform/x_errors.h"

namespace qc {

namespace {
int sdl_sessions = 0;
std::vector<std::function<void()>>& quit_hooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}  // SDL_Quit is not counted: only the last session may call it
}

void at_sdl_quit(std::function<void()> release) { quit_hooks().push_back(std::move(release)); }

namespace {

// How long a named display that does not answer is tried again: an X server's
// reset takes a few milliseconds, a display that is not there never answers.
constexpr Uint64 kDisplayRetryMs = 2000;
constexpr Uint32 kDisplayRetryPauseMs = 50;

std::string environment_value(const char* name) {
    const char* v = SDL_getenv(name);
    return v && *v ? v : "";
}

std::string display_variables() {
    std::string out;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const std::string v = environment_value(name);
        if (!out.empty()) out += ", ";
        out += v.empty() ? std::string(name) + " not set" : std::string(name) + "=\"" + v + "\"";
    }
    return out;
}

// The drivers of this SDL that show a window on a screen and have a display
// named to them, in SDL's order: a driver with none would only try a default
// and say so on stderr at every try.
std::string display_drivers() {
    std::string out;
    for (int k = 0; k < SDL_GetNumVideoDrivers(); ++k) {
        const std::string name = SDL_GetVideoDriver(k) ? SDL_GetVideoDriver(k) : "";
        const bool named = (name == "x11" && !environment_value("DISPLAY").empty()) ||
                           (name == "wayland" && !environment_value("WAYLAND_DISPLAY").empty());
        if (!named) continue;
        if (!out.empty()) out += ",";
        out += name;
    }
    return out;
}

}  // namespace

void start_video() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_InitSubSystem(SDL_INIT_VIDEO);  // one more reference, no new connection
        return;
    }
    // Before SDL opens a display, so that SDL's own handler hands on to it.
    survive_x_errors();
    const std::string asked = environment_value("SDL_VIDEODRIVER");
    if (!asked.empty()) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            throw GameError("cannot start the display (SDL_VIDEODRIVER=\"" + asked + "\"): " + SDL_GetError());
        return;
    }
    const std::string drivers = display_drivers();
    if (drivers.empty()) throw GameError("no display to open the game's window on (" + display_variables() + ")");
    // Only these: SDL would otherwise fall back to a driver that shows nothing.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    const Uint64 give_up = SDL_GetTicks64() + kDisplayRetryMs;
    while (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (SDL_GetTicks64() >= give_up)
            throw GameError("cannot open a display for the game's window (" + display_variables() +
                            "; tried for 2 seconds): " + SDL_GetError());
        SDL_Delay(kDisplayRetryPauseMs);
    }
}

SdlSession::SdlSession() {
    if (sdl_sessions++ > 0) return;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The click that brings the window back to the front (after a chart, say)
    // is a click on the game too; SDL drops it by default.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    try {
        start_video();
    } catch (const GameError&) {
        sdl_sessions = 0;
        throw;
    }
    if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        SDL_Quit();
        sdl_sessions = 0;
        throw GameError(std::string("cannot start SDL's events: ") + SDL_GetError());
    }
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        SDL_Quit();
        sdl_sessions = 0;
        throw GameError(std::string("cannot start PNG support: ") + IMG_GetError());
    }
    if (TTF_Init() != 0) {
        IMG_Quit();
        SDL_Quit();
        sdl_sessions = 0;
        throw GameError(std::string("cannot start font support: ") + TTF_GetError());
    }
}

SdlSession::~SdlSession() {
    if (--sdl_sessions > 0) return;
    // Fonts and pictures kept by the layers above go before the libraries that made them.
    for (auto& release : quit_hooks()) release();
    quit_hooks().clear();
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
}

bool sdl_session_running() { return sdl_sessions > 0; }

}  // namespace qc
