// The video picture maker, the keyword score and the audience step.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "model/algorithm.h"
#include "view/video_picture.h"
#include "screens/apps/dozize_app.h"
#include "screens/game.h"
#include "shell/main.h"
#include "model/progress.h"
#include "game_fixture.h"
#include "test_support.h"

namespace qc {
namespace {

namespace fs = std::filesystem;
using Rgba = std::array<int, 4>;

// ---------------------------------------------------------------- words and score

TEST(VideoWords, BrandTagAndWordSplit) {
    // The label loses its "* " and its capitals to become the brand. The text splits at runs of
    // blanks, tabs and line ends, and only ASCII letters are lowered: ÄPFEL becomes Äpfel.
    // Punctuation stays part of its word.
    struct Case {
        const char* label;
        const char* typed;
        const char* brand;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"* Crapple", "  Poop\tLOL  ", "crapple", {"poop", "lol"}},
        {"* Pingles", "Poop poop lol", "pingles", {"poop", "poop", "lol"}},
        {"* Poopsi", "Poop! bear,bear", "poopsi", {"poop!", "bear,bear"}},
        {"* Abibos", "a\n\r\nB", "abibos", {"a", "b"}},
        {"* Abibos", "   \t ", "abibos", {}},
        {"* Abibos", "", "abibos", {}},
        {"* Poopsi", "ÄPFEL éclair", "poopsi", {"Äpfel", "éclair"}},
    };
    for (const auto& c : cases) {
        const Video v(c.label, c.typed);
        EXPECT_EQ(v.brand, c.brand) << c.label;
        EXPECT_EQ(v.raw_text, c.typed);
        EXPECT_EQ(v.text, c.words) << '"' << c.typed << '"';
        EXPECT_EQ(v.random_post_id, "");
    }
}

// The table fits the number of matching words plus twice the level: two words at level 3 give 2 +
// 6 = 8, five at level 10 give 5 + 20 = 25. One more word makes 26, which comes out as 12, not 25.
// A word counts once even when the keywords list it twice, and an empty text still earns the
// level's share, 8 at level 4.
TEST(KeywordScore, CountsEveryMatchingWordAndCapsAt25) {
    struct Case {
        const char* typed;
        std::vector<std::string> keywords;
        long long level;
        long long points;
    };
    const Case cases[] = {
        {"Poop poop lol", {"poop", "bear"}, 3, 8},
        {"bear bear bear bear bear", {"poop", "bear"}, 10, 25},
        {"bear bear bear bear bear bear", {"poop", "bear"}, 10, 12},
        {"lol", {"lol", "lol"}, 0, 1},
        {"", {"poop", "bear"}, 4, 8},
        {"nothing here", {"poop", "bear"}, 0, 0},
        {"poop! Bear", {"poop", "Bear"}, 0, 0},  // punctuation stays; capital keywords never match
        {"quibbet", {"poop", "bear", "quibbet"}, 0, 1},  // entries past the second count too
    };
    test::GameDir dir;
    Progress s;
    for (const auto& c : cases) {
        s.level = c.level;
        Algorithm a(&s);
        const Video v("* Poopsi", c.typed);
        a.analyze_vid(v, c.keywords);
        const long long p = c.points;
        EXPECT_EQ(a.video_points, p) << '"' << c.typed << "\" at level " << c.level;
        // The range holds the two intervals the audience step tests: 0 to p for a like, p to 2p
        // for a subscriber. With 12 points it is 0, 12, 12, 24.
        EXPECT_EQ(a.sub_like_range, (std::array<long long, 4>{0, p, p, 2 * p})) << c.typed;
        EXPECT_EQ(a.keyword_list, c.keywords);
        EXPECT_EQ(a.video.raw_text, c.typed);
    }
}

// ---------------------------------------------------------------- audience step

class AudienceStep : public test::GameFixture {
protected:
    VideoMap& videos = m.game->apps->channel->videos.posted;
};

// One draw u decides the step. Both ends of an interval count and the like interval is tried
// first: for p = 8, u = 8 is a like, 9 and 16 are subscribers and 17 is only a watch. For p = 0
// both intervals shrink to 0, so no draw gives a subscriber.
TEST_F(AudienceStep, LikeIntervalFirstThenSubscriberInterval) {
    enum Outcome { Like, Subscriber, Watch };
    struct Case {
        long long p, u;
        Outcome outcome;
    };
    const Case cases[] = {
        {8, 0, Like},        {8, 8, Like},   {8, 9, Subscriber}, {8, 16, Subscriber}, {8, 17, Watch},
        {0, 0, Like},        {0, 1, Watch},  {0, 25, Watch},     {25, 0, Like},       {25, 25, Like},
        {12, 24, Subscriber}, {12, 25, Watch}, {13, 25, Subscriber},
    };
    for (const auto& c : cases) {
        videos.clear();
        VideoRecord watched;
        watched.range = {0, c.p, c.p, 2 * c.p};
        watched.views = 4;
        VideoRecord other;
        other.new_subscribers = 3;  // pending from the save file: moved at the first step on any video
        other.new_likes = 1;
        videos.emplace_back("111111", watched);
        videos.emplace_back("222222", other);
        s.quibbets = 100;
        s.likes = s.subscribers = s.views = 0;
        s.like_give = 5;
        seams.rng.wholes = {c.u};

        Algorithm(&m.progress).add_view(videos[0].second);

        const std::string what = "p=" + std::to_string(c.p) + " u=" + std::to_string(c.u);
        // Indexed by Outcome, so the order must match the enum. With like_give 5, the view pays 5,
        // a like adds 10 and a subscriber adds 100.
        const double reward[] = {15, 105, 5};
        EXPECT_EQ(s.quibbets.value(), 100 + reward[c.outcome]) << what;
        EXPECT_EQ(s.likes, (c.outcome == Like ? 1 : 0) + 1) << what;
        EXPECT_EQ(s.subscribers, (c.outcome == Subscriber ? 1 : 0) + 3) << what;
        EXPECT_EQ(s.views, 1) << what;
        EXPECT_EQ(videos[0].second.views, 5) << what;
        for (const auto& [id, r] : videos) {
            EXPECT_EQ(r.new_likes, 0) << what << " " << id;
            EXPECT_EQ(r.new_subscribers, 0) << what << " " << id;
        }
        EXPECT_TRUE(seams.rng.wholes.empty()) << what << ": one draw per step";
    }
}

TEST_F(AudienceStep, ViewPayFollowsLikeGive) {
    videos.emplace_back("111111", VideoRecord{});
    s.quibbets = 0;
    s.like_give = 7;
    seams.rng.wholes = {5};  // range (0, 0, 0, 0): only watches
    Algorithm(&m.progress).add_view(videos[0].second);
    EXPECT_EQ(s.quibbets.value(), 7);
}

// ---------------------------------------------------------------- picture maker

TEST(CaptionX, HalfOfWhatIsLeftRoundedDown) {
    // (250 - b) / 2 rounded towards minus infinity: 35 gives 107.5 and so 107, 251 gives -0.5 and
    // so -1. Plain integer division would give 0 there.
    const std::pair<int, int> cases[] = {{34, 108}, {35, 107}, {0, 125}, {250, 0}, {251, -1}, {252, -1}, {253, -2}};
    for (const auto& [b, x] : cases) EXPECT_EQ(caption_x(b), x) << "b=" << b;
}

class PictureMaker : public ::testing::Test {
protected:
    test::Seams seams;
    test::GameDir dir;
    SdlSession session;

