#pragma once
// The game's one JSON form: one line, ", " and ": ", non-ASCII as \uXXXX,
// whole numbers plain, real numbers shortest round-trip with a fraction part
// and exponent form from 1e16 on. Parsing goes through nlohmann-json.
#include <string>
#include <nlohmann/json.hpp>

#include "number.h"

namespace qc {

using Json = nlohmann::ordered_json;

std::string format_real(double v);
std::string to_json(const Json& value);
void append_json(std::string& out, const Json& value);

Json num_to_json(const Num& n);
// A finite JSON number as a Num (whole stays whole); throws GameError otherwise.
Num json_to_num(const Json& v, const std::string& what);

// Reads and parses a JSON file; a missing, unreadable or malformed file throws
// a GameError that names it.
Json read_json_file(const std::string& path);

}  // namespace qc
