/*
 * Reads files whole under a size limit and replaces them so that a reader finds either the old
 * content or the new. A read opens the file, checks its type on the open descriptor, then loops
 * until the end. A replace writes a temporary beside the target and renames it over the target,
 * once by path and once relative to a folder held open. Both replaces send their temporary, write,
 * sync and rename calls through one shared FileOps pointer. Failures throw GameError carrying the
 * system's reason, except where a function answers with a bool, a count or an empty result.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/storage.h"
#include "platform/system.h"

namespace qc {

namespace {

// Reads errno as it stands, so it has to run before any cleanup: a close or unlink in between
// could replace the reason.
std::string os_error() { return std::strerror(errno); }

// Opens `path` for reading without waiting (a FIFO would block a plain open
// for ever) and checks that it is a regular file. Returns the descriptor.
int open_regular(const std::string& path, struct stat& st) {
    // O_NOCTTY keeps a terminal device opened by mistake from becoming the controlling terminal
    // before the type check refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw GameError(path + ": cannot be read (" + os_error() + ")");
    // Asks the open descriptor, not the path, so the type and size belong to the very file that is
    // read afterwards, even if the path is replaced meanwhile.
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

// Up to `n` bytes from `fd` (0 at its end), read again when a signal cut the
// read short; a failure closes `fd` and names `path`.
size_t read_or_close(int fd, char* at, size_t n, const std::string& path) {
    for (;;) {
        const ssize_t got = ::read(fd, at, n);
        if (got >= 0) return static_cast<size_t>(got);
        if (errno == EINTR) continue;
        const std::string why = os_error();
        ::close(fd);
        throw GameError(path + ": cannot be read (" + why + ")");
    }
}

// Leaves the descriptor alone, so callers close it before coming here.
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
        // A 100-byte file gets a buffer of 101: one read fills 100, the next returns 0 and the
        // loop ends without growing. Only a file that grew fills the buffer. It then doubles,
        // capped at max_bytes + 1, and filling that last byte proves the file is over the limit.
        if (got == out.size()) {
            if (static_cast<long long>(out.size()) > max_bytes) {
                ::close(fd);
                throw_too_large(path, static_cast<long long>(got), max_bytes);
            }
            out.resize(std::min(out.size() * 2, static_cast<size_t>(max_bytes) + 1));
        }
        const size_t n = read_or_close(fd, out.data() + got, out.size() - got, path);
        if (n == 0) break;
        got += n;
    }
    ::close(fd);
    out.resize(got);
    return out;
}

std::string read_file_head(const std::string& path, size_t bytes, long long max_bytes) {
    struct stat st {};
    const int fd = open_regular(path, st);
    // The limit applies to the whole file, not to the head, so a file that read_file would refuse
    // for its size is refused here too.
    if (st.st_size > max_bytes) {
        ::close(fd);
        throw_too_large(path, st.st_size, max_bytes);
    }
    std::string out(bytes, '\0');
    size_t got = 0;
    // One read may return less than asked for, so it repeats until the head is full or the file
    // ends. With `bytes` at 0 nothing is read and the result is empty.
    while (got < bytes) {
        const size_t n = read_or_close(fd, out.data() + got, bytes - got, path);
        if (n == 0) break;
        got += n;
    }
    ::close(fd);
    out.resize(got);
    return out;
}

// Opens the file only to run open_regular's checks and closes it at once. Size is not looked at.
void check_regular_file(const std::string& path) {
    struct stat st {};
    ::close(open_regular(path, st));
}

namespace {

FileOps real_file_ops;
// Borrowed, not owned: an object given to use_file_ops must stay alive until another one, or
// nullptr, takes its place.
FileOps* current_file_ops = &real_file_ops;

// A write may take only part of the data, so the rest is offered again from where it stopped. On
// false, errno still holds the write's reason for the caller's message. Empty data succeeds
// without a write.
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
void use_file_ops(FileOps* ops) { current_file_ops = ops ? ops : &real_file_ops; }

int FileOps::make_temporary_in(int folder_fd, const std::string&, char* name_template) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const size_t n = std::strlen(name_template);
    // The last six characters are overwritten whatever they are, so a shorter template has no room
    // and gets EINVAL, as mkstemp would give.
    if (n < 6) {
        errno = EINVAL;
        return -1;
    }
    for (int tries = 0; tries < 100; ++tries) {
        unsigned char bytes[6];
        // getentropy: the kernel's random bytes, as getrandom gives them, and the browser's too.
        if (::getentropy(bytes, sizeof bytes) != 0) return -1;
        // sizeof counts the closing zero, hence the minus one: 62 characters. A byte of 200 gives
        // 200 % 62 = 14, the letter 'o'.
        for (size_t k = 0; k < 6; ++k) name_template[n - 6 + k] = kChars[bytes[k] % (sizeof kChars - 1)];
        const int fd = ::openat(folder_fd, name_template, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // O_EXCL makes a taken name fail with EEXIST, and only that is worth another name. Other
        // errors go back to the caller at once.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

int FileOps::rename_in(int folder_fd, const std::string&, const char* from, const char* to) {
    // Both names are resolved from the descriptor, so the rename stays in the opened folder
    // whatever its path leads to by now.
    return ::renameat(folder_fd, from, folder_fd, to);
}

namespace {

// The temporary a replace of `file_name` writes first: "." + name + ".XXXXXX".
std::string temporary_name(const std::string& file_name) { return "." + file_name + ".XXXXXX"; }

// The mode a replaced file keeps: its own, or for a new file what the
// player's umask allows (mkstemp alone would make every save 0600).
mode_t mode_for(const std::string& path) {
    struct stat st {};
    // The mask keeps the permission bits, with setuid, setgid and sticky, and drops the file type
    // that st_mode also holds.
    if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
    // The umask can only be read by setting it, so it is put back at once. With 022 a new file
    // gets 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

void write_file_atomic(const std::string& path, std::string_view data, bool durable) {
    require_own_folders_of(path);
    const std::filesystem::path target(path);
    std::filesystem::path folder = target.parent_path();
    // A bare file name has no parent path. The temporary must share the target's folder, because
    // rename cannot cross file systems.
    if (folder.empty()) folder = ".";
    std::string tmp = (folder / temporary_name(target.filename().string())).string();

    // mkstemp writes the chosen characters into `tmp` itself, so from here on it names the real
    // temporary for the rename and for cleanup.
    const int fd = current_file_ops->make_temporary(tmp.data());
    if (fd < 0) throw GameError(path + ": cannot be saved (" + os_error() + ")");
    // For steps where the descriptor is still open. The reason is taken first, then the temporary
    // is closed and removed, and the target stays untouched.
    auto fail = [&](const std::string& step) {
        const std::string why = os_error();
        ::close(fd);
        ::unlink(tmp.c_str());
        throw GameError(path + ": cannot be saved, " + step + " failed (" + why + ")");
    };
    if (::fchmod(fd, mode_for(path)) != 0) fail("setting permissions");
    if (!write_all(fd, data)) fail("writing");
    if (durable && current_file_ops->sync(fd) != 0) fail("flushing to disk");
    // Does not go through `fail`, which would close the descriptor a second time. Some file
    // systems report a failed write only at close, so the result has to be checked before the
    // rename.
    if (::close(fd) != 0) {
        const std::string why = os_error();
        ::unlink(tmp.c_str());
        throw GameError(path + ": cannot be saved, closing failed (" + why + ")");
    }
    if (current_file_ops->rename(tmp.c_str(), path.c_str()) != 0) {
        const std::string why = os_error();
        ::unlink(tmp.c_str());
        throw GameError(path + ": cannot be saved, replacing failed (" + why + ")");
    }
    if (durable) {
        // The rename itself must reach the disk, or a crash could bring the old file back.
        const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // The new content is already in place here and the temporary's name is gone, so there is
        // nothing to undo and the message says "written".
        if (dfd < 0 || current_file_ops->sync_folder(dfd) != 0) {
            const std::string why = os_error();
            if (dfd >= 0) ::close(dfd);
            throw GameError(path + ": written, but flushing its folder to disk failed (" + why + ")");
        }
        ::close(dfd);
    }
    // Reached only when every step above succeeded.
    keep_written(path);
}

namespace {

bool is_temporary_of(std::string_view name, std::string_view file_name) {
    // "." + file_name + "." + the six characters mkstemp chose
    if (name.size() != file_name.size() + 8 || name[0] != '.' || name.substr(1, file_name.size()) != file_name ||
        name[file_name.size() + 1] != '.')
        return false;
    // The size check left exactly six characters here. For "user.json" (9), ".user.json.a1B2c3"
    // has 9 + 8 = 17 and matches.
    for (char c : name.substr(file_name.size() + 2))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

int remove_stale_temporaries(const std::string& folder, const std::function<bool(std::string_view)>& ours) {
    int removed = 0;
    std::error_code ec;
    // With `ec`, a folder that cannot be opened gives an empty loop and a count of 0.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // Nine is the shortest possible temporary, that of a one-letter name. Below eight, the
        // subtraction in the next step would wrap around.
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
    // lstat looks at the entry itself; stat would follow the link and never report one.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return;
    throw GameError(folder + " is a link, not a folder of the game's own: the game writes and deletes its files "
                    "there, never through a link into a folder elsewhere. Put a folder in its place (with what "
                    "you keep there) and start again.");
}

void require_own_folders_of(const std::string& path) {
    const std::filesystem::path p(path);
    if (p.is_absolute()) return;
    std::filesystem::path folder;
    // Stops before the last part, the file's own name. For "data/a/b/x.json" it checks "data/a"
    // and then "data/a/b". An absolute path is not checked at all.
    for (auto part = p.begin(); part != p.end() && std::next(part) != p.end(); ++part) {
        const bool first = folder.empty();
        folder /= *part;
        if (!first && *part != "." && *part != "..") require_own_folder(folder.string());
    }
}

bool remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0; }

OwnFolder::OwnFolder(const std::string& path) : path_(path) {
    fd_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) throw GameError("cannot open the game folder (" + os_error() + ")");
    std::string reached;
    for (const auto& part : std::filesystem::path(path)) {
        if (!reached.empty()) reached += '/';
        reached += part.string();
        // Each part is opened relative to the folder before it: for "data/users", first ".", then
        // "data" from it, then "users" from that. O_NOFOLLOW applies to the first part too, unlike
        // in require_own_folders_of.
        const int next = ::openat(fd_, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const std::string why = os_error();
        ::close(fd_);
        // The parent is closed by hand at each step because the destructor does not run when a
        // constructor throws. At most one descriptor is open between steps.
        fd_ = next;
        if (fd_ >= 0) continue;
        require_own_folder(reached);  // a link: said as at the start
        throw GameError(reached + ": the folder cannot be opened (" + why + ")");
    }
}

OwnFolder::~OwnFolder() {
    if (fd_ >= 0) ::close(fd_);
}

std::vector<std::string> OwnFolder::plain_files() const {
    std::vector<std::string> names;
    const int listing = ::dup(fd_);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0) ::close(listing);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st {};
        // Looks at the entry without following it, so a link to a regular file is left out, as are
        // "." and "..".
        if (::fstatat(fd_, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

// Same order as the replace by path, but each step works from the open folder and the syncs are
// not optional.
void write_file_atomic(const OwnFolder& folder, const std::string& name, std::string_view data) {
    const std::string path = folder.path() + "/" + name;
    std::string tmp = temporary_name(name);
    const int fd = current_file_ops->make_temporary_in(folder.fd(), folder.path(), tmp.data());
    if (fd < 0) throw GameError(path + ": cannot be saved (" + os_error() + ")");
    auto fail = [&](const std::string& step) {
        const std::string why = os_error();
        ::close(fd);
        ::unlinkat(folder.fd(), tmp.c_str(), 0);
        throw GameError(path + ": cannot be saved, " + step + " failed (" + why + ")");
    };
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The mode comes from the umask alone; the mode of a file being replaced is not looked up.
    if (::fchmod(fd, 0666 & ~mask) != 0) fail("setting permissions");
    if (!write_all(fd, data)) fail("writing");
    if (current_file_ops->sync(fd) != 0) fail("flushing to disk");
    if (::close(fd) != 0) {
        const std::string why = os_error();
        ::unlinkat(folder.fd(), tmp.c_str(), 0);
        throw GameError(path + ": cannot be saved, closing failed (" + why + ")");
    }
    if (current_file_ops->rename_in(folder.fd(), folder.path(), tmp.c_str(), name.c_str()) != 0) {
        const std::string why = os_error();
        ::unlinkat(folder.fd(), tmp.c_str(), 0);
        throw GameError(path + ": cannot be saved, replacing failed (" + why + ")");
    }
    if (current_file_ops->sync_folder(folder.fd()) != 0)
        throw GameError(path + ": written, but flushing its folder to disk failed (" + os_error() + ")");
}

bool remove_file(const OwnFolder& folder, const std::string& name) {
    // With flags 0 unlinkat removes no folders.
    return ::unlinkat(folder.fd(), name.c_str(), 0) == 0;
}

FileStamp file_stamp(const std::string& path) {
    struct stat st {};
    // The default stamp has size -1, so two stamps of an unseen file compare equal and none equals
    // that of a file that is there.
    if (::stat(path.c_str(), &st) != 0) return {};
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

bool file_missing(const std::string& path) {
    struct stat st {};
    // Only ENOENT counts as missing: a path that cannot be examined for another reason, such as
    // permissions, gives false. lstat lets a dangling link count as present.
    return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

std::string working_directory() {
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    if (ec) throw GameError("cannot read the working directory (" + ec.message() + ")");
    return p.string();
}

}  // namespace qc
