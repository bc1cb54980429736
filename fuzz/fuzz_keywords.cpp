// keywords.json through the booster's reading of the keyword list.
#include "model/keywords.h"
#include "platform/paths.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qc::fuzz::run_one(qc::kKeywordsFile, data, size, [] { (void)qc::read_keywords(qc::kKeywordsFile); });
}
