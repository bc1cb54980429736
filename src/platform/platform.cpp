#include "platform/platform.h"
#include "platform/paths.h"
#include "platform/window.h"

#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace qc {

// ---------------------------------------------------------------- files

namespace {

std::string os_error() { return std::strerror(errno); }

// Opens `path` for reading without waiting (a FIFO would block a plain open
// for ever) and checks that it is a regular file. Returns the descriptor.
int open_regular(const std::string& path, struct stat& st) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw GameError(path + ": cannot be read (" + os_error() + ")");
    if (::fstat(fd, &st) != 0) {
        const std::string why = os_error();
        ::close(fd);
        throw GameError(path + ": cannot be read (" + why + ")");
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw GameError(path + ": is a folder, not a file");
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw GameError(path + ": is not a regular file");
    }
    return fd;
}

[[noreturn]] void throw_too_large(const std::string& path, long long size, long long limit) {
    throw GameError(path + ": is " + std::to_string(size) +
                    " bytes, larger than any file of its kind the game uses (limit " + std::to_string(limit) +
                    " bytes)");
}

}  // namespace

std::string read_file(const std::string& path, long long max_bytes) {
    struct stat st {};
    const int fd = open_regular(path, st);
    if (st.st_size > max_bytes) {
        ::close(fd);
        throw_too_large(path, st.st_size, max_bytes);
    }
    // The file may grow while it is read: one byte past the bound tells.
    std::string out(static_cast<size_t>(st.st_size) + 1, '\0');
    size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            if (static_cast<long long>(out.size()) > max_bytes) {
                ::close(fd);
                throw_too_large(path, static_cast<long long>(got), max_bytes);
            }
            out.resize(std::min(out.size() * 2, static_cast<size_t>(max_bytes) + 1));
        }
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            const std::string why = os_error();
            ::close(fd);
            throw GameError(path + ": cannot be read (" + why + ")");
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(got);
    return out;
}

void check_regular_file(const std::string& path) {
    struct stat st {};
    ::close(open_regular(path, st));
}

namespace {

std::string errno_text() { return std::strerror(errno); }

FileOps real_file_ops;
FileOps* current_file_ops = &real_file_ops;

bool write_all(int fd, std::string_view data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        const ssize_t n = current_file_ops->write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

int FileOps::make_temporary(char* name_template) { return ::mkstemp(name_template); }
ssize_t FileOps::write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int FileOps::sync(int fd) { return ::fsync(fd); }
int FileOps::rename(const char* from, const char* to) { return ::rename(from, to); }
int FileOps::sync_folder(int folder_fd) { return ::fsync(folder_fd); }
FileOps& file_ops() { return *current_file_ops; }
void use_file_ops(FileOps* ops) { current_file_ops = ops ? ops : &real_file_ops; }

namespace {

// The mode a replaced file keeps: its own, or for a new file what the
// player's umask allows (mkstemp alone would make every save 0600).
mode_t mode_for(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

void write_file_atomic(const std::string& path, std::string_view data, bool durable) {
    const std::filesystem::path target(path);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::string tmp = (folder / temporary_name(target.filename().string())).string();

    const int fd = current_file_ops->make_temporary(tmp.data());
    if (fd < 0) throw GameError(path + ": cannot be saved (" + errno_text() + ")");
    auto fail = [&](const std::string& step) {
        const std::string why = errno_text();
        ::close(fd);
        ::unlink(tmp.c_str());
        throw GameError(path + ": cannot be saved, " + step + " failed (" + why + ")");
    };
    if (::fchmod(fd, mode_for(path)) != 0) fail("setting permissions");
    if (!write_all(fd, data)) fail("writing");
    if (durable && current_file_ops->sync(fd) != 0) fail("flushing to disk");
    if (::close(fd) != 0) {
        const std::string why = errno_text();
        ::unlink(tmp.c_str());
        throw GameError(path + ": cannot be saved, closing failed (" + why + ")");
    }
    if (current_file_ops->rename(tmp.c_str(), path.c_str()) != 0) {
        const std::string why = errno_text();
        ::unlink(tmp.c_str());
        throw GameError(path + ": cannot be saved, replacing failed (" + why + ")");
    }
    if (durable) {
        // The rename itself must reach the disk, or a crash could bring the old file back.
        const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd < 0 || current_file_ops->sync_folder(dfd) != 0) {
            const std::string why = errno_text();
            if (dfd >= 0) ::close(dfd);
            throw GameError(path + ": written, but flushing its folder to disk failed (" + why + ")");
        }
        ::close(dfd);
    }
}

std::string temporary_name(const std::string& file_name) { return "." + file_name + ".XXXXXX"; }

bool is_temporary_of(std::string_view name, std::string_view file_name) {
    // "." + file_name + "." + the six characters mkstemp chose
    if (name.size() != file_name.size() + 8 || name[0] != '.' || name.substr(1, file_name.size()) != file_name ||
        name[file_name.size() + 1] != '.')
        return false;
    for (char c : name.substr(file_name.size() + 2))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

int remove_stale_temporaries(const std::string& folder, const std::function<bool(std::string_view)>& ours) {
    int removed = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() < 9 || name[0] != '.') continue;
        const std::string_view target = std::string_view(name).substr(1, name.size() - 8);
        if (!ours(target) || !is_temporary_of(name, target)) continue;
        // lstat: a link or a folder with such a name is not one of ours.
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(entry.path().c_str()) == 0)
            ++removed;
    }
    return removed;
}

void require_own_folder(const std::string& folder) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return;
    throw GameError(folder + " is a link, not a folder of the game's own: the game writes and deletes its files "
                    "there, never through a link into a folder elsewhere. Put a folder in its place (with what "
                    "you keep there) and start again.");
}

