// The channel app driven as the player drives it: clicks and keys through
// the main loop's passes, on a headless window.
#include <SDL_image.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>

#include "screens/apps/dozize_app.h"
#include "screens/apps/like_sub_hack_app.h"
#include "screens/apps/stock_app.h"
#include "screens/game.h"
#include "shell/desktop_host.h"
#include "places.h"
#include "model/records.h"
#include "platform/paths.h"
#include "test_support.h"
#include "form/text.h"

namespace qc {
namespace {

namespace fs = std::filesystem;
using Rgb = std::array<int, 3>;

// Places of the channel's layout, by the names its click areas carry.
constexpr const char* kCreate = "post";
constexpr const char* kTextField = "text";
constexpr const char* kSubmit = "submit";
constexpr const char* kBack = "back";
constexpr const char* kAbibos = "* Abibos";
constexpr SDL_Point kVideoSpot{700, 200};  // inside the shown picture, clear of every label
constexpr const char* kTenVideos = "You can't have more than 10 videos at once!";

// One video as a test describes it; store() turns it into a full record, filling the fields not
// named here with the same values for every video.
struct Stored {
    std::string id;
    std::string brand;
    double age;  // seconds before the fake clock's now
    // The solid fill of the stored picture, so that reading one pixel of the shown picture tells
    // which video is on screen.
    Rgb colour;
    long long new_subscribers = 0;
};

// Drives a whole game in a scratch folder. A test fills the folder with store() or write_picture()
// first, because the game reads it while Main is constructed, then calls start(), then queues
// input and runs passes. Members are destroyed in reverse order, so the game goes before its
// folder and the folder before the seams.
class ChannelTest : public ::testing::Test {
protected:
    test::Seams seams;
    std::unique_ptr<test::GameDir> dir = std::make_unique<test::GameDir>();
    // Null until start(); resetting it ends the game without a save, which some tests use as a
    // kill.
    std::unique_ptr<Main> m;
    // Points into the running game, as s does, so both dangle after m.reset() until start() sets
    // them again.
    DoZizeApp* ch = nullptr;
    Progress* s = nullptr;

    // A clean game folder for the next case of a table.
    void fresh_folder() {
        // The old game goes while its folder still exists.
        m.reset();
        // Assignment alone would construct the new folder before destroying the old one; the reset
        // makes sure the two never overlap.
        dir.reset();
        dir = std::make_unique<test::GameDir>();
    }

    // Starts the game with the channel bought and open.
    void start() {
        m = std::make_unique<Main>();
        ch = m->game->apps->channel.get();
        s = &m->progress;
        // Entered straight into the progress, so having the app costs the test no quibbets and a
        // balance set later is exact.
        ch->progress->apps_open_this_run.push_back(ch->app_name);
        test::open_in_pane(*m->game, *ch);
    }

    // Writes a 5 by 5 picture of one colour at a path relative to the game folder. The ASSERT
    // leaves only this helper when saving fails; the calling test goes on with a recorded failure.
    void write_picture(const std::string& rel, Rgb c) const {
        SurfacePtr p(SDL_CreateRGBSurfaceWithFormat(0, 5, 5, 24, SDL_PIXELFORMAT_RGB24));
        SDL_FillRect(p.get(), nullptr, SDL_MapRGB(p->format, Uint8(c[0]), Uint8(c[1]), Uint8(c[2])));
        ASSERT_EQ(IMG_SavePNG(p.get(), (dir->path() / rel).c_str()), 0);
    }

    // Writes data/videos.json and the pictures for a game not started yet.
    void store(const std::vector<Stored>& videos) const {
        // The map keeps the order in which the videos are given. The app shows the last entry
        // first, so tests that care about the newest list their videos from oldest to newest.
        VideoMap map;
        for (const auto& v : videos) {
            VideoRecord r;
            r.save_path = post_picture_path(v.id);
            r.new_subscribers = v.new_subscribers;
            r.points = 6;
            r.range = {0, 6, 6, 12};
            // An age of 700 gives a posting time 700 seconds before the fake clock's present, so a
            // video can be past its time without any waiting.
            r.posted = seams.clock.t - v.age;
            r.brand = v.brand;
            map.emplace_back(v.id, r);
            write_picture(post_picture_path(v.id), v.colour);
        }
        dir->write("data/videos.json", to_json(video_map_to_json(map)));
    }

    void pass() { run_pass(*m); }
    // Only queues the click; the pass then handles it and draws, so the state and the pixels can
    // be checked as soon as this returns.
    void click(SDL_Point p) {
        test::push_click(m->window, p.x, p.y);
        pass();
    }
    // The place is looked up at the moment of the click, so the screen that holds it has to be
    // showing already: the form's places need a click on kCreate first.
    void click(const char* place) { click(test::point_of(*m, place)); }
    // Sends one key per byte, all handled in a single pass. That suits ASCII only; tests with
    // other characters set typed_text themselves.
    void type(const std::string& text) {
        for (char c : text) test::push_key(static_cast<SDL_Keycode>(c), std::string(1, c));
        pass();
    }
    void key(SDL_Keycode k) {
        test::push_key(k);
        pass();
    }
    // Reads the surface as the last drawing left it, so a changed state needs a pass before its
    // pixels mean anything.
    Rgb at(SDL_Point p) const { return test::pixel(m->surface, p.x, p.y); }
    // Ids in the order of the map, which is also the order shown_video_index counts in.
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (const auto& [id, r] : ch->videos.posted) out.push_back(id);
        return out;
    }
    // Empty when no message box exists, so a test can ask for the text without checking for the
    // box.
    std::string game_error() const { return m->game->red_message.box ? m->game->red_message.box->shown_text() : ""; }
    Stock& stock(const std::string& name) const {
        for (auto& st : m->game->apps->stocks->stocks)
            if (st->name == name) return *st;
        // A reference cannot stand for "not found", so a wrong name ends the test with an
        // exception that names it.
        throw std::runtime_error("no stock " + name);
    }
    std::vector<std::string> post_files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir->path() / "images/posts")) out.push_back(e.path().filename());
        // A directory iterator promises no order, so the names are sorted to be comparable with a
        // fixed list.
        std::sort(out.begin(), out.end());
        return out;
    }
};

// ---------------------------------------------------------------- posting

