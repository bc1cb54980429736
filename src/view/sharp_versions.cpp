#include "view/sharp_versions.h"

#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "view/scaling.h"

namespace qc {

namespace {

struct SharpEntry {
    SharpMaker make;
    SharpFit fit = SharpFit::Fills;
    SurfacePtr made;
    double scale = 0;
    int w = 0, h = 0;
    std::uint64_t used = 0;
    std::uint64_t shown_in = 0;  // the last present whose frame drew it
};
// Pictures are freed by their owners without telling us: an entry lives
// until it is the least used of too many.
constexpr size_t kMostEntries = 1024;
std::unordered_map<std::uintptr_t, SharpEntry>& entries() {
    static std::unordered_map<std::uintptr_t, SharpEntry> all;
    return all;
}
std::uintptr_t next_serial = 1;
std::uint64_t use_count = 0;
std::uint64_t present_count = 0;

// Sharp versions not drawn in the last frames are kept up to this many bytes
// (the least used go first): enough for a screen's texts and icons to come
// back without being made again, while the versions of pictures long freed
// (each counter value once drawn is one) cannot pile up. What is on screen is
// always kept: at 3.2x the paper alone is 20 MB; what is not comes back in a
// frame's time (a 2x raster decoded and scaled).
constexpr size_t kIdleSharpBytes = 8u << 20;
size_t made_bytes = 0;  // of every entry's `made`
// The heap is trimmed once this much was freed since its last trim: counters
// make a version every frame, so over the budget one goes every frame, and a
// heap trim each time (a madvise, and the pages faulted in again by the next
// versions) cost more than the frame.
constexpr size_t kHeapTrimBytes = 1u << 20;
size_t freed_since_heap_trim = 0;
// What the table was at its last trim: nothing made and no frame shown since,
// nothing more can be idle.
size_t made_at_trim = 0;
std::uint64_t trimmed_at = 0;

size_t bytes_of(const SDL_Surface* s) { return s ? static_cast<size_t>(s->pitch) * s->h : 0; }

void set_made(SharpEntry& e, SurfacePtr made) {
    made_bytes -= bytes_of(e.made.get());
    e.made = std::move(made);
    made_bytes += bytes_of(e.made.get());
}

// Frees the least used sharp versions not drawn in the last two presents
// (a second window's present comes between) until those left fit the budget.
void trim_idle_versions() {
    std::vector<std::pair<std::uint64_t, SharpEntry*>> idle;
    size_t idle_bytes = 0;
    for (auto& [k, e] : entries())
        if (e.made && e.shown_in + 3 <= present_count) {
            idle.emplace_back(e.used, &e);
            idle_bytes += bytes_of(e.made.get());
        }
    if (idle_bytes <= kIdleSharpBytes) return;
    std::sort(idle.begin(), idle.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [used, e] : idle) {
        if (idle_bytes <= kIdleSharpBytes) break;
        idle_bytes -= bytes_of(e->made.get());
        freed_since_heap_trim += bytes_of(e->made.get());
        set_made(*e, nullptr);
    }
    if (freed_since_heap_trim < kHeapTrimBytes) return;
    freed_since_heap_trim = 0;
#ifdef __GLIBC__
    // The texts' versions are small heap blocks: freed, they leave holes
    // that stay resident, and the heap grew by 5 MB over the first rounds of
    // play in fullscreen at 4K. Given back here, when a screen's versions go.
    malloc_trim(0);
#endif
}

void drop_least_used() {
    auto& all = entries();
    std::vector<std::uint64_t> uses;
    uses.reserve(all.size());
    for (auto& [k, e] : all) uses.push_back(e.used);
    // A quarter at once, so that the scan is rare.
    std::nth_element(uses.begin(), uses.begin() + static_cast<long>(uses.size() / 4), uses.end());
    const std::uint64_t below = uses[uses.size() / 4];
    std::erase_if(all, [&](const auto& kv) {
        if (kv.second.used >= below) return false;
        made_bytes -= bytes_of(kv.second.made.get());
        return true;
    });
}

bool same_scale(double a, double b) { return std::abs(a - b) < 1e-9; }

}  // namespace

bool has_sharp_maker(const SDL_Surface* picture) {
    const auto serial = reinterpret_cast<std::uintptr_t>(picture->userdata);
    return serial && entries().count(serial);
}

SharpFit sharp_fit(const SDL_Surface* picture) {
    const auto it = entries().find(reinterpret_cast<std::uintptr_t>(picture->userdata));
    return it != entries().end() ? it->second.fit : SharpFit::Fills;
}

SDL_Surface* sharp_version(SDL_Surface* src, double scale, int w, int h, SurfacePtr& fallback) {
    const auto key = reinterpret_cast<std::uintptr_t>(src->userdata);
    auto& all = entries();
    auto it = key ? all.find(key) : all.end();
    if (it != all.end()) {
        SharpEntry& e = it->second;
        e.used = ++use_count;
        e.shown_in = present_count;
        if (!e.made || !same_scale(e.scale, scale) || e.w != w || e.h != h) {
            set_made(e, nullptr);  // the old size goes before the new is made
            set_made(e, e.make(scale, w, h));
            e.scale = scale;
            e.w = w;
            e.h = h;
        }
        if (e.made) return e.made.get();
    }
    fallback = smooth_scaled(src, w, h);
    return fallback.get();
}

void age_sharp_versions(bool drawn_anew) {
    if (drawn_anew) ++present_count;
    if (made_bytes <= kIdleSharpBytes) return;
    if (made_bytes == made_at_trim && present_count == trimmed_at) return;
    trim_idle_versions();
    made_at_trim = made_bytes;
    trimmed_at = present_count;
}

void remake_sharp_versions() {
    for (auto& [k, e] : entries()) set_made(e, nullptr);
}

void forget_sharp_versions() {
    entries().clear();
    made_bytes = 0;
    made_at_trim = 0;
    trimmed_at = present_count;
}

void note_sharp_maker(SDL_Surface* picture, SharpMaker make, SharpFit fit) {
    if (!picture || !make) return;
    auto& all = entries();
    if (all.size() >= kMostEntries) drop_least_used();
    const std::uintptr_t serial = next_serial++;
    picture->userdata = reinterpret_cast<void*>(serial);
    SharpEntry& e = all[serial];
    e.make = std::move(make);
    e.fit = fit;
    e.used = ++use_count;
}

}  // namespace qc
