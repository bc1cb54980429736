// The browser's file system has no renameat2: the check and the rename are two steps, and the
// page is the only writer of its files (one tab holds the game).
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/rename.h"

namespace qc {

bool rename_no_replace(const std::string& from, const std::string& to) {
    // The browser's file system has no atomic no-replace rename.
    return rename_if_free(from, to);
}

}  // namespace qc
