/*
 * Places a settings row's texts and pictures, taking `x` from the app pane's left edge and `row`
 * as the line they are set around.
 */
#include "screens/setting_row.h"

#include "platform/paths.h"

namespace qc {

std::unique_ptr<TextBox> row_label(Shell* shell, const std::string& text, int x, int row, int size) {
    // Text starts two thirds of its size above the line: size 30 starts 20 above.
    return std::make_unique<TextBox>(shell, text,
                                     TextStyle{.x = kAppPane.x + x, .y = row - size * 2 / 3, .font_size = size});
}

std::unique_ptr<ImageBox> row_picture(Shell* shell, const char* name, int w, int h, int x, int row) {
    return std::make_unique<ImageBox>(shell, picture_path(name), SDL_Rect{kAppPane.x + x, row - h / 2, w, h});
}

}  // namespace qc
