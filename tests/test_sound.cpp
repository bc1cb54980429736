// The game's sound: which effect each action asks for (through the seam, no
// device), the mixer itself on SDL's dummy driver and with no driver at all,
// and the effect files the build makes.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/sound.h"
#include "screens/apps/dozize_app.h"
#include "screens/apps/like_sub_hack_app.h"
#include "screens/apps/stock_app.h"
#include "screens/game.h"
#include "screens/settings_screen.h"
#include "shell/desktop_host.h"
#include "places.h"
#include "test_support.h"

namespace qc {
namespace {


// A started game of its own for each case, on the seams.
struct Played {
    // Members are built from top to bottom and destroyed in reverse. The seams and the game folder
    // therefore exist before Main is constructed and outlast it; moving Main above them would
    // break that.
    test::Seams seams;
    test::GameDir dir;
    Main m;
    Game& game = *m.game;
    Progress& s = m.progress;
    void click(SDL_Point p) {
        test::push_click(m.window, p.x, p.y);
        run_pass(m);
    }
    void click(const char* place) { click(test::point_of(m, place)); }
    // The app is listed as bought and put straight into the pane, so neither its price nor the
    // bear's level matters and no buying sound is asked for.
    void open(App& app) {
        app.progress->apps_open_this_run.push_back(app.app_name);
        test::open_in_pane(game, app);
        run_pass(m);  // lays the app's labels out
    }
    // Returned by reference, so a test can clear the list between its setup and the action it
    // measures.
    std::vector<Sound>& played() { return seams.sounds.played; }
};

// Lists are compared as text so that a failure shows names instead of enum numbers: Click and Feed
// become "[click, feed]", an empty list "[]".
std::string names(const std::vector<Sound>& sounds) {
    std::string out;
    for (Sound s : sounds) out += std::string(out.empty() ? "" : ", ") + std::string(sound_name(s));
    return "[" + out + "]";
}

// The setup may be null, the action may not. An empty expected list is a real expectation: the
// action must ask for no sound at all.
struct Action {
    const char* what;
    std::function<void(Played&)> setup;  // its sounds do not count
    std::function<void(Played&)> act;
    std::vector<Sound> expected;
};

// Each row plays in a new game: setup, clear the record, act, then compare the whole list in
// order. An extra sound fails a row just as a missing one does. The level-up row expects LevelUp
// alone, so it replaces the feeding sound and does not follow it.
TEST(SoundRequests, EachActionAsksForItsOwnEffect) {
    const auto stock_row = [](Played& p, long long value, long long quibbets) {
        StockApp& market = *p.game.apps->stocks;
        p.open(market);
        // All stocks get the same value, so the row clicked does not matter for the price: at 500,
        // a purse of 1000 is enough and one of 100 is refused.
        for (auto& stock : market.stocks) stock->value = value;
        p.s.quibbets = Num(quibbets);
    };
    const auto booster = [](Played& p, long long quibbets) {
        p.open(*p.game.apps->booster);
        p.s.quibbets = Num(quibbets);
    };
    const auto form = [](Played& p, long long quibbets) {
        DoZizeApp& channel = *p.game.apps->channel;
        p.open(channel);
        // The form is opened by its flag after the app is shown, and the extra pass comes before a
        // row looks up the submit button. The quibbets are set last, so the amount is exact when
        // the click comes.
        channel.posting = true;
        channel.typed_text = "bear";
        run_pass(p.m);
        p.s.quibbets = Num(quibbets);
    };
    const std::vector<Action> actions{
        {"a click on the quibbet", nullptr, [](Played& p) { p.click("quibbet"); }, {Sound::Click}},
        {"a feeding", [](Played& p) { p.s.quibbets = Num(1000); }, [](Played& p) { p.click("bear"); },
         {Sound::Feed}},
        {"a level-up",
         [](Played& p) {
             p.s.quibbets = Num(1000);
             // Nine feedings done, so the click gives the tenth, which is the level-up.
             p.s.t_bear_fed = 9;
         },
         [](Played& p) { p.click("bear"); }, {Sound::LevelUp}},
        {"a feeding refused", [](Played& p) { p.s.quibbets = Num(0); }, [](Played& p) { p.click("bear"); },
         {Sound::Refused}},
        {"an app bought", [](Played& p) { p.s.quibbets = Num(100); },
         [](Played& p) { p.click("DoZize"); }, {Sound::BuyApp}},
        {"an app too dear", [](Played& p) { p.s.quibbets = Num(5); },
         [](Played& p) { p.click("DoZize"); }, {Sound::Refused}},
        {"an app above the bear's level", [](Played& p) { p.s.quibbets = Num(5000); },
         [](Played& p) { p.click("Sub and Like Hack"); }, {Sound::Refused}},
        {"a bought app opened", [](Played& p) { p.game.progress->apps_open_this_run.push_back(kBoosterName); },
         [](Played& p) { p.click("Sub and Like Hack"); }, {}},
        {"a subscriber bought", [&](Played& p) { booster(p, 100000); },
         [](Played& p) { p.click(middle(p.game.apps->booster->sub_button->rect)); }, {Sound::BuySubscriber}},
        {"a like bought", [&](Played& p) { booster(p, 100000); },
         [](Played& p) { p.click(middle(p.game.apps->booster->like_button->rect)); }, {Sound::BuyLike}},
        {"a quibbet per click bought", [&](Played& p) { booster(p, 100000); },
         [](Played& p) { p.click(middle(p.game.apps->booster->ppc_button->rect)); }, {Sound::BuyPerClick}},
        {"the keywords bought", [&](Played& p) { booster(p, 100000); },
         [](Played& p) { p.click(middle(p.game.apps->booster->keyword_show->msg_image_rect)); }, {Sound::BuyKeywords}},
        {"a subscriber too dear", [&](Played& p) { booster(p, 3); },
         [](Played& p) { p.click(middle(p.game.apps->booster->sub_button->rect)); }, {Sound::Refused}},
        {"a like too dear", [&](Played& p) { booster(p, 3); },
         [](Played& p) { p.click(middle(p.game.apps->booster->like_button->rect)); }, {Sound::Refused}},
        {"the keywords too dear", [&](Played& p) { booster(p, 3); },
         [](Played& p) { p.click(middle(p.game.apps->booster->keyword_show->msg_image_rect)); }, {Sound::Refused}},
        {"a video posted", [&](Played& p) { form(p, 1000); },
         [](Played& p) { p.click(middle(p.game.apps->channel->submit_button->rect)); }, {Sound::PostVideo}},
        {"a video too dear", [&](Played& p) { form(p, 3); },
         [](Played& p) { p.click(middle(p.game.apps->channel->submit_button->rect)); }, {Sound::Refused}},
        {"a stock bought", [&](Played& p) { stock_row(p, 500, 1000); },
         [](Played& p) { p.click(middle(p.game.apps->stocks->buy_stock_btns[1]->msg_image_rect)); },
         {Sound::BuyStock}},
        {"a stock too dear", [&](Played& p) { stock_row(p, 500, 100); },
         [](Played& p) { p.click(middle(p.game.apps->stocks->buy_stock_btns[1]->msg_image_rect)); },
         {Sound::Refused}},
        {"a stock sold",
         [&](Played& p) {
             // The purchase belongs to the setup, and its sound is cleared with the rest. The same
             // button then sells the stock, which is why the action repeats the same click.
             stock_row(p, 500, 1000);
             p.click(middle(p.game.apps->stocks->buy_stock_btns[1]->msg_image_rect));
         },
         [](Played& p) { p.click(middle(p.game.apps->stocks->buy_stock_btns[1]->msg_image_rect)); },
         {Sound::SellStock}},
        {"the market reset", [&](Played& p) { stock_row(p, 500, 5000); },
         [](Played& p) { p.click(middle(p.game.apps->stocks->reset_btn->msg_image_rect)); }, {Sound::ResetMarket}},
        {"a chart opened", [&](Played& p) { stock_row(p, 500, 5000); },
         [](Played& p) {
             // Only the event: the chart itself would open, modal, in the next frame.
             StockApp& market = *p.game.apps->stocks;
             test::push_click(p.m.window, middle(market.stock_btns[2]->rect).x, middle(market.stock_btns[2]->rect).y);
             // Handling the events without a full pass stops before the chart's own modal loop
             // could start. The flag shows that the request was made, and it is cleared so that
             // nothing acts on it later.
             p.m.take_events();
             EXPECT_TRUE(market.stocks[2]->chart_wanted);
             market.stocks[2]->chart_wanted = false;
         },
         {Sound::OpenChart}},
        {"the settings opened", nullptr, [](Played& p) { p.click(middle(p.game.menu.gear->rect)); }, {}},
        {"the volume raised: a click to hear it", [](Played& p) { p.click(middle(p.game.menu.gear->rect)); },
         [](Played& p) { p.click(middle(p.game.apps->settings_screen->volume->up->rect)); }, {Sound::Click}},
        {"M", nullptr, [](Played& p) { test::push_key(SDLK_m, "m"), run_pass(p.m); }, {}},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.what);
        Played p;
        if (a.setup) a.setup(p);
        // Opening apps and buying in the setup may ask for sounds of their own; only what follows
        // counts.
        p.played().clear();
        a.act(p);
        EXPECT_EQ(names(p.played()), names(a.expected));
    }
}

// Runs `step` at each frame's pause of the round-end screens (they pause once a frame).
struct FrameSteps final : Clock {
    explicit FrameSteps(test::FakeClock& c) : base(c) {}
    double now() override { return base.now(); }
    int day_of_month() override { return base.day_of_month(); }
    // The base clock sleeps first, so a step sees the time after the pause. Frames are numbered
    // from 1. The other two calls go straight to the base clock, which must outlive this object.
    void sleep_ms(int ms) override {
        base.sleep_ms(ms);
        if (step) step(++frames);
    }
    test::FakeClock& base;
    int frames = 0;
    std::function<void(int)> step;
};

// One round ends with no golden quibbets, the other with four, which leads to the victory screen.
// The whole record is compared, from the feeding that ends the round to the last page.
TEST(SoundRequests, TheRoundEndSoundsEachTextOnceAndTheVictoryOnce) {
    for (const long long golden : {0LL, 4LL}) {
        SCOPED_TRACE(golden);
        Played p;
        p.s.golden_quibbets = golden;
        p.s.level = 10;
        p.s.level_up = 110;
        p.s.t_bear_fed = 109;
        p.s.bear_feed_cost = 18992;
        p.s.quibbets = 20000;
        p.click("bear");
        ASSERT_FALSE(p.s.game_running);
        FrameSteps steps(p.seams.clock);
        // Each text stays two frames, then the arrow; the victory screen is left by its picture.
        const SDL_Point leave = test::point_of(p.m, golden ? "golden quibbet" : "next");
        // Clicks fall on frames 2, 4, 6 and so on, so a text is on show for two pauses. A sound
        // asked for on each frame instead of once a text would therefore appear twice in the
        // record.
        steps.step = [&](int frame) {
            if (frame % 2 == 0) test::push_click(p.m.window, leave.x, leave.y);
        };
        SDL_WarpMouseInWindow(p.m.window, leave.x, leave.y);
        use_clock(&steps);
        run_round_end(p.m);
        // The stepping clock is local to this round of the loop, so the seam's clock must be back
        // in use before it goes.
        use_clock(&p.seams.clock);
        // Leaving the last screen starts the next round; if it did not, the list below would be
        // that of an unfinished sequence.
        ASSERT_TRUE(p.s.game_running);
        // After the feeding, the ordinary ending has ten sounds: the award is the sixth and the
        // ninth, the others are pages. The victory ending has a single sound after the feeding.
        const Sound page = Sound::RoundEndPage, award = Sound::GoldenAward;
        const std::vector<Sound> expected =
            golden ? std::vector<Sound>{Sound::Feed, Sound::Victory}
                   : std::vector<Sound>{Sound::Feed, page, page, page, page, page, award, page, page, award, page};
        EXPECT_EQ(names(p.played()), names(expected));
    }
}

TEST(SoundRequests, TheAudioOpensAfterTheFirstFrameAtThePlayersVolume) {
    // What the output saw when it was opened.
    struct Watch final : SoundOutput {
        SDL_Surface* screen = nullptr;
        // The volumes start at -1, so one that was never set cannot pass for the 0 that the muted
        // case expects.
        int volume = -1, opens = 0, volume_at_open = -1;
        std::array<int, 3> pane_at_open{};
        // The volume and one pixel of the window are recorded at the moment of opening. Checking
        // them afterwards proves the order: volume set, frame drawn, then audio opened.
        void open() override {
            ++opens;
            volume_at_open = volume;
            pane_at_open = test::pixel(screen, 399, 5);
        }
        void play(Sound) override {}
        void set_volume(int percent) override { volume = percent; }
    };
    struct Case {
        const char* preferences;
        int volume;
    };
    // Both files hold volume 40. With the sound off the output must open at 0, although the stored
    // volume is not zero.
    for (const Case c : {Case{R"({"sound": true, "volume": 40, "reduced_motion": false})", 40},
                         Case{R"({"sound": false, "volume": 40, "reduced_motion": false})", 0}}) {
        SCOPED_TRACE(c.preferences);
        test::Seams seams;
        test::GameDir dir;
        // Written before Main is built, so that the game starts with these preferences.
        dir.write(kPreferencesFile, c.preferences);
        Main m;
        Watch watch;
        watch.screen = m.surface;
        use_sound_output(&watch);
        EXPECT_EQ(watch.opens, 0) << "nothing opens the audio before the game runs";
        // The quit is queued before the game runs, so run_game returns by itself. The audio must
        // have been opened by then all the same.
        test::push_quit();
        EXPECT_EQ(run_game(m), 0);
        // The watching output is a local object, so the seam's own must be put back before it goes
        // out of scope.
        use_sound_output(&seams.sounds);
        EXPECT_EQ(watch.opens, 1);
        EXPECT_EQ(watch.volume_at_open, c.volume);
        EXPECT_EQ(watch.pane_at_open, (std::array<int, 3>{255, 248, 247})) << "the first frame was drawn first";
    }
}

// ---------------------------------------------------------------- the mixer

// SDL's audio driver for one test, put back after it.
class AudioDriver {
public:
    // SDL reads this variable when its audio starts, so the object must exist before a mixer is
    // opened. The old value is copied at once because setenv may invalidate the pointer that
    // getenv returned.
    explicit AudioDriver(const char* name) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
        ::setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        // An empty string stands for "was not set", so a variable that was set but empty is also
        // removed here.
        if (old_.empty()) ::unsetenv("SDL_AUDIODRIVER");
        else ::setenv("SDL_AUDIODRIVER", old_.c_str(), 1);
    }

private:
    std::string old_;
};

