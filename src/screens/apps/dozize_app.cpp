#include "screens/apps/dozize_app.h"

#include <algorithm>
#include <cmath>

#include "form/json_form.h"
#include "model/algorithm.h"
#include "model/brands.h"
#include "model/rules.h"
#include "model/progress.h"
#include "platform/paths.h"
#include "platform/sound.h"
#include "view/canvas.h"
#include "view/focus_ring.h"
#include "view/frame_output.h"
#include "view/video_picture.h"

namespace qc {

namespace {

constexpr double kVideoInfluence = 2.5;

// The channel's layout, from the pane's left edge (its right for the post button).
// The video list: the post button in the top right corner, the shown video's
// picture right of the pane's middle, the counts along the foot.
constexpr int kPostButtonFromRight = 120, kPostButtonTop = 20, kButtonW = 100, kButtonH = 45;
constexpr int kPictureLeftPastHalf = 125, kPictureTop = 90, kPictureSide = 500;
constexpr int kCountsX = 10, kCountsY = 550, kCountsFont = 30;
// The posting form, top to bottom: the brand question, the brands in a row,
// the text question, the field, the submit button, the red line.
constexpr int kFormX = 30, kFormFont = 20;
constexpr int kBrandQuestionY = 100, kTextQuestionY = 250, kErrorY = 390;
constexpr int kBrandsX = 40, kBrandStep = 100, kBrandsY = 150, kBrandFont = 15;
constexpr int kFieldX = 140, kFieldY = 300, kFieldW = 200, kFieldH = 25, kFieldFont = 15;
constexpr int kSubmitY = 350;
// The on-screen keyboard opens under the field; the red line goes under it then.
constexpr int kKeyboardBelowField = 8, kErrorBelowKeyboard = 4;
// The field's caret: on for the first half of every second, a bar just after
// the text, inside the field's edges, kept on the window.
constexpr double kCaretOnShare = 0.5;
constexpr int kCaretW = 2, kCaretAfterText = 1, kCaretInset = 2, kCaretEdge = 3;

}  // namespace

DoZizeApp::DoZizeApp(Shell* main, StockApp* market, DailyKeywords& keywords)
    : App(main, kChannelName, kChannelPrice, kChannelLevel), videos(progress->videos) {
    const int left = app_pane.x, right = right_of(app_pane);
    post_button = std::make_unique<ImageBox>(
        shell, picture_path("create_btn"), SDL_Rect{right - kPostButtonFromRight, kPostButtonTop, kButtonW, kButtonH});
    shown_video_index = 0;
    start_notice = videos.load();
    stock_app = market;
    update_vid_list();
    posting = false;
    typing = false;
    for (const char* brand : kBrands) brands.push_back(brand_label(brand));
    // The keywords are read after the videos, so that a start with both files bad names the videos.
    keywords.load();
    keywords_read_at_start = keywords.list;
    for (size_t k = 0; k < brands.size(); ++k) {
        const int x = left + kBrandsX + kBrandStep * static_cast<int>(k + 1);
        brands_textbox.push_back(std::make_unique<TextBox>(
            shell, brands[k], TextStyle{.x = x, .y = kBrandsY, .font_size = kBrandFont, .align = Align::Center}));
    }
    chosen_brand = brands_textbox.front().get();
    typed_text.clear();
    brand_choice = std::make_unique<TextBox>(
        shell, "What brand are you gonna promote?",
        TextStyle{.x = left + kFormX, .y = kBrandQuestionY, .font_size = kFormFont});
    video_text_choice = std::make_unique<TextBox>(
        shell, "What would you like your video to say? (keywords matter!)",
        TextStyle{.x = left + kFormX, .y = kTextQuestionY, .font_size = kFormFont});
    video_text_input = std::make_unique<TextBox>(
        shell, typed_text,
        TextStyle{.x = left + kFieldX,
                  .y = kFieldY,
                  .w = kFieldW,
                  .h = kFieldH,
                  .font_size = kFieldFont,
                  .background = kTitleRed});
    video_text_input->shows_end = true;  // the typed text has no limit; the field shows where it grows
    submit_button =
        std::make_unique<ImageBox>(shell, picture_path("submit"), SDL_Rect{left + kFormX, kSubmitY, kButtonW, kButtonH});
    stat_counter = std::make_unique<TextBox>(
        shell, "", TextStyle{.x = left + kCountsX, .y = kCountsY, .font_size = kCountsFont, .background = kWhite});
    stat_counter->set_tabular(true);
    error_msg = std::make_unique<TextBox>(
        shell, "", TextStyle{.x = left + kFormX, .y = kErrorY, .font_size = kFormFont, .color = kTitleRed});
    // A key presses the field as the real key would: check_typing takes it by the same rules.
    keyboard = std::make_unique<OnscreenKeyboard>(
        shell,
        SDL_Point{video_text_input->rect.x - kKeyboardPadding, bottom_of(video_text_input->rect) + kKeyboardBelowField},
        [this](const Event& press) { check_typing(press); }, [this] { close_keyboard(); });
    error_under_keyboard = std::make_unique<TextBox>(
        shell, "",
        TextStyle{.x = left + kFormX,
                  .y = bottom_of(keyboard->rect()) + kErrorBelowKeyboard,
                  .font_size = kFormFont,
                  .color = kTitleRed});
    for (TextBox* line : {stat_counter.get(), error_msg.get(), error_under_keyboard.get()})
        line->room = right - line->rect.x;
    check_stocks();
}

void DoZizeApp::handle(const Event& event) {
    if (event.kind == EventKind::KeyDown) {
        check_typing(event);
        if (event.key == SDLK_ESCAPE) {
            // Escape (a pad's B) first puts the on-screen keyboard away.
            if (keyboard_shown()) close_keyboard();
            else close();
            return;
        }
        const long long last = static_cast<long long>(videos.posted.size()) - 1;
        if (event.key == SDLK_LEFT) {
            shown_video_index = shown_video_index == last ? 0 : shown_video_index + 1;
        } else if (event.key == SDLK_RIGHT) {
            shown_video_index = shown_video_index == 0 ? last : shown_video_index - 1;
        }
        return;
    }
    if (!event.left_click()) return;
    const HitAreas areas = hit_areas();
    const HitArea* hit = area_at(areas, event.at);
    // A click on the open form leaves the text field (the field itself takes
    // it back); the back arrow and the on-screen keyboard leave it as it is.
    if (posting && !(hit && hit->name == "back") && !keyboard_shown_at(event.at)) typing = false;
    if (hit) hit->click();
    if (!typing) keyboard->hide();
    if (hit && hit->name == "text") {
        // The focus acting on the field, or a tap on it, brings the keyboard
        // of a player with no keyboard (a pad, a phone); a mouse's click takes
        // the focus there, for the keys that follow the typing (Tab, Enter) to
        // start from the field.
        if (event.from_focus || event.from_touch) open_keyboard();
        else focus_request = FocusRequest{"text"};
    }
}

bool DoZizeApp::keyboard_shown_at(SDL_Point p) const { return keyboard_shown() && keyboard->holds(p); }

void DoZizeApp::open_keyboard() {
    if (!keyboard_shown()) keyboard->show();
    focus_request = FocusRequest{keyboard->first_key()};
}

void DoZizeApp::close_keyboard() {
    keyboard->hide();
    focus_request = FocusRequest{"text"};
}

void DoZizeApp::close() {
    posting = false;
    App::close();
}

HitAreas DoZizeApp::hit_areas() {
    HitAreas areas = App::hit_areas();
    if (!posting) {
        areas.push_back({"post", post_button->rect, [this] {
                             // The one way into the form: it opens with the keyboard away,
                             // so leaving the form needs no word to the keyboard.
                             posting = true;
                             typing = false;
                             keyboard->hide();
                         }});
        return areas;
    }
    for (const auto& label : brands_textbox)
        areas.push_back({label->msg, label->msg_image_rect, [this, chosen = label.get()] { chosen_brand = chosen; }});
    areas.push_back({"text", video_text_input->rect, [this] { typing = true; }});
    areas.push_back({"submit", submit_button->rect, [this] { post_video(); }});
    // The line of the quibbets missing, drawn close under the button, stays whole.
    if (Num(progress->post_cost) - progress->quibbets > Num(0))
        areas.back().ring = ring_clear_of(submit_button->rect, {error_msg->msg_image_rect, error_under_keyboard->msg_image_rect},
                                          {0, 0, kFrameWidth, kFrameHeight});
    if (keyboard_shown())
        for (HitArea& key : keyboard->hit_areas()) areas.push_back(std::move(key));
    return areas;
}

void DoZizeApp::check_typing(const Event& event) {
    if (!typing) return;
    if (event.key == SDLK_BACKSPACE) drop_last_character(typed_text);
    else typed_text += event.text;
}

Effects DoZizeApp::effects(double) const { return is_open() && posting && typing ? Effects::Still : Effects::None; }

void DoZizeApp::draw_effect_frame(double now) const {
    if (!effects_running(now)) return;
    // On for the first half of every second.
    if (now - std::floor(now) >= kCaretOnShare) return;
    const SDL_Rect& field = video_text_input->rect;
    const SDL_Rect& text = video_text_input->msg_image_rect;
    // Right after the text, whose end the field keeps in sight.
    const int x = text.w > 0 ? text.x + text.w + kCaretAfterText : field.x + kCaretInset;
    SDL_Rect caret{x, field.y + kCaretEdge, kCaretW, field.h - 2 * kCaretEdge};
    fill_rect(video_text_input->surface, &caret, kBlack);
}

void DoZizeApp::step() {
    progress->update_like_sub();
    // What the frame shows is set before the expiry and the refusal below,
    // which the next frame shows: the form, or the list with its newest picture.
    form_shown = posting;
    leaving_video.reset();
    picture_shown = posting ? nullptr : shown_picture();
    expire_video_and_reweigh_stocks();
    if (posting && videos.posted.size() >= static_cast<size_t>(kMostVideos)) {
        posting = false;
        shell->display_error("You can't have more than 10 videos at once!");
        play_sound(Sound::Refused);
    }
    prepare_frame();
}

void DoZizeApp::prepare_frame() {
    const Progress& s = *progress;
    video_text_input->button_color = typing ? kAlertRed : kTitleRed;
    if (!form_shown) {
        stat_counter->prep_msg("Subscribers: " + shell->number(s.subscribers) + "   Likes: " + shell->number(s.likes) +
                               "   Views: " + shell->number(s.views));
        return;
    }
    for (size_t k = 0; k < brands_textbox.size(); ++k) {
        TextBox& label = *brands_textbox[k];
        label.text_color = &label == chosen_brand ? kTitleRed : kBlack;
        label.prep_msg(brands[k]);
    }
    video_text_input->prep_msg(typed_text);
    if (keyboard_shown()) keyboard->prepare();
    const Num short_by = Num(s.post_cost) - s.quibbets;
    // Under the keyboard while it covers the line's place.
    if (short_by > Num(0))
        (keyboard_shown() ? *error_under_keyboard : *error_msg)
            .prep_msg("You need " + shell->number(short_by.value()) + " more quibbets!");
}

std::string DoZizeApp::kept_state() const {
    std::string out = typed_text;
    for (const auto& [id, video] : videos.posted) {
        out += ' ' + id;
        for (long long n : {video.views, video.new_likes, video.new_subscribers, video.points})
            out += ' ' + std::to_string(n);
    }
    for (long long n : {static_cast<long long>(posting), static_cast<long long>(typing), shown_video_index,
                        static_cast<long long>(form_shown), static_cast<long long>(keyboard_shown())})
        out += ' ' + std::to_string(n);
    return out + ' ' + chosen_brand->msg;
}

bool DoZizeApp::draw() const {
    const Progress& s = *progress;
    paper->draw_image();
    if (!form_shown) {
        post_button->draw_image();
        if (picture_shown) picture_shown->draw_image();
        stat_counter->draw_box();
    } else {
        brand_choice->draw_box();
        video_text_choice->draw_box();
        for (const auto& label : brands_textbox) label->draw_box();
        video_text_input->draw_box();
        submit_button->draw_image();
        const bool keyboard_drawn = keyboard_shown();
        if (keyboard_drawn) keyboard->draw();
        if (Num(s.post_cost) - s.quibbets > Num(0)) (keyboard_drawn ? *error_under_keyboard : *error_msg).draw_box();
    }
    title->draw_box();
    back_button->draw_image();
    return true;
}

void DoZizeApp::expire_video_and_reweigh_stocks() {
    const double now = clock().now();
    for (auto it = videos.posted.begin(); it != videos.posted.end(); ++it) {
        // Rounded as a real number: a posting time from the file may be far off.
        if (std::nearbyint(now - it->second.posted) >= kVideoLifetime) {
            // The picture goes only once a save no longer lists the video: a
            // kill before that save must not leave the saved map naming a
            // missing picture. Its name comes from the checked post id, never
            // from the path stored in the record: the file is the player's to edit.
            videos.expired_pictures.push_back(post_picture_path(it->first));
            videos.posted.erase(it);
            update_vid_list();
            break;
        }
    }
    check_stocks();
}

void DoZizeApp::check_stocks() {
    for (const auto& stock : stock_app->stocks) {
        stock->chance_rise = Num(kStartChanceRise);
        stock->chance_fall = Num(kStartChanceFall);
        for (const auto& [id, record] : videos.posted)
            if (record.brand == stock->name) stock->influence_stock(Num(kVideoInfluence));
    }
}

void DoZizeApp::update_vid_list() {
    // The newest is shown; its picture is read by the next step. The one
    // shown so far stays for the frame of the step that dropped it.
    if (shown_video) leaving_video = std::move(shown_video);
    shown_video_index = static_cast<long long>(videos.posted.size()) - 1;
}

ImageBox* DoZizeApp::shown_picture() {
    // Only the shown video's picture is read: a long list costs neither the
    // time nor the memory of all its pictures.
    while (shown_video_index >= 0 && shown_video_index < static_cast<long long>(videos.posted.size())) {
        const std::string id = videos.posted[static_cast<size_t>(shown_video_index)].first;
        const std::string path = post_picture_path(id);
        if (shown_video && shown_video->image_str == path) return shown_video.get();
        try {
            shown_video = std::make_unique<ImageBox>(
                shell, path, SDL_Rect{(app_pane.w + kPictureLeftPastHalf) / 2, kPictureTop, kPictureSide, kPictureSide});
            // Decoded here, where a body that cannot be is left out like a missing file.
            shown_video->picture();
            return shown_video.get();
        } catch (const GameError& e) {
            // A picture that cannot be shown costs its video alone; the list
            // then shows its newest.
            shown_video.reset();
            report_problem(leave_out_videos(videos.posted, {id}, e.what()));
            update_vid_list();
        }
    }
    return nullptr;
}

void DoZizeApp::post_video() {
    Progress& s = *progress;
    const Num before = s.quibbets;
    if (!s.pay(Num(s.post_cost))) {
        play_sound(Sound::Refused);
        return;
    }
    Video video(chosen_brand->msg, typed_text);
    try {
        make_img(video, &videos.posted);
    } catch (const GameError& e) {
        // No picture, no video: the player keeps the quibbets and the form.
        s.quibbets = before;
        report_problem(e.what());
        return;
    }
    Algorithm algo(&s);
    algo.analyze_vid(video, keywords_read_at_start);
    VideoRecord record;
    record.save_path = video.save_dir;
    record.points = algo.video_points;
    record.range = algo.sub_like_range;
    record.posted = clock().now();
    record.brand = brand_tag(chosen_brand->msg);
    if (VideoRecord* existing = find_video(videos.posted, video.random_post_id)) *existing = record;
    else videos.posted.emplace_back(video.random_post_id, record);
    update_vid_list();
    s.records.posted();
    s.save();
    typed_text.clear();
    calc_video_influence(record);
    posting = false;
    play_sound(Sound::PostVideo);
}

void DoZizeApp::calc_video_influence(const VideoRecord& record) {
    for (const auto& stock : stock_app->stocks) {
        if (stock->name == record.brand) {
            stock->influence_stock(Num(kVideoInfluence));
            break;
        }
    }
}

}  // namespace qc
