#include "platform/saves.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/rename.h"
#include "platform/system.h"
#include "platform/utf8.h"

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
        save_failed(path, e.what());
        return false;
    }
    failing_saves().erase(path);
    if (backup) refresh_backup(path, text, durable);
    return true;
}

void save_failed(const std::string& path, const std::string& message) {
    if (failing_saves().insert(path).second) report_problem(message);
}

void forget_save_failures() { failing_saves().clear(); }

std::vector<std::string> failing_save_paths() { return {failing_saves().begin(), failing_saves().end()}; }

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

Chooser current_chooser;

}  // namespace

int choose(const std::string& message, const std::vector<std::string>& buttons) {
    return current_chooser ? current_chooser(message, buttons)
                           : show_message_box("Quibbet Clicker: a save file is damaged", message, buttons);
}

void use_chooser(Chooser chooser) { current_chooser = std::move(chooser); }

// ---------------------------------------------------------------- restoring

std::string time_stamp() {
    const std::time_t t = static_cast<std::time_t>(clock().now());
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

namespace {

// "<path>.damaged-<stamp>", then "-2", "-3", ... after it.
std::string damaged_name(const std::string& path, const std::string& stamp, int n) {
    const std::string base = path + ".damaged-" + stamp;
    return n == 1 ? base : base + "-" + std::to_string(n);
}

// The name replace_damaged_at would keep `path` under now: the box names it.
std::string free_damaged_name(const std::string& path, const std::string& stamp) {
    struct stat st {};
    for (int n = 1;; ++n) {
        const std::string name = damaged_name(path, stamp, n);
        if (::lstat(name.c_str(), &st) != 0 || n > 1000) return name;
    }
}

// Keeps `path` (whatever it is) under the first free damaged name of `stamp`
// and writes `content` in its place. A write that fails puts the damaged file
// back: nothing is lost either way.
std::string replace_damaged_at(const std::string& path, const std::string& content, const std::string& stamp) {
    require_own_folders_of(path);
    std::string kept;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        for (int n = 1;; ++n) {
            kept = damaged_name(path, stamp, n);
            if (rename_no_replace(path, kept)) break;
            if (errno != EEXIST || n > 1000)
                throw GameError(path + ": cannot be set aside (" + std::strerror(errno) + ")");
        }
    }
    try {
        write_file_atomic(path, content);
    } catch (const GameError&) {
        if (!kept.empty()) rename_no_replace(kept, path);
        throw;
    }
    return kept;
}

}  // namespace

std::string restore_backup(const std::string& path) {
    // Read first: a copy that cannot be read changes nothing.
    const std::string good = read_file(backup_path(path));
    return replace_damaged_at(path, good, time_stamp());
}

std::string keep_damaged(const std::string& path) {
    require_own_folders_of(path);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "";
    const std::string stamp = time_stamp();
    for (int n = 1;; ++n) {
        const std::string kept = damaged_name(path, stamp, n);
        if (rename_no_replace(path, kept)) return kept;
        if (errno != EEXIST || n > 1000)
            throw GameError(path + ": cannot be set aside (" + std::strerror(errno) + ")");
    }
}

std::string keep_copy(const std::string& path, const std::string& tag, const std::string& source) {
    require_own_folders_of(path);
    const std::string stamp = time_stamp();
    for (int n = 1; n <= 1000; ++n) {
        const std::string base = path + "." + tag + "-" + stamp;
        const std::string kept = n == 1 ? base : base + "-" + std::to_string(n);
        // A second name for the same bytes: the replace that follows gives
        // `source` a new file and leaves this one as it was.
        if (::link(source.c_str(), kept.c_str()) == 0) return kept;
        if (errno == EEXIST) continue;
        // A file system without links: a copy, never over another file.
        const std::string bytes = read_file(source);
        const int fd = ::open(kept.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            throw GameError(source + ": cannot be kept as " + kept + " (" + std::strerror(errno) + ")");
        }
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;
            done += static_cast<size_t>(w);
        }
        const bool whole = done == bytes.size() && ::fsync(fd) == 0;
        const std::string why = std::strerror(errno);
        ::close(fd);
        if (whole) return kept;
        ::unlink(kept.c_str());
        throw GameError(source + ": cannot be kept as " + kept + " (" + why + ")");
    }
    throw GameError(source + ": cannot be kept, every name for its copy is taken");
}

