// The game's sound effects, made from a few numbers each: reads the effect
// list (assets/sounds/sounds.txt) and writes every effect as a WAV file
// (44.1 kHz, 16-bit, mono). The build runs it the way it rasterises the
// pictures, so every sound the game plays is ours and made again the same.
//
//     usage: quibbet-make-sounds LIST OUT_DIR
//
// An effect is a line "sound NAME" and the voices under it, one a line:
//     voice WAVE at=S len=S freq=F[>F] vol=V [attack=S] [decay=S] [vibrato=HZ,CENTS]
// WAVE: sine, triangle, soft_square, bell (a struck tone with bright partials
// that fade first) or noise (its freq is where a gentle filter lets it
// through). A frequency is in Hz or a note name (A4 = 440 Hz, C#5, Eb6); F>F
// glides from the first to the second over the voice's length. The voice
// rises over `attack` seconds, then fades with a time constant of `decay`
// seconds (a third of its length unless given), and ends silent.
// '#' starts a comment.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kEndFade = 0.008;  // every voice ends on silence: no click at its end

struct Voice {
    std::string wave;
    double at = 0, len = 0, f0 = 0, f1 = 0, vol = 0, attack = 0.004, decay = -1;
    double vibrato_hz = 0, vibrato_cents = 0;
};

struct Effect {
    std::string name;
    std::vector<Voice> voices;
};

struct ListError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

double note_frequency(const std::string& text) {
    static const std::map<char, int> steps{{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4}, {'G', -2}, {'A', 0}, {'B', 2}};
    if (text.empty()) throw ListError("an empty frequency");
    if (std::isdigit(static_cast<unsigned char>(text[0]))) {
        size_t used = 0;
        const double hz = std::stod(text, &used);
        if (used != text.size() || !(hz > 0)) throw ListError("'" + text + "' is not a frequency");
        return hz;
    }
    const auto step = steps.find(text[0]);
    if (step == steps.end()) throw ListError("'" + text + "' is not a note");
    int semitones = step->second;
    size_t k = 1;
    if (k < text.size() && (text[k] == '#' || text[k] == 'b')) semitones += text[k++] == '#' ? 1 : -1;
    if (k + 1 != text.size() || !std::isdigit(static_cast<unsigned char>(text[k])))
        throw ListError("'" + text + "' is not a note");
    semitones += 12 * (text[k] - '4');
    return 440.0 * std::pow(2.0, semitones / 12.0);
}

double number(const std::string& key, const std::string& text) {
    try {
        size_t used = 0;
        const double v = std::stod(text, &used);
        if (used == text.size() && std::isfinite(v) && v >= 0) return v;
    } catch (const std::exception&) {
    }
    throw ListError(key + "=" + text + " is not a number of 0 or more");
}

Voice read_voice(std::istringstream& words) {
    Voice v;
    if (!(words >> v.wave)) throw ListError("a voice without its wave");
    if (v.wave != "sine" && v.wave != "triangle" && v.wave != "soft_square" && v.wave != "bell" && v.wave != "noise")
        throw ListError("unknown wave '" + v.wave + "'");
    bool has_len = false, has_freq = false, has_vol = false;
    for (std::string word; words >> word;) {
        const size_t eq = word.find('=');
        if (eq == std::string::npos) throw ListError("'" + word + "' is not key=value");
        const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
        if (key == "at") {
            v.at = number(key, value);
        } else if (key == "len") {
            v.len = number(key, value);
            has_len = v.len > 0;
        } else if (key == "vol") {
            v.vol = number(key, value);
            has_vol = true;
        } else if (key == "attack") {
            v.attack = number(key, value);
        } else if (key == "decay") {
            v.decay = number(key, value);
        } else if (key == "freq") {
            const size_t glide = value.find('>');
            v.f0 = note_frequency(value.substr(0, glide));
            v.f1 = glide == std::string::npos ? v.f0 : note_frequency(value.substr(glide + 1));
            has_freq = true;
        } else if (key == "vibrato") {
            const size_t comma = value.find(',');
            if (comma == std::string::npos) throw ListError("vibrato=" + value + " is not HZ,CENTS");
            v.vibrato_hz = number(key, value.substr(0, comma));
            v.vibrato_cents = number(key, value.substr(comma + 1));
        } else {
            throw ListError("unknown setting '" + key + "'");
        }
    }
    if (!has_len || !has_freq || !has_vol) throw ListError("a voice needs len, freq and vol");
    if (v.decay < 0) v.decay = v.len / 3;
    return v;
}

