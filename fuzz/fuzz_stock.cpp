// A stock history through the stock's real reading of its file.
#include "fuzz_common.h"
#include "model/stocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qc::fuzz::run_one("data/stocks/poopsi.json", data, size, [] { qc::Stock s("poopsi"); });
}