TEST_F(ChannelTest, PostingTakesExactlyTheFee) {
    struct Case {
        double quibbets;
        bool posts;
    };
    // Both sides of the fee of 10: exactly 10 is enough and leaves 0, while 9.99 is refused and
    // stays untouched.
    for (const Case c : {Case{10.0, true}, Case{9.99, false}}) {
        fresh_folder();
        start();
        s->quibbets = c.quibbets;
        // The scripted draws: three numbers are taken before the id, then six digits, 0 4 2 0 4 2,
        // make the id 042042.
        seams.rng.wholes = {10, 200, 30, 0, 4, 2, 0, 4, 2};
        click(kCreate);
        click(kTextField);
        type("poop LOL");
        click(kAbibos);
        click(kTextField);
        click(kSubmit);
        const std::string what = "quibbets " + std::to_string(c.quibbets);
        if (!c.posts) {
            EXPECT_EQ(s->quibbets.value(), 9.99) << what;
            EXPECT_TRUE(ch->videos.posted.empty());
            EXPECT_TRUE(post_files().empty());
            EXPECT_TRUE(ch->posting) << "the form stays open";
            EXPECT_EQ(ch->typed_text, "poop LOL") << "the text stays";
            // The map file still holds an empty object, so the refusal left no trace on disk
            // either.
            EXPECT_EQ(dir->read("data/videos.json"), "{}");
            EXPECT_EQ(s->records.all_time.videos_posted, 0) << "a refused post is none";
            continue;
        }
        EXPECT_EQ(s->quibbets.value(), 0.0) << what;
        ASSERT_EQ(ids(), std::vector<std::string>{"042042"});
        const VideoRecord& r = ch->videos.posted[0].second;
        EXPECT_EQ(r.save_path, "images/posts/042042.png");
        EXPECT_EQ(r.points, 1);  // "poop" at level 0
        // One point gives 0, 1, 1, 2, the same shape as the 0, 6, 6, 12 that store() writes for 6
        // points.
        EXPECT_EQ(r.range, (std::array<long long, 4>{0, 1, 1, 2}));
        // The pass ends by moving the fake clock on 0.1 seconds, so the time stamped during the
        // pass lies that far behind the clock now; the tolerance covers floating-point error.
        EXPECT_NEAR(r.posted, seams.clock.t - 0.1, 1e-6) << "posted before the pass's wait";
        EXPECT_EQ(r.brand, "abibos");
        EXPECT_EQ(std::make_tuple(r.new_subscribers, r.new_likes, r.views), std::make_tuple(0LL, 0LL, 0LL));
        EXPECT_FALSE(ch->posting);
        EXPECT_EQ(ch->typed_text, "");
        EXPECT_EQ(ch->shown_video_index, 0);
        // Saved with the post: the map, and the statistics without the fee.
        EXPECT_EQ(dir->read("data/videos.json"), to_json(video_map_to_json(ch->videos.posted)));
        // The first entry of the user's file is the balance; 0 rather than 10 shows that the fee
        // was taken before the save.
        EXPECT_EQ(read_json_file("data/users/user.json")[0], 0);
        EXPECT_EQ(read_records(kRecordsFile).all_time.videos_posted, 1) << "counted, and saved with the post";
        // A relative path works here because the game folder is the working directory while the
        // test runs.
        SurfacePtr picture(IMG_Load("images/posts/042042.png"));
        ASSERT_TRUE(picture);
        EXPECT_EQ(std::make_pair(picture->w, picture->h), std::make_pair(500, 500));
    }
}

TEST_F(ChannelTest, PostingLineShowsWhatIsMissing) {
    start();
    s->quibbets = 10.5;
    click(kCreate);
    // Enough quibbets first: the line is then never drawn, so it keeps its empty creation text.
    const std::pair<double, const char*> cases[] = {
        {10.5, ""}, {10.0, ""},
        {9.5, "You need 0 more quibbets!"}, {9.99, "You need 0 more quibbets!"},
        {9.0, "You need 1 more quibbets!"}, {0.0, "You need 10 more quibbets!"},
        {-3.5, "You need 14 more quibbets!"}, {-0x1p53, "You need 9007199254741002 more quibbets!"},
    };
    // The missing amount is rounded half to even: 10 - 9.5 = 0.5 shows 0, while 10 + 3.5 = 13.5
    // shows 14. The last case checks that a huge debt is written out in full. The order matters,
    // since the two cases with enough quibbets expect the creation text, which lasts only until
    // the line is first drawn.
    for (const auto& [q, line] : cases) {
        s->quibbets = q;
        pass();
        EXPECT_EQ(ch->error_msg->shown_text(), line) << q;
    }
    // The balance is still the last case's huge debt, so this submit has to be refused, and the
    // form stays open for the next one.
    click(kSubmit);
    EXPECT_TRUE(ch->videos.posted.empty());
    s->quibbets = 10;
    click(kSubmit);
    EXPECT_EQ(ch->videos.posted.size(), 1u) << "posting goes through once the quibbets are there";
}

TEST_F(ChannelTest, EmptyTextPostsAtLevelScore) {
    start();
    s->quibbets = 50;
    s->level = 3;
    // Opens the form by its flag and posts by a direct call, so no click or key can touch the text
    // or the brand.
    ch->posting = true;
    ch->post_video();
    ASSERT_EQ(ch->videos.posted.size(), 1u);
    EXPECT_EQ(ch->videos.posted[0].second.points, 6);
    EXPECT_EQ(ch->videos.posted[0].second.brand, "pingles") << "the first brand is chosen at start";
    // The fee is the same 10 at level 3: 50 - 10 = 40.
    EXPECT_EQ(s->quibbets.value(), 40);
}

TEST_F(ChannelTest, DrawnIdOfALivingVideoIsDrawnAgain) {
    store({{"123456", "poopsi", 10, {1, 2, 3}}});
    start();
    // Both files are read before the post, to show afterwards that the picture is unchanged and
    // the map is not.
    const std::string old_picture = dir->read("images/posts/123456.png");
    const std::string old_file = dir->read("data/videos.json");
    s->quibbets = 10;
    // After the three leading numbers the first six digits give 123456, which a living video
    // holds, so six more are drawn and give 654321.
    seams.rng.wholes = {10, 200, 30, 1, 2, 3, 4, 5, 6, 6, 5, 4, 3, 2, 1};
    click(kCreate);
    click(kSubmit);
    // An empty script shows that both ids were drawn, and nothing beyond them.
    EXPECT_TRUE(seams.rng.wholes.empty());
    EXPECT_EQ(ids(), (std::vector<std::string>{"123456", "654321"}));
    EXPECT_EQ(ch->videos.posted[0].second.brand, "poopsi") << "the living video keeps its record";
    EXPECT_EQ(dir->read("images/posts/123456.png"), old_picture) << "and its picture";
    EXPECT_EQ(ch->shown_video_index, 1);
    EXPECT_NE(dir->read("data/videos.json"), old_file);
}

