#pragma once
// Reading and replacing files safely: bounded reads that never block, the
// atomic replace, and the leftovers of a replace that a kill interrupted.
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qc {

// Size bounds far above anything the game writes or ships, so that a wrong
// file is refused before it fills the memory: the largest save, a full stock
// history of 10000 entries, is under 400 KB; the pictures are under 1 MB.
inline constexpr long long kDataFileLimit = 4LL << 20;
inline constexpr long long kPictureFileLimit = 16LL << 20;

// The whole content of a regular file of at most `max_bytes`. A folder, a
// FIFO, a device or a larger file is refused with a GameError naming it;
// nothing is opened in a way that could block.
std::string read_file(const std::string& path, long long max_bytes = kDataFileLimit);
// The first `bytes` bytes (fewer when the file is shorter) of a file that
// read_file would read whole: the same checks and errors, without reading the rest.
std::string read_file_head(const std::string& path, size_t bytes, long long max_bytes = kDataFileLimit);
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
    // The same two steps inside a folder held open (OwnFolder): the names are
    // the folder's own, `folder` its path for the record. The temporary is
    // made as mkstemp makes it, never through a link.
    virtual int make_temporary_in(int folder_fd, const std::string& folder, char* name_template);
    virtual int rename_in(int folder_fd, const std::string& folder, const char* from, const char* to);
};
void use_file_ops(FileOps* ops);  // nullptr restores the real calls
bool remove_file(const std::string& path);
// Removes the temporaries that replaces interrupted by a kill left in `folder`:
// regular files named as the temporary of a replace ("." + name + ".XXXXXX",
// the last six chosen by mkstemp) of a file for which `ours` holds. Returns
// how many were removed.
int remove_stale_temporaries(const std::string& folder, const std::function<bool(std::string_view)>& ours);
// Throws a GameError naming `folder` when it is a link: the game writes and
// deletes only in folders of its own, never through a link into a folder
// elsewhere. Anything else (a missing folder too) is left to its users.
void require_own_folder(const std::string& folder);
// The same for each folder of a relative `path` below its first one: of
// "data/users/user.json", data/users. The first (data/) may be a link, to a
// synced folder say; the folders the game keeps in it may not. Every replace
// and every kept copy looks again, so a folder swapped for a link during play
// is written through neither.
void require_own_folders_of(const std::string& path);

// A folder of the game's own held open, reached from the working directory
// without following a link at any step: a folder swapped for a link after
// the start is refused here, at each write or delete, and nothing is written
// or deleted through it. Whatever is swapped once it is open, the writes and
// deletes below stay in the folder that was opened.
class OwnFolder {
public:
    // Throws GameError naming the folder (a link, as require_own_folder says;
    // missing or unreadable, with the system's reason).
    explicit OwnFolder(const std::string& path);
    ~OwnFolder();
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    // The plain files of the folder, by name (no links, folders or others).
    std::vector<std::string> plain_files() const;

private:
    int fd_ = -1;
    std::string path_;
};
// write_file_atomic of the file `name` in `folder`.
void write_file_atomic(const OwnFolder& folder, const std::string& name, std::string_view data);
// Removes the file (or a link itself) `name` of `folder`; false when it could not.
bool remove_file(const OwnFolder& folder, const std::string& name);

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
// Whether nothing at all stands at `path` (not even a link or a folder).
bool file_missing(const std::string& path);
std::string working_directory();

}  // namespace qc
