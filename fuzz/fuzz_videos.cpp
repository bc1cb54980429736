// videos.json through the channel's reading of the video map.
#include "fuzz_common.h"
#include "form/json_form.h"
#include "model/settings.h"
#include "model/video_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qc::fuzz::run_one(qc::kVideosFile, data, size, [] {
        (void)qc::video_map_from_json(qc::read_json_file(qc::kVideosFile), qc::kVideosFile);
    });
}
