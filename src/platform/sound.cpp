#include "platform/sound.h"

#include <sys/stat.h>

#include <cerrno>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/mixer_library.h"
#include "platform/paths.h"
#include "platform/sdl_session.h"
#include "platform/system.h"

namespace qc {

namespace {

// How each effect is played. Effects that come ten times a second get a few
// pitches a little apart, taken in turn, so that a run of clicks does not
// drill one note; no effect plays more than `at_once` copies together.
struct Playing {
    Sound sound;
    const char* name;
    int pitches;     // 1: always as made
    double spread;   // the highest pitch over the lowest, minus one
    int at_once;
};
constexpr Playing kPlaying[] = {
    {Sound::Click, "click", 5, 0.08, 3},
    {Sound::Feed, "feed", 5, 0.08, 2},
    {Sound::LevelUp, "level_up", 1, 0, 1},
    {Sound::BuyApp, "buy_app", 1, 0, 1},
    {Sound::BuySubscriber, "buy_subscriber", 3, 0.05, 2},
    {Sound::BuyLike, "buy_like", 3, 0.05, 2},
    {Sound::BuyPerClick, "buy_per_click", 3, 0.05, 2},
    {Sound::BuyKeywords, "buy_keywords", 1, 0, 1},
    {Sound::Refused, "refused", 3, 0.04, 2},
    {Sound::PostVideo, "post_video", 1, 0, 1},
    {Sound::BuyStock, "buy_stock", 3, 0.04, 2},
    {Sound::SellStock, "sell_stock", 3, 0.04, 2},
    {Sound::ResetMarket, "reset_market", 1, 0, 1},
    {Sound::OpenChart, "open_chart", 1, 0, 1},
    {Sound::RoundEndPage, "round_end_page", 3, 0.06, 1},
    {Sound::GoldenAward, "golden_award", 1, 0, 1},
    {Sound::Victory, "victory", 1, 0, 1},
};
static_assert(std::size(kPlaying) == kSoundCount);

const Playing& playing_of(Sound s) { return kPlaying[static_cast<int>(s)]; }

// The pitches are taken in this order: never the same twice running, and
// no steady climb.
constexpr int kPitchOrder[] = {2, 0, 3, 1, 4};

// An effect file is a fraction of a second: far below this.
constexpr long long kSoundFileLimit = 4LL << 20;

// 44.1 kHz, 512 frames: 12 ms a buffer, short enough for a click and its
// sound to feel as one.
constexpr int kFrequency = 44100;
constexpr int kBufferFrames = 512;

Mixer default_mixer;
SoundOutput* current_output = &default_mixer;
Mixer* open_mixer = nullptr;  // the mixer's device is one for the process

void say(const std::string& line) { std::fprintf(stderr, "quibbet-clicker: %s\n", line.c_str()); }

}  // namespace

std::string_view sound_name(Sound s) { return playing_of(s).name; }

SoundOutput& sound_output() { return *current_output; }
void use_sound_output(SoundOutput* out) { current_output = out ? out : &default_mixer; }

struct Mixer::Variant {
    std::vector<Uint8> samples;
    Mix_Chunk* chunk = nullptr;  // over `samples`, which it does not own
    ~Variant() {
        if (chunk) mix.FreeChunk(chunk);
    }
};

Mixer::Mixer() = default;
Mixer::~Mixer() { close(); }

namespace {

// One line for the effect files that are not there (a game folder without its
// sounds/ lacks them all), whether or not a device plays them.
void say_missing_effects() {
    std::string missing;
    int count = 0;
    for (int k = 0; k < kSoundCount; ++k) {
        const std::string path = sound_path(sound_name(static_cast<Sound>(k)));
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 || errno != ENOENT) continue;
        missing += (missing.empty() ? "" : ", ") + path;
        ++count;
    }
    if (count == 0) return;
    say(std::string(count == 1 ? "a sound file is" : std::to_string(count) + " sound files are") + " missing, " +
        (count == 1 ? "that sound stays" : "those sounds stay") + " silent: " + missing);
}

}  // namespace

