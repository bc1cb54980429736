/*
 * Checks how text and picture boxes are measured, rendered, placed and drawn, from single calls
 * such as render_text and load_picture up to whole frames of the game. Text checks rest on a few
 * pixel helpers that read coverage from a rendered line, so they compare what was drawn and not
 * only reported sizes. Picture checks replace files in a temporary game folder and expect an error
 * that starts with the file's path. Tests of the start build Seams, GameDir and Main in that
 * order, because the files must be altered before Main's constructor examines them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "form/json_form.h"
#include "view/box_gui.h"
#include "screens/apps/dozize_app.h"
#include "screens/apps/like_sub_hack_app.h"
#include "screens/apps/stock_app.h"
#include "shell/main.h"
#include "game_fixture.h"
#include "test_support.h"

namespace qc {
namespace {

class BoxTest : public test::GameFixture {};

// A rectangle covers x up to but not including x + w, and likewise for y: 30 columns from 10 end
// at 39, so 40 is outside. With no width or no height it contains nothing, not even its own
// corner.
TEST_F(BoxTest, HitTestsExcludeTheRightAndBottomEdges) {
    const SDL_Rect r{10, 20, 30, 40};
    struct Case { SDL_Point p; bool in; };
    for (auto c : {Case{{10, 20}, true}, Case{{39, 59}, true}, Case{{9, 20}, false}, Case{{10, 19}, false},
                   Case{{40, 20}, false}, Case{{10, 60}, false}})
        EXPECT_EQ(rect_contains(r, c.p), c.in) << c.p.x << "," << c.p.y;
    EXPECT_FALSE(rect_contains(SDL_Rect{5, 5, 0, 10}, SDL_Point{5, 5}));
    EXPECT_FALSE(rect_contains(SDL_Rect{5, 5, 10, 0}, SDL_Point{5, 5}));
}

TEST_F(BoxTest, TextIsPlacedByOrientation) {
    // Without w and h the box itself has no area, so rect contains no point even though the text
    // has a measured rectangle of its own in msg_image_rect.
    TextBox left(&m, "Quibbets", TextStyle{.font_size = 30, .color = {255, 255, 255}, .background = Color{0, 0, 0}});
    ASSERT_TRUE(left.msg_image);
    const int w = left.msg_image->w, h = left.msg_image->h;
    EXPECT_EQ(left.msg_image_rect.x, 0);
    EXPECT_EQ(left.msg_image_rect.y, 0);
    EXPECT_EQ(left.msg_image_rect.w, w);
    EXPECT_EQ(h, TTF_FontHeight(left.font));
    EXPECT_FALSE(rect_contains(left.rect, {0, 0}));

    // With right alignment x names the right edge, so a text that changes length grows to the
    // left.
    TextBox right(&m, "Quibbets", TextStyle{.x = 400, .y = 570, .font_size = 20, .align = Align::Right});
    EXPECT_EQ(right.msg_image_rect.x + right.msg_image_rect.w, 400);
    EXPECT_EQ(right.msg_image_rect.y, 570);

    // Without a box size, x and y name the middle of the text itself. The halves are whole-number
    // divisions, so an odd width leaves the extra pixel on the right.
    TextBox centre(&m, "Quibbets", TextStyle{.x = 600, .y = 300, .font_size = 30, .align = Align::Center});
    const int cw = centre.msg_image_rect.w, ch = centre.msg_image_rect.h;
    EXPECT_EQ(centre.msg_image_rect.x, 600 - cw / 2);
    EXPECT_EQ(centre.msg_image_rect.y, 300 - ch / 2);

    TextBox boxed(&m, "ab",
                  TextStyle{.x = 450,
                            .y = 80,
                            .w = 120,
                            .h = 27,
                            .font_size = 20,
                            .color = {255, 255, 255},
                            .background = Color{0, 0, 0},
                            .align = Align::Center});
    // With a box size the text is centred inside the box: the middle is 450 + 120 / 2 = 510, not x
    // itself.
    EXPECT_EQ(boxed.msg_image_rect.x, 450 + 60 - boxed.msg_image_rect.w / 2);
}

TEST_F(BoxTest, TheFontOpensTenBelowTheGivenSize) {
    TextBox big(&m, "Xg", TextStyle{.font_size = 30});
    // Opened directly at 30 for comparison: a box given font_size 30 must have the same line
    // height. The test owns this font and has to close it, while the box's font is left alone.
    TTF_Font* f30 = TTF_OpenFont("fonts/porky_font.ttf", 30);
    ASSERT_TRUE(f30);
    EXPECT_EQ(TTF_FontHeight(big.font), TTF_FontHeight(f30));
    TTF_CloseFont(f30);
}

TEST_F(BoxTest, EmptyAndHugeTextsNeverFail) {
    TextBox box(&m, "",
                TextStyle{.x = 100, .y = 100, .w = 50, .h = 20, .font_size = 20, .background = Color{10, 200, 30}});
    // An empty text keeps the font's line height but has no width, so its rectangle contains no
    // point and cannot be hit.
    EXPECT_EQ(box.msg_image_rect.w, 0);
    EXPECT_EQ(box.msg_image_rect.h, TTF_FontHeight(box.font));
    EXPECT_FALSE(rect_contains(box.msg_image_rect, {100, 100}));
    box.draw_box();
    EXPECT_EQ(test::pixel(m.surface, 110, 110), (std::array<int, 3>{10, 200, 30})) << "background still filled";

    const std::string huge(100000, 'W');
    box.prep_msg(huge);
    EXPECT_GT(box.msg_image_rect.w, 0);
    box.draw_box();
    box.prep_msg("\xF0\x9F\x90\xBB\xE2\x9C\x93 \xE6\xBC\xA2\xE5\xAD\x97");  // glyphs the
                                                                            // font lacks
    box.draw_box();
    // prep_msg changes what is drawn, not msg, which still holds the text given to the
    // constructor.
    EXPECT_EQ(box.msg, "");
}

TEST_F(BoxTest, ColoursTakeEffectAsOwnersExpect) {
    TextBox box(&m, "Hi",
                TextStyle{.x = 10,
                          .y = 10,
                          .w = 40,
                          .h = 30,
                          .font_size = 20,
                          .color = {255, 255, 255},
                          .background = Color{0, 0, 255}});
    // Rendered while the background is still blue. Shaded text carries its background inside its
    // own picture, so this blue stays until the next prep_msg.
    box.prep_msg("Hello");
    EXPECT_EQ(box.msg, "Hi");
    box.button_color = {255, 0, 0};
    // Drawing fills the box with the current button_color and then lays the finished text picture
    // over it. Pixel (49, 39) is the last one of a 40 by 30 box at (10, 10), clear of the text.
    box.draw_box();
    // The box fill follows at once; the text's own background only after
    // prep_msg.
    EXPECT_EQ(test::pixel(m.surface, 49, 39), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(test::pixel(m.surface, box.msg_image_rect.x, box.msg_image_rect.y), (std::array<int, 3>{0, 0, 255}));
    box.prep_msg("Hello");
    box.draw_box();
    EXPECT_EQ(test::pixel(m.surface, box.msg_image_rect.x, box.msg_image_rect.y), (std::array<int, 3>{255, 0, 0}));
}

TEST_F(BoxTest, ImagesAreScaledToTheirBoxAndReloadedWhenChanged) {
    ImageBox img(&m, "images/paper_texture.png", SDL_Rect{5, 6, 40, 40});
    EXPECT_EQ(img.picture()->w, 40);
    EXPECT_EQ(img.picture()->h, 40);
    // Changing the name alone is not enough: reload_img reads the file again and scales it to the
    // same box.
    img.image_str = "images/golden_quibbet.png";
    img.reload_img();
    EXPECT_EQ(img.picture()->w, 40);
    // Cleared to black first, so a pixel that is not black afterwards must come from the picture.
    // The one tested is the middle of the box: 5 + 20 and 6 + 20.
    SDL_FillRect(m.surface, nullptr, 0);
    img.draw_image();
    // The golden snack sits in the middle of its picture; the corner stays clear.
    EXPECT_NE(test::pixel(m.surface, 25, 26), (std::array<int, 3>{0, 0, 0}));
    EXPECT_THROW(ImageBox(&m, "images/nope.png", SDL_Rect{0, 0, 4, 4}), GameError);
}

TEST_F(BoxTest, PicturesOfAnySizeLoadUnlessTheirHeaderClaimsMorePixelsThanTheBudget) {
    const std::string rel = "images/posts/123456.png";
    SurfacePtr small(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888));
    // The BMP's bytes are later written under a .png name, to show that the content decides and
    // not the extension.
    ASSERT_EQ(SDL_SaveBMP(small.get(), (dir.path() / "small.bmp").c_str()), 0);
    const std::string bmp = dir.read("small.bmp");
    // Ties the rows below to the limit: 8000 x 5000 is exactly 40,000,000 and still allowed, while
    // one more row makes 40,008,000. A changed limit stops the build here instead of leaving rows
    // that no longer test the edge.
    static_assert(kPicturePixelLimit == 8000LL * 5000);
    struct Case {
        const char* name;
        std::string bytes;
        std::string says;  // empty: it loads
    } cases[] = {
        {"a video picture's size", test::grey_png(500, 500), ""},
        {"3000 x 3000 in a few KB", test::grey_png(3000, 3000), ""},
        {"a long strip", test::grey_png(20000, 2), ""},
        // The header alone passes the bound: the decoder is what then fails.
        {"at the budget", test::grey_png(8000, 5000, false), "cannot be read as a picture"},
        {"one row over the budget", test::grey_png(8000, 5001, false),
         "is a picture of 8000 x 5001 pixels, more than the game decodes (at most 40 megapixels)"},
        {"20000 x 20000 claimed", test::grey_png(20000, 20000, false), "is a picture of 20000 x 20000 pixels"},
        {"the largest size a header holds", test::grey_png(0xFFFFFFFF, 0xFFFFFFFF, false),
         "is a picture of 4294967295 x 4294967295 pixels"},
        {"a BMP", bmp, "is not a PNG picture"},
        {"a PNG header cut short", test::grey_png(500, 500).substr(0, 20), "is not a PNG picture"},
    };
    for (const auto& c : cases) {
        dir.write(rel, c.bytes);
        if (c.says.empty()) {
            SurfacePtr picture = load_picture(rel);
            EXPECT_TRUE(picture && picture->w > 0) << c.name;
            continue;
        }
        try {
            load_picture(rel);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const GameError& e) {
            // Compares the start only, so a row may give just the part of the message that matters
            // to it.
            EXPECT_TRUE(std::string(e.what()).starts_with(rel + ": " + c.says)) << c.name << ": " << e.what();
        }
    }
}

TEST(LargePicture, AThreeThousandPixelPictureInPlaceOfOursStartsAndIsKeptAtTheSizeShown) {
    test::Seams seams;
    test::GameDir dir;
    // The folder's pictures link to the staged ones: the link is replaced, not written through.
    std::filesystem::remove(dir.path() / "images/sub_button.png");
    dir.write("images/sub_button.png", test::grey_png(3000, 3000));  // black
    Main m;
    ImageBox& button = *m.game->apps->booster->sub_button;
    // Has to come before image is read: picture() decodes on demand, and image may still be empty
    // after the start.
    ASSERT_TRUE(button.picture());
    // What is kept has the button's size. At 4 bytes a pixel the full 3000 x 3000 picture would
    // hold 36 MB for as long as the button lives.
    EXPECT_EQ(button.image->w, button.width);
    EXPECT_EQ(button.image->h, button.height);
    m.game->apps->booster->sub_button->draw_image();
    EXPECT_EQ(test::pixel(m.surface, button.x + button.width / 2, button.y + button.height / 2),
              (std::array<int, 3>{0, 0, 0}));
}

TEST(DeferredPictures, TheStartDecodesOnlyWhatItsFirstFrameShows) {
    test::Seams seams;
    test::GameDir dir;
    Main m;
    // One full frame, since drawing is what decodes a picture. The checks below read the image
    // field, because calling picture() would itself decode and so hide the difference.
    m.game->step();
    m.game->draw();
    // On the menu: decoded.
    EXPECT_TRUE(m.game->left.quibbet_button->image);
    EXPECT_TRUE(m.game->menu.paper->image);
    // Elsewhere: only checked, until their screen draws them.
    EXPECT_FALSE(m.game->apps->booster->sub_button->image);
    EXPECT_FALSE(m.round_end->next_btn->image);
    EXPECT_FALSE(m.victory->gold_quibbet->image);
    m.round_end->next_btn->draw_image();
    EXPECT_TRUE(m.round_end->next_btn->image);
}

// Decoding late must not mean failing late. Main's constructor still examines each of these files,
// so a bad one stops the start and not some later screen.
TEST(DeferredPictures, AnOddPictureOfAScreenNotYetShownStillStopsTheStartNamingIt) {
    test::Seams seams;
    struct Case {
        const char* name;
        // Puts the odd thing at the path after the real picture has been removed. For a missing
        // file there is nothing to add, so that one does nothing.
        std::function<void(const std::filesystem::path&)> make;
        const char* says;
    } cases[] = {
        {"gone", [](const std::filesystem::path&) {}, "cannot be read"},
        {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
         "is a folder, not a file"},
        {"not a PNG", [](const std::filesystem::path& p) { std::ofstream(p) << "GIF89a, not a PNG at all"; },
         "is not a PNG picture"},
        {"a vast header", [](const std::filesystem::path& p) {
             std::ofstream(p, std::ios::binary) << test::grey_png(8000, 5001, false);
         }, "is a picture of 8000 x 5001 pixels"},
    };
    for (const char* picture : {"images/next_arrow.png", "images/sub_button.png", "images/switch_on.png"}) {
        for (const Case& c : cases) {
            // A fresh folder for each start, so exactly one picture is wrong and the error can
            // name no other.
            test::GameDir dir;
            std::filesystem::remove(dir.path() / picture);
            c.make(dir.path() / picture);
            try {
                Main m;
                ADD_FAILURE() << picture << " " << c.name << ": started";
            } catch (const GameError& e) {
                EXPECT_TRUE(std::string(e.what()).starts_with(std::string(picture) + ": " + c.says))
                    << picture << " " << c.name << ": " << e.what();
            }
        }
    }
}

TEST(DeferredPictures, ABodyThatCannotBeDecodedIsNamedWhenFirstDrawn) {
    test::Seams seams;
    test::GameDir dir;
    // A sound header over a cut body: only decoding finds it.
    const std::string whole = dir.read("images/next_arrow.png");
    std::filesystem::remove(dir.path() / "images/next_arrow.png");
    dir.write("images/next_arrow.png", whole.substr(0, whole.size() / 2));
    Main m;
    try {
        m.round_end->next_btn->draw_image();
        ADD_FAILURE() << "drawn";
    } catch (const GameError& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("images/next_arrow.png: cannot be read as a picture")) << e.what();
    }
}

// Columns of a rendered line that hold any ink (coverage for blended text,
// a non-background index for shaded text).
std::vector<bool> inked_columns(SDL_Surface* s) {
    std::vector<bool> cols(static_cast<size_t>(s->w), false);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            const bool ink = s->format->BytesPerPixel == 1 ? row[x] != 0 : row[4 * x + 3] != 0;
            if (ink) cols[static_cast<size_t>(x)] = true;
        }
    }
    SDL_UnlockSurface(s);
    return cols;
}

// Compares sizes and format first, since the row comparison relies on them. Then each row is
// compared over its visible bytes only: the padding up to pitch is not part of the picture and may
// differ. For shaded text these bytes are palette indexes, so colours are not compared.
bool same_pixels(SDL_Surface* a, SDL_Surface* b) {
    if (a->w != b->w || a->h != b->h || a->format->format != b->format->format) return false;
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<Uint8*>(a->pixels) + y * a->pitch, static_cast<Uint8*>(b->pixels) + y * b->pitch,
                        static_cast<size_t>(a->w * a->format->BytesPerPixel)) != 0)
            return false;
    return true;
}

TEST_F(BoxTest, ACountersTextIsTheSameWhetherItsRunsAreKeptOrMadeAnew) {
    // The same font twice: shared (its runs kept between texts) and opened
    // alone as the shared one is (each text's runs made anew).
    TTF_Font* kept = shared_font(60);
    TTF_Font* alone = open_font(60);
    // Without the same hinting the two fonts would shape their glyphs differently, and the pixels
    // could differ for a reason that has nothing to do with kept runs.
    TTF_SetFontHinting(alone, TTF_HINTING_NONE);
    const SDL_Color white{255, 255, 255, 255}, black{0, 0, 0, 255};
    // A null background asks for blended text and a colour for shaded text. The cast gives both
    // entries one type, without which the list could not be deduced.
    for (const SDL_Color* bg : {static_cast<const SDL_Color*>(nullptr), &black}) {
        SCOPED_TRACE(bg ? "shaded" : "blended");
        SurfacePtr first = render_text(kept, "1234 quibbets", white, bg, true);
        ASSERT_TRUE(same_pixels(first.get(), render_text(alone, "1234 quibbets", white, bg, true).get()));
        // Enough other counts to pass what is kept, then the first again.
        for (int n = 0; n < 400; ++n) render_text(kept, std::to_string(n * 7919) + " quibbets", white, bg, true);
        // The first text returns after its runs may have been dropped, the second has the same
        // digits in another order, and the third has words on both sides of its number.
        for (const std::string text : {"1234 quibbets", "4321 quibbets", "Bear has been fed 57 times"})
            EXPECT_TRUE(same_pixels(render_text(kept, text, white, bg, true).get(),
                                    render_text(alone, text, white, bg, true).get()))
                << text;
    }
    // Only the font opened here is closed: the shared one goes on being used by others.
    TTF_CloseFont(alone);
}

TEST_F(BoxTest, TabularDigitsKeepTheirNeighboursInPlace) {
    TTF_Font* font = shared_font(30);
    const SDL_Color white{255, 255, 255, 255}, black{0, 0, 0, 255};
    for (const SDL_Color* bg : {static_cast<const SDL_Color*>(nullptr), &black}) {
        SCOPED_TRACE(bg ? "shaded" : "blended");
        // Numbers of one length give one width whatever their digits: "1111"
        // (narrow digits) no longer makes the word after it jump left.
        SurfacePtr narrow = render_text(font, "1111 quibbets", white, bg, true);
        SurfacePtr wide = render_text(font, "8808 quibbets", white, bg, true);
        ASSERT_TRUE(narrow && wide);
        EXPECT_EQ(narrow->w, wide->w);
        SurfacePtr plain_narrow = render_text(font, "1111 quibbets", white, bg);
        SurfacePtr plain_wide = render_text(font, "8808 quibbets", white, bg);
        EXPECT_NE(plain_narrow->w, plain_wide->w) << "the font's own digits differ, or this shows nothing";
        // The word after the number sits in the same columns in both.
        const auto a = inked_columns(narrow.get()), b = inked_columns(wide.get());
        const size_t tail = static_cast<size_t>(narrow->w) * 2 / 3;
        EXPECT_TRUE(std::equal(a.begin() + static_cast<long>(tail), a.end(), b.begin() + static_cast<long>(tail)));
        // No digit gap is wider than a space: "4419" must not read as "4 419".
        SurfacePtr four = render_text(font, "4419", white, bg, true);
        const auto cols = inked_columns(four.get());
        // Counts empty columns between inked ones. Nothing counts before the first ink, so the
        // left margin is left out, and each inked column sets the run back to 0.
        int gap = 0, widest_gap = 0;
        bool seen = false;
        for (bool ink : cols) {
            if (ink) { seen = true; gap = 0; }
            else if (seen) widest_gap = std::max(widest_gap, ++gap);
        }
        int space = 0, h = 0;
        TTF_SizeUTF8(font, " ", &space, &h);
        EXPECT_LT(widest_gap - 1, space);  // the last run is the trailing margin
        // A text without digits is exactly the plain rendering.
        SurfacePtr words = render_text(font, "Level Bear", white, bg, true);
        SurfacePtr plain = render_text(font, "Level Bear", white, bg);
        EXPECT_TRUE(same_pixels(words.get(), plain.get()));
    }
}

TEST_F(BoxTest, ACounterBoxKeepsItsTextAndPlaceWhenTabular) {
    TextBox counter(&m, "Bear needs 25 quibbets",
                    TextStyle{.x = 400, .y = 570, .font_size = 20, .color = {255, 255, 255}, .align = Align::Right});
    // Switching to tabular digits lays out the current text anew without a prep_msg, and right
    // alignment must hold at the new width.
    counter.set_tabular(true);
    EXPECT_EQ(counter.shown_text(), "Bear needs 25 quibbets");
    EXPECT_EQ(counter.msg_image_rect.x + counter.msg_image_rect.w, 400);
    const int w25 = counter.msg_image_rect.w;
    // Same number of digits but narrower ones: with equal digit widths the text neither shrinks
    // nor shifts.
    counter.prep_msg("Bear needs 11 quibbets");
    EXPECT_EQ(counter.msg_image_rect.w, w25);
}

// A pixel's coverage in a rendered line: the palette index of shaded text,
// the alpha of blended text.
int coverage(SDL_Surface* s, int x, int y) {
    const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    return s->format->BytesPerPixel == 1 ? row[x] : row[4 * x + 3];
}

long long ink(SDL_Surface* s) {
    long long sum = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) sum += coverage(s, x, y);
    return sum;
}

// Whether `picture` holds all of `text` as `font` draws it alone (glyph by
// glyph, the same coverage in all; kerned neighbours may share a pixel).
bool holds_whole_text(SDL_Surface* picture, TTF_Font* font, const std::string& text, const SDL_Color* bg) {
    SurfacePtr alone = render_text(font, text, SDL_Color{255, 255, 255, 255}, bg);
    const long long want = ink(alone.get()), got = ink(picture);
    return std::llabs(got - want) <= want / 1000;
}

TEST_F(BoxTest, TabularTextIsWholeAndAsWideAsItIsMeasured) {
    const SDL_Color white{255, 255, 255, 255}, black{0, 0, 0, 255};
    const long long L = kSaveLimit;
    std::vector<std::string> texts;
    // The last glyph is the one at risk when the picture is made too narrow, so each digit takes a
    // turn there. The empty form leaves the digit alone, where it is first and last at once.
    for (char d = '0'; d <= '9'; ++d)  // each digit last, after a minus sign and after a word
        for (const std::string form : {"Crapple: -100", "Bear has been fed 10", "cost: ", ""})
            texts.push_back(form + d);
    for (const std::string& number : {std::to_string(L), std::to_string(-L), std::to_string(1LL << 53)})
        for (const std::string& form : {"Pingles: " + number, number + " quibbets", "Bear needs " + number + " quibbets",
                                        "Subscribers: " + number + "   Likes: " + number + "   Views: " + number})
            texts.push_back(form);
    for (int size : {15, 20, 30}) {
        TTF_Font* font = shared_font(size);
        for (const SDL_Color* bg : {static_cast<const SDL_Color*>(nullptr), &black}) {
            for (const std::string& text : texts) {
                SCOPED_TRACE(std::to_string(size) + (bg ? " shaded: " : " blended: ") + text);
                SurfacePtr picture = render_text(font, text, white, bg, true);
                ASSERT_TRUE(picture);
                // The measured width must equal the drawn one exactly, because callers that place
                // or shrink a text by text_width would otherwise be off.
                EXPECT_EQ(picture->w, text_width(font, text, true));
                EXPECT_TRUE(holds_whole_text(picture.get(), font, text, bg));
            }
        }
    }
    // Measured as SDL_ttf measures a text without digits or without tabular digits.
    int w = 0, h = 0;
    TTF_SizeUTF8(shared_font(20), "Level Bear", &w, &h);
    EXPECT_EQ(text_width(shared_font(20), "Level Bear", true), w);
    TTF_SizeUTF8(shared_font(20), "Level 10 Bear", &w, &h);
    EXPECT_EQ(text_width(shared_font(20), "Level 10 Bear"), w);
    EXPECT_EQ(text_width(shared_font(20), ""), 0);
}

TEST_F(BoxTest, ATextWiderThanItsRoomIsDrawnWholeInASmallerSize) {
    const std::string wide = "Bear has been fed 1000000000000000 times", narrow = "Bear has been fed 108 times";
    for (bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        // The control: it gets the same texts and style but no room, so it shows what the other
        // box must draw as long as its text fits.
        TextBox free(&m, narrow,
                     TextStyle{.y = 300,
                               .font_size = 30,
                               .color = {255, 255, 255},
                               .background = transparent ? std::nullopt : std::optional<Color>({0, 0, 0})});
        TextBox box(&m, narrow,
                    TextStyle{.y = 300,
                              .font_size = 30,
                              .color = {255, 255, 255},
                              .background = transparent ? std::nullopt : std::optional<Color>({0, 0, 0})});
        free.set_tabular(true);
        box.set_tabular(true);
        // Takes effect at the next prep_msg, which compares the text's natural width with it.
        box.room = 400;
        const SDL_Color black{0, 0, 0, 255};
        const SDL_Color* bg = transparent ? nullptr : &black;
        // A text that fits is drawn as it always was.
        box.prep_msg(narrow);
        free.prep_msg(narrow);
        EXPECT_EQ(box.drawn_font(), box.font);
        EXPECT_TRUE(same_pixels(box.msg_image.get(), free.msg_image.get()));
        // A wider one: smaller, inside the room, whole, in the box's colours and place.
        box.prep_msg(wide);
        ASSERT_TRUE(box.msg_image);
        // font keeps the size that was asked for, while drawn_font() tells which one was used, so
        // the full size is still there to go back to.
        EXPECT_NE(box.drawn_font(), box.font);
        EXPECT_LE(box.msg_image->w, 400);
        EXPECT_GT(box.msg_image->w, 300) << "the largest size that fits, not any";
        EXPECT_EQ(box.msg_image_rect.w, box.msg_image->w);
        EXPECT_EQ(box.msg_image_rect.x, 0);
        // On the same line: its baseline where the full size has it.
        EXPECT_EQ(box.msg_image_rect.y + TTF_FontAscent(box.drawn_font()), 300 + TTF_FontAscent(box.font));
        EXPECT_EQ(box.shown_text(), wide);
        SurfacePtr alone = render_text(box.drawn_font(), wide, SDL_Color{255, 255, 255, 255}, bg, true);
        EXPECT_TRUE(same_pixels(box.msg_image.get(), alone.get()));
        EXPECT_TRUE(holds_whole_text(box.msg_image.get(), box.drawn_font(), wide, bg));
        // A room that grows lets the same text take its own size again.
        box.room = 0;
        box.prep_msg(wide);
        EXPECT_EQ(box.drawn_font(), box.font);
        EXPECT_EQ(box.msg_image->w, box.natural_width(wide));
        EXPECT_EQ(box.msg_image_rect.y, 300);
    }
}

// The pixels of `box`'s text (at least half covered) that a frame does not
// show: the frame is drawn with the text in its colour and in the opposite
// one, and each of those pixels must change between the two.
int hidden_pixels(SDL_Surface* screen, TextBox& box, const std::function<void()>& frame) {
    frame();
    // A copy, because the next frame draws over the same surface.
    SurfacePtr first(SDL_DuplicateSurface(screen));
    const Color own = box.text_color;
    box.text_color = {255 - own[0], 255 - own[1], 255 - own[2]};
    frame();
    SurfacePtr second(SDL_DuplicateSurface(screen));
    box.text_color = own;
    // A last frame in the box's own colour, so the caller finds the screen and the text picture as
    // they were. The coverage read below comes from this picture.
    frame();
    SDL_Surface* text = box.msg_image.get();
    int hidden = 0;
    for (int row = 0; row < text->h; ++row)
        for (int col = 0; col < text->w; ++col) {
            // Faint edge pixels are skipped: at low coverage the two colours may blend to the same
            // value though nothing covers the text.
            if (coverage(text, col, row) < 128) continue;
            const int x = box.msg_image_rect.x + col, y = box.msg_image_rect.y + row;
            // A pixel beyond the screen counts as hidden, so text running off an edge is caught as
            // well as text drawn over. Testing this first also keeps pixel() inside the surface.
            if (x < 0 || y < 0 || x >= screen->w || y >= screen->h ||
                test::pixel(first.get(), x, y) == test::pixel(second.get(), x, y))
                ++hidden;
        }
    return hidden;
}

// Sets a value, draws the real screen it appears on, and asks two things of each counter: that the
// box's own picture holds the whole text, and that the finished frame covers or cuts off none of
// it.
TEST_F(BoxTest, EveryNumberShowsWholeOnItsScreenAtAnyValue) {
    Apps& apps = *game.apps;
    StockApp& market = *apps.stocks;
    LikeSubHackApp& booster = *apps.booster;
    DoZizeApp& channel = *apps.channel;
    const auto open = [&](App* app) {
        if (app) game.shell->show(*app);
        else test::close_pane(game);
        game.menu.no_app_open = true;
    };
    // Q is 2 to the 53rd, up to which a double holds each whole number exactly; quibbets are read
    // as a double.
    const long long L = kSaveLimit, Q = 1LL << 53;
    const std::vector<long long> values{0, 9, -1000, 108, 1000, 18992, 999999, L, -L};
    struct Case {
        const char* what;
        App* screen;  // null: the menu
        std::function<void(long long)> set;
        // Plain pointers into boxes that the game owns. They are taken once, before any frame, so
        // they hold only while frames change a box in place and do not replace it.
        std::vector<TextBox*> boxes;
        std::vector<long long> extra_values;
    };
    std::vector<TextBox*> stock_labels, booster_lines;
    for (auto& b : market.stock_btns) stock_labels.push_back(b.get());
    for (auto* b : {&booster.sub_btn_cost, &booster.like_btn_cost, &booster.like_btn_value, &booster.ppc_btn_cost,
                    &booster.ppc_counter})
        booster_lines.push_back(b->get());
    const std::vector<Case> cases{
        {"quibbets", nullptr, [&](long long v) { s.quibbets = Num(v); }, {game.left.quibbet_counter.get()},
         {Q, -Q, 1234567}},
        {"feedings", nullptr, [&](long long v) { s.t_bear_fed = v; }, {game.left.bear_fed_counter.get()}, {109, 110}},
        // Two counters share each of these lines: both at the same size of number.
        {"pps and the stock profit", &market,
         [&](long long v) {
             s.subscribers = v;
             s.level = 10;
             s.stock = market.selected_stock = "pingles";
             // The value less the buying price comes to about v without either of them reaching
             // it: 1000 gives 500 - (-500) = 1000, and 9 gives 4 - (-4) = 8. This makes the figure
             // as long as the number under test.
             market.stocks[0]->value = v / 2;
             s.stock_buy_price = -(v / 2);
         },
         {game.left.pps_counter.get(), game.left.pps_line_figure.get()}, {}},
        {"the level and the feeding cost", nullptr,
         [&](long long v) {
             // Keeps the level within 0 to 10 whatever v is: 9 stays 9, while 108 and -1000 both
             // give 10.
             s.level = std::min(10LL, std::llabs(v));
             s.bear_feed_cost = v;
         },
         {game.left.bear_lvl_counter.get(), game.left.bear_feed_cost_count.get()}, {}},
        {"stock values", &market,
         [&](long long v) {
             for (auto& stock : market.stocks) stock->value = v;
         },
         stock_labels, {}},
        {"channel statistics", &channel, [&](long long v) { s.subscribers = s.likes = s.views = v; },
         {channel.stat_counter.get()}, {}},
        {"booster", &booster,
         [&](long long v) { s.sub_cost = s.like_cost = s.like_give = s.ppc_cost = s.quibbets_per_click = v; },
         booster_lines, {}},
    };
    for (const Case& c : cases) {
        open(c.screen);
        std::vector<long long> all = values;
        all.insert(all.end(), c.extra_values.begin(), c.extra_values.end());
        for (long long v : all) {
            c.set(v);
            for (TextBox* box : c.boxes) {
                // The frame comes first, so that the text in the trace and the picture checked
                // below already show v.
                game.step();
                game.draw();
                SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(v) + ": \"" + box->shown_text() + "\"");
                ASSERT_TRUE(box->msg_image);
                // An opaque box renders shaded text over its button_color and a transparent one
                // blended text. The comparison has to use the same kind, because the two measure
                // coverage differently.
                const SDL_Color bg{Uint8(box->button_color[0]), Uint8(box->button_color[1]),
                                   Uint8(box->button_color[2]), 255};
                EXPECT_TRUE(holds_whole_text(box->msg_image.get(), box->drawn_font(), box->shown_text(),
                                             box->transparent ? nullptr : &bg));
                EXPECT_EQ(hidden_pixels(m.surface, *box, [&] {
                              game.step();
                              game.draw();
                          }), 0);
            }
        }
    }
}

}  // namespace
}  // namespace qc
