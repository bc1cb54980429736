// The browser: the help page is a page of the site beside the game's, opened in a new tab.
#include <emscripten.h>

#include "platform/browser.h"

namespace qc {

namespace {

// The help page as the site serves it, beside index.html.
constexpr const char* kSiteHelpPage = "help.html";
bool blocked = false;

}  // namespace

// The new tab gets no hold on the game's page. A pop-up blocker gives no window: 0.
EM_JS(int, qc_open_tab, (const char* url), {
    var tab = window.open(UTF8ToString(url), "_blank");
    if (!tab) return 0;
    tab.opener = null;
    return 1;
});

std::string help_page_url(const std::string&) { return kSiteHelpPage; }

bool open_url(const std::string& url) {
    if (!qc_open_tab(url.c_str())) blocked = true;
    return true;
}

bool opener_failed() {
    const bool failed = blocked;
    blocked = false;
    return failed;
}

}  // namespace qc
