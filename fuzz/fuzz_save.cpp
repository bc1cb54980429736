// One save file's loader, as the start reads it: the row of the table of save
// files named QC_FUZZ_SAVE (each row with seeds in fuzz/corpus/<name>/ is built
// as fuzz_<name>). The input is written as the row's first file.
#include "fuzz_common.h"
#include "model/preferences.h"
#include "model/save_files.h"
#include "platform/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const qc::SaveFile* row = [] {
        const qc::SaveFile* found = qc::save_file_named(QC_FUZZ_SAVE);
        if (!found) std::abort();  // seeds for a file the table does not have
        return found;
    }();
    const std::string& path = row->paths.front();
    const auto load = [&path] { row->load(path); };
    if (path != qc::kPreferencesFile) return qc::fuzz::run_one(path, data, size, load);
    // The preferences never stop a start, so nearly every input is taken: a
    // game played for each would hold the fuzzer at two inputs a second. What
    // they promise is their own round trip: a change saved over whatever was
    // read loads again.
    return qc::fuzz::run_one(path, data, size, load, [&path] {
        qc::Preferences prefs(path);
        prefs.sound_on = !prefs.sound_on;
        if (!prefs.save()) return;
        try {
            qc::Preferences::check_file(path);
        } catch (const qc::GameError& e) {
            std::fprintf(stderr, "%s was accepted, but the game wrote what it refuses: %s\n", path.c_str(), e.what());
            std::abort();
        }
    });
}
