#include "platform/events.h"

#include "platform/sdl_session.h"
#include "platform/window.h"

namespace qc {

// ---------------------------------------------------------------- input

void begin_events() { SDL_FlushEvent(SDL_POLLSENTINEL); }

namespace {

// Each reader fills `out` from one SDL event and says whether the game sees
// it; false skips it (`out` is cleared before the next event is read).

bool read_window(const SDL_WindowEvent& window, Event& out) {
    note_window_event(window);
    out.kind = window.event == SDL_WINDOWEVENT_CLOSE ? EventKind::Quit : EventKind::Other;
    return true;
}

// SDL delivers the typed characters as a separate event right after the key.
void take_typed_text(Event& out) {
    SDL_Event next;
    SDL_PumpEvents();
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_TEXTINPUT) {
        SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
        out.text = next.text.text;
    }
}

bool read_key_press(const SDL_KeyboardEvent& key, Event& out) {
    // Alt+Enter belongs to the window, in every screen.
    if (is_fullscreen_key(key)) {
        if (!key.repeat) toggle_fullscreen(SDL_GetWindowFromID(key.windowID));
        return false;
    }
    out.kind = EventKind::KeyDown;
    out.key = key.keysym.sym;
    out.mod = key.keysym.mod;
    take_typed_text(out);
    // A held key is one press: its repeats (and what they type) are not
    // events of the game at all.
    return !key.repeat;
}

// Text with no key press before it (an input method): still typed text.
bool read_text(const SDL_TextInputEvent& text, Event& out) {
    out.kind = EventKind::KeyDown;
    out.text = text.text;
    return true;
}

bool read_mouse_press(const SDL_MouseButtonEvent& button, Event& out) {
    out.kind = EventKind::MouseDown;
    out.button = button.button;
    out.at = to_frame({button.x, button.y});
    out.from_touch = button.which == SDL_TOUCH_MOUSEID;
    return true;
}

bool read_pointer_move(Event& out) {
    out.kind = EventKind::Other;
    out.pointer_moved = true;
    return true;
}

// SDL hands over the path's memory with the event.
bool read_drop(const SDL_DropEvent& drop, Event& out) {
    if (drop.file) out.text = drop.file;
    SDL_free(drop.file);
    out.kind = drop.type == SDL_DROPFILE && !out.text.empty() ? EventKind::Drop : EventKind::Other;
    return true;
}

// Everything else goes by the pads' reader, which also keeps their devices.
bool read_pad_or_other(const SDL_Event& e, Event& out) {
    out.pad = read_pad(e);
    out.kind = out.pad == PadAction::None ? EventKind::Other : EventKind::Pad;
    return true;
}

bool read_event(const SDL_Event& e, Event& out) {
    switch (e.type) {
        case SDL_QUIT:
            out.kind = EventKind::Quit;
            return true;
        case SDL_WINDOWEVENT:
            return read_window(e.window, out);
        case SDL_KEYDOWN:
            return read_key_press(e.key, out);
        case SDL_TEXTINPUT:
            return read_text(e.text, out);
        case SDL_MOUSEBUTTONDOWN:
            return read_mouse_press(e.button, out);
        case SDL_MOUSEMOTION:
            return read_pointer_move(out);
        case SDL_DROPFILE:
        case SDL_DROPTEXT:
            return read_drop(e.drop, out);
        default:
            return read_pad_or_other(e, out);
    }
}

}  // namespace

bool poll_event(Event& out) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        out = Event{};
        if (read_event(e, out)) return true;
    }
    return false;
}

SDL_Point mouse_position() {
    SDL_Point p{0, 0};
    SDL_GetMouseState(&p.x, &p.y);
    return to_frame(p);
}

// ---------------------------------------------------------------- pointer

namespace {
struct PointerState {
    SDL_Cursor* arrow = nullptr;
    SDL_Cursor* hand = nullptr;
    bool made = false;
    Pointer shown = Pointer::Arrow;
    bool set = false;  // SDL's own cursor (the arrow) until the first change
};
PointerState& pointer_state() {
    static PointerState state;
    return state;
}
}  // namespace

void show_pointer(Pointer p) {
    PointerState& st = pointer_state();
    if (st.set && st.shown == p) return;
    st.shown = p;
    st.set = true;
    if (!st.made) {
        st.made = true;
        st.arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        st.hand = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
        at_sdl_quit([] {
            PointerState& s = pointer_state();
            if (s.arrow) SDL_FreeCursor(s.arrow);
            if (s.hand) SDL_FreeCursor(s.hand);
            s = PointerState{};
        });
    }
    if (SDL_Cursor* c = p == Pointer::Hand ? st.hand : st.arrow) SDL_SetCursor(c);
}

Pointer shown_pointer() { return pointer_state().shown; }

namespace {
bool hidden_pointer = false;
}  // namespace

void hide_pointer(bool hidden) {
    if (hidden == hidden_pointer) return;
    hidden_pointer = hidden;
    SDL_ShowCursor(hidden ? SDL_DISABLE : SDL_ENABLE);
}

bool pointer_hidden() { return hidden_pointer; }

}  // namespace qc