// Counts line ends, so text after the last newline would not be counted as a line.
int lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST(Mixer, PlaysEveryEffectAndNoMoreCopiesOfOneThanItAllows) {
    AudioDriver driver("dummy");
    test::GameDir dir;
    SdlSession sdl;
    Mixer mixer;
    testing::internal::CaptureStderr();
    mixer.open();
    // The capture has to end before the assertions that follow, and an empty text means that no
    // file was reported as missing or unreadable.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "every effect file loads";
    ASSERT_EQ(mixer.state(), Mixer::State::Open);
    mixer.set_volume(100);
    // Paused after each start, what plays stays playing: the counts do not depend on time.
    for (int k = 0; k < 10; ++k) {
        mixer.play(Sound::Click);
        Mix_Pause(-1);
    }
    // SDL_mixer goes on counting a paused channel as playing, so ten starts in a row show the
    // limit itself: seven of them must not add a copy.
    EXPECT_EQ(mixer.playing(Sound::Click), 3) << "a run of clicks is three at a time at most";
    for (int k = 0; k < kSoundCount; ++k) {
        const Sound s = static_cast<Sound>(k);
        if (s == Sound::Click) continue;
        // Stops the paused copies of the effect before, which would otherwise go on holding their
        // channels.
        Mix_HaltChannel(-1);
        for (int n = 0; n < 3; ++n) {
            mixer.play(s);
            Mix_Pause(-1);
        }
        // Three starts must leave one or two copies. The lower bound catches an effect that never
        // plays, the upper one an effect without a limit.
        EXPECT_GE(mixer.playing(s), 1) << sound_name(s);
        EXPECT_LE(mixer.playing(s), 2) << sound_name(s);
    }
    // Silence stops what plays and starts nothing.
    mixer.set_volume(0);
    EXPECT_EQ(mixer.playing(Sound::Click), 0);
    // At volume 0 a request is dropped, not played silently, so no channel is taken.
    mixer.play(Sound::Feed);
    EXPECT_EQ(mixer.playing(Sound::Feed), 0);
    mixer.close();
    EXPECT_EQ(mixer.state(), Mixer::State::Closed);
}