TEST_F(ChannelTest, FailedPictureRefundsAndKeepsTheForm) {
    start();
    // Takes away the picture of the brand that is chosen at start, so that composing the post's
    // picture fails after the form was accepted.
    fs::remove(dir->path() / "images/pingles.png");
    // More than the fee, so a refund can be told from a fee that was kept: 12 against 2.
    s->quibbets = 12;
    click(kCreate);
    click(kTextField);
    type("bear");
    click(kSubmit);
    EXPECT_EQ(s->quibbets.value(), 12);
    EXPECT_TRUE(ch->videos.posted.empty());
    EXPECT_TRUE(ch->posting);
    EXPECT_EQ(ch->typed_text, "bear");
    EXPECT_NE(game_error().find("images/pingles.png"), std::string::npos) << game_error();
}

TEST_F(ChannelTest, SecondVideoOfABrandPushesItsStock) {
    store({{"111111", "poopsi", 10, {1, 2, 3}}});
    start();
    // One living video moves its brand's chance of rising from 50 to 52.5.
    EXPECT_EQ(to_text(stock("poopsi").chance_rise), "52.5");
    s->quibbets = 10;
    click(kCreate);
    click("* Poopsi");
    click(kSubmit);
    ASSERT_EQ(ch->videos.posted.size(), 2u);
    for (int frame = 0; frame < 2; ++frame) {  // straight after the post, and after the next frame's re-count
        // Two videos give 50 + 2 * 2.5 = 55 and 40 - 2 * 2.5 = 35. The second round of the loop
        // shows that the push is counted afresh from the base on each frame and does not pile up.
        EXPECT_EQ(to_text(stock("poopsi").chance_rise), "55.0");
        EXPECT_EQ(to_text(stock("poopsi").chance_fall), "35.0");
        for (const char* other : {"pingles", "abibos", "crapple"}) {
            // The text form tells an untouched whole number, 50, from one that has been worked out
            // as a real, such as 55.0.
            EXPECT_EQ(to_text(stock(other).chance_rise), "50") << other;
            EXPECT_EQ(to_text(stock(other).chance_fall), "40") << other;
        }
        pass();
    }
}

TEST_F(ChannelTest, TenVideosCloseTheFormWithAMessage) {
    std::vector<Stored> ten;
    // Gives the ids 100000 to 100009 with ages of 10 to 19 seconds, far too young for any to
    // expire and make room.
    for (int k = 0; k < 10; ++k) ten.push_back({"10000" + std::to_string(k), "abibos", 10.0 + k, {9, 9, 9}});
    store(ten);
    start();
    click(kCreate);
    EXPECT_FALSE(ch->posting);
    EXPECT_EQ(game_error(), kTenVideos);
    EXPECT_EQ(ch->videos.posted.size(), 10u);
}

// ---------------------------------------------------------------- keys and clicks

TEST_F(ChannelTest, ArrowsWrapAroundThreeVideos) {
    const Rgb colour[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // Each direction gets its own folder and game, so both start from the newest of three videos.
    for (const SDL_Keycode k : {SDLK_LEFT, SDLK_RIGHT}) {
        fresh_folder();
        store({{"000001", "pingles", 30, colour[0]}, {"000002", "pingles", 20, colour[1]},
               {"000003", "pingles", 10, colour[2]}});
        start();
        pass();
        ASSERT_EQ(ch->shown_video_index, 2) << "the newest is shown first";
        EXPECT_EQ(at(kVideoSpot), colour[2]);
        // Left adds one and Right takes one away, both modulo 3. From 2, Left goes to 0, 1, 2 and
        // Right to 1, 0, 2, so each list passes the wrap and ends where it began.
        const std::vector<long long> want = k == SDLK_LEFT ? std::vector<long long>{0, 1, 2}
                                                           : std::vector<long long>{1, 0, 2};
        for (long long expected : want) {
            key(k);
            EXPECT_EQ(ch->shown_video_index, expected) << (k == SDLK_LEFT ? "Left" : "Right");
            EXPECT_EQ(at(kVideoSpot), colour[expected]);
        }
    }
}

TEST_F(ChannelTest, ArrowsWithoutVideosDrawNothing) {
    start();
    // An empty list has no index to wrap to; presses in both directions must leave the game
    // running and the list empty.
    for (SDL_Keycode k : {SDLK_LEFT, SDLK_LEFT, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT}) key(k);
    EXPECT_EQ(ch->videos.posted.size(), 0u);
    s->quibbets = 10;
    click(kCreate);
    click(kSubmit);
    EXPECT_EQ(ch->shown_video_index, 0) << "a post points the list at the newest again";
}

TEST_F(ChannelTest, AHeldKeyActsOnce) {
    // SDL repeats a held key's key-down (and the text it types) until it is released.
    const auto hold = [](SDL_Keycode k, const std::string& text = "") {
        // The first key-down is the real press; the ones after it carry the repeat flag, and no
        // release is sent.
        test::push_key(k, text);
        for (int n = 0; n < 5; ++n) test::push_key(k, text, true);
    };
    // One grey for all three pictures, as this test looks at the index and not at the pixels.
    const Rgb grey{90, 90, 90};
    store({{"000001", "pingles", 30, grey}, {"000002", "pingles", 20, grey}, {"000003", "pingles", 10, grey}});
    start();
    pass();
    ASSERT_EQ(ch->shown_video_index, 2);
    // Six key-downs are queued. If each counted, six steps through three videos would end at 2
    // again, so reaching 0 shows that just one did.
    hold(SDLK_LEFT);
    pass();
    EXPECT_EQ(ch->shown_video_index, 0) << "one step through the videos";

    click(kCreate);
    click(kTextField);
    // Held a, Backspace and b run in one pass: one a is typed, one character is removed, one b is
    // typed.
    hold(SDLK_a, "a");
    hold(SDLK_BACKSPACE);
    hold(SDLK_b, "b");
    pass();
    EXPECT_EQ(ch->typed_text, "b");

    hold(SDLK_ESCAPE);
    pass();
    EXPECT_FALSE(ch->is_open());
    EXPECT_FALSE(m->game->menu.no_app_open) << "the menu waits for the next real event, the key's release";
    // The release is built by hand and put in SDL's own queue, because push_key() as used here
    // sends key-downs.
    SDL_Event up{};
    up.type = SDL_KEYUP;
    up.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&up);
    pass();
    EXPECT_TRUE(m->game->menu.no_app_open);
}

