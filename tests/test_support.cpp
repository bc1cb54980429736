/*
 * Supplies the tests with scripted random numbers, synthetic SDL input, virtual gamepads, pixel
 * readers, a hand-built PNG and shortcuts that start or steer a game. The push functions put
 * events in SDL's queue, and the game reacts when the test next takes events or runs a pass. The
 * seams and watches here register themselves in the constructor and withdraw in the destructor, so
 * their effect lasts as long as the object. A start that may hang or crash goes through a forked
 * child; one that may be repaired is retried in this process.
 */
#include "test_support.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "model/rules.h"
#include "platform/gamepad.h"
#include "screens/apps/dozize_app.h"
#include "screens/game.h"
#include "shell/desktop_host.h"

namespace fs = std::filesystem;

namespace qc::test {

// Scripted values are handed out in order, and the fallback takes over once they run out. A value
// outside the asked range fails the test but is still returned.
long long ScriptedRandom::uniform(long long lo, long long hi) {
    if (wholes.empty()) return fallback.uniform(lo, hi);
    const long long v = wholes.front();
    wholes.pop_front();
    EXPECT_GE(v, lo) << "scripted value outside the asked range";
    EXPECT_LE(v, hi) << "scripted value outside the asked range";
    return v;
}

// Uses a queue of its own, so scripted whole numbers do not shift these. No range is checked here.
double ScriptedRandom::real01() {
    if (reals.empty()) return fallback.real01();
    const double v = reals.front();
    reals.pop_front();
    return v;
}

// The pointer moves at once while the event waits in the queue. Two clicks at different places
// therefore need the first handled before the second is pushed.
void push_click(SDL_Window* window, int x, int y, int button) {
    // Under the dummy driver only a warp moves the pointer.
    SDL_WarpMouseInWindow(window, x, y);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = static_cast<Uint8>(button);
    e.button.x = x;
    e.button.y = y;
    e.button.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&e);
}

void push_key_with(SDL_Keycode key, Uint16 mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

// A printing key gives two events, the key and then its text, in the order SDL sends them. Leave
// the text empty for keys that print nothing.
void push_key(SDL_Keycode key, const std::string& text, bool repeat) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&e);
    if (!text.empty()) {
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        // Longer text is cut to fit SDL's fixed buffer, terminator included.
        std::snprintf(t.text.text, sizeof t.text.text, "%s", text.c_str());
        SDL_PushEvent(&t);
    }
}

void push_quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

void push_expose(SDL_Window* window) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    e.window.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&e);
}

void push_mouse_motion() {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    SDL_PushEvent(&e);
}

void start_test_pads() {
    // SDL drops pad input while no window has the focus, which is common in a test run. The hint
    // is set before the pads start.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (!start_gamepads()) ADD_FAILURE() << "no pads: " << SDL_GetError();
}

VirtualPad::VirtualPad(Uint16 vendor, Uint16 product) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // With SDL's full controller counts, a controller button or axis number serves directly as the
    // joystick's index in hold(), release() and stick().
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.vendor_id = vendor;
    desc.product_id = product;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        ADD_FAILURE() << "no virtual pad: " << SDL_GetError();
        return;
    }
    joystick = SDL_JoystickOpen(index);
    // Device indexes shift as pads come and go; the instance ID does not, so pull_out() searches
    // by it.
    id = SDL_JoystickInstanceID(joystick);
}

VirtualPad::~VirtualPad() { pull_out(); }

// Sets the state only; SDL reports the change at its next pump.
void VirtualPad::hold(SDL_GameControllerButton button) { SDL_JoystickSetVirtualButton(joystick, button, 1); }

void VirtualPad::release(SDL_GameControllerButton button) { SDL_JoystickSetVirtualButton(joystick, button, 0); }

// SDL compares the pad's state from pump to pump. Without the one in the middle, the button would
// be up both times and no press would be reported.
void VirtualPad::press(SDL_GameControllerButton button) {
    hold(button);
    SDL_PumpEvents();
    release(button);
    SDL_PumpEvents();
}

void VirtualPad::stick(SDL_GameControllerAxis axis, Sint16 value) {
    SDL_JoystickSetVirtualAxis(joystick, axis, value);
    SDL_PumpEvents();
}

// Can be called twice: a test may pull the pad out early, and the destructor then finds a null
// joystick.
void VirtualPad::pull_out() {
    if (!joystick) return;
    for (int k = 0; k < SDL_NumJoysticks(); ++k)
        if (SDL_JoystickGetDeviceInstanceID(k) == id) SDL_JoystickDetachVirtual(k);
    SDL_JoystickClose(joystick);
    joystick = nullptr;
}

// Both surfaces need four bytes per pixel, the same format and room for the whole rectangle. Rows
// are compared one by one because the pitch may include padding.
bool same_pixels(SDL_Surface* a, SDL_Surface* b, const SDL_Rect& r) {
    for (int y = r.y; y < r.y + r.h; ++y)
        if (std::memcmp(static_cast<Uint8*>(a->pixels) + y * a->pitch + r.x * 4,
                        static_cast<Uint8*>(b->pixels) + y * b->pitch + r.x * 4, static_cast<size_t>(r.w) * 4) != 0)
            return false;
    return true;
}

