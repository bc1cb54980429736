#pragma once
// "DoZize": the video channel. Posts promo videos, lists them, expires them.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/channel_videos.h"
#include "model/keywords.h"
#include "screens/app.h"
#include "screens/apps/onscreen_keyboard.h"
#include "screens/apps/stock_app.h"

namespace qc {

inline constexpr double kVideoLifetime = 600.0;  // seconds

struct DoZizeApp : App {
    // Reads the statistics' videos (ChannelVideos::load: the message for the
    // player is start_notice), then today's `keywords`. `market`: the stocks
    // its videos push.
    DoZizeApp(Shell* shell, StockApp* market, DailyKeywords& keywords);

    void handle(const Event& event) override;
    HitAreas hit_areas() override;
    // Leaving closes the posting form too.
    void close() override;
    // The audience's new likes and subscribers, the shown picture, the
    // expiry, then the main screen's message when a post is tried with ten
    // videos living.
    void step() override;
    bool draw() const override;
    // The videos, the form and its text, the video shown.
    std::string kept_state() const override;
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
    Effects effects(double now) const override;
    // Whenever check_typing types, in the form or (closed with the field
    // still taking keys) in the list: then M is a letter, not the mute.
    bool takes_typing() const override { return is_open() && typing; }
    // Left and Right browse the videos; while the on-screen keyboard is
    // shown, the arrows walk its keys and Enter and Space press them.
    bool uses_key(SDL_Keycode key) const override {
        if (keyboard_shown()) return false;
        return key == SDLK_LEFT || key == SDLK_RIGHT || App::uses_key(key);
    }
    std::optional<FocusRequest> take_focus_request() override { return std::exchange(focus_request, std::nullopt); }
    // The on-screen keyboard: opened by the focus acting on the text field
    // (never by the mouse), shown while the form's field takes keys.
    bool keyboard_shown() const { return keyboard->shown() && posting && typing; }
    void open_keyboard();
    // Whether `p` is on the shown keyboard, whose clicks keep the field taking keys.
    bool keyboard_shown_at(SDL_Point p) const;
    // Closes it, the focus going back to the field.
    void close_keyboard();
    void draw_effect_frame(double now) const override;
    // The caret blinks within the text field.
    std::optional<SDL_Rect> effects_area() const override { return video_text_input->rect; }
    void calc_video_influence(const VideoRecord& record);

    ChannelVideos& videos;  // the statistics' own, which every save writes
    std::unique_ptr<ImageBox> shown_video;  // the picture of videos.posted[shown_video_index]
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
    // What a post is scored by: today's keywords as the start read them; the
    // booster's later picks reach the channel at the next start.
    std::vector<std::string> keywords_read_at_start;
    StockApp* stock_app = nullptr;
    std::unique_ptr<ImageBox> post_button, submit_button;
    std::unique_ptr<TextBox> brand_choice, video_text_choice, video_text_input, stat_counter, error_msg;
    std::unique_ptr<OnscreenKeyboard> keyboard;  // under the text field, beside the post button
    std::unique_ptr<TextBox> error_under_keyboard;  // error_msg's line while the keyboard covers its place
    std::optional<FocusRequest> focus_request;   // for take_focus_request

private:
    // The frame's texts and colours, as the step left what it shows.
    void prepare_frame();
};

}  // namespace qc
