#include "platform/window_x11.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace qc {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// How long a window manager has to answer for the frame: openbox answers
// within a few milliseconds; one that never does costs a start this much.
constexpr Uint64 kFrameAnswerMs = 300;
constexpr Uint32 kFramePollMs = 2;

struct XWindow {
    Display* display = nullptr;
    Window window = 0;
};

std::optional<XWindow> x_window_of(SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!w || !SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    return XWindow{info.info.x11.display, info.info.x11.window};
}

// A property of 32-bit items (as Xlib hands them: longs); none when it is not set.
std::vector<long> property(Display* d, Window w, const char* name, long most) {
    const Atom atom = XInternAtom(d, name, True);
    if (atom == None) return {};
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    std::vector<long> out;
    if (XGetWindowProperty(d, w, atom, 0, most, False, AnyPropertyType, &type, &format, &items, &left, &data) ==
            Success &&
        type != None && format == 32 && data)
        out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + items);
    if (data) XFree(data);
    return out;
}

bool manager_running(Display* d) { return !property(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", 1).empty(); }

bool manager_supports(Display* d, const char* hint) {
    const Atom atom = XInternAtom(d, hint, True);
    if (atom == None) return false;
    const std::vector<long> supported = property(d, DefaultRootWindow(d), "_NET_SUPPORTED", 4096);
    return std::find(supported.begin(), supported.end(), static_cast<long>(atom)) != supported.end();
}

// The left and top sides of the frame the manager will put round `w`.
std::optional<std::array<long, 2>> frame_sides(Display* d, Window w) {
    if (!manager_running(d) || !manager_supports(d, "_NET_REQUEST_FRAME_EXTENTS")) return std::nullopt;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
    e.xclient.format = 32;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
    const Uint64 give_up = SDL_GetTicks64() + kFrameAnswerMs;
    while (true) {
        XSync(d, False);
        const std::vector<long> sides = property(d, w, "_NET_FRAME_EXTENTS", 4);  // left, right, top, bottom
        if (sides.size() == 4) return std::array<long, 2>{sides[0], sides[2]};
        if (SDL_GetTicks64() >= give_up) return std::nullopt;
        SDL_Delay(kFramePollMs);
    }
}

}  // namespace

void cover_display_without_manager(SDL_Window* w) {
    const std::optional<XWindow> x = x_window_of(w);
    if (!x || manager_running(x->display)) return;  // a manager does it
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(w), &bounds) != 0) return;
    XMoveResizeWindow(x->display, x->window, bounds.x, bounds.y, static_cast<unsigned>(bounds.w),
                      static_cast<unsigned>(bounds.h));
    XFlush(x->display);
}

void open_inside_frame(SDL_Window* w, int x, int y) {
    const std::optional<XWindow> xw = x_window_of(w);
    if (!xw) return;
    const std::optional<std::array<long, 2>> sides = frame_sides(xw->display, xw->window);
    if (!sides || (*sides)[0] < 0 || (*sides)[1] < 0 || ((*sides)[0] == 0 && (*sides)[1] == 0)) return;
    XMoveWindow(xw->display, xw->window, x - static_cast<int>((*sides)[0]), y - static_cast<int>((*sides)[1]));
    XSync(xw->display, False);
}

#else

void cover_display_without_manager(SDL_Window*) {}
void open_inside_frame(SDL_Window*, int, int) {}

#endif

}  // namespace qc
