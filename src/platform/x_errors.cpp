#include "platform/x_errors.h"

#include <SDL.h>

#include <cstdio>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace qc {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// Enough to tell what went wrong; one a frame says no more.
constexpr int kErrorsTold = 10;
int survived = 0;

// Xlib forbids a request to the server here: only its local tables are read.
int tell_and_go_on(Display* display, XErrorEvent* e) {
    if (++survived > kErrorsTold) return 0;
    char what[256] = "";
    XGetErrorText(display, e->error_code, what, sizeof what);
    std::fprintf(stderr, "quibbet-clicker: the display refused a request (X error %s, request %d.%d); the game goes on\n",
                 what, static_cast<int>(e->request_code), static_cast<int>(e->minor_code));
    if (survived == kErrorsTold) std::fprintf(stderr, "quibbet-clicker: further X errors are not told\n");
    return 0;
}

}  // namespace
#endif

void survive_x_errors() {
#if defined(SDL_VIDEO_DRIVER_X11)
    static bool in_place = false;
    if (in_place) return;
    XSetErrorHandler(tell_and_go_on);
    in_place = true;
#endif
}

}  // namespace qc