// Escape closes the app and leaves posting mode, but typing and the typed text outlive the
// closing, so the text can be continued after the app is shown again.
TEST_F(ChannelTest, EscapeWhileTypingClosesButKeepsTyping) {
    start();
    click(kCreate);
    click(kTextField);
    type("hi");
    key(SDLK_ESCAPE);
    EXPECT_FALSE(ch->is_open());
    EXPECT_FALSE(ch->posting);
    EXPECT_TRUE(ch->typing);
    EXPECT_EQ(ch->typed_text, "hi");
    // Opened again from the menu, keys still go to the text.
    m->game->shell->show(*ch);
    type("!");
    EXPECT_EQ(ch->typed_text, "hi!");
}

TEST_F(ChannelTest, BackspaceRemovesWholeCharacters) {
    start();
    // Set directly, and check_typing() is called without the main loop, so the form need not be
    // open.
    ch->typing = true;
    const std::pair<std::string, std::string> cases[] = {
        {"ab", "a"}, {"aé", "a"}, {"a😀", "a"}, {"日本", "日"}, {"", ""},
    };
    Event backspace{EventKind::KeyDown, SDLK_BACKSPACE, "", 0};
    // The removed characters are 1, 2, 4 and 3 bytes long in UTF-8. Removing a single byte would
    // leave a broken sequence behind; an empty text has to stay empty.
    for (const auto& [before, after] : cases) {
        ch->typed_text = before;
        ch->check_typing(backspace);
        EXPECT_EQ(ch->typed_text, after) << before;
    }
    // Outside typing, neither Backspace nor a letter may change the text.
    ch->typing = false;
    ch->typed_text = "ab";
    ch->check_typing(backspace);
    ch->check_typing(Event{EventKind::KeyDown, SDLK_x, "x", 0});
    EXPECT_EQ(ch->typed_text, "ab") << "the field takes keys only while typing";
}

TEST_F(ChannelTest, ClicksOnTheForm) {
    start();
    // Where the label stands in posting mode; out of it the label is no place to click.
    const SDL_Rect& abibos = ch->brands_textbox[2]->msg_image_rect;
    // Clicked by coordinates, since the label has no click area to look up before the form is
    // open.
    click(SDL_Point{abibos.x + abibos.w / 2, abibos.y + abibos.h / 2});
    EXPECT_EQ(ch->chosen_brand, ch->brands_textbox[0].get()) << "brand labels answer only in posting mode";
    click(kCreate);
    EXPECT_TRUE(ch->posting);
    click(kAbibos);
    EXPECT_EQ(ch->chosen_brand, ch->brands_textbox[2].get());
    // The chosen brand is drawn in red and the others in black, so a new choice has to recolour
    // the old one too.
    EXPECT_EQ(ch->brands_textbox[2]->text_color, (Color{200, 6, 16}));
    EXPECT_EQ(ch->brands_textbox[0]->text_color, (Color{0, 0, 0}));
    click(kTextField);
    EXPECT_TRUE(ch->typing);
    // This point belongs to the field's own drawing: bright red while it takes keys, the darker
    // red when it does not.
    EXPECT_EQ(at({735, 322}), (Rgb{255, 0, 0})) << "the field shows it is typing";
    const SDL_Rect& create = ch->post_button->rect;
    click(SDL_Point{create.x + create.w / 2, create.y + create.h / 2});  // the button answers in posting mode too, and leaves the field
    EXPECT_TRUE(ch->posting);
    EXPECT_FALSE(ch->typing);
    EXPECT_EQ(at({735, 322}), (Rgb{200, 6, 16}));
    click(kBack);
    EXPECT_FALSE(ch->is_open());
    EXPECT_FALSE(ch->posting);
    EXPECT_EQ(ch->chosen_brand, ch->brands_textbox[2].get()) << "the choice survives closing";
}

TEST_F(ChannelTest, LongAndForeignTextsAreKeptWhole) {
    start();
    s->quibbets = 10;
    click(kCreate);
    click(kTextField);
    const std::string text = std::string(30000, 'W') + " 日本語 😀";
    // Set directly, as type() would send the Japanese characters and the emoji byte by byte.
    ch->typed_text = text;
    pass();
    EXPECT_EQ(ch->typed_text, text);
    const std::string& shown = ch->video_text_input->shown_text();
    // A suffix check rather than a fixed text, because how much fits depends on the width of the
    // drawn letters.
    EXPECT_TRUE(text.ends_with(shown)) << "the field shows its end: " << shown;
    click(kSubmit);
    ASSERT_EQ(ch->videos.posted.size(), 1u);
    EXPECT_TRUE(fs::exists(dir->path() / ch->videos.posted[0].second.save_path));
}

