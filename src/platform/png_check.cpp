#include "platform/png_check.h"

#include <SDL.h>
#include <SDL_image.h>

#include <memory>

namespace qc {

namespace {

// The signature, then the header chunk, which must come first: its length
// (13), "IHDR", then the width and the height as 4-byte big-endian numbers.
constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};
constexpr size_t kHeaderBytes = 24, kWidthAt = 16, kHeightAt = 20;

unsigned long long number_at(std::string_view bytes, size_t at) {
    unsigned long long n = 0;
    for (size_t k = 0; k < 4; ++k) n = n << 8 | static_cast<unsigned char>(bytes[at + k]);
    return n;
}

// "" when `w` x `h` is the size wanted, else what it is instead.
std::string size_problem(unsigned long long w, unsigned long long h, int width, int height) {
    const auto wanted_w = static_cast<unsigned long long>(width), wanted_h = static_cast<unsigned long long>(height);
    if (w == wanted_w && h == wanted_h) return "";
    return "is a picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels, not " +
           std::to_string(wanted_w) + " x " + std::to_string(wanted_h);
}

using SurfaceOwner = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

}  // namespace

std::string png_problem(std::string_view bytes, int width, int height) {
    if (bytes.size() < kHeaderBytes || !bytes.starts_with(kSignature) || bytes.substr(12, 4) != "IHDR")
        return "is not a PNG picture";
    // The header first: nothing larger than asked is decoded.
    std::string problem = size_problem(number_at(bytes, kWidthAt), number_at(bytes, kHeightAt), width, height);
    if (!problem.empty()) return problem;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    const SurfaceOwner s(rw ? IMG_LoadTyped_RW(rw, 1, "PNG") : nullptr, SDL_FreeSurface);
    if (!s) return std::string("cannot be read as a picture (") + IMG_GetError() + ")";
    return size_problem(static_cast<unsigned long long>(s->w), static_cast<unsigned long long>(s->h), width, height);
}

}  // namespace qc