// Each pitch is the effect read at another rate: the resampler must not cut
// its fading tail short, or every repeated click ends in a tick.
TEST(Mixer, EveryPitchOfAnEffectEndsOnSilence) {
    AudioDriver driver("dummy");
    test::GameDir dir;
    SdlSession sdl;
    Mixer mixer;
    mixer.open();
    ASSERT_EQ(mixer.state(), Mixer::State::Open);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // Mix_QuerySpec returns how many times the audio was opened, so 1 also says that the mixer
    // opened it just once. The format it reports is the device's, which may differ from that of
    // the effect files.
    ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
    // The bytes are read as Sint16 below, which would give nonsense in any other format.
    ASSERT_EQ(format, AUDIO_S16SYS);
    for (int k = 0; k < kSoundCount; ++k) {
        const Sound s = static_cast<Sound>(k);
        const auto pitches = mixer.pitches_of(s);
        ASSERT_FALSE(pitches.empty()) << sound_name(s);
        for (size_t p = 0; p < pitches.size(); ++p) {
            const auto* samples = reinterpret_cast<const Sint16*>(pitches[p].data());
            const size_t n = pitches[p].size() / sizeof(Sint16);
            ASSERT_GT(n, 0u) << sound_name(s);
            int last = 0;
            // Looks at the last two sample frames, which in stereo are the last four values. The
            // min keeps the start from wrapping below zero when an effect has fewer values than
            // that.
            for (size_t i = n - std::min<size_t>(n, 2 * static_cast<size_t>(channels)); i < n; ++i)
                last = std::max(last, std::abs(int(samples[i])));
            // The limit works out at 163 of 32767, about half a percent of full scale.
            EXPECT_LT(last, 32767 / 200) << sound_name(s) << ", pitch " << p << ": ends on a tick";
        }
    }
    mixer.close();
}

