/*
 * Holds what describes one video and the scoring state an Algorithm keeps between calls.
 * analyze_vid reads its video and keywords through const references, while algorithm takes a
 * record it is able to change.
 */
#pragma once
// The video picture maker, the keyword score and the audience step.
#include <array>
#include <string>
#include <vector>

#include "video_record.h"

namespace qc {

// Only pointers to these appear below, so declarations are enough.
struct Main;
struct Settings;

struct Video {
    Video(const std::string& brand_label, const std::string& typed_text);
    void make_img();

    std::string brand;
    std::string raw_text;
    std::vector<std::string> text;
    std::string random_post_id;
    std::string save_dir;
};

struct Algorithm {
    explicit Algorithm(Main* m);
    void analyze_vid(const Video& video, const std::vector<std::string>& keywords);
    void algorithm(VideoRecord& record);

    Settings* settings;
    Video video{"* ", ""};
    std::vector<std::string> keyword_list;
    long long video_points = 0;
    std::array<long long, 4> sub_like_range{};
};

}  // namespace qc
