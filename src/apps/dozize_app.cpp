/*
 * Loads the videos file and builds a LikeSubHackApp on construction, then draws the plain app
 * screen and closes it on a back click.
 */
#include "apps/dozize_app.h"

#include "apps/like_sub_hack_app.h"
#include "apps/stock_app.h"
#include "json_form.h"
#include "main.h"

namespace qc {

DoZizeApp::DoZizeApp(Main* main, Apps* registry) : App(main, "DoZize", 20, 0) {
    video_dict = video_map_from_json(read_json_file(kVideosFile), kVideosFile);
    // A borrowed pointer: the registry keeps ownership, and its stocks entry has to be built
    // before this app.
    stock_app = registry->stocks.get();
    hack = std::make_unique<LikeSubHackApp>(m);
}
DoZizeApp::~DoZizeApp() = default;
void DoZizeApp::check_events(const Event& event) {
    if (back_clicked(event)) active = false;
}
void DoZizeApp::update_screen() {
    bg_img->draw_image();
    title->draw_box();
    back_button->draw_image();
}
void DoZizeApp::check_vid_oldness() {}
void DoZizeApp::check_stocks() {}
void DoZizeApp::update_vid_list() {}
void DoZizeApp::post_video() {}
void DoZizeApp::check_typing(const Event&) {}
void DoZizeApp::calc_video_influence(const VideoRecord&) {}

}  // namespace qc
