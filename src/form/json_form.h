#pragma once
// The game's one JSON form: one line, ", " and ": ", non-ASCII as \uXXXX,
// whole numbers plain, real numbers shortest round-trip with a fraction part
// and exponent form from 1e16 on. Parsing goes through nlohmann-json.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "form/number.h"

namespace qc {

using Json = nlohmann::ordered_json;

std::string to_json(const Json& value);
void append_json(std::string& out, const Json& value);

Json num_to_json(const Num& n);
// A finite JSON number as a Num (whole stays whole); throws GameError otherwise.
Num json_to_num(const Json& v, const std::string& what);

// The bound of every saved whole number that counts or prices something.
// Far beyond what play reaches, and far enough below the ends of long long
// that the game's sums and products on such numbers cannot overflow.
inline constexpr long long kSaveLimit = 1'000'000'000'000'000LL;
// The bound of a saved count that may be real (the quibbets held): up to 2^53
// a double still tells every whole number from the next.
inline constexpr long long kRealSaveLimit = 1LL << 53;

// The game's one way to step a saved number: the sum stops at the bound its
// loader checks (the two above), so whatever play makes of a save the game
// accepted, it accepts again. A whole sum stays whole.
constexpr long long add_saved(long long a, long long b) {
    const long long sum = add_capped(a, b);
    return sum > kSaveLimit ? kSaveLimit : sum < -kSaveLimit ? -kSaveLimit : sum;
}
Num add_saved(const Num& a, const Num& b);

// The one checked reading of a whole number from a save: a JSON whole number
// in lo..hi, or a GameError saying what `what` (file and entry) holds instead.
long long whole_entry(const Json& v, const std::string& what, long long lo, long long hi);
// The same test without the message, for long lists that name an entry only
// when it fails.
std::optional<long long> whole_in(const Json& v, long long lo, long long hi);
// The same for an entry that may be whole or real: at most `magnitude` (up to
// 2^53, so that it is an exact double) either way; whole stays whole.
Num number_entry(const Json& v, const std::string& what, long long magnitude);

// The deepest nesting of lists and objects a save file may hold. The game
// writes at most three levels; the rest is room for the player's own members.
// Copying and writing a value recurse once per level, so the bound is what
// keeps the stack safe.
inline constexpr int kMaxJsonDepth = 512;
// Where `text` first opens a list or an object deeper than `most`, or npos.
// Brackets inside texts do not count; a malformed text is the parser's to name.
size_t too_deep_at(std::string_view text, int most);

// Reads and parses a JSON file; a missing, unreadable or malformed file, or
// one nested deeper than kMaxJsonDepth, throws a GameError that names it.
Json read_json_file(const std::string& path);

}  // namespace qc
