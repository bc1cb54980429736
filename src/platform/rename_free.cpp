// The rename that checks its target first, for the desktop's file systems
// without renameat2's flag and for the browser's, which has none.
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/rename.h"

namespace qc {

bool rename_if_free(const std::string& from, const std::string& to) {
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace qc
