// purchased_apps.json through the statistics' real start-up reading.
#include "fuzz_common.h"
#include "model/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qc::fuzz::run_one(qc::kPurchasedFile, data, size, [] { qc::Settings s; });
}
