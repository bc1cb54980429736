#pragma once
// The game's sound effects and the one way they are asked for: a seam like
// the clock, so that tests see which effect each action asks for without an
// audio device. The real output is SDL_mixer, opened after the first frame;
// with no device, or when opening fails, the game runs silent.
#include <array>
#include <memory>
#include <string_view>
#include <vector>

namespace qc {

enum class Sound {
    Click,          // a click on the quibbet
    Feed,           // the bear fed
    LevelUp,        // the bear's new level
    BuyApp,         // an app bought from the menu
    BuySubscriber,  // the booster's purchases, one sound each
    BuyLike,
    BuyPerClick,
    BuyKeywords,
    Refused,        // a purchase the player cannot pay for, or may not make yet
    PostVideo,
    BuyStock,
    SellStock,
    ResetMarket,
    OpenChart,
    RoundEndPage,   // each text of the round-end sequence
    GoldenAward,    // the texts that award the golden quibbet
    Victory,        // the victory screen
};
inline constexpr int kSoundCount = static_cast<int>(Sound::Victory) + 1;

// The effect's file stem: sounds/NAME.wav in the game folder.
std::string_view sound_name(Sound s);

struct SoundOutput {
    virtual ~SoundOutput() = default;
    // Opens the audio device and loads the effects; the game calls it once
    // its first frame is on screen.
    virtual void open() = 0;
    virtual void play(Sound s) = 0;
    // 0 (silent) .. 100.
    virtual void set_volume(int percent) = 0;
    // False once opening the audio device failed: the game then plays silent,
    // and the settings screen says so.
    virtual bool has_device() const { return true; }
};
SoundOutput& sound_output();
void use_sound_output(SoundOutput* out);  // nullptr restores the mixer

// Every effect the game plays goes through here.
inline void play_sound(Sound s) { sound_output().play(s); }

// SDL_mixer. Opening fails quietly but once: one line on stderr, and from
// then on no call reaches the mixer. The effect files that are missing are
// named on stderr in one line, device or not; an unreadable one is named on
// its own. Either way that effect stays silent.
class Mixer final : public SoundOutput {
public:
    enum class State { Closed, Open, Failed };
    Mixer();
    ~Mixer() override;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    void open() override;
    void play(Sound s) override;
    void set_volume(int percent) override;
    bool has_device() const override { return state_ != State::Failed; }
    // Stops every effect and gives the device back; open() may open it again.
    void close();

    State state() const { return state_; }
    // How many copies of `s` are playing now.
    int playing(Sound s) const;
    // The bytes of each pitch of `s`, in the device's format, as they are played.
    std::vector<std::string_view> pitches_of(Sound s) const;

    // Mixing channels: a few effects at once is plenty.
    static constexpr int kChannels = 16;

private:
    struct Variant;  // one pitch of an effect, in the device's format
    void load(Sound s, int frequency, unsigned short format, int channels);

    State state_ = State::Closed;
    int volume_ = 100;
    std::array<std::vector<std::unique_ptr<Variant>>, kSoundCount> variants_;
    std::array<int, kSoundCount> next_variant_{};
    std::array<int, kChannels> channel_sound_{};  // what each channel last started, as Sound + 1
};

}  // namespace qc