bool remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0; }

FileStamp file_stamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

std::string working_directory() {
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    if (ec) throw GameError("cannot read the working directory (" + ec.message() + ")");
    return p.string();
}

// ---------------------------------------------------------------- problems

namespace {
struct StderrSink final : ErrorSink {
    void report(const std::string& message) override { std::fprintf(stderr, "quibbet-clicker: %s\n", message.c_str()); }
};
StderrSink stderr_sink;
ErrorSink* current_sink = &stderr_sink;
}  // namespace

void report_problem(const std::string& message) { current_sink->report(message); }
void use_error_sink(ErrorSink* sink) { current_sink = sink ? sink : &stderr_sink; }

// ---------------------------------------------------------------- time

double SystemClock::now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

int SystemClock::day_of_month() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_mday;
}

void SystemClock::sleep_ms(int ms) { SDL_Delay(static_cast<Uint32>(ms)); }

namespace {
SystemClock system_clock_instance;
Clock* current_clock = &system_clock_instance;
SeededRandom default_random(std::random_device{}());
Random* current_random = &default_random;
}  // namespace

Clock& clock() { return *current_clock; }
void use_clock(Clock* c) { current_clock = c ? c : &system_clock_instance; }

// ---------------------------------------------------------------- randomness

long long SeededRandom::uniform(long long lo, long long hi) {
    return std::uniform_int_distribution<long long>(lo, hi)(engine);
}

double SeededRandom::real01() { return std::uniform_real_distribution<double>(0.0, 1.0)(engine); }

Random& random() { return *current_random; }
void use_random(Random* r) { current_random = r ? r : &default_random; }

size_t weighted_pick(std::span<const double> weights) {
    double total = 0;
    for (double w : weights) total += w;
    const double x = random().real01() * total;
    double acc = 0;
    for (size_t k = 0; k < weights.size(); ++k) {
        acc += weights[k];
        if (x < acc) return k;
    }
    // Rounding can leave x at the very top: the last choice with weight takes it.
    for (size_t k = weights.size(); k-- > 0;)
        if (weights[k] > 0) return k;
    return 0;
}

// ---------------------------------------------------------------- input

