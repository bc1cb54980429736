// One save file's loader, as the start reads it: the row of the table of save
// files named QC_FUZZ_SAVE (each row with seeds in fuzz/corpus/<name>/ is built
// as fuzz_<name>). The input is written as the row's first file.
#include "fuzz_common.h"
#include "model/save_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const qc::SaveFile* row = [] {
        const qc::SaveFile* found = qc::save_file_named(QC_FUZZ_SAVE);
        if (!found) std::abort();  // seeds for a file the table does not have
        return found;
    }();
    const std::string& path = row->paths.front();
    return qc::fuzz::run_one(path, data, size, [&path] { row->load(path); });
}
