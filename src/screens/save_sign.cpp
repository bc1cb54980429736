/*
 * Keeps a red box of file names in step with the list of saves that fail. update rebuilds the
 * lines only when that list changes, and draw paints what it left, or nothing when the list is
 * empty.
 */
#include "screens/save_sign.h"

#include <algorithm>

#include "platform/saves.h"
#include "view/frame_output.h"

namespace qc {

namespace {
// Its first line, then one file name a line. The longest name fits the strip
// right of the channel's video picture.
constexpr const char* kTitle = "Cannot save:";
constexpr int kMargin = 5, kPadding = 6, kFontSize = 20;
}  // namespace

void SaveSign::update(SDL_Point corner) {
    std::vector<std::string> failing = failing_save_paths();
    // While the list is the same the sign also keeps its place, even if `corner` differs.
    if (failing == paths) return;
    paths = std::move(failing);
    lines.clear();
    rect = {0, 0, 0, 0};
    if (paths.empty()) return;
    std::vector<std::string> texts{kTitle};
    // Keeps the name after the last slash; without a slash, rfind's npos + 1 wraps to 0 and the
    // whole path stays.
    for (const std::string& path : paths) texts.push_back(path.substr(path.rfind('/') + 1));
    int w = 0, h = 0;
    for (const std::string& text : texts) {
        lines.push_back(std::make_unique<TextBox>(canvas, text, TextStyle{.font_size = kFontSize, .color = kWhite}));
        w = std::max(w, lines.back()->msg_image_rect.w);
        h += lines.back()->msg_image_rect.h;
    }
    w += 2 * kPadding;
    h += 2 * kPadding;
    // The size is known only once every line is measured, so the lines are prepared again below at
    // their final places. With corner.x 1000 and w 212, the sign spans 783 to 995.
    rect = {corner.x - kMargin - w, corner.y - kMargin - h, w, h};
    int y = rect.y + kPadding;
    for (const auto& line : lines) {
        line->rect.x = rect.x + kPadding;
        line->rect.y = y;
        line->prep_msg(line->msg);
        y += line->msg_image_rect.h;
    }
}

void SaveSign::draw() const {
    if (paths.empty()) return;
    fill_rect(canvas->surface, &rect, kErrorRed);
    for (const auto& line : lines) line->draw_box();
}

}  // namespace qc