// Takes the pixel size from the surface's format, so it is not tied to 32 bits; alpha is dropped.
std::array<int, 3> pixel(SDL_Surface* s, int x, int y) {
    SDL_LockSurface(s);
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    Uint32 v = 0;
    std::memcpy(&v, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
    SDL_UnlockSurface(s);
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return {r, g, b};
}

// Builds a Main in a forked child, so a hang or crash cannot take the suite down. The exit code
// tells the outcome (0 a GameError, 1 started, 2 another exception, 3 a failed write) and the pipe
// carries the error's text. If the alarm ends the child, the outcome is Killed.
StartOutcome start_in_child(unsigned seconds) {
    StartOutcome out;
    int fds[2];
    if (::pipe(fds) != 0) {
        out.message = std::string("pipe: ") + std::strerror(errno);
        return out;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::setpgid(0, 0);
        ::alarm(seconds);
        int status = 1;  // started
        std::string message;
        try {
            Main m;
        } catch (const GameError& e) {
            status = 0;
            message = e.what();
        } catch (const std::exception& e) {
            status = 2;
            message = e.what();
        }
        if (::write(fds[1], message.data(), message.size()) < 0) status = 3;
        ::_exit(status);
    }
    ::close(fds[1]);
    char buf[512];
    // Reads until the child's end closes, which works because the parent has closed its own write
    // end. Reading before waitpid keeps a long message from blocking the child on a full pipe.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.message.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) {
        out.kind = WTERMSIG(status) == SIGALRM ? StartOutcome::Killed : StartOutcome::Other;
        out.message += " (ended by signal " + std::to_string(WTERMSIG(status)) + ")";
    } else if (WEXITSTATUS(status) == 0) {
        out.kind = StartOutcome::Error;
    } else if (WEXITSTATUS(status) == 1) {
        out.kind = StartOutcome::Started;
    }
    return out;
}

// With pixels false the header still states the size but no image data follows, so huge dimensions
// cost no memory.
std::string grey_png(unsigned long w, unsigned long h, bool pixels) {
    // PNG numbers are four bytes, highest first: 300 becomes 00 00 01 2C.
    const auto number = [](std::string& out, unsigned long n) {
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xFF);
    };
    // The length counts the data alone, while the checksum covers type and data.
    const auto chunk = [&](std::string& out, const std::string& type, const std::string& data) {
        number(out, data.size());
        const std::string body = type + data;
        out += body;
        number(out, crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    };
    std::string header;
    number(header, w);
    number(header, h);
    // The explicit length matters: read as a C string, this would end at the first zero byte.
    header += std::string("\x08\x00\x00\x00\x00", 5);  // depth 8, grey, deflate, no filter set, no interlace
    std::string png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", header);
    if (pixels) {
        // A 3 by 2 image takes 2 * (3 + 1) = 8 bytes before packing.
        const std::string rows(h * (w + 1), '\0');  // each row: filter "none", then its pixels
        uLongf size = compressBound(rows.size());
        std::string packed(size, '\0');
        compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
                  rows.size(), 9);
        // compress2 has replaced the upper bound in size with the length really used.
        packed.resize(size);
        chunk(png, "IDAT", packed);
    }
    chunk(png, "IEND", "");
    return png;
}

namespace {
// The close carries the chart's own window ID, so the game window is left alone.
int close_shown_chart(void* self, SDL_Event* e) {
    auto& c = *static_cast<ChartCloser*>(self);
    if (e->type != SDL_WINDOWEVENT || e->window.event != SDL_WINDOWEVENT_SHOWN || e->window.windowID == c.game_id)
        return 0;
    ++c.opened;
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = e->window.windowID;
    SDL_PushEvent(&close);
    return 0;
}
}  // namespace

ChartCloser::ChartCloser(SDL_Window* game) : game_id(SDL_GetWindowID(game)) {
    SDL_AddEventWatch(close_shown_chart, this);
}
ChartCloser::~ChartCloser() { SDL_DelEventWatch(close_shown_chart, this); }

// Expects 32-bit pixels. Copies row by row, leaving out any padding the pitch adds.
std::vector<Uint32> pixels_of(SDL_Surface* s) {
    std::vector<Uint32> all;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        all.insert(all.end(), row, row + s->w);
    }
    return all;
}

void open_in_pane(Game& game, Screen& app) { game.menu.open(app); }

void close_pane(Game& game) {
    if (Screen* shown = game.pane()) game.shell->close(*shown);
}

// The first pass draws the channel, so that its "post" area can be looked up; the second handles
// the click.
DoZizeApp& open_posting_form(Main& main) {
    DoZizeApp& channel = *main.game->apps->channel;
    channel.progress->apps_open_this_run.push_back(channel.app_name);
    open_in_pane(*main.game, channel);
    run_pass(main);
    push_click(main.window, area_centre(channel.hit_areas(), "post"));
    run_pass(main);
    return channel;
}

ChooserSeam::ChooserSeam(int answer) {
    // The same answer is given to each question. The lambda holds this object's address, so the
    // destructor has to withdraw it.
    use_chooser([this, answer](const std::string& message, const std::vector<std::string>& offered) {
        asked.push_back(message);
        buttons = offered;
        return answer;
    });
}

ChooserSeam::~ChooserSeam() { use_chooser(nullptr); }

// Returns "started", or the error's text once the recovery declines it. With two broken files,
// both repaired, the third attempt starts.
std::string start_with_recovery(Recovery& recovery) {
    // A file is offered once: a few rounds are all a start can take.
    for (int attempt = 0; attempt < 5; ++attempt) {
        try {
            Main m;
            return "started";
        } catch (const GameError& e) {
            if (!recovery.offer(e.what())) return e.what();
        }
    }
    return "looped";
}

void play_last_feeding(Main& main) {
    // One feeding short of a full round, so this click completes it. 20000 covers the price with
    // 1008 to spare.
    main.progress.t_bear_fed = kFeedingsPerRound - 1;
    main.progress.bear_feed_cost = 18992;  // the price of the 110th feeding
    main.progress.quibbets = 20000;
    push_click(main.window, middle(main.game->left.bear_button->rect));
    run_pass(main);
}

}  // namespace qc::test
