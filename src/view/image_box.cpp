#include "view/image_box.h"

#include <utility>

#include "view/blits.h"
#include "view/pictures.h"

namespace qc {

ImageBox::ImageBox(Canvas* m, std::string path, SDL_Rect area)
    : Box(m, area.w, area.h, area.x, area.y), x(area.x), y(area.y), image_str(std::move(path)) {
    reload_img();
}

void ImageBox::reload_img() {
    // The file is checked every time; it is decoded again only when it
    // changed, and not before the picture is first drawn.
    if (image) {
        image = shared_picture(image_str, width, height, surface ? surface->format : nullptr);
        return;
    }
    image = held_picture(image_str, width, height);
    if (!image) check_picture_file(image_str);
}

SDL_Surface* ImageBox::picture() const {
    if (!image) image = shared_picture(image_str, width, height, surface ? surface->format : nullptr);
    return image.get();
}

void ImageBox::draw_image() const {
    blit(picture(), nullptr, surface, {x, y, width, height});
}

}  // namespace qc
