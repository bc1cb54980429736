// The browser: an export is a download (a Blob and an anchor's click); Import clicks the page's
// hidden file input (web/index.html) within the click's or key's turn, as the browser allows, and
// the page writes the chosen file into its memory file system under kUploadFolder and calls
// qc_file_chosen, which hands it on as a dropped file: the same import as the desktop's.
#include <emscripten.h>
#include <SDL.h>

#include <filesystem>

#include "platform/system.h"
#include "platform/transfer.h"

namespace qc {

namespace {

// web/pre.js writes the chosen file here, alone (outside data/: never kept in IndexedDB).
constexpr const char* kUploadFolder = "/tmp/upload";

EM_JS(int, qc_download, (const char* name, const char* data, int size), {
    if (!Module.qcDownload) return 0;
    Module.qcDownload(UTF8ToString(name), HEAPU8.slice(data, data + size));
    return 1;
});

EM_JS(int, qc_choose_file, (), {
    if (!Module.qcChooseFile) return 0;
    Module.qcChooseFile();
    return 1;
});

}  // namespace

std::string hand_out_export(const std::string& name, std::string_view text) {
    if (!qc_download(name.c_str(), text.data(), static_cast<int>(text.size())))
        throw GameError(name + ": this page cannot download files");
    return "your browser's downloads, as " + name;
}

std::optional<std::string> pick_import_file() {
    if (!qc_choose_file()) throw GameError("this page cannot open files");
    return std::nullopt;
}

std::string import_hint() { return "Import asks for a game file you exported"; }

}  // namespace qc

// The page's file chooser wrote the chosen file into kUploadFolder: it arrives as a dropped file.
extern "C" EMSCRIPTEN_KEEPALIVE void qc_file_chosen() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(qc::kUploadFolder, ec)) {
        SDL_Event event{};
        event.type = SDL_DROPFILE;
        event.drop.file = SDL_strdup(entry.path().c_str());
        if (SDL_PushEvent(&event) != 1) SDL_free(event.drop.file);
        return;
    }
}
