#pragma once
// Opening the help page in the player's web browser.
#include <string>

namespace qc {

// The help page under the game folder `cwd`, as a file:// URL.
std::string help_page_url(const std::string& cwd);
// Starts the desktop's opener (xdg-open) on the URL, as one argument and
// without a shell, its own messages kept off the terminal. False when there
// is no opener to start.
bool open_url(const std::string& url);
// Whether an opener started lately has ended with a failure (it found no
// browser). Reaps ended openers; each failure is told once. Called every frame.
bool opener_failed();

}  // namespace qc
