/*
 * Writes the given bytes to a uniquely named file in the same folder as the path and ties its life
 * to the object: the constructor ends with the file written and closed or throws, and the
 * destructor unlinks it.
 */
#include "platform/scratch_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/system.h"

namespace qc {

namespace {

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // A write may take only part of the data; the next pass sends the rest.
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

ScratchFile::ScratchFile(const std::string& path, std::string_view data) {
    require_own_folders_of(path);
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = folder + "." + name + ".XXXXXX";
    // mkstemp fills in the X's in place, so it needs a writable, null-terminated buffer:
    // "data/a.json" becomes "data/.a.json.XXXXXX" with the X's replaced.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const int fd = ::mkstemp(buf.data());
    if (fd < 0) throw GameError(path + ": cannot make a file to check it in (" + std::strerror(errno) + ")");
    path_ = buf.data();
    const bool written = write_all(fd, data);
    // Kept now because close and unlink may overwrite errno before the message is built.
    const int saved_errno = errno;
    ::close(fd);
    // The destructor does not run when the constructor throws, so the partial file is removed
    // here.
    if (!written) {
        ::unlink(path_.c_str());
        throw GameError(path + ": cannot make a file to check it in (" + std::strerror(saved_errno) + ")");
    }
}

ScratchFile::~ScratchFile() { ::unlink(path_.c_str()); }

}  // namespace qc