namespace {

// The box's lines are wrapped at this many characters: a message box reads
// best narrow, whatever the length of a path in it.
constexpr size_t kBoxLineWidth = 90;

// The last good copy of a save, and whether it would load as the save does.
struct LastCopy {
    std::string path;
    bool usable = false;
    std::string problem;  // why it would not, when it is there
};

LastCopy last_copy_of(const std::string& save,
                      const std::function<void(const std::string&, const std::string&)>& check) {
    LastCopy copy;
    copy.path = backup_path(save);
    struct stat st {};
    // A copy is usable when it is a plain file that would load as the save does.
    if (::lstat(copy.path.c_str(), &st) != 0) return copy;
    try {
        check_regular_file(copy.path);
        if (check) check(save, copy.path);
        copy.usable = true;
    } catch (const GameError& e) {
        copy.problem = e.what();
    }
    return copy;
}

// What the box tells the player the way back does: restore the copy, or
// start the file afresh; `keep` is where the damaged file would go, when `there`.
std::string recovery_advice(const LastCopy& copy, const std::optional<FreshSave>& fresh, bool there,
                            const std::string& keep) {
    if (copy.usable)
        return "The game keeps a last good copy of this file (" + copy.path + "). Restoring it " +
               (there ? "keeps the damaged file as " + keep + "; " : "puts it in place; ") +
               "quitting leaves every file as it is.";
    std::string advice = copy.problem.empty() ? "There is no last good copy of this file. "
                                              : "Its last good copy cannot be used either: " + copy.problem + ". ";
    advice += "Starting this file afresh " + (there ? "keeps the damaged file as " + keep + " and puts " : "puts ") +
              fresh->meaning + " in its place; every other file stays as it is. Quitting leaves every file as it is.";
    return advice;
}

// What mending a restored copy did, for the player; "" when nothing was.
std::string mend(const std::function<std::string(const std::string&)>& mend_restored, const std::string& save) {
    std::string notice;
    try {
        notice = mend_restored(save);
    } catch (const GameError&) {
        // Nothing mended: the start says what is still wrong.
        notice.clear();
    }
    if (!notice.empty()) std::fprintf(stderr, "quibbet-clicker: %s\n", notice.c_str());
    return notice;
}

}  // namespace

bool Recovery::offer(const std::string& error) {
    const auto path = save_named_by(error);
    if (!path || restored.count(*path)) return false;
    const LastCopy copy = last_copy_of(*path, check_copy);
    const std::optional<FreshSave> fresh = copy.usable || !fresh_start ? std::nullopt : fresh_start(*path);
    if (!copy.usable && !fresh) return false;

    const std::string stamp = time_stamp();
    struct stat st {};
    const bool there = ::lstat(path->c_str(), &st) == 0;
    const std::string keep = there ? free_damaged_name(*path, stamp) : "";
    const std::string message = wrap_text(error, kBoxLineWidth) + "\n\n" +
                                wrap_text(recovery_advice(copy, fresh, there, keep), kBoxLineWidth);
    const int pressed = choose(message, {copy.usable ? kRestoreButton : kStartAfreshButton, kQuitButton});
    quit = pressed >= 0 && pressed != 0;
    if (pressed != 0) return false;
    try {
        // Read first: a copy that cannot be read changes nothing.
        const std::string content = copy.usable ? read_file(copy.path) : fresh->content;
        kept_as = replace_damaged_at(*path, content, stamp);
    } catch (const GameError& e) {
        std::fprintf(stderr, "quibbet-clicker: %s\n", e.what());
        return false;
    }
    restored.insert(*path);
    const std::string kept_note = kept_as.empty() ? "" : "; the damaged file is kept as " + kept_as;
    std::fprintf(stderr, "quibbet-clicker: %s: %s%s\n", path->c_str(),
                 copy.usable ? "restored its last good copy" : "started afresh", kept_note.c_str());
    if (copy.usable && mend_restored) notice = mend(mend_restored, *path);
    return true;
}

// ---------------------------------------------------------------- the folder's lock

namespace {
// What a lock file that is not a plain file is, in the player's words.
std::string not_plain(mode_t mode) {
    if (S_ISLNK(mode)) return "is a link, not a plain file";
    if (S_ISDIR(mode)) return "is a folder, not a plain file";
    return "is a special file (a FIFO, a socket or a device), not a plain file";
}
}  // namespace

FolderLock::FolderLock() { state_ = take(); }

FolderLock::State FolderLock::take() {
    // Looked at before it is opened: opening a device or a FIFO can act or
    // block, and a link would put the lock on a file outside the folder.
    struct stat st {};
    const bool present = ::lstat(kLockFile, &st) == 0;
    if (!present && errno != ENOENT) return State::NoFolder;  // the start reports the unreachable saves
    if (present && !S_ISREG(st.st_mode)) return refuse(not_plain(st.st_mode));
    // Created if missing, never truncated: opening it changes nothing.
    fd_ = ::open(kLockFile, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd_ < 0) {
        const int why = errno;
        // No data folder: the start reports the missing saves itself.
        if (why == ENOENT || why == ENOTDIR) return State::NoFolder;
        // Put there since the look.
        if (why == ELOOP) return refuse(not_plain(S_IFLNK));
        if (why == EISDIR) return refuse(not_plain(S_IFDIR));
        const std::string what = std::string(present ? "cannot be opened for writing (" : "cannot be created (") +
                                 std::strerror(why) + ")";
        // Nothing to remove: the folder itself cannot be written.
        if (why == EROFS || (!present && (why == EACCES || why == EPERM))) return refuse_read_only(what);
        return refuse(what);
    }
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return refuse(not_plain(st.st_mode));
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) return refuse(std::string("cannot be locked (") + std::strerror(errno) + ")");
        ::close(fd_);
        fd_ = -1;
        return State::Busy;
    }
    return State::Held;
}

FolderLock::State FolderLock::refuse(const std::string& what) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    problem_ = std::string(kLockFile) + " " + what +
               ": the game locks this file so that no second copy uses the folder's saves at the same "
               "time. Remove it and start again (the game makes a new one).";
    return State::Unusable;
}

FolderLock::State FolderLock::refuse_read_only(const std::string& what) {
    problem_ = std::string(kLockFile) + " " + what + ": the folder " + kDataFolder +
               " is read-only, so the game can neither lock it against a second copy nor save your game there. "
               "Make it writable (or start the game in a folder you may write to) and start again.";
    return State::Unusable;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace qc
