#include "platform/events.h"

#include "platform/sdl_session.h"
#include "platform/window.h"

namespace qc {

// ---------------------------------------------------------------- input

void begin_events() { SDL_FlushEvent(SDL_POLLSENTINEL); }

bool poll_event(Event& out) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        out = Event{};
        switch (e.type) {
            case SDL_QUIT:
                out.kind = EventKind::Quit;
                return true;
            case SDL_WINDOWEVENT:
                note_window_event(e.window);
                out.kind = e.window.event == SDL_WINDOWEVENT_CLOSE ? EventKind::Quit : EventKind::Other;
                return true;
            case SDL_KEYDOWN: {
                // Alt+Enter belongs to the window, in every screen.
                if (is_fullscreen_key(e.key)) {
                    if (!e.key.repeat) toggle_fullscreen(SDL_GetWindowFromID(e.key.windowID));
                    continue;
                }
                out.kind = EventKind::KeyDown;
                out.key = e.key.keysym.sym;
                out.mod = e.key.keysym.mod;
                // SDL delivers the typed characters as a separate event right after the key.
                SDL_Event next;
                SDL_PumpEvents();
                if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
                    next.type == SDL_TEXTINPUT) {
                    SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
                    out.text = next.text.text;
                }
                // A held key is one press: its repeats (and what they type) are
                // not events of the game at all.
                if (e.key.repeat) continue;
                return true;
            }
            case SDL_TEXTINPUT:
                // Text with no key press before it (an input method): still typed text.
                out.kind = EventKind::KeyDown;
                out.text = e.text.text;
                return true;
            case SDL_MOUSEBUTTONDOWN:
                out.kind = EventKind::MouseDown;
                out.button = e.button.button;
                out.at = to_frame({e.button.x, e.button.y});
                return true;
            case SDL_MOUSEMOTION:
                out.kind = EventKind::Other;
                out.pointer_moved = true;
                return true;
            default:
                out.pad = read_pad(e);
                out.kind = out.pad == PadAction::None ? EventKind::Other : EventKind::Pad;
                return true;
        }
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