TEST_F(ChannelTest, ALongTextShowsItsEndInTheFieldAndPostsWhole) {
    start();
    click(kCreate);
    click(kTextField);
    // A copy, so that the later comparisons measure against the field as it stood with no text in
    // it.
    const SDL_Rect field = ch->video_text_input->rect;
    ch->typed_text.clear();
    pass();
    // The screen with an empty field, copied because later passes draw over the window's surface.
    // It is the reference for every check that nothing spills out of the field.
    const SurfacePtr empty(SDL_DuplicateSurface(m->surface));
    // Right of the field, on its row: the paper, whatever the text.
    const SDL_Rect beside{right_of(field), field.y, right_of(kAppPane) - right_of(field), field.h};
    struct Case {
        std::string text;
        bool fits;
    };
    // One text that fits, one somewhat too long for the field, and one of 30000 wide letters with
    // multi-byte characters near its end.
    const std::vector<Case> cases{
        {"cats", true},
        {std::string(45, 'w') + " the end", false},
        {std::string(30000, 'W') + " 日本語 😀 end", false},
    };
    for (const Case& c : cases) {
        const std::string what = c.text.substr(0, 10) + "... (" + std::to_string(c.text.size()) + " bytes)";
        ch->typed_text = c.text;
        pass();
        const TextBox& input = *ch->video_text_input;
        const SDL_Rect& shown = input.msg_image_rect;
        const std::string& drawn = input.shown_text();
        ASSERT_FALSE(drawn.empty()) << what;
        // Compares the tail of the text having the drawn length, so the field must show an
        // unbroken end of the text, not a shortened or altered one.
        EXPECT_EQ(c.text.substr(c.text.size() - drawn.size()), drawn) << what << ": the field shows the text's end";
        if (c.fits) {
            EXPECT_EQ(drawn, c.text) << what;
            EXPECT_EQ(shown.x, field.x) << what << ": a short text from the field's left edge, as ever";
        } else {
            // The bound keeps the drawn part near the field's width however long the text is: of
            // some 30000 characters fewer than 100 bytes are rendered.
            EXPECT_LT(drawn.size(), 100u) << what << ": no more of it than fills the field";
            // The rendered piece starts left of the field and is cut there, so its end, where the
            // typing goes on, is what stays visible.
            EXPECT_LT(shown.x, field.x) << what;
        }
        EXPECT_LE(right_of(shown) + 3, right_of(field)) << what << ": the caret's room after it";
        EXPECT_TRUE(test::same_pixels(m->surface, empty.get(), beside)) << what << ": nothing drawn past the field";
        // The caret, at the first half of a second, right after the text and inside the field.
        ch->draw_effect_frame(std::floor(seams.clock.t) + 2);
        // One pixel right of the text at mid-height has to be black, which is the caret itself.
        EXPECT_EQ(at({right_of(shown) + 1, field.y + field.h / 2}), (Rgb{0, 0, 0})) << what;
        EXPECT_TRUE(test::same_pixels(m->surface, empty.get(), beside)) << what << ": the caret too";
    }
    // What is posted and scored is the whole text: its first word is a keyword.
    s->quibbets = 10;
    seams.rng.wholes = {10, 200, 30, 0, 4, 2, 0, 4, 2};
    // Two hundred letters push the keyword out of the visible part, so a score taken from the
    // shown text would miss it.
    ch->typed_text = "poop " + std::string(200, 'x') + " end";
    pass();
    click(kSubmit);
    ASSERT_EQ(ch->videos.posted.size(), 1u);
    EXPECT_EQ(ch->videos.posted[0].second.points, 1) << "\"poop\" at level 0, far left of what the field showed";
}

TEST_F(ChannelTest, FrameMovesPendingSubscribersAndShowsTotals) {
    store({{"123456", "crapple", 10, {1, 2, 3}, 3}});
    start();
    s->likes = 4;
    s->views = 9;
    // One frame moves the 3 pending subscribers to the total and sets the video's own count to 0;
    // without the reset they would be added again on each frame.
    pass();
    EXPECT_EQ(s->subscribers, 3);
    EXPECT_EQ(ch->videos.posted[0].second.new_subscribers, 0);
    EXPECT_EQ(ch->stat_counter->shown_text(), "Subscribers: 3   Likes: 4   Views: 9");
}

// ---------------------------------------------------------------- expiry

TEST_F(ChannelTest, OldVideosExpireOnePerFrameOldestFirst) {
    // Two videos are past the limit of 600 seconds at once, so the passes show that one goes per
    // frame, the oldest first.
    store({{"000001", "pingles", 700, {255, 0, 0}}, {"000002", "poopsi", 650, {0, 255, 0}},
           {"000003", "abibos", 10, {0, 0, 255}}});
    start();
    EXPECT_EQ(to_text(stock("poopsi").chance_rise), "52.5");
    pass();
    EXPECT_EQ(ids(), (std::vector<std::string>{"000002", "000003"}));
    // With the first entry gone the others move down one place, so the index goes from 2 to 1 and
    // stays on the same video.
    EXPECT_EQ(ch->shown_video_index, 1);
    pass();
    EXPECT_EQ(ids(), std::vector<std::string>{"000003"});
    EXPECT_EQ(to_text(stock("poopsi").chance_rise), "50") << "its stock loses the push";
    EXPECT_EQ(at(kVideoSpot), (Rgb{0, 0, 255}));
    pass();
    EXPECT_EQ(ids(), std::vector<std::string>{"000003"});
    // The pictures go with the save that stops listing their videos.
    EXPECT_EQ(post_files(), (std::vector<std::string>{"000001.png", "000002.png", "000003.png"}));
    // The save rewrites the map without the two videos and then removes their files. Until then
    // the map on disk still names them and needs their pictures.
    ASSERT_TRUE(s->save());
    EXPECT_EQ(post_files(), std::vector<std::string>{"000003.png"});
}

TEST_F(ChannelTest, AKillAfterAnExpiryLeavesAFolderTheNextStartTakes) {
    store({{"000001", "pingles", 700, {255, 0, 0}}, {"000002", "poopsi", 10, {0, 255, 0}}});
    start();
    pass();
    ASSERT_EQ(ids(), std::vector<std::string>{"000002"});
    // Killed here: nothing saved since. The saved map still names both
    // pictures, and both are there.
    const std::string saved = dir->read("data/videos.json");
    // Destroying the game writes nothing to the map, so the next start sees the folder as a kill
    // would have left it.
    m.reset();
    start();
    EXPECT_EQ(ids(), (std::vector<std::string>{"000001", "000002"})) << saved;
    pass();
    EXPECT_EQ(ids(), std::vector<std::string>{"000002"}) << "it expires again";
}

TEST_F(ChannelTest, AnExpiredPictureStaysWhileTheSaveOfTheMapFails) {
    store({{"000001", "pingles", 700, {255, 0, 0}}, {"000002", "poopsi", 10, {0, 255, 0}}});
    start();
    pass();
    // A folder where the map should go: its replace fails.
    fs::remove(dir->path() / "data/videos.json");
    // A file cannot be renamed over a directory, so the save of the map fails while the rest of
    // the folder stays writable.
    fs::create_directory(dir->path() / "data/videos.json");
    EXPECT_FALSE(s->save());
    // The last map saved may still list both videos, so a failed save must not delete either
    // picture.
    EXPECT_EQ(post_files(), (std::vector<std::string>{"000001.png", "000002.png"}));
    fs::remove(dir->path() / "data/videos.json");
    // The removal was only put off: the first save that succeeds carries it out.
    ASSERT_TRUE(s->save());
    EXPECT_EQ(post_files(), std::vector<std::string>{"000002.png"});
}

