// The browser: its own dialogs over the page. One button is an alert; with more, each choice
// but the last is offered in turn as a confirm (OK takes it), and the last is what remains, as
// closing the desktop's box is.
#include <emscripten.h>

#include "platform/message_box.h"

namespace qc {

namespace {

EM_JS(void, qc_alert, (const char* text), { window.alert(UTF8ToString(text)); });
EM_JS(int, qc_confirm, (const char* text), { return window.confirm(UTF8ToString(text)) ? 1 : 0; });

}  // namespace

int show_message_box(const std::string& title, const std::string& text, const std::vector<std::string>& buttons) {
    if (buttons.empty()) return -1;
    const std::string said = title + "\n\n" + text;
    if (buttons.size() == 1) {
        qc_alert(said.c_str());
        return 0;
    }
    const int last = static_cast<int>(buttons.size()) - 1;
    for (int k = 0; k < last; ++k) {
        const std::string offer = said + "\n\nOK: " + buttons[static_cast<size_t>(k)] + "\nCancel: " +
                                  (k + 1 == last ? buttons.back() : "the other choices");
        if (qc_confirm(offer.c_str())) return k;
    }
    return last;
}

}  // namespace qc
