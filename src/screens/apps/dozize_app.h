#pragma once
// "DoZize": the video channel. Posts promo videos, lists them, expires them.
#include <memory>
#include <string>
#include <vector>

#include "model/video_record.h"
#include "screens/app.h"
#include "screens/apps/like_sub_hack_app.h"
#include "screens/apps/stock_app.h"

namespace qc {

inline constexpr double kVideoLifetime = 600.0;  // seconds

struct DoZizeApp : App {
    // Reads data/videos.json (strictly: GameError naming it on any fault).
    // A video whose picture is gone is left out of the map, with a message
    // (start_notice) that names the copy of the map as it was.
    // Hands its video map to the statistics, which save it. `market`: the
    // stocks its videos push.
    DoZizeApp(Shell* shell, StockApp* market);
    ~DoZizeApp() override;

    void handle(const Event& event) override;
    HitAreas hit_areas() override;
    // Leaving closes the posting form too.
    void close() override;
    // The audience's new likes and subscribers, the shown picture, the
    // expiry, then the main screen's message when a post is tried with ten
    // videos living.
    void step() override;
    bool draw() override;
    void expire_video_and_reweigh_stocks();  // the first past its lifetime, then the stocks by the living ones
    void check_stocks();
    // Points the list at its newest video, after the map changed.
    void update_vid_list();
    // The shown video's picture, read when it is first shown; a video whose
    // picture cannot be read is left out, with a message. Null: none to show.
    ImageBox* shown_picture();
    void post_video();
    void check_typing(const Event& event);
    // The blinking caret at the end of the text while the field takes keys.
    bool effects_running(double now) const override;
    // Whenever check_typing types, in the form or (closed with the field
    // still taking keys) in the list: then M is a letter, not the mute.
    bool takes_typing() const override { return is_open() && typing; }
    // Left and Right browse the videos.
    bool uses_key(SDL_Keycode key) const override {
        return key == SDLK_LEFT || key == SDLK_RIGHT || App::uses_key(key);
    }
    void draw_effect_frame(double now) override;
    void calc_video_influence(const VideoRecord& record);

    VideoMap posted_videos;
    // Pictures of expired videos, deleted once a save of the map without them succeeded.
    std::vector<std::string> expired_pictures;
    std::unique_ptr<ImageBox> shown_video;  // the picture of posted_videos[shown_video_index]
    // What the step left for the frame: the form or the list, and the list's picture.
    bool form_shown = false;
    ImageBox* picture_shown = nullptr;
    std::unique_ptr<ImageBox> leaving_video;  // shown until the frame after the list changed
    // What the start left out of the map, for the player once the game runs.
    std::string start_notice;
    long long shown_video_index = 0;
    bool posting = false;
    bool typing = false;
    std::vector<std::string> brands;
    std::vector<std::unique_ptr<TextBox>> brands_textbox;
    TextBox* chosen_brand = nullptr;  // its label in the brand list
    std::string typed_text;  // the video's text as typed so far
    std::unique_ptr<LikeSubHackApp> keyword_booster;  // its own booster, for today's keywords
    StockApp* stock_app = nullptr;
    std::unique_ptr<ImageBox> post_button, submit_button;
    std::unique_ptr<TextBox> brand_choice, video_text_choice, video_text_input, stat_counter, error_msg;
};

}  // namespace qc