TEST_F(ChannelTest, AnIdDrawnAgainKeepsItsNewPicture) {
    store({{"000001", "pingles", 700, {255, 0, 0}}});
    start();
    pass();
    ASSERT_TRUE(ch->videos.posted.empty());
    // A post that drew the expired id again before any save.
    VideoRecord r;
    r.save_path = post_picture_path("000001");
    r.posted = seams.clock.t;
    r.brand = "poopsi";
    // The id is now both expired and alive. The save has to go by the living videos, or it would
    // delete a picture that the new map names.
    ch->videos.posted.emplace_back("000001", r);
    ASSERT_TRUE(s->save());
    EXPECT_EQ(post_files(), std::vector<std::string>{"000001.png"});
}

TEST_F(ChannelTest, AtStartPicturesNoVideoOwnsAreRemovedAndOnlyThose) {
    store({{"000002", "poopsi", 10, {0, 255, 0}}});
    write_picture("images/posts/000001.png", {1, 1, 1});  // a post cut short by a kill
    // Names that come close to a post's picture without being exactly six digits and .png: five
    // digits, seven digits, a letter, another ending. The clean-up must pass over them.
    for (const char* keep : {"images/posts/12345.png", "images/posts/0000001.png", "images/posts/notes.txt",
                             "images/posts/00000a.png"})
        dir->write(keep, "player's");
    // The name fits the pattern, but it is a folder and not a file, so it stays as well.
    fs::create_directory(dir->path() / "images/posts/000003.png");
    start();
    EXPECT_EQ(post_files(), (std::vector<std::string>{"0000001.png", "000002.png", "000003.png", "00000a.png",
                                                       "12345.png", "notes.txt"}));
}

TEST_F(ChannelTest, AgeIsRoundedHalfToEven) {
    // Ages are rounded before they are compared with 600: 599.49 becomes 599 and stays, 599.5
    // becomes 600 and goes, 598.5 becomes the even 598 and stays.
    const std::pair<double, bool> cases[] = {{599.49, false}, {599.5, true}, {598.5, false}, {600.0, true}};
    for (const auto& [age, expires] : cases) {
        fresh_folder();
        store({{"000001", "pingles", age, {1, 1, 1}}});
        start();
        // Called directly instead of through pass(), which would also move the clock on by its
        // wait.
        ch->expire_video_and_reweigh_stocks();
        EXPECT_EQ(ch->videos.posted.empty(), expires) << age;
    }
}

TEST_F(ChannelTest, ExpiryDeletesOnlyThePictureNamedByThePostId) {
    // Entry 0 is the player's to edit: it must never choose what is deleted.
    fs::path outside = dir->path().parent_path() / (dir->path().filename().string() + "-victim.txt");
    {
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before the game starts.
        std::ofstream(outside) << "keep me";
    }
    store({{"000001", "pingles", 900, {1, 1, 1}}, {"000002", "pingles", 800, {1, 1, 1}},
           {"000003", "pingles", 700, {1, 1, 1}}});
    Json map = read_json_file("data/videos.json");
    // The three edited paths lead out of the folder by a relative path, out of it by an absolute
    // one, and to a game file inside it.
    map["000001"][0] = "../" + outside.filename().string();
    map["000002"][0] = outside.string();
    map["000003"][0] = "data/keywords.json";
    dir->write("data/videos.json", to_json(map));
    start();
    // One pass for each of the three videos, since only one expires per frame.
    pass();
    pass();
    pass();
    EXPECT_TRUE(ch->videos.posted.empty());
    ASSERT_TRUE(s->save());
    // The pictures are still removed, because their names are made from the ids and not from the
    // edited entries.
    EXPECT_TRUE(post_files().empty());
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(dir->exists("data/keywords.json"));
    // This file lies beside the game folder, so the test has to clear it away itself.
    fs::remove(outside);
}

TEST_F(ChannelTest, AFolderSwappedForALinkDuringPlayIsNeitherWrittenNorDeletedThrough) {
    // Once the picture folder itself is the link, and once its parent, so a check of the last
    // folder alone would not be enough.
    for (const std::string linked : {"images/posts", "images"}) {
        fresh_folder();
        store({{"000001", "pingles", 700, {1, 1, 1}}});
        start();
        // The player's own folder, with a file named as the expiring picture.
        const fs::path elsewhere = dir->path().string() + "-elsewhere";
        // The real folder is moved aside and a link to it takes its name, so each old path still
        // resolves, now to a place outside the game.
        fs::rename(dir->path() / linked, elsewhere);
        fs::create_directory_symlink(elsewhere, dir->path() / linked);
        const fs::path pictures = linked == "images" ? elsewhere / "posts" : elsewhere;
        fs::remove(pictures / "000001.png");
        std::ofstream(pictures / "000001.png") << "the player's";
        const auto listing = [&] {
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(pictures)) names.push_back(e.path().filename());
            return names;
        };
        pass();
        ASSERT_TRUE(ch->videos.posted.empty()) << linked;
        // The result is ignored on purpose: what counts is that the player's file is still there
        // with its content.
        s->save();
        s->quibbets = 10;
        click(kCreate);
        click(kSubmit);
        EXPECT_TRUE(ch->videos.posted.empty()) << linked;
        EXPECT_EQ(s->quibbets.value(), 10) << linked << ": the fee is given back";
        EXPECT_NE(game_error().find(linked + " is a link"), std::string::npos) << linked << ": " << game_error();
        // One listing covers both dangers: the expired picture was not deleted through the link,
        // and the new post wrote nothing through it.
        EXPECT_EQ(listing(), std::vector<std::string>{"000001.png"}) << linked;
        std::ifstream kept(pictures / "000001.png");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the player's") << linked;
        // Removing a link leaves its target alone, so the folder behind it needs its own removal.
        fs::remove(dir->path() / linked);
        fs::remove_all(elsewhere);
    }
}

// A disk that fills up while a post's picture is written.
struct FullDiskOps final : FileOps {
    // Fails each write as a full disk would, reporting it through errno; the other operations stay
    // those of FileOps.
    ssize_t write(int, const void*, size_t) override {
        errno = ENOSPC;
        return -1;
    }
};

