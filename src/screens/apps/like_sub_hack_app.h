#pragma once
// "Sub and Like Hack": buys subscribers, likes and quibbets per click, and
// reveals the day's popular keywords.
#include <memory>
#include <string>
#include <vector>

#include "screens/apps.h"

namespace qc {

inline constexpr const char* kKeywordsFile = "data/keywords.json";

struct LikeSubHackApp : App {
    explicit LikeSubHackApp(Main* m);

    void pick_keywords();
    void check_events(const Event& event) override;
    void update_screen() override;

    std::vector<std::string> keywords;
    std::vector<std::string> possible_keywords;
    double start_t = 0;
    std::unique_ptr<ImageBox> sub_button, like_button, ppc_button;
    std::unique_ptr<TextBox> sub_btn_cost, like_btn_cost, like_btn_value, ppc_btn_cost, ppc_counter;
    std::unique_ptr<TextBox> keyword_show, keyword_box;
};

}  // namespace qc
