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

std::string size_text(unsigned long long width, unsigned long long height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

std::string png_problem(std::string_view bytes, int width, int height) {
    if (bytes.size() < kHeaderBytes || !bytes.starts_with(kSignature) || bytes.substr(12, 4) != "IHDR")
        return "is not a PNG picture";
    const unsigned long long w = number_at(bytes, kWidthAt), h = number_at(bytes, kHeightAt);
    const std::string wanted = size_text(static_cast<unsigned long long>(width), static_cast<unsigned long long>(height));
    if (w != static_cast<unsigned long long>(width) || h != static_cast<unsigned long long>(height))
        return "is a picture of " + size_text(w, h) + " pixels, not " + wanted;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> s(rw ? IMG_LoadTyped_RW(rw, 1, "PNG") : nullptr,
                                                                     SDL_FreeSurface);
    if (!s) return std::string("cannot be read as a picture (") + IMG_GetError() + ")";
    if (s->w != width || s->h != height) return "is a picture of " + size_text(static_cast<unsigned long long>(s->w), static_cast<unsigned long long>(s->h)) + " pixels, not " + wanted;
    return "";
}

}  // namespace qc
