#pragma once
// "Sub and Like Hack": buys subscribers, likes and quibbets per click, and
// reveals the day's popular keywords.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/keywords.h"
#include "screens/app.h"

namespace qc {

struct LikeSubHackApp : App {
    // `keywords`: today's, read at start, which it picks again each day.
    LikeSubHackApp(Shell* shell, DailyKeywords& keywords);

    void pick_keywords();
    bool save_state() override { return keywords.write_pending(); }
    void handle(const Event& event) override;
    HitAreas hit_areas() override;
    // `before_step`, then the three-hour pick, the keyword line the frame
    // shows, and a new day's pick. While the booster is open the channel's
    // videos still expire: the registry hands in that step as `before_step`.
    void step() override;
    bool draw() override;
    std::function<void()> before_step;

    DailyKeywords& keywords;
    std::vector<std::string> possible_keywords;
    double last_keyword_pick = 0;
    std::unique_ptr<ImageBox> sub_button, like_button, ppc_button;
    std::unique_ptr<TextBox> sub_btn_cost, like_btn_cost, like_btn_value, ppc_btn_cost, ppc_counter;
    std::unique_ptr<TextBox> keyword_show, keyword_box;
    // The frame shows today's keywords (keyword_box), else the offer (keyword_show).
    bool keywords_shown = false;

private:
    // Sets the frame's keyword line from the statistics as they are now.
    void prepare_keyword_line();
};

}  // namespace qc
