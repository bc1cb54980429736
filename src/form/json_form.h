#pragma once
// The game's one JSON form: one line, ", " and ": ", non-ASCII as \uXXXX,
// whole numbers plain, real numbers shortest round-trip with a fraction part
// and exponent form from 1e16 on. Parsing goes through nlohmann-json.
#include <optional>
#include <string>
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

// The one checked reading of a whole number from a save: a JSON whole number
// in lo..hi, or a GameError saying what `what` (file and entry) holds instead.
long long whole_entry(const Json& v, const std::string& what, long long lo, long long hi);
// The same test without the message, for long lists that name an entry only
// when it fails.
std::optional<long long> whole_in(const Json& v, long long lo, long long hi);
// The same for an entry that may be whole or real: at most `magnitude` (up to
// 2^53, so that it is an exact double) either way; whole stays whole.
Num number_entry(const Json& v, const std::string& what, long long magnitude);

// Reads and parses a JSON file; a missing, unreadable or malformed file throws
// a GameError that names it.
Json read_json_file(const std::string& path);

}  // namespace qc
