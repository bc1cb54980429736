/*
 * Keeps the game window's placement and maps its points onto the fixed frame. The functions share
 * one record, game_window: open_game_window fills it, toggle_fullscreen and note_window_event keep
 * its windowed size and position current, and forget_game_window clears its pointer. Sizes come in
 * two units, window points and drawable pixels, and the frame is fitted into either by fit_frame.
 * Window events must reach note_window_event, or the record misses moves and resizes made between
 * toggles.
 */
#include "platform/window.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/fullscreen.h"
#include "platform/window_pixels.h"
#include "platform/window_x11.h"

namespace qc {

namespace {

struct GameWindow {
    SDL_Window* window = nullptr;
    int frame_w = 0, frame_h = 0;
    WindowPlacement windowed;  // the size and position outside fullscreen and maximised
    bool maximised_under_fullscreen = false;  // leaving fullscreen maximises it again
};
GameWindow game_window;

// Prefers each display's usable bounds and falls back to its full bounds. An empty result means no
// limit: settle_placement then falls back on the frame's own size.
std::vector<Area> usable_areas() {
    std::vector<Area> out;
    // A driver without a screen (the tests' dummy) has no display to fit:
    // its made-up one would only shrink the window below the frame.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::string_view(driver) == "dummy" || std::string_view(driver) == "offscreen")) return out;
    for (int k = 0; k < SDL_GetNumVideoDisplays(); ++k) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(k, &r) == 0 && r.w > 0 && r.h > 0) out.push_back({r.x, r.y, r.w, r.h});
        else if (SDL_GetDisplayBounds(k, &r) == 0 && r.w > 0 && r.h > 0) out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

bool maximised_or_fullscreen(SDL_Window* w) {
    return (SDL_GetWindowFlags(w) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

}  // namespace

SDL_Window* open_game_window(const WindowPlacement& remembered, int frame_w, int frame_h) {
    const WindowPlacement p = settle_placement(remembered, usable_areas(), frame_w, frame_h);
    const int x = p.has_position ? p.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const int y = p.has_position ? p.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    // Hidden until placed: a window that is made fullscreen or maximised
    // after it shows would flash at its windowed size first.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (p.maximised) flags |= SDL_WINDOW_MAXIMIZED;
    SDL_Window* w = SDL_CreateWindow("", x, y, p.width, p.height, flags);
    // The record is still untouched here, so a failed open leaves the earlier one as it was.
    if (!w) return nullptr;
    SDL_SetWindowMinimumSize(w, static_cast<int>(frame_w * kSmallestScale), static_cast<int>(frame_h * kSmallestScale));
    // Stored before fullscreen is entered, while the settled windowed size is still at hand.
    game_window = {w, frame_w, frame_h, p, p.fullscreen && p.maximised};
    if (p.fullscreen) set_window_fullscreen(w, true);
    // Exactly where it was left, which is where SDL measured it.
    if (p.has_position) open_inside_frame(w, p.x, p.y);
    SDL_ShowWindow(w);
    // SDL takes the window for fullscreen now: without a manager it must be made so.
    if (p.fullscreen) cover_display_without_manager(w);
    return w;
}

// Only the pointer goes; the windowed placement stays, so game_window_placement can still answer
// after the window closes. Another window's pointer changes nothing.
void forget_game_window(SDL_Window* window) {
    if (window && window == game_window.window) game_window.window = nullptr;
}

// The live size and position are read only in the plain windowed state. Maximised or fullscreen
// they would be the display's, so the recorded ones are returned with fresh flags.
WindowPlacement game_window_placement() {
    WindowPlacement p = game_window.windowed;
    SDL_Window* w = game_window.window;
    if (!w) return p;
    const Uint32 flags = SDL_GetWindowFlags(w);
    p.fullscreen = (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
    p.maximised = (flags & SDL_WINDOW_MAXIMIZED) != 0 || (p.fullscreen && game_window.maximised_under_fullscreen);
    if (!p.fullscreen && !p.maximised) {
        SDL_GetWindowSize(w, &p.width, &p.height);
        SDL_GetWindowPosition(w, &p.x, &p.y);
        p.has_position = true;
    }
    return p;
}

void toggle_fullscreen(SDL_Window* window) {
    if (!window) window = game_window.window;
    if (!window) return;
    const bool full = window_fullscreen(window);
    if (!full) {
        if (window == game_window.window) {
            game_window.maximised_under_fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0;
            // Must come before the switch below: afterwards the window's size is the fullscreen
            // one. A maximised window keeps its older windowed record.
            if (!maximised_or_fullscreen(window)) game_window.windowed = game_window_placement();
        }
        set_window_fullscreen(window, true);
        cover_display_without_manager(window);
        return;
    }
    set_window_fullscreen(window, false);
    // Other windows have no recorded placement to go back to.
    if (window != game_window.window) return;
    // The exchange clears the mark as it reads it, so it serves one return from fullscreen.
    if (std::exchange(game_window.maximised_under_fullscreen, false)) {
        // Back as it was: maximised (its windowed size stays for a later restore).
        SDL_MaximizeWindow(window);
        return;
    }
    // The size it had, not whatever the window system hands back.
    if (game_window.windowed.width > 0 && !game_window.windowed.maximised) {
        SDL_SetWindowSize(window, game_window.windowed.width, game_window.windowed.height);
        if (game_window.windowed.has_position)
            SDL_SetWindowPosition(window, game_window.windowed.x, game_window.windowed.y);
    }
}

bool is_fullscreen_key(const SDL_KeyboardEvent& key) {
    // Either Alt key counts; Ctrl or the GUI key held with it rules the combination out, while
    // Shift does not matter.
    return (key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT) != 0 &&
           (key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) == 0;
}

void note_window_event(const SDL_WindowEvent& event) {
    SDL_Window* w = game_window.window;
    if (!w || event.windowID != SDL_GetWindowID(w)) return;
    if (event.event != SDL_WINDOWEVENT_SIZE_CHANGED && event.event != SDL_WINDOWEVENT_MOVED &&
        event.event != SDL_WINDOWEVENT_RESTORED)
        return;
    // Sizes reported while maximised or fullscreen would overwrite the windowed size to return to.
    if (maximised_or_fullscreen(w)) return;
    SDL_GetWindowSize(w, &game_window.windowed.width, &game_window.windowed.height);
    SDL_GetWindowPosition(w, &game_window.windowed.x, &game_window.windowed.y);
    game_window.windowed.has_position = true;
}

SDL_Point over_game_size(SDL_Window* game, int w, int h) {
    if (!game || game != game_window.window || game_window.frame_w <= 0) return {w, h};
    int ww = 0, wh = 0;
    SDL_GetWindowSize(game, &ww, &wh);
    // A 1280x720 frame in a 1920x1200 window is shown 1920 wide, so the scale is 1.5 and a 400x300
    // design asks for 600x450 before the display's limit.
    const double scale = double(fit_frame(ww, wh, game_window.frame_w, game_window.frame_h).w) / game_window.frame_w;
    std::optional<Area> usable;
    SDL_Rect r;
    // The empty list marks a driver without a screen, whose made-up display must not limit the
    // size.
    if (!usable_areas().empty() && SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(game), &r) == 0 && r.w > 0 &&
        r.h > 0)
        usable = Area{r.x, r.y, r.w, r.h};
    const auto size = scaled_window_size(w, h, scale, usable ? &*usable : nullptr);
    return {size[0], size[1]};
}

bool window_shown(SDL_Window* window) {
    return window && (SDL_GetWindowFlags(window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

SDL_Point output_size(SDL_Window* window) {
    SDL_Point p{0, 0};
    if (!window) return p;
    SDL_GetWindowSizeInPixels(window, &p.x, &p.y);
    return p;
}

Area shown_frame(SDL_Window* window) {
    const SDL_Point out = output_size(window);
    // Before a game window has set the frame size, the output stands in for it and the area fills
    // the whole output.
    const int fw = game_window.frame_w > 0 ? game_window.frame_w : out.x;
    const int fh = game_window.frame_h > 0 ? game_window.frame_h : out.y;
    return fit_frame(out.x, out.y, fw, fh);
}

void send_window_rects(SDL_Window* window, std::span<const SDL_Rect> rects) {
    // Fetched first, so the rectangles are cut to the surface's present size.
    SDL_Surface* out = window ? window_pixels(window) : nullptr;
    if (!out) return;
    const Area bounds{0, 0, out->w, out->h};
    std::vector<SDL_Rect> inside;
    inside.reserve(rects.size());
    for (const SDL_Rect& r : rects) {
        const Area a = clamped_to({r.x, r.y, r.w, r.h}, bounds);
        if (a.w > 0 && a.h > 0) inside.push_back({a.x, a.y, a.w, a.h});
    }
    if (!inside.empty()) send_window_pixels(window, inside.data(), static_cast<int>(inside.size()));
}

// With an 800x600 window, 1600x1200 pixels and a 1280x720 frame, the frame is shown 1600x900 from
// y 150. Point (400, 300) becomes pixel (800, 600) and frame point (640, 360); point (400, 50)
// becomes pixel row 100, on the top bar, and gives {-1, -1}.
SDL_Point to_frame(SDL_Point p) {
    SDL_Window* w = game_window.window;
    if (!w) return p;
    // Window points to drawable pixels (the same on most screens).
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    const SDL_Point out = output_size(w);
    // Guards the divisions below; a window without a size has no frame point.
    if (ww <= 0 || wh <= 0) return {-1, -1};
    const int px = static_cast<int>(static_cast<long long>(p.x) * out.x / ww);
    const int py = static_cast<int>(static_cast<long long>(p.y) * out.y / wh);
    const auto f = output_to_frame(fit_frame(out.x, out.y, game_window.frame_w, game_window.frame_h), px, py,
                                   game_window.frame_w, game_window.frame_h);
    return {f[0], f[1]};
}

}  // namespace qc
