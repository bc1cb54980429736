/*
 * Renames in one atomic step where the system can, else checks first.
 */
#include "platform/rename.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

namespace qc {

bool rename_no_replace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // EEXIST must reach callers in errno: they then try the next name.
    if (errno != EINVAL && errno != ENOSYS) return false;
    return rename_if_free(from, to);
}

}  // namespace qc
