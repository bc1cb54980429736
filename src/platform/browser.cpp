#include "platform/browser.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "platform/paths.h"
#include "platform/system.h"

namespace qc {

namespace {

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

}  // namespace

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

}  // namespace qc