TEST_F(ChannelTest, APictureTheDiskRefusesIsNamedOnceInItsMessage) {
    fresh_folder();
    start();
    s->quibbets = 10;
    FullDiskOps full;
    // The replacement applies to the whole program and points at a local object, so it is taken
    // back below before that object ends. No ASSERT stands between, since leaving early would keep
    // the dangling pointer in use.
    use_file_ops(&full);
    testing::internal::CaptureStderr();
    click(kCreate);
    click(kSubmit);
    const std::string said = testing::internal::GetCapturedStderr();
    use_file_ops(nullptr);
    EXPECT_TRUE(ch->videos.posted.empty());
    EXPECT_EQ(s->quibbets.value(), 10) << "the fee is given back";
    const std::string shown = game_error();
    const size_t at = shown.find("images/posts/");
    ASSERT_NE(at, std::string::npos) << shown;
    // The id is not scripted here, so the name is cut out of the message by length: each id has
    // six digits, so each such path is as long as this sample.
    const std::string picture = shown.substr(at, std::string("images/posts/123456.png").size());
    // Searching from one past the first match finds a second mention of the same path, which must
    // not exist.
    EXPECT_EQ(shown.find(picture, at + 1), std::string::npos) << "the picture named twice: " << shown;
    EXPECT_NE(shown.find(picture + ": cannot be saved, writing failed (No space left on device)"), std::string::npos)
        << shown;
    // The same message must also reach standard error, not just the screen.
    EXPECT_NE(said.find(shown), std::string::npos) << said;
}

// ---------------------------------------------------------------- start-up

TEST_F(ChannelTest, HostileVideoMapsStopTheStartUntouched) {
    // A sound record, so the cases with a bad id can fail only because of the id. Its entries are
    // counted from 0: picture path at 0, pending subscribers at 1, score at 3, views at 4, range
    // at 5, posting time at 6 and brand at 7.
    const std::string good = R"(["images/posts/123456.png", 0, 0, 6, 3, [0, 6, 6, 12], 1799999990.5, "poopsi"])";
    // Joins plain text instead of using the JSON writer, so ids and records that are malformed
    // reach the file exactly as written.
    const auto with = [&](const std::string& id, const std::string& rec) { return "{\"" + id + "\": " + rec + "}"; };
    struct Case {
        const char* name;
        std::string content;
        const char* says = "";  // besides the file's name
    };
    // The numbers try two different limits: 9223372036854775808 does not fit a signed 64-bit
    // integer, while 9223372036854775807 does and still lies outside the allowed 1000000000000000.
    // The literal with the bad byte is split in two because a hex escape would otherwise take in
    // the digits after it.
    const Case cases[] = {
        {"id climbing out", with("../../x", good)},
        {"id with a slash", with("12/456", good)},
        {"five digits", with("12345", good)},
        {"seven digits", with("1234567", good)},
        {"letter in the id", with("12a456", good)},
        {"other digits", with("١٢٣٤٥٦", good)},
        {"seven entries", with("123456", R"(["images/posts/123456.png", 0, 0, 6, 3, [0, 6, 6, 12], 1.5])")},
        {"nine entries", with("123456", R"(["a", 0, 0, 6, 3, [0, 6, 6, 12], 1.5, "poopsi", 1])")},
        {"text count", with("123456", R"(["a", "0", 0, 6, 3, [0, 6, 6, 12], 1.5, "poopsi"])")},
        {"real score", with("123456", R"(["a", 0, 0, 6.5, 3, [0, 6, 6, 12], 1.5, "poopsi"])")},
        {"short range", with("123456", R"(["a", 0, 0, 6, 3, [0, 6, 6], 1.5, "poopsi"])")},
        {"text time", with("123456", R"(["a", 0, 0, 6, 3, [0, 6, 6, 12], "now", "poopsi"])")},
        {"number brand", with("123456", R"(["a", 0, 0, 6, 3, [0, 6, 6, 12], 1.5, 7])")},
        {"null path", with("123456", R"([null, 0, 0, 6, 3, [0, 6, 6, 12], 1.5, "poopsi"])")},
        {"record not a list", with("123456", "{}")},
        {"a list of videos", "[" + good + "]"},
        {"cut off", with("123456", "[\"images/posts/123456.png\", 0")},
        {"subscribers at 2^63", with("123456", R"(["a", 9223372036854775808, 0, 6, 3, [0, 6, 6, 12], 1.5, "poopsi"])"),
         "video \"123456\": entry 1 is 9223372036854775808, outside"},
        {"subscribers at -2^63", with("123456", R"(["a", -9223372036854775808, 0, 6, 3, [0, 6, 6, 12], 1.5, "poopsi"])"),
         "entry 1 is -9223372036854775808, outside"},
        {"views at the top", with("123456", R"(["a", 0, 0, 6, 9223372036854775807, [0, 6, 6, 12], 1.5, "poopsi"])"),
         "entry 4 is 9223372036854775807, outside -1000000000000000..1000000000000000"},
        {"range past the bound", with("123456", R"(["a", 0, 0, 6, 3, [0, 6, 6, 1000000000000001], 1.5, "poopsi"])"),
         "entry 5[3] is 1000000000000001"},
        {"huge time", with("123456", R"(["a", 0, 0, 6, 3, [0, 6, 6, 12], 1e999, "poopsi"])")},
        {"bad UTF-8 in the id", with("12\xff" "456", good), "\\xFF"},
        {"an id of 20000 characters", with(std::string(20000, '7'), good), "(20000 bytes)"},
    };
    for (const auto& [name, content, says] : cases) {
        fresh_folder();
        dir->write("data/videos.json", content);
        // The picture exists, so the start cannot stop over a missing file instead of the faulty
        // map.
        write_picture("images/posts/123456.png", {1, 1, 1});
        try {
            // Constructed here rather than through start(), because the constructor itself has to
            // throw.
            Main main;
            ADD_FAILURE() << name << ": started";
        } catch (const GameError& e) {
            const std::string msg = e.what();
            EXPECT_NE(msg.find("data/videos.json"), std::string::npos) << name << ": " << msg;
            EXPECT_NE(msg.find(says), std::string::npos) << name << ": " << msg;
            // Escaping changes only invalid bytes, so a message equal to its escaped form was
            // valid UTF-8 already.
            EXPECT_EQ(escape_invalid_utf8(msg), msg) << name << ": the message is not clean UTF-8";
            // An id of 20000 characters must therefore be shortened in the message, not quoted
            // whole.
            EXPECT_LT(msg.size(), 200u) << name << ": a message the player can read whole";
        }
        EXPECT_EQ(dir->read("data/videos.json"), content) << name;
    }
}

// The copies of the map kept when videos were left out of it.
std::vector<fs::path> kept_maps(const fs::path& folder) {
    // Looks in the data folder for the copies by the start of their name; the rest of the name
    // differs from copy to copy, so tests count them or read it from here.
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder / "data"))
        if (e.path().filename().string().starts_with("videos.json.before-")) out.push_back(e.path());
    return out;
}

