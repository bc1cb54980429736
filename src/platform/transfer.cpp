#include "platform/transfer.h"

#include <sys/stat.h>

#include <filesystem>

#include "platform/files.h"

namespace qc {

namespace {

// The same words as the model's names of exports: "quibbet-export-<stamp>.json".
constexpr std::string_view kExportStart = "quibbet-export-", kExportEnd = ".json";

bool export_name(std::string_view name) {
    return name.size() > kExportStart.size() + kExportEnd.size() && name.starts_with(kExportStart) &&
           name.ends_with(kExportEnd);
}

}  // namespace

std::string hand_out_export(const std::string& name, std::string_view text) {
    write_file_atomic(name, text);
    return working_directory() + "/" + name;
}

std::optional<std::string> pick_import_file() {
    // The stamp in the name sorts by time: the greatest name is the newest.
    std::optional<std::string> newest;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(".", ec)) {
        const std::string name = entry.path().filename().string();
        struct stat st {};
        if (!export_name(name) || ::lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (!newest || name > *newest) newest = name;
    }
    return newest;
}

std::string import_hint() { return "Import takes the newest export in the game folder, or drop one on the window"; }

}  // namespace qc
