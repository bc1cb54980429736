#include "platform/saves.h"

#include <SDL.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/platform.h"
#include "platform/paths.h"

namespace qc {

std::string backup_path(const std::string& path) { return path + ".bak"; }

bool refresh_backup(const std::string& path, std::string_view data, bool durable) {
    try {
        write_file_atomic(backup_path(path), data, durable);
        return true;
    } catch (const GameError&) {
        // The save itself is on disk; the older copy is still a good one.
        return false;
    }
}

namespace {
std::set<std::string>& failing_saves() {
    static std::set<std::string> paths;
    return paths;
}
}  // namespace

bool save_file(const std::string& path, std::string_view text, const LoadCheck& loads, bool durable, bool backup) {
    try {
        write_file_atomic(path, text, durable);
        // Only bytes the game reads back become the last good copy.
        if (backup) {
            try {
                if (loads) loads(path);
            } catch (const GameError& e) {
                throw GameError(std::string(e.what()) + " (the game wrote this and would refuse it at its next start: "
                                "the last good copy is kept as it was)");
            }
        }
    } catch (const GameError& e) {
        if (failing_saves().insert(path).second) report_problem(e.what());
        return false;
    }
    failing_saves().erase(path);
    if (backup) refresh_backup(path, text, durable);
    return true;
}

void forget_save_failures() { failing_saves().clear(); }

std::optional<std::string> save_named_by(std::string_view message) {
    // Every save file is a JSON file under data/, and every message about one
    // starts with its path and a colon.
    const size_t colon = message.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string path(message.substr(0, colon));
    if (!path.starts_with(std::string(kDataFolder) + "/") || !path.ends_with(".json") ||
        path.find("..") != std::string::npos)
        return std::nullopt;
    return path;
}

// ---------------------------------------------------------------- asking the player

namespace {

int message_box(const std::string& message, const std::vector<std::string>& buttons) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return -1;
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    int pressed = -1;
    if (!name.empty() && name != "dummy" && name != "offscreen") {
        std::vector<SDL_MessageBoxButtonData> data;
        for (size_t k = 0; k < buttons.size(); ++k) {
            Uint32 flags = 0;
            // Enter restores nothing: only a deliberate click does; Escape quits.
            if (k + 1 == buttons.size()) flags = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
            data.push_back({flags, static_cast<int>(k), buttons[k].c_str()});
        }
        // Read in the order given: "Restore" first, on the left.
        const SDL_MessageBoxData box{SDL_MESSAGEBOX_ERROR | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                     nullptr,
                                     "Quibbet Clicker: a save file is damaged",
                                     message.c_str(),
                                     static_cast<int>(data.size()),
                                     data.data(),
                                     nullptr};
        if (SDL_ShowMessageBox(&box, &pressed) != 0) {
            std::fprintf(stderr, "quibbet-clicker: cannot show the message box: %s\n", SDL_GetError());
            pressed = -1;
        }
    }
    SDL_Quit();
    return pressed;
}

Chooser current_chooser;

}  // namespace

int choose(const std::string& message, const std::vector<std::string>& buttons) {
    return current_chooser ? current_chooser(message, buttons) : message_box(message, buttons);
}

void use_chooser(Chooser chooser) { current_chooser = std::move(chooser); }

// ---------------------------------------------------------------- restoring

namespace {

// Renames without ever replacing what is at `to`.
bool rename_no_replace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: the check and the rename are not one step,
    // but nothing else writes in a folder the game holds the lock of.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

std::string time_stamp() {
    const std::time_t t = static_cast<std::time_t>(clock().now());
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

}  // namespace

std::string restore_backup(const std::string& path) {
    // Read first: a copy that cannot be read changes nothing.
    const std::string good = read_file(backup_path(path));
    std::string kept;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        const std::string base = path + ".damaged-" + time_stamp();
        for (int n = 1;; ++n) {
            kept = n == 1 ? base : base + "-" + std::to_string(n);
            if (rename_no_replace(path, kept)) break;
            if (errno != EEXIST || n > 1000)
                throw GameError(path + ": cannot be set aside to restore its last good copy (" +
                                std::strerror(errno) + ")");
        }
    }
    write_file_atomic(path, good);
    return kept;
}

namespace {

// Lines of at most `width` bytes, broken at spaces: a message box does not
// wrap its text, and one long line would run off the screen.
std::string wrapped(const std::string& text, size_t width) {
    std::string out;
    size_t line = 0;
    size_t k = 0;
    while (k < text.size()) {
        size_t word_end = text.find_first_of(" \n", k);
        if (word_end == std::string::npos) word_end = text.size();
        const size_t word = word_end - k;
        if (line > 0 && line + 1 + word > width) {
            out += '\n';
            line = 0;
        } else if (line > 0) {
            out += ' ';
            ++line;
        }
        out.append(text, k, word);
        line += word;
        if (word_end < text.size() && text[word_end] == '\n') {
            out += '\n';
            line = 0;
        }
        k = word_end + 1;
    }
    return out;
}

}  // namespace

bool Recovery::offer(const std::string& error) {
    const auto path = save_named_by(error);
    if (!path || restored.count(*path)) return false;
    struct stat st {};
    if (::stat(backup_path(*path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const std::string message = wrapped(error, 90) + "\n\n" + wrapped("The game keeps a last good copy of this file (" + backup_path(*path) +
                                "). Restoring it keeps the damaged file under another name; quitting leaves "
                                "every file as it is.", 90);
    const int pressed = choose(message, {kRestoreButton, kQuitButton});
    quit = pressed >= 0 && pressed != 0;
    if (pressed != 0) return false;
    try {
        kept_as = restore_backup(*path);
    } catch (const GameError& e) {
        std::fprintf(stderr, "quibbet-clicker: %s\n", e.what());
        return false;
    }
    restored.insert(*path);
    std::fprintf(stderr, "quibbet-clicker: %s: restored its last good copy%s\n", path->c_str(),
                 kept_as.empty() ? "" : ("; the damaged file is kept as " + kept_as).c_str());
    return true;
}

// ---------------------------------------------------------------- the folder's lock

FolderLock::FolderLock() {
    // Created if missing, never truncated: opening it changes nothing.
    fd_ = ::open(kLockFile, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
    if (fd_ < 0) {
        // No data folder (or none we may write in): the start reports the missing saves itself.
        state_ = State::NoFolder;
        return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        state_ = errno == EWOULDBLOCK ? State::Busy : State::NoFolder;
        ::close(fd_);
        fd_ = -1;
        return;
    }
    state_ = State::Held;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace qc
