/*
 * Queues pushes and pops while a screen runs, then applies them together once its turn is over.
 */
#include "shell/screen_stack.h"

#include <algorithm>
#include <utility>

namespace qc {

void ScreenStack::push(Screen& screen, std::unique_ptr<Screen> owned) {
    pushes_.push_back({&screen, std::move(owned)});
}

void ScreenStack::pop(Screen& screen) { pops_.push_back(&screen); }

std::vector<Screen*> ScreenStack::settle() {
    std::vector<Screen*> popped;
    for (Screen* screen : std::exchange(pops_, {})) {
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.screen == screen; });
        // A pop for a screen with no entry, such as a repeated close, is skipped.
        if (it == entries_.end()) continue;
        // The erase destroys an owned screen, so returning its pointer would leave it dangling.
        if (!it->owned) popped.push_back(screen);
        entries_.erase(it);
    }
    for (Entry& e : pushes_) entries_.push_back(std::move(e));
    pushes_.clear();
    return popped;
}

void ScreenStack::drop_owned() {
    // Screens owned by waiting pushes are destroyed here too.
    pushes_.clear();
    pops_.clear();
    std::erase_if(entries_, [](const Entry& e) { return e.owned != nullptr; });
}

}  // namespace qc