std::vector<Effect> read_list(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    std::vector<Effect> effects;
    int line_no = 0;
    for (std::string line; std::getline(in, line);) {
        ++line_no;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        try {
            if (first == "sound") {
                Effect e;
                if (!(words >> e.name)) throw ListError("a sound without its name");
                for (char c : e.name)
                    if (!(std::islower(static_cast<unsigned char>(c)) || c == '_' || std::isdigit(static_cast<unsigned char>(c))))
                        throw ListError("'" + e.name + "' is not a name of a-z, 0-9 and _");
                effects.push_back(std::move(e));
            } else if (first == "voice") {
                if (effects.empty()) throw ListError("a voice before any sound");
                effects.back().voices.push_back(read_voice(words));
            } else {
                throw ListError("'" + first + "' is neither sound nor voice");
            }
        } catch (const ListError& e) {
            throw std::runtime_error(path + ":" + std::to_string(line_no) + ": " + e.what());
        }
    }
    for (const Effect& e : effects)
        if (e.voices.empty()) throw std::runtime_error(path + ": sound " + e.name + " has no voice");
    return effects;
}

// The same numbers on every build: a small generator of our own, seeded by the effect's name.
struct Noise {
    uint32_t state;
    explicit Noise(const std::string& seed) : state(2166136261u) {
        for (unsigned char c : seed) state = (state ^ c) * 16777619u;
        if (state == 0) state = 1;
    }
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state / 2147483648.0 - 1.0;
    }
};

void render_voice(const Voice& v, std::vector<double>& out, Noise& noise) {
    const size_t first = static_cast<size_t>(std::lround(v.at * kRate));
    const size_t count = static_cast<size_t>(std::lround(v.len * kRate));
    if (out.size() < first + count) out.resize(first + count, 0.0);
    double phase = 0, low = 0, lower = 0;
    for (size_t n = 0; n < count; ++n) {
        const double t = static_cast<double>(n) / kRate;
        const double share = t / v.len;
        double f = v.f0 * std::pow(v.f1 / v.f0, share);
        if (v.vibrato_hz > 0) f *= std::pow(2.0, v.vibrato_cents / 1200.0 * std::sin(2 * std::numbers::pi * v.vibrato_hz * t));
        phase += 2 * std::numbers::pi * f / kRate;
        double x = 0;
        if (v.wave == "sine") {
            x = std::sin(phase);
        } else if (v.wave == "triangle") {
            x = 2 / std::numbers::pi * std::asin(std::sin(phase));
        } else if (v.wave == "soft_square") {
            x = std::tanh(2.5 * std::sin(phase)) / std::tanh(2.5);
        } else if (v.wave == "bell") {
            // The partials of a small bell, the bright ones dying first.
            x = std::sin(phase) + 0.45 * std::sin(2.76 * phase) * std::exp(-t / (v.decay * 0.45)) +
                0.25 * std::sin(5.4 * phase) * std::exp(-t / (v.decay * 0.2));
            x /= 1.4;
        } else {
            // Two one-pole filters: soft, hiss-free noise around f.
            const double a = 1 - std::exp(-2 * std::numbers::pi * f / kRate);
            low += a * (noise.next() - low);
            lower += a * (low - lower);
            x = 3 * lower;
        }
        const double rise = v.attack > 0 ? std::min(1.0, t / v.attack) : 1.0;
        const double fall = std::exp(-std::max(0.0, t - v.attack) / v.decay);
        const double left = v.len - t;
        const double end = left < kEndFade ? left / kEndFade : 1.0;
        out[first + n] += v.vol * rise * fall * end * x;
    }
}

void put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>(v >> 8);
}
void put32(std::string& s, uint32_t v) {
    put16(s, static_cast<uint16_t>(v & 0xffff));
    put16(s, static_cast<uint16_t>(v >> 16));
}

std::string wav(const std::vector<double>& samples) {
    const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
    std::string s = "RIFF";
    put32(s, 36 + data_bytes);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);  // PCM
    put16(s, 1);  // mono
    put32(s, kRate);
    put32(s, kRate * 2);
    put16(s, 2);
    put16(s, 16);
    s += "data";
    put32(s, data_bytes);
    for (double x : samples) put16(s, static_cast<uint16_t>(static_cast<int16_t>(std::lround(x * 32767))));
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: quibbet-make-sounds LIST OUT_DIR\n");
        return 2;
    }
    try {
        for (const Effect& e : read_list(argv[1])) {
            std::vector<double> samples;
            Noise noise(e.name);
            for (const Voice& v : e.voices) render_voice(v, samples, noise);
            double peak = 0;
            for (double x : samples) peak = std::max(peak, std::fabs(x));
            // Voices that add up past full scale would clip: the list must say quieter.
            if (peak > 0.98)
                throw std::runtime_error(std::string(argv[1]) + ": sound " + e.name + " peaks at " +
                                         std::to_string(peak) + ", past full scale: lower its voices' vol");
            const std::string path = std::string(argv[2]) + "/" + e.name + ".wav";
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            const std::string bytes = wav(samples);
            if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush())
                throw std::runtime_error(path + ": cannot be written");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quibbet-make-sounds: %s\n", e.what());
        return 1;
    }
    return 0;
}