TEST(Mixer, WithoutADeviceTheGameIsSilentAfterOneLine) {
    // A driver name that SDL does not know makes the opening fail on any machine, with a sound
    // card or without.
    AudioDriver driver("no-such-audio-driver");
    test::GameDir dir;
    SdlSession sdl;
    Mixer mixer;
    testing::internal::CaptureStderr();
    mixer.open();
    // Requests to a mixer that failed to open must do nothing and print nothing, since the single
    // line allowed was used by open().
    for (int k = 0; k < kSoundCount; ++k) mixer.play(static_cast<Sound>(k));
    mixer.set_volume(30);
    mixer.open();  // never tried again
    mixer.play(Sound::Click);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines(said), 1) << said;
    EXPECT_NE(said.find("no sound"), std::string::npos) << said;
    EXPECT_EQ(mixer.state(), Mixer::State::Failed);
    EXPECT_FALSE(mixer.has_device());
    EXPECT_EQ(mixer.playing(Sound::Click), 0);
    // A failed opening must not leave SDL's audio subsystem initialised behind it.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the audio is left as it was found";
}

// ALSA's search for a device is its own business: on a machine without a sound card the player's
// terminal gets the game's one line, not ALSA's nine. (With a card the device opens and nothing is said.)
TEST(Mixer, ALSAsOwnSearchForADeviceIsNotPrinted) {
    AudioDriver driver("alsa");
    test::GameDir dir;
    SdlSession sdl;
    Mixer mixer;
    testing::internal::CaptureStderr();
    mixer.open();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
    // At most one line, because the result depends on the machine: none if a device opens, the
    // game's own line if not.
    EXPECT_LE(lines(said), 1) << said;
    mixer.close();
}