void Mixer::open() {
    if (state_ != State::Closed) return;
    say_missing_effects();
    if (open_mixer) {
        state_ = State::Failed;
        say("no sound: the audio is already open");
        return;
    }
    if (!mix.load()) {
        state_ = State::Failed;
        say("no sound: " + mix.missing);
        return;
    }
    quiet_alsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        state_ = State::Failed;
        say(std::string("no sound: ") + SDL_GetError());
        return;
    }
    if (mix.OpenAudioDevice(kFrequency, AUDIO_S16SYS, 2, kBufferFrames, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
        state_ = State::Failed;
        say(std::string("no sound: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    state_ = State::Open;
    open_mixer = this;
    // The device goes before SDL itself, whoever ends first.
    at_sdl_quit([] {
        if (open_mixer) open_mixer->close();
    });
    mix.AllocateChannels(kChannels);
    channel_sound_.fill(0);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    mix.QuerySpec(&frequency, &format, &channels);
    for (int k = 0; k < kSoundCount; ++k) load(static_cast<Sound>(k), frequency, format, channels);
    set_volume(volume_);
}

namespace {

// The sound file's bytes; false, said once, when it cannot be read (a
// missing one was named with the others already).
bool read_sound_file(const std::string& path, std::string& bytes) {
    try {
        bytes = read_file(path, kSoundFileLimit);
        return true;
    } catch (const GameError& e) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 || errno != ENOENT) say(std::string(e.what()) + "; that sound stays silent");
        return false;
    }
}

// SDL's resampler keeps back the last few milliseconds of what it is given,
// flush or not: followed by silence, what it keeps back is silence, not the
// effect's fading tail (cut short, that ends each repeat on a tick).
std::vector<Uint8> padded_with_silence(const Uint8* raw, Uint32 raw_size, const SDL_AudioSpec& spec) {
    std::vector<Uint8> padded(raw, raw + raw_size);
    const size_t frame = static_cast<size_t>(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    padded.resize(raw_size + frame * static_cast<size_t>(spec.freq / 20), spec.silence);
    return padded;
}

// The samples read at `source_rate` and converted to the device's format;
// none when SDL cannot convert them.
std::vector<Uint8> converted(const std::vector<Uint8>& samples, const SDL_AudioSpec& spec, int source_rate,
                             int frequency, unsigned short format, int channels) {
    std::vector<Uint8> out;
    SDL_AudioStream* stream = SDL_NewAudioStream(spec.format, spec.channels, source_rate, format,
                                                 static_cast<Uint8>(channels), frequency);
    if (stream && SDL_AudioStreamPut(stream, samples.data(), static_cast<int>(samples.size())) == 0 &&
        SDL_AudioStreamFlush(stream) == 0) {
        out.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)));
        const int got = SDL_AudioStreamGet(stream, out.data(), static_cast<int>(out.size()));
        out.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    if (stream) SDL_FreeAudioStream(stream);
    return out;
}

}  // namespace

void Mixer::load(Sound s, int frequency, unsigned short format, int channels) {
    const Playing& how = playing_of(s);
    const std::string path = sound_path(how.name);
    std::string bytes;
    if (!read_sound_file(path, bytes)) return;
    SDL_AudioSpec spec{};
    Uint8* raw = nullptr;
    Uint32 raw_size = 0;
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, &spec, &raw, &raw_size)) {
        say(path + ": cannot be read as a sound (" + SDL_GetError() + "); that sound stays silent");
        return;
    }
    const std::vector<Uint8> padded = padded_with_silence(raw, raw_size, spec);
    for (int k = 0; k < how.pitches; ++k) {
        // Read at another rate than it was made at, the effect sounds higher or lower.
        const double pitch = how.pitches == 1 ? 1.0 : 1.0 - how.spread / 2 + how.spread * k / (how.pitches - 1);
        auto variant = std::make_unique<Variant>();
        variant->samples =
            converted(padded, spec, static_cast<int>(std::lround(spec.freq * pitch)), frequency, format, channels);
        if (!variant->samples.empty())
            variant->chunk = mix.QuickLoad_RAW(variant->samples.data(), static_cast<Uint32>(variant->samples.size()));
        if (!variant->chunk) {
            say(path + ": cannot be made ready to play (" + SDL_GetError() + "); that sound stays silent");
            break;
        }
        variants_[static_cast<size_t>(s)].push_back(std::move(variant));
    }
    SDL_FreeWAV(raw);
}

std::vector<std::string_view> Mixer::pitches_of(Sound s) const {
    std::vector<std::string_view> out;
    for (const auto& v : variants_[static_cast<size_t>(s)])
        out.emplace_back(reinterpret_cast<const char*>(v->samples.data()), v->samples.size());
    return out;
}

void Mixer::close() {
    if (state_ != State::Open) return;
    mix.HaltChannel(-1);
    for (auto& variants : variants_) variants.clear();
    mix.CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (open_mixer == this) open_mixer = nullptr;
    state_ = State::Closed;
}

int Mixer::playing(Sound s) const {
    if (state_ != State::Open) return 0;
    int n = 0;
    for (int ch = 0; ch < kChannels; ++ch)
        if (channel_sound_[static_cast<size_t>(ch)] == static_cast<int>(s) + 1 && mix.Playing(ch)) ++n;
    return n;
}

void Mixer::play(Sound s) {
    if (state_ != State::Open || volume_ == 0) return;
    auto& variants = variants_[static_cast<size_t>(s)];
    if (variants.empty() || playing(s) >= playing_of(s).at_once) return;
    // The next pitch in kPitchOrder that this effect has.
    int& turn = next_variant_[static_cast<size_t>(s)];
    size_t pick = 0;
    for (size_t tries = 0; tries < std::size(kPitchOrder); ++tries) {
        pick = static_cast<size_t>(kPitchOrder[turn]);
        turn = (turn + 1) % static_cast<int>(std::size(kPitchOrder));
        if (pick < variants.size()) break;
    }
    if (pick >= variants.size()) pick = 0;
    const int ch = mix.PlayChannelTimed(-1, variants[pick]->chunk, 0, -1);
    if (ch >= 0 && ch < kChannels) channel_sound_[static_cast<size_t>(ch)] = static_cast<int>(s) + 1;
}

void Mixer::set_volume(int percent) {
    volume_ = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    if (state_ != State::Open) return;
    // The ear hears loudness roughly as the square of the level.
    mix.MasterVolume(static_cast<int>(std::lround(MIX_MAX_VOLUME * (volume_ / 100.0) * (volume_ / 100.0))));
    if (volume_ == 0) mix.HaltChannel(-1);
}

}  // namespace qc
