#pragma once
// The four brands, in the game's order. They name the stocks, the brand
// pictures and a video's brand tag.
#include <array>
#include <string>
#include <string_view>

namespace qc {

inline constexpr std::array<const char*, 4> kBrands{"pingles", "poopsi", "abibos", "crapple"};

// "* Pingles": a brand as the channel's posting form lists it.
inline std::string brand_label(std::string_view brand) {
    std::string label = "* " + std::string(brand);
    if (label.size() > 2 && label[2] >= 'a' && label[2] <= 'z') label[2] = static_cast<char>(label[2] - 'a' + 'A');
    return label;
}

}  // namespace qc
