#pragma once
// The video picture maker, the keyword score and the audience step.
#include <SDL_ttf.h>

#include <array>
#include <string>
#include <vector>

#include "model/video_record.h"

namespace qc {

struct Main;
struct Settings;

inline constexpr int kVideoPictureSize = 500;
inline constexpr int kCaptionFontPx = 30;
inline constexpr int kCaptionOutline = 2;
inline constexpr int kCaptionY = 260;

// "* Crapple" -> "crapple": the label without its bullet, in lower case.
std::string brand_tag(const std::string& brand_label);
// Lower case, split at runs of white space; punctuation stays with its word.
std::vector<std::string> split_words(const std::string& text);
// How far below the line's top the caption's lowest ink reaches, outline included.
int caption_ink_bottom(TTF_Font* fill_font, const std::string& text, int outline);
// Where the caption starts: (250 - ink bottom) // 2, rounding down.
int caption_x(int ink_bottom);

struct Video {
    Video(const std::string& brand_label, const std::string& typed_text);
    // Composes the picture, draws the post id and saves the picture under it.
    // An id that a living video in `living` already holds is drawn again, so a
    // post never takes over another video's record and picture.
    // Throws GameError naming the file when a picture or the font cannot be
    // read, or the picture cannot be saved.
    void make_img(const VideoMap* living = nullptr);

    std::string brand;
    std::string raw_text;
    std::vector<std::string> text;
    std::string random_post_id;
    std::string save_dir;
};

struct Algorithm {
    explicit Algorithm(Main* m);
    explicit Algorithm(Settings* s);
    void analyze_vid(const Video& video, const std::vector<std::string>& keywords);
    // One simulated viewer on one video.
    void algorithm(VideoRecord& record);

    Settings* settings;
    Video video{"* ", ""};
    std::vector<std::string> keyword_list;
    long long video_points = 0;
    std::array<long long, 4> sub_like_range{};
};

}  // namespace qc