// The same empty folder is tried with a working driver and with an unknown one, to show that the
// missing files are reported even when there is no device to play them on.
TEST(Mixer, AFolderWithoutItsSoundsNamesThemOnceDeviceOrNot) {
    for (const char* driver_name : {"dummy", "no-such-audio-driver"}) {
        AudioDriver driver(driver_name);
        test::GameDir dir;
        // remove_all does not follow symbolic links, so if "sounds" is a link, only the link goes
        // and its target stays.
        std::filesystem::remove_all(dir.path() / "sounds");
        SdlSession sdl;
        Mixer mixer;
        testing::internal::CaptureStderr();
        mixer.open();
        // Asking for a missing effect must not add a line to what open() already said.
        mixer.play(Sound::Click);
        const std::string said = testing::internal::GetCapturedStderr();
        const bool device = std::string(driver_name) == "dummy";
        // One line names all the missing files together; without a device the line about that
        // comes on top.
        EXPECT_EQ(lines(said), device ? 1 : 2) << driver_name << ": " << said;
        EXPECT_EQ(mixer.has_device(), device) << driver_name;
        EXPECT_NE(said.find(std::to_string(kSoundCount) + " sound files are missing, those sounds stay silent: "),
                  std::string::npos) << said;
        // The count in the message is not enough: the path of each effect must be in the text, so
        // the player can see which files to restore.
        for (int k = 0; k < kSoundCount; ++k)
            EXPECT_NE(said.find(sound_path(sound_name(static_cast<Sound>(k)))), std::string::npos) << said;
        mixer.close();
    }
}