    // Puts a small one-colour picture where a staged one was linked (the link
    // goes first, or the staged asset itself would be overwritten).
    void put_picture(const std::string& rel, int w, int h, Rgba c, bool alpha) const {
        fs::remove(dir.path() / rel);
        SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, alpha ? 32 : 24,
                                                    alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24));
        // ASSERT_* needs a function that returns void, and a failure ends only this helper, not
        // the test that called it.
        ASSERT_TRUE(s);
        SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, Uint8(c[0]), Uint8(c[1]), Uint8(c[2]), Uint8(c[3])));
        ASSERT_EQ(IMG_SavePNG(s.get(), (dir.path() / rel).c_str()), 0);
        ASSERT_EQ(png_colour_type(rel), alpha ? 6 : 2);
    }

    // The PNG header's colour type: 2 for RGB, 6 for RGBA.
    int png_colour_type(const std::string& rel) const {
        // In a PNG, byte 25 follows the 8-byte signature, the header chunk's length and name (8),
        // width and height (8) and the bit depth (1). A shorter file gives -1, which matches no
        // type.
        const std::string bytes = dir.read(rel);
        return bytes.size() > 25 ? static_cast<unsigned char>(bytes[25]) : -1;
    }

    // The saved picture as RGBA bytes.
    SurfacePtr load(const std::string& rel) const {
        SurfacePtr raw(IMG_Load(rel.c_str()));
        EXPECT_TRUE(raw) << rel;
        if (!raw) return nullptr;
        return SurfacePtr(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
    }

    static Rgba at(SDL_Surface* s, int x, int y) {
        // Rows are pitch bytes apart, which can be more than 4 * w. The surface must be RGBA32, as
        // load() returns it, and x and y must lie inside it.
        const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    // Black brand and overlay: anything not black is the caption.
    void black_inputs() const {
        put_picture("images/poopsi.png", 3, 3, {0, 0, 0, 255}, false);
        put_picture("images/trans_rect.png", 2, 2, {0, 0, 0, 255}, false);
    }

    // The box around the caption's pixels. The start values lie outside the 500-pixel picture, so
    // the first ink pixel sets all four sides, and without ink left stays greater than right.
    struct Ink {
        int left = 10000, right = -1, top = 10000, bottom = -1;
        bool fill = false, white = false;
    };
    // Widens the box for each pixel that isn't pure black, blended edges included; fill and white
    // need an exact match of all three channels.
    Ink ink(SDL_Surface* s, std::array<int, 3> fill) const {
        Ink k;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                const Rgba p = at(s, x, y);
                if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
                k.left = std::min(k.left, x);
                k.right = std::max(k.right, x);
                k.top = std::min(k.top, y);
                k.bottom = std::max(k.bottom, y);
                if (p[0] == fill[0] && p[1] == fill[1] && p[2] == fill[2]) k.fill = true;
                if (p[0] == 255 && p[1] == 255 && p[2] == 255) k.white = true;
            }
        return k;
    }

    // Takes the caption's depth from the game's own measuring function, with the caption's font
    // size and outline, so the tests need no fixed pixel numbers. The font is opened from the
    // current folder.
    int ink_bottom(const std::string& text) const {
        TTF_Font* f = TTF_OpenFont("fonts/porky_font.ttf", kCaptionFontPx);
        const int b = caption_ink_bottom(f, text, kCaptionOutline);
        TTF_CloseFont(f);
        return b;
    }

    // draws must hold exactly what make_img() takes: three colour values, then six digits for the
    // post id. Anything left over fails the test.
    Video make(const std::string& text, std::deque<long long> draws) {
        seams.rng.wholes = std::move(draws);
        Video v("* Poopsi", text);
        make_img(v);
        EXPECT_TRUE(seams.rng.wholes.empty()) << "draws left over";
        return v;
    }
};