bool poll_event(Event& out) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        out = Event{};
        switch (e.type) {
            case SDL_QUIT:
                out.kind = EventKind::Quit;
                return true;
            case SDL_WINDOWEVENT:
                note_window_event(e.window);
                out.kind = e.window.event == SDL_WINDOWEVENT_CLOSE ? EventKind::Quit : EventKind::Other;
                return true;
            case SDL_KEYDOWN: {
                // Alt+Enter belongs to the window, in every screen.
                if (is_fullscreen_key(e.key)) {
                    if (!e.key.repeat) toggle_fullscreen(SDL_GetWindowFromID(e.key.windowID));
                    continue;
                }
                out.kind = EventKind::KeyDown;
                out.key = e.key.keysym.sym;
                // SDL delivers the typed characters as a separate event right after the key.
                SDL_Event next;
                SDL_PumpEvents();
                if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
                    next.type == SDL_TEXTINPUT) {
                    SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
                    out.text = next.text.text;
                }
                // A held key is one press: its repeats (and what they type) are
                // not events of the game at all.
                if (e.key.repeat) continue;
                return true;
            }
            case SDL_TEXTINPUT:
                // Text with no key press before it (an input method): still typed text.
                out.kind = EventKind::KeyDown;
                out.text = e.text.text;
                return true;
            case SDL_MOUSEBUTTONDOWN:
                out.kind = EventKind::MouseDown;
                out.button = e.button.button;
                return true;
            default:
                out.kind = EventKind::Other;
                return true;
        }
    }
    return false;
}

SDL_Point mouse_position() {
    SDL_Point p{0, 0};
    SDL_GetMouseState(&p.x, &p.y);
    return to_frame(p);
}

// ---------------------------------------------------------------- browser

std::string percent_encode_path(std::string_view path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string help_page_url(const std::string& cwd) {
    return "file://" + percent_encode_path(cwd + "/" + kHelpPage);
}

namespace {

struct Opener {
    pid_t pid;
    double started;
};
std::vector<Opener> openers;
// An opener that fails later than this was a browser that ran and ended
// badly, not a help page that could not be shown.
constexpr double kOpenerReportSeconds = 10.0;

}  // namespace

bool open_url(const std::string& url) {
    // Not SDL_OpenURL: it reports success even when xdg-open is missing, and
    // lets the opener's complaints (a dozen lines without a browser) reach
    // the terminal.
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_init(&attr);
    // A session of its own: a browser started here outlives the game and its terminal.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    std::string program = "xdg-open";
    std::string arg = url;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int err = posix_spawnp(&pid, "xdg-open", &files, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&files);
    if (err != 0) return false;
    openers.push_back({pid, clock().now()});
    return true;
}

bool opener_failed() {
    bool failed = false;
    for (auto it = openers.begin(); it != openers.end();) {
        int status = 0;
        const pid_t r = ::waitpid(it->pid, &status, WNOHANG);
        if (r == 0) {
            ++it;
            continue;
        }
        const bool bad = r > 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        if (bad && clock().now() - it->started <= kOpenerReportSeconds) failed = true;
        it = openers.erase(it);
    }
    return failed;
}

// ---------------------------------------------------------------- SDL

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

// ---------------------------------------------------------------- pointer

namespace {
struct PointerState {
    SDL_Cursor* arrow = nullptr;
    SDL_Cursor* hand = nullptr;
    bool made = false;
    Pointer shown = Pointer::Arrow;
    bool set = false;  // SDL's own cursor (the arrow) until the first change
};
PointerState& pointer_state() {
    static PointerState state;
    return state;
}
}  // namespace

void show_pointer(Pointer p) {
    PointerState& st = pointer_state();
    if (st.set && st.shown == p) return;
    st.shown = p;
    st.set = true;
    if (!st.made) {
        st.made = true;
        st.arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        st.hand = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
        at_sdl_quit([] {
            PointerState& s = pointer_state();
            if (s.arrow) SDL_FreeCursor(s.arrow);
            if (s.hand) SDL_FreeCursor(s.hand);
            s = PointerState{};
        });
    }
    if (SDL_Cursor* c = p == Pointer::Hand ? st.hand : st.arrow) SDL_SetCursor(c);
}

Pointer shown_pointer() { return pointer_state().shown; }

}  // namespace qc
