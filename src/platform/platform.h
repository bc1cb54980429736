#pragma once
// The small layer between the game and the machine: errors, files, time,
// randomness, input events and the browser. Time and randomness are seams
// that tests replace.
#include <SDL.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qc {

// A problem the game cannot go on from (bad save file, missing picture).
// The message names the file and the problem.
struct GameError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---- problems the player should see ----
// A save the disk refused, a picture that would not load: reported, and the
// game goes on. The default sink writes to stderr; the game installs one that
// also shows the message on its main screen.
struct ErrorSink {
    virtual ~ErrorSink() = default;
    virtual void report(const std::string& message) = 0;
};
void report_problem(const std::string& message);
void use_error_sink(ErrorSink* sink);  // nullptr restores stderr

// ---- files ----
// Size bounds far above anything the game writes or ships, so that a wrong
// file is refused before it fills the memory: the largest save, a full stock
// history of 10000 entries, is under 400 KB; the pictures are under 1 MB.
inline constexpr long long kDataFileLimit = 4LL << 20;
inline constexpr long long kPictureFileLimit = 16LL << 20;

// The whole content of a regular file of at most `max_bytes`. A folder, a
// FIFO, a device or a larger file is refused with a GameError naming it;
// nothing is opened in a way that could block.
std::string read_file(const std::string& path, long long max_bytes = kDataFileLimit);
// Throws the same GameError as read_file when `path` is not a regular file
// (for files that a library opens itself, such as the font).
void check_regular_file(const std::string& path);
// Replaces `path` atomically: temporary file in the same folder, flush, fsync,
// rename, fsync of the folder. On any failure the old file is left as it was
// and GameError is thrown. `durable` false skips the fsyncs (for files that
// are rewritten many times a second anyway).
void write_file_atomic(const std::string& path, std::string_view data, bool durable = true);
// The file-system calls write_file_atomic makes, one per step of a replace:
// a seam like the clock, so that tests can fail any step (a full disk, an I/O
// error) or watch what is written. Each returns what the system call does and
// sets errno the same way.
struct FileOps {
    virtual ~FileOps() = default;
    virtual int make_temporary(char* name_template);  // mkstemp
    virtual ssize_t write(int fd, const void* data, size_t size);
    virtual int sync(int fd);  // fsync of the written file
    virtual int rename(const char* from, const char* to);
    virtual int sync_folder(int folder_fd);  // fsync of the folder after the rename
};
FileOps& file_ops();
void use_file_ops(FileOps* ops);  // nullptr restores the real calls
bool remove_file(const std::string& path);
// The temporary a replace of `file_name` writes first: "." + name + ".XXXXXX".
std::string temporary_name(const std::string& file_name);
bool is_temporary_of(std::string_view name, std::string_view file_name);
// Removes the temporaries that replaces interrupted by a kill left in `folder`:
// regular files named as temporary_name would name a file for which `ours`
// holds. Returns how many were removed.
int remove_stale_temporaries(const std::string& folder, const std::function<bool(std::string_view)>& ours);

// Identity of a file as it is on disk now: a file replaced or rewritten gets
// another stamp. `size` is -1 when the file cannot be seen.
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    long long sec = 0, nsec = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp file_stamp(const std::string& path);
std::string working_directory();

// ---- time ----
struct Clock {
    virtual ~Clock() = default;
    virtual double now() = 0;           // wall clock, seconds since the epoch
    virtual int day_of_month() = 0;     // 1..31, local calendar
    virtual void sleep_ms(int ms) = 0;  // the main loop's pause
};
struct SystemClock final : Clock {
    double now() override;
    int day_of_month() override;
    void sleep_ms(int ms) override;
};
Clock& clock();
void use_clock(Clock* c);  // nullptr restores the system clock

// ---- randomness ----
struct Random {
    virtual ~Random() = default;
    virtual long long uniform(long long lo, long long hi) = 0;  // closed range
    virtual double real01() = 0;                                // [0, 1)
};
struct SeededRandom final : Random {
    explicit SeededRandom(unsigned long long seed) : engine(seed) {}
    long long uniform(long long lo, long long hi) override;
    double real01() override;
    std::mt19937_64 engine;
};
Random& random();
void use_random(Random* r);  // nullptr restores the default source
// Index of a weighted pick with relative weights.
size_t weighted_pick(std::span<const double> weights);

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