// Each channel is three quarters brand and one quarter overlay: 200 * 0.75 = 150, 75 + 10 = 85,
// 255 / 4 rounds to 64, and alpha is 191.25 + 32, so 223. The overlay's alpha is thus mixed like a
// colour and doesn't weight the others. With alpha in the overlay alone, the output still has it.
TEST_F(PictureMaker, BlendsAQuarterOverlayInTheInputsChannels) {
    struct Case {
        const char* name;
        bool brand_alpha, overlay_alpha;
        int colour_type;
        Rgba expected;
    };
    const Case cases[] = {
        {"RGBA and RGBA", true, true, 6, {150, 85, 64, 223}},
        {"RGB and RGB", false, false, 2, {150, 85, 64, 255}},
        // A picture without alpha counts as opaque beside one with alpha.
        {"RGB and RGBA", false, true, 6, {150, 85, 64, 223}},
    };
    for (const auto& c : cases) {
        put_picture("images/poopsi.png", 4, 4, {200, 100, 0, 255}, c.brand_alpha);
        put_picture("images/trans_rect.png", 2, 2, {0, 40, 255, 128}, c.overlay_alpha);
        const Video v = make("", {1, 2, 3, 0, 0, 0, 0, 0, 1});
        ASSERT_EQ(v.save_dir, "images/posts/000001.png");
        EXPECT_EQ(png_colour_type(v.save_dir), c.colour_type) << c.name;
        SurfacePtr out = load(v.save_dir);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->w, 500);
        EXPECT_EQ(out->h, 500);
        // No text: every pixel is the blend.
        int off = 0;
        for (int y = 0; y < 500; ++y)
            for (int x = 0; x < 500; ++x) off += at(out.get(), x, y) != c.expected;
        EXPECT_EQ(off, 0) << c.name << ": pixel (5, 5) is " << at(out.get(), 5, 5)[0] << ", "
                          << at(out.get(), 5, 5)[1] << ", " << at(out.get(), 5, 5)[2] << ", "
                          << at(out.get(), 5, 5)[3];
    }
}