TEST_F(ChannelTest, AtStartVideosWithoutPicturesAreLeftOutAndTheMapKept) {
    store({{"000001", "poopsi", 30, {1, 1, 1}}, {"000002", "pingles", 20, {2, 2, 2}}, {"000003", "abibos", 10, {3, 3, 3}}});
    // The middle video loses its picture, so the result shows that its neighbours on both sides
    // keep their places.
    fs::remove(dir->path() / "images/posts/000002.png");
    const std::string before = dir->read("data/videos.json");
    start();
    EXPECT_EQ(ids(), (std::vector<std::string>{"000001", "000003"}));
    const auto copies = kept_maps(dir->path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(dir->read("data/" + copies[0].filename().string()), before) << "the list as it was, for the player";
    EXPECT_EQ(read_json_file("data/videos.json").size(), 2u) << "the next start loads whole";
    for (const std::string& word : std::vector<std::string>{"000002", "left out", "gone", copies[0].filename().string()})
        EXPECT_NE(game_error().find(word), std::string::npos) << word << " in: " << game_error();
    EXPECT_EQ(post_files(), (std::vector<std::string>{"000001.png", "000003.png"}));
    pass();
    EXPECT_EQ(test::pixel(m->surface, kVideoSpot.x, kVideoSpot.y), (Rgb{3, 3, 3})) << "the newest is shown";
    // A second start on the repaired map must find nothing to leave out and so make no second
    // copy.
    m.reset();
    start();
    EXPECT_EQ(ids(), (std::vector<std::string>{"000001", "000003"}));
    EXPECT_EQ(kept_maps(dir->path()).size(), 1u) << "nothing more is left out";
}

TEST_F(ChannelTest, APictureGoneDuringPlayCostsItsVideoOnly) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
        const char* says;
    };
    // Each case pairs one way of spoiling the picture with words its message must hold. The last
    // one keeps a sound header and half of the data, so it gets past a check of the header and
    // fails only when the picture is decoded.
    const Case cases[] = {
        {"removed", [](const fs::path& p) { fs::remove(p); }, "000001.png"},
        {"not a picture", [](const fs::path& p) { std::ofstream(p, std::ios::trunc) << "not a PNG"; }, "is not a PNG"},
        {"a folder", [](const fs::path& p) { fs::remove(p), fs::create_directory(p); }, "is a folder"},
        {"a FIFO", [](const fs::path& p) { fs::remove(p), ::mkfifo(p.c_str(), 0644); }, "is not a regular file"},
        {"a vast picture",
         [](const fs::path& p) { std::ofstream(p, std::ios::trunc) << test::grey_png(8000, 5001, false); },
         "8000 x 5001"},
        {"cut short behind a sound header",
         [](const fs::path& p) {
             const std::string whole = test::grey_png(500, 500);
             std::ofstream(p, std::ios::trunc | std::ios::binary) << whole.substr(0, whole.size() / 2);
         },
         "cannot be read as a picture"},
    };
    for (const auto& c : cases) {
        fresh_folder();
        store({{"000001", "poopsi", 30, {1, 1, 1}}, {"000002", "pingles", 20, {2, 2, 2}}});
        start();
        // Draws the newest video, so the picture of 000001 has not been needed when the damage is
        // done.
        pass();
        c.damage(dir->path() / "images/posts/000001.png");
        // Another video's picture never makes a post fail.
        s->quibbets = 10;
        // The six digits after the leading three give the id 000009.
        seams.rng.wholes = {10, 200, 30, 0, 0, 0, 0, 0, 9};
        click(kCreate);
        click(kSubmit);
        ASSERT_EQ(ids(), (std::vector<std::string>{"000001", "000002", "000009"})) << c.name;
        EXPECT_EQ(s->quibbets.value(), 0) << c.name;
        // Shown, it is left out with a message; the list shows the newest.
        key(SDLK_LEFT);
        EXPECT_EQ(ids(), (std::vector<std::string>{"000002", "000009"})) << c.name;
        // Left wraps from index 2 to 0, where the damaged video stands. Once it is left out, two
        // videos remain and the newest of them is at 1.
        EXPECT_EQ(ch->shown_video_index, 1) << c.name;
        EXPECT_NE(game_error().find("video 000001 was left out"), std::string::npos) << c.name << ": " << game_error();
        EXPECT_NE(game_error().find(c.says), std::string::npos) << c.name << ": " << game_error();
        ASSERT_EQ(kept_maps(dir->path()).size(), 1u) << c.name;
        // symlink_status() looks at the path itself, whatever kind of thing is there. Only the
        // case that removed the picture may find nothing; in the others the game must not delete
        // what took its place.
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir->path() / "images/posts/000001.png")) == (c.name != std::string("removed")))
            << c.name << ": what is in the picture's place stays";
        // The copy was made before the video was left out, so it still lists it, while the map
        // itself is down to two.
        EXPECT_NE(dir->read("data/" + kept_maps(dir->path())[0].filename().string()).find("000001"), std::string::npos) << c.name;
        EXPECT_EQ(read_json_file("data/videos.json").size(), 2u) << c.name;
        key(SDLK_LEFT);
        EXPECT_EQ(ch->shown_video_index, 0) << c.name;
        EXPECT_EQ(test::pixel(m->surface, kVideoSpot.x, kVideoSpot.y), (Rgb{2, 2, 2})) << c.name;
    }
}

TEST_F(ChannelTest, OnlyTheShownPictureIsRead) {
    std::vector<Stored> many;
    for (int k = 1; k <= 30; ++k) {
        std::string id = std::to_string(k);
        // Pads the number with zeros to the six digits an id needs: 7 becomes 000007. Ages fall
        // from 99 to 70 seconds, so number 30 is the newest, and each colour repeats the number.
        many.push_back({std::string(6 - id.size(), '0') + id, "poopsi", 100.0 - k, {k, k, k}});
    }
    store(many);
    // Pictures that would not load: none is read until it is shown.
    for (int k = 1; k < 30; ++k) dir->write(post_picture_path(many[static_cast<size_t>(k - 1)].id), "not a PNG");
    start();
    pass();
    // All 30 are kept although 29 have unreadable pictures: the start does not look into them, and
    // the limit of ten concerns new posts, not a stored map.
    EXPECT_EQ(ch->videos.posted.size(), 30u);
    EXPECT_EQ(test::pixel(m->surface, kVideoSpot.x, kVideoSpot.y), (Rgb{30, 30, 30}));
    EXPECT_TRUE(game_error().empty()) << game_error();
}

}  // namespace
}  // namespace qc
