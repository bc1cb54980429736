/*
 * Turns SDL's controller events into the game's own pad actions and keeps the list of open
 * controllers behind them. Events enter through read_pad: added and removed devices change the
 * list, while button presses and left stick moves are looked up in it by instance id and answered
 * with an action. The same list, with the id of the pad that last gave input, lets pad_kind choose
 * whose button names apply. Pads can arrive only after start_gamepads has started SDL's controller
 * subsystem, which also registers the closing of whatever is still open when SDL ends.
 */
#include "platform/gamepad.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/sdl_session.h"

namespace qc {

namespace {

struct Pad {
    SDL_JoystickID id = -1;
    SDL_GameController* controller = nullptr;
    int stick_x = 0, stick_y = 0;  // the way the stick is pushed now: -1, 0 or 1
};

struct Pads {
    std::vector<Pad> open;
    SDL_JoystickID last_used = -1;
};

Pads& pads() {
    static Pads state;
    return state;
}

// The pointer is into the vector, so it holds only until a pad is next added or removed.
Pad* pad_of(SDL_JoystickID id) {
    for (Pad& pad : pads().open)
        if (pad.id == id) return &pad;
    return nullptr;
}

// An added event carries a device index, which shifts as devices come and go; the later events
// carry the instance id, so that is what is stored.
void take_pad(int device_index) {
    SDL_GameController* controller = SDL_GameControllerOpen(device_index);
    if (!controller) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    // SDL adds the pads it finds at start-up once more when asked for them
    // again: one pad is taken once.
    if (pad_of(id)) {
        // SDL counts the opens of a controller: this close gives back only the extra one, and the
        // pad already in the list stays open.
        SDL_GameControllerClose(controller);
        return;
    }
    pads().open.push_back({id, controller});
}

// Closing comes before erasing, because the list holds the only pointer to the controller. An id
// not in the list changes nothing.
void let_go(SDL_JoystickID id) {
    Pads& state = pads();
    for (const Pad& pad : state.open)
        if (pad.id == id) SDL_GameControllerClose(pad.controller);
    std::erase_if(state.open, [id](const Pad& pad) { return pad.id == id; });
    if (state.last_used == id) state.last_used = -1;
}

PadAction action_of_button(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadAction::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadAction::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadAction::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadAction::Right;
        case SDL_CONTROLLER_BUTTON_A: return PadAction::Act;
        case SDL_CONTROLLER_BUTTON_B: return PadAction::Back;
        case SDL_CONTROLLER_BUTTON_START: return PadAction::Start;
        case SDL_CONTROLLER_BUTTON_BACK: return PadAction::Quit;
        default: return PadAction::None;
    }
}

// One axis of the stick moved to `value`: a move when it is pushed past
// the push mark from rest (or across to the other side).
PadAction follow_stick(int& pushed, Sint16 value, PadAction less, PadAction more) {
    // With marks of 16000 and 8000, a value of 17000 gives `more` once; falling to 12000 keeps
    // `pushed` at 1, so a return to 17000 gives nothing. Only a value such as 7000 sets it back to
    // 0. A jump from 17000 to -17000 gives `less` at once, without a rest between.
    const int way = value <= -kStickPush ? -1 : value >= kStickPush ? 1 : 0;
    if (way != 0 && way != pushed) {
        pushed = way;
        return way < 0 ? less : more;
    }
    if (std::abs(static_cast<int>(value)) < kStickRelease) pushed = 0;
    return PadAction::None;
}

}  // namespace

bool start_gamepads() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) return true;
    // The buttons by their place: the confirm button is the lower one on every
    // pad, and its label is named for the pad's kind (see pad_kind).
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "quibbet-clicker: no gamepads: %s\n", SDL_GetError());
        return false;
    }
    // Registered only when this call started the subsystem, so a repeated call adds no second
    // hook. The hook runs before SDL_Quit, while the controllers can still be closed, and leaves
    // an empty list for a later session.
    at_sdl_quit([] {
        for (const Pad& pad : pads().open) SDL_GameControllerClose(pad.controller);
        pads() = Pads{};
    });
    return true;
}

PadAction read_pad(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            take_pad(e.cdevice.which);
            return PadAction::None;
        case SDL_CONTROLLERDEVICEREMOVED:
            let_go(e.cdevice.which);
            return PadAction::None;
        case SDL_CONTROLLERBUTTONDOWN: {
            if (!pad_of(e.cbutton.which)) return PadAction::None;
            pads().last_used = e.cbutton.which;
            return action_of_button(e.cbutton.button);
        }
        case SDL_CONTROLLERAXISMOTION: {
            Pad* pad = pad_of(e.caxis.which);
            if (!pad) return PadAction::None;
            // SDL's vertical axis grows downwards, so the negative side is Up.
            PadAction action = PadAction::None;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                action = follow_stick(pad->stick_x, e.caxis.value, PadAction::Left, PadAction::Right);
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                action = follow_stick(pad->stick_y, e.caxis.value, PadAction::Up, PadAction::Down);
            // Only a counted push makes this the pad in use: small movements of a resting stick
            // don't change the button names shown.
            if (action != PadAction::None) pads().last_used = pad->id;
            return action;
        }
        default: return PadAction::None;
    }
}

PadKind pad_kind() {
    const Pads& state = pads();
    if (state.open.empty()) return PadKind::None;
    // The first pad taken stands in when no pad has been used yet, or when the one last used was
    // pulled out and let_go reset the id to -1.
    const Pad* used = &state.open.front();
    for (const Pad& pad : state.open)
        if (pad.id == state.last_used) used = &pad;
    return pad_kind_of(SDL_GameControllerGetType(used->controller));
}

int open_pads() { return static_cast<int>(pads().open.size()); }

PadKind pad_kind_of(SDL_GameControllerType type) {
    switch (type) {
        case SDL_CONTROLLER_TYPE_XBOX360:
        case SDL_CONTROLLER_TYPE_AMAZON_LUNA:
        case SDL_CONTROLLER_TYPE_GOOGLE_STADIA:
        case SDL_CONTROLLER_TYPE_NVIDIA_SHIELD: return PadKind::Xbox360;
        case SDL_CONTROLLER_TYPE_XBOXONE: return PadKind::XboxOne;
        case SDL_CONTROLLER_TYPE_PS3: return PadKind::PlayStation3;
        case SDL_CONTROLLER_TYPE_PS4:
        case SDL_CONTROLLER_TYPE_PS5: return PadKind::PlayStation;
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO:
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT:
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT:
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR: return PadKind::Nintendo;
        default: return PadKind::Unknown;
    }
}

}  // namespace qc