TEST_F(PictureMaker, ScalesSmoothly) {
    // Black on the left half, white on the right: a smooth scale leaves greys
    // in between, a plain pixel copy only black and white.
    fs::remove(dir.path() / "images/poopsi.png");
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 24, SDL_PIXELFORMAT_RGB24));
    SDL_Rect right{1, 0, 1, 1};
    SDL_FillRect(s.get(), nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    SDL_FillRect(s.get(), &right, SDL_MapRGB(s->format, 255, 255, 255));
    ASSERT_EQ(IMG_SavePNG(s.get(), "images/poopsi.png"), 0);
    // A black overlay takes a quarter off the brightness, so pure white would come out at about
    // 191.
    put_picture("images/trans_rect.png", 1, 1, {0, 0, 0, 255}, false);
    const Video v = make("", {0, 0, 0, 1, 1, 1, 1, 1, 1});
    SurfacePtr out = load(v.save_dir);
    const int mid = at(out.get(), 250, 100)[0];
    // x = 250 is where black meets white; the bounds stay 20 away from plain black (0) and plain
    // white (191).
    EXPECT_GT(mid, 20);
    EXPECT_LT(mid, 171);
}

TEST_F(PictureMaker, CaptionInFillColourWithWhiteOutlineAtXFromInkBottom) {
    black_inputs();
    // r, g, b first, then the six digits of the post id; its leading zeros stay.
    const Video v = make("Poop bear", {10, 200, 30, 0, 0, 7, 0, 4, 2});
    EXPECT_EQ(v.random_post_id, "007042");
    EXPECT_EQ(v.save_dir, "images/posts/007042.png");
    SurfacePtr out = load(v.save_dir);
    ASSERT_TRUE(out);
    const Ink k = ink(out.get(), {10, 200, 30});
    const int b = ink_bottom("Poop bear");
    const int x = caption_x(b);
    EXPECT_TRUE(k.fill) << "no pixel of the fill colour";
    EXPECT_TRUE(k.white) << "no pixel of the outline";
    // The outline may reach kCaptionOutline left of x, and the first glyph's ink may begin a
    // little later, hence a range rather than one value.
    EXPECT_GE(k.left, x - kCaptionOutline);
    EXPECT_LE(k.left, x + 2);
    EXPECT_GE(k.top, kCaptionY - kCaptionOutline);
    // b counts rows from kCaptionY, so the last inked row is one less: with b = 34 it is kCaptionY
    // + 33.
    EXPECT_EQ(k.bottom, kCaptionY + b - 1) << "b=" << b;
}

