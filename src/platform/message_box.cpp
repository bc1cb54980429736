#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>

#include "platform/sdl_session.h"
#include "platform/system.h"

namespace qc {

namespace {

// Enter takes the first button and Escape the last: SDL's box on X11 answers
// no other key (no Tab between buttons), and a player without a mouse must
// reach each. The damaged save's first choice keeps the damaged file aside,
// so Enter loses nothing either.
std::vector<SDL_MessageBoxButtonData> button_data(const std::vector<std::string>& buttons) {
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t k = 0; k < buttons.size(); ++k) {
        Uint32 flags = 0;
        if (k == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (k + 1 == buttons.size()) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back({flags, static_cast<int>(k), buttons[k].c_str()});
    }
    return data;
}

// Shows the box and waits for the button pressed; -1 when it could not be shown.
int ask(const std::string& title, const std::string& text, const std::vector<std::string>& buttons) {
    const std::vector<SDL_MessageBoxButtonData> data = button_data(buttons);
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_ERROR | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                 nullptr,
                                 title.c_str(),
                                 text.c_str(),
                                 static_cast<int>(data.size()),
                                 data.data(),
                                 nullptr};
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        std::fprintf(stderr, "quibbet-clicker: cannot show the message box: %s\n", SDL_GetError());
        return -1;
    }
    // Closed by its window's close button: the player has read it and chose
    // nothing, as Escape does.
    if (pressed < 0) return static_cast<int>(buttons.size()) - 1;
    return pressed;
}

}  // namespace

int show_message_box(const std::string& title, const std::string& text, const std::vector<std::string>& buttons) {
    try {
        start_video();
    } catch (const GameError&) {
        return -1;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    int pressed = -1;
    // The tests' drivers have no screen: a box there would fail or wait unseen.
    if (!name.empty() && name != "dummy" && name != "offscreen" && !buttons.empty()) pressed = ask(title, text, buttons);
    // A running game keeps SDL for itself; otherwise nothing else uses it now.
    if (sdl_session_running()) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    else SDL_Quit();
    return pressed;
}

}  // namespace qc
