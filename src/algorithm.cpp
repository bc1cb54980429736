#include "algorithm.h"

#include "main.h"

namespace qc {

Video::Video(const std::string& brand_label, const std::string& typed_text) : raw_text(typed_text) {
    brand = brand_label.size() > 2 ? brand_label.substr(2) : "";
}
void Video::make_img() {}
Algorithm::Algorithm(Main* m) : settings(&m->stgs) {}
void Algorithm::analyze_vid(const Video&, const std::vector<std::string>&) {}
void Algorithm::algorithm(VideoRecord&) {}

}  // namespace qc
