/*
 * Reads, checks, draws and saves the keyword list. DailyKeywords keeps the list in memory and uses
 * `pending` to remember a failed write, which write_pending repeats later.
 */
#include "model/keywords.h"

#include "form/json_form.h"
#include "form/text.h"
#include "platform/paths.h"
#include "platform/system.h"
#include "platform/saves.h"

namespace qc {

std::vector<std::string> read_keywords(const std::string& path) {
    const Json j = read_json_file(path);
    if (!j.is_array() || j.size() < 2) throw GameError(path + ": not a JSON list of at least two keywords");
    std::vector<std::string> keywords;
    for (const auto& k : j) {
        if (!k.is_string()) throw GameError(path + ": a keyword is not a text");
        keywords.push_back(k.get<std::string>());
    }
    return keywords;
}

bool save_keywords(const std::string& path, const std::vector<std::string>& keywords) {
    Json list = Json::array();
    for (const auto& k : keywords) list.push_back(k);
    // The callback runs read_keywords on the path it is given, so a list of fewer than two entries
    // makes it throw.
    return save_file(path, to_json(list), [](const std::string& p) { (void)read_keywords(p); });
}

void DailyKeywords::load() { list = read_keywords(kKeywordsFile); }

void DailyKeywords::pick(const std::vector<std::string>& candidates) {
    list.clear();
    // The highest index to draw: 4 candidates give 0 to 3. `candidates` must not be empty, as that
    // would make it -1.
    const auto last = static_cast<long long>(candidates.size()) - 1;
    for (int k = 0; k < 2; ++k) list.push_back(candidates[static_cast<size_t>(random().uniform(0, last))]);
    pending = !save_keywords(kKeywordsFile, list);
}

bool DailyKeywords::write_pending() {
    if (pending) pending = !save_keywords(kKeywordsFile, list);
    return !pending;
}

}  // namespace qc