TEST(Mixer, AMissingOrBadEffectFileSilencesThatEffectOnly) {
    AudioDriver driver("dummy");
    test::GameDir dir;
    // The folder is replaced by a real directory with links to the proper files, so that two
    // effects can be spoiled without touching the assets. "feed" is left out and "click" gets a
    // file that is no sound.
    std::filesystem::remove_all(dir.path() / "sounds");
    std::filesystem::create_directory(dir.path() / "sounds");
    for (int k = 0; k < kSoundCount; ++k) {
        const std::string name(sound_name(static_cast<Sound>(k)));
        if (name != "click" && name != "feed")
            std::filesystem::create_symlink(std::filesystem::path(QC_ASSET_DIR) / "sounds" / (name + ".wav"),
                                            dir.path() / "sounds" / (name + ".wav"));
    }
    dir.write("sounds/click.wav", "RIFF, but not a sound");
    SdlSession sdl;
    Mixer mixer;
    testing::internal::CaptureStderr();
    mixer.open();
    const std::string said = testing::internal::GetCapturedStderr();
    // The two faults are told apart: a line for the file that cannot be read and a line for the
    // missing one, the latter in the singular because it is alone.
    EXPECT_EQ(lines(said), 2) << said;
    EXPECT_NE(said.find("sounds/click.wav: cannot be read as a sound"), std::string::npos) << said;
    EXPECT_NE(said.find("a sound file is missing, that sound stays silent: sounds/feed.wav\n"), std::string::npos)
        << said;
    ASSERT_EQ(mixer.state(), Mixer::State::Open);
    mixer.play(Sound::Click);
    mixer.play(Sound::Feed);
    mixer.play(Sound::LevelUp);
    // Paused so that the level-up is still counted as playing when the checks below run.
    Mix_Pause(-1);
    // Neither count can be negative, so a sum of 0 means that both effects are silent.
    EXPECT_EQ(mixer.playing(Sound::Click) + mixer.playing(Sound::Feed), 0);
    // The intact effect still plays, so a bad neighbour does not disable the whole mixer.
    EXPECT_EQ(mixer.playing(Sound::LevelUp), 1);
}

// ---------------------------------------------------------------- the effect files

TEST(SoundFiles, EveryEffectIsShortSoftAndStartsAndEndsOnSilence) {
    SdlSession sdl;
    for (int k = 0; k < kSoundCount; ++k) {
        const Sound s = static_cast<Sound>(k);
        // Read straight from the asset folder with SDL alone: no mixer, device or game folder
        // takes part, so a failure here lies in the file.
        const std::string path = std::string(QC_ASSET_DIR) + "/" + sound_path(sound_name(s));
        SCOPED_TRACE(path);
        SDL_AudioSpec spec{};
        Uint8* raw = nullptr;
        Uint32 size = 0;
        // Has to end the test on failure, as the code below reads the buffer that this call fills.
        ASSERT_TRUE(SDL_LoadWAV(path.c_str(), &spec, &raw, &size)) << SDL_GetError();
        EXPECT_EQ(spec.freq, 44100);
        EXPECT_EQ(spec.channels, 1);
        EXPECT_EQ(spec.format, AUDIO_S16LSB);
        const auto* samples = reinterpret_cast<const Sint16*>(raw);
        // Two bytes a sample and one channel, so samples and sample frames are the same number:
        // 4410 of them last 0.1 seconds at 44100 a second.
        const size_t n = size / 2;
        const double seconds = static_cast<double>(n) / spec.freq;
        int peak = 0;
        for (size_t i = 0; i < n; ++i) peak = std::max(peak, std::abs(int(samples[i])));
        // What comes ten times a second must be over before the next.
        const double longest = s == Sound::Click ? 0.1 : s == Sound::Feed ? 0.25 : 1.6;
        EXPECT_LE(seconds, longest);
        EXPECT_GT(seconds, 0.04);
        // In sample values the peak must lie above 3276 and below 29490, the first sample under
        // 655 and the last under 163. The end is held to a stricter limit than the start.
        EXPECT_GT(peak, 32767 / 10) << "heard at all";
        EXPECT_LT(peak, 32767 * 9 / 10) << "not clipped, and softer than full scale";
        EXPECT_LT(std::abs(int(samples[0])), 32767 / 50) << "no click at the start";
        EXPECT_LT(std::abs(int(samples[n - 1])), 32767 / 200) << "no click at the end";
        // SDL allocated the buffer, so it is given back to SDL, once for each file, after the last
        // look at the samples.
        SDL_FreeWAV(raw);
    }
}

}  // namespace
}  // namespace qc
