/*
 * Keeps the screens bottom first in one list, with two queues beside it for the pushes and pops
 * asked for during a turn. settle() applies the queues, while the pane calls and drop_owned()
 * change the list at once. An entry without an owner only points at its screen, which must outlive
 * it.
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
    // A screen queued twice but stacked once is not found the second time. An owned screen dies in
    // the erase, so its pointer is not handed back.
    for (Screen* screen : std::exchange(pops_, {})) {
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.screen == screen; });
        if (it == entries_.end()) continue;
        if (!it->owned) popped.push_back(screen);
        entries_.erase(it);
    }
    for (Entry& e : pushes_) entries_.push_back(std::move(e));
    pushes_.clear();
    return popped;
}

Screen* ScreenStack::turn_screen() const {
    // The bottom entry ends the walk whatever its standing says, so only an empty stack gives
    // null.
    auto it = entries_.rbegin();
    while (it != entries_.rend() && std::next(it) != entries_.rend() && it->screen->standing().beneath_runs) ++it;
    return it == entries_.rend() ? nullptr : it->screen;
}

void ScreenStack::show_in_pane(Screen& screen) {
    const auto in_pane = [](const Entry& e) { return e.screen->standing().right_pane; };
    // In the place of the one shown: under a chart that one opened, too.
    auto at = std::find_if(entries_.begin(), entries_.end(), in_pane);
    if (at == entries_.end()) {
        entries_.push_back({&screen, nullptr});
        return;
    }
    at->screen = &screen;
    // Pane screens above the replaced one go too.
    entries_.erase(std::remove_if(std::next(at), entries_.end(), in_pane), entries_.end());
}

void ScreenStack::take_from_pane(Screen& screen) {
    std::erase_if(entries_, [&](const Entry& e) { return e.screen == &screen && !e.owned; });
}

Screen* ScreenStack::pane() const {
    for (const Entry& e : entries_)
        if (e.screen->standing().right_pane) return e.screen;
    return nullptr;
}

void ScreenStack::drop_owned() {
    pushes_.clear();
    pops_.clear();
    std::erase_if(entries_, [](const Entry& e) { return e.owned != nullptr; });
}

}  // namespace qc
