#pragma once
// "DoZize": the video channel. Posts promo videos, lists them, expires them.
#include <memory>
#include <string>
#include <vector>

#include "screens/apps.h"
#include "model/video_record.h"

namespace qc {

struct Apps;

inline constexpr double kVideoLifetime = 600.0;  // seconds

struct DoZizeApp : App {
    // Reads data/videos.json (strictly: GameError naming it on any fault) and
    // every video picture (GameError naming a missing one).
    DoZizeApp(Main* m, Apps* registry);
    ~DoZizeApp() override;

    void check_events(const Event& event) override;
    void update_screen() override;
    void check_vid_oldness();
    // Pictures of expired videos, deleted once a save of the map without them succeeded.
    void remove_expired_pictures();
    // Pictures in images/posts/ that no video owns (a post cut short by a kill).
    void remove_orphan_pictures() const;
    void check_stocks();
    void update_vid_list();
    void post_video();
    void check_typing(const Event& event);
    void calc_video_influence(const VideoRecord& record);

    VideoMap video_dict;
    std::vector<std::string> expired_pictures;
    std::vector<std::unique_ptr<ImageBox>> video_imgs;
    long long active_vid = 0;
    bool posting = false;
    bool typing = false;
    std::vector<std::string> brands;
    std::vector<std::unique_ptr<TextBox>> brands_textbox;
    TextBox* choice_1 = nullptr;
    std::string choice_2;
    std::unique_ptr<LikeSubHackApp> hack;
    StockApp* stock_app = nullptr;
    std::unique_ptr<ImageBox> post_button, submit_button;
    std::unique_ptr<TextBox> brand_choice, video_text_choice, video_text_input, stat_counter, error_msg;
};

}  // namespace qc