TEST_F(PictureMaker, DeeperInkMovesTheCaptionLeft) {
    // Same first letter, so the first ink column moves exactly as x does.
    black_inputs();
    // Different digits give different post ids, 111111 and 222222, so the second picture doesn't
    // replace the first.
    const Video flat = make("oo", {10, 200, 30, 1, 1, 1, 1, 1, 1});
    const Video deep = make("op", {10, 200, 30, 2, 2, 2, 2, 2, 2});
    const int b_flat = ink_bottom("oo"), b_deep = ink_bottom("op");
    ASSERT_GT(b_deep, b_flat) << "the p reaches below the line";
    SurfacePtr a = load(flat.save_dir), c = load(deep.save_dir);
    // Ink 10 rows deeper moves the caption 5 to the left: caption_x(34) - caption_x(44) is 108 -
    // 103.
    EXPECT_EQ(ink(a.get(), {10, 200, 30}).left - ink(c.get(), {10, 200, 30}).left,
              caption_x(b_flat) - caption_x(b_deep));
}

TEST_F(PictureMaker, AwkwardTextsNeverBreakIt) {
    black_inputs();
    struct Case {
        const char* name;
        std::string text;
        bool reaches_right_edge;
    };
    const Case cases[] = {
        {"very long", std::string(20000, 'W'), true},
        {"very long, many bytes", std::string(5000, 'W') + std::string(3000, ' ') + "日本語", true},
        {"glyphs the font lacks", "日本語 😀 ∰", false},
        {"broken UTF-8", "ab\xff\xfe\xc3", false},
        {"blanks only", "    ", false},
    };
    long long id = 100000;
    for (const auto& c : cases) {
        std::deque<long long> draws{10, 200, 30};
        // Ids run from 100001 up, one digit per draw, so each case saves its own picture.
        for (char d : std::to_string(++id)) draws.push_back(d - '0');
        Video v("* Poopsi", c.text);
        seams.rng.wholes = draws;
        ASSERT_NO_THROW(make_img(v)) << c.name;
        EXPECT_EQ(v.raw_text, c.text) << c.name << ": the text is kept whole";
        SurfacePtr out = load(v.save_dir);
        ASSERT_TRUE(out) << c.name;
        EXPECT_EQ(out->w, 500);
        if (c.reaches_right_edge) {
            EXPECT_EQ(ink(out.get(), {10, 200, 30}).right, 499) << c.name;
        }
    }
}

TEST_F(PictureMaker, MissingInputsOrFolderNameTheFile) {
    struct Case {
        const char* name;
        const char* remove;
        const char* named;
    };
    const Case cases[] = {
        {"brand picture", "images/poopsi.png", "images/poopsi.png"},
        {"overlay", "images/trans_rect.png", "images/trans_rect.png"},
        {"font", "fonts", "fonts/porky_font.ttf"},
        {"posts folder", "images/posts", "images/posts/424242.png"},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so what one removes is there again for the next.
        test::GameDir fresh;
        // remove_all() does not follow links, so only the folder's links go and the staged assets
        // stay.
        fs::remove_all(fresh.path() / c.remove);
        // The last six draws make post id 424242, the name that the posts folder case looks for.
        seams.rng.wholes = {1, 2, 3, 4, 2, 4, 2, 4, 2};
        Video v("* Poopsi", "poop");
        try {
            make_img(v);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const GameError& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << c.name << ": " << e.what();
        }
        // The error can come before all draws are taken, so leftovers are dropped here instead of
        // failing as in make().
        seams.rng.wholes.clear();
    }
}

}  // namespace
}  // namespace qc
