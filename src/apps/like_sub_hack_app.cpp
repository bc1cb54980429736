/*
 * Fills the keyword list from its JSON file on construction, refusing unusable content, then draws
 * the screen and closes it on a back click.
 */
#include "apps/like_sub_hack_app.h"

#include "json_form.h"
#include "main.h"

namespace qc {

LikeSubHackApp::LikeSubHackApp(Main* main) : App(main, "Sub and Like Hack", 1500, 2) {
    const Json j = read_json_file(kKeywordsFile);
    if (!j.is_array() || j.size() < 2)
        throw GameError(std::string(kKeywordsFile) + ": not a JSON list of at least two keywords");
    for (const auto& k : j) {
        // Tested first because get would otherwise throw the JSON library's own exception, not a
        // GameError naming the file.
        if (!k.is_string()) throw GameError(std::string(kKeywordsFile) + ": a keyword is not a text");
        keywords.push_back(k.get<std::string>());
    }
    start_t = clock().now();
}
void LikeSubHackApp::pick_keywords() {}
void LikeSubHackApp::check_events(const Event& event) {
    if (back_clicked(event)) active = false;
}
void LikeSubHackApp::update_screen() {
    bg_img->draw_image();
    title->draw_box();
    back_button->draw_image();
}

}  // namespace qc
