/*
 * Decodes the pictures, the font and the help page straight from the asset folder, so that a bad
 * asset fails here and not while the game runs. One table pairs each picture with the box it is
 * scaled to, and a single test walks it for shape, size and the two enlarged copies. The remaining
 * tests check the formats the video pictures are blended from, the label width and that the help
 * page loads nothing from outside. A new picture needs a row in the table to be covered.
 */
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/sdl_session.h"

namespace qc {
namespace {

const std::filesystem::path kAssets = QC_ASSET_DIR;

// Every picture the game reads, with the box the game scales it to.
struct PictureBox {
    std::string name;
    int w, h;
};

std::vector<PictureBox> picture_boxes() {
    std::vector<PictureBox> boxes = {
        {"quibbet", 400, 300},     {"golden_quibbet", 450, 450}, {"paper_texture", 800, 600},
        {"me_toob", 120, 120},     {"hack", 120, 120},           {"stock", 120, 120},
        {"lock", 120, 120},        {"sub_button", 250, 80},      {"like_button", 250, 80},
        {"ppc_button", 250, 80},   {"create_btn", 100, 45},      {"submit", 100, 45},
        {"back_arrow", 40, 40},    {"next_arrow", 86, 80},       {"icon", 64, 64},
        {"pingles", 500, 500},     {"poopsi", 500, 500},         {"abibos", 500, 500},
        {"crapple", 500, 500},     {"trans_rect", 500, 500},
        // The settings screen and the gear that opens it.
        {"gear", 44, 44},          {"muted_badge", 24, 24},      {"speaker_on", 48, 48},
        {"speaker_off", 48, 48},   {"switch_on", 96, 48},        {"switch_off", 96, 48},
        {"volume_down", 44, 44},   {"volume_up", 44, 44},        {"pip_on", 20, 40},
        {"pip_off", 20, 40},       {"motion", 48, 48},
    };
    // bear0 to bear10, eleven pictures, all in the same 400x300 box.
    for (int level = 0; level <= 10; ++level) boxes.push_back({"bear" + std::to_string(level), 400, 300});
    return boxes;
}

class AssetTest : public ::testing::Test {
protected:
    SdlSession sdl;
};

TEST_F(AssetTest, EveryPictureDecodesInItsBoxShape) {
    for (const auto& box : picture_boxes()) {
        const auto path = kAssets / "images" / (box.name + ".png");
        SurfacePtr s(IMG_Load(path.c_str()));
        ASSERT_TRUE(s) << path << ": " << IMG_GetError();
        // Width over height is compared by cross-multiplying, so no rounding can hide a small
        // distortion: a 172x160 picture fits the 86x80 box since 172 * 80 and 160 * 86 are both
        // 13760.
        EXPECT_EQ(static_cast<long long>(s->w) * box.h, static_cast<long long>(s->h) * box.w)
            << box.name << " is " << s->w << "x" << s->h << ", its box " << box.w << "x" << box.h;
        // Sized for its box: decoding it stays cheap (the bear is read every frame).
        EXPECT_LE(s->w, 2 * box.w) << box.name;
        // And at two and four times its size, for a scaled window (4x: fullscreen on a 4K screen).
        for (const int times : {2, 4}) {
            const auto larger = kAssets / "images" / (box.name + "@" + std::to_string(times) + "x.png");
            SurfacePtr t(IMG_Load(larger.c_str()));
            ASSERT_TRUE(t) << larger << ": " << IMG_GetError();
            // Measured against the plain picture and not the box, so one that is already twice its
            // box needs a 4x copy eight times the box wide.
            EXPECT_EQ(t->w, times * s->w) << larger;
            EXPECT_EQ(t->h, times * s->h) << larger;
        }
    }
}

TEST_F(AssetTest, BrandPicturesAndOverlayShareATrueColourFormat) {
    SurfacePtr overlay(IMG_Load((kAssets / "images/trans_rect.png").c_str()));
    ASSERT_TRUE(overlay);
    const Uint32 format = overlay->format->format;
    EXPECT_TRUE(format == SDL_PIXELFORMAT_ABGR8888 || format == SDL_PIXELFORMAT_RGB24 ||
                format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_BGR24)
        << SDL_GetPixelFormatName(format);
    for (const char* brand : {"pingles", "poopsi", "abibos", "crapple"}) {
        SurfacePtr s(IMG_Load((kAssets / "images" / (std::string(brand) + ".png")).c_str()));
        ASSERT_TRUE(s) << brand;
        // Exactly the overlay's format, not merely another one from the list above: a mix of RGB
        // and RGBA fails.
        EXPECT_EQ(s->format->format, format) << brand << " is " << SDL_GetPixelFormatName(s->format->format);
    }
}

TEST_F(AssetTest, TheFontRendersAtTheGameSizesWithItsLicence) {
    for (int size : {15, 20, 30}) {
        TTF_Font* f = TTF_OpenFont((kAssets / "fonts/porky_font.ttf").c_str(), size);
        ASSERT_TRUE(f) << TTF_GetError();
        SurfacePtr s(TTF_RenderUTF8_Blended(f, "Bear has been fed 110 times", SDL_Color{0, 0, 0, 255}));
        ASSERT_TRUE(s);
        // Only the largest size is measured: the same text is narrower at 15 and 20.
        if (size == 30) {
            EXPECT_LE(s->w, 400) << "the left pane's widest label must fit its 400 pixels";
        }
        TTF_CloseFont(f);
    }
    EXPECT_TRUE(std::filesystem::exists(kAssets / "fonts/LICENSE-porky_font.txt"));
}

TEST_F(AssetTest, TheHelpPageStandsAlone) {
    std::ifstream in(kAssets / "images/help.html");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string page = ss.str();
    // A file that can't be opened gives an empty string, in which none of the forbidden texts is
    // found either, so the loop below would pass.
    ASSERT_FALSE(page.empty());
    for (const char* outside : {"src=\"http", "href=\"http", "url(http", "<script", "src=\"//", "@import"})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    for (const char* topic : {"F11", "Escape", "DoZize", "Sub and Like Hack", "Stock Market", "golden"})
        EXPECT_NE(page.find(topic), std::string::npos) << topic;
}

}  // namespace
}  // namespace qc
