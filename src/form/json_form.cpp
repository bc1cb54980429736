#include "form/json_form.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

#include "platform/platform.h"
#include "form/text.h"

namespace qc {

namespace {

void append_string(std::string& out, const std::string& s) {
    out += '"';
    size_t i = 0;
    auto put_u = [&out](unsigned cp) {
        char b[16];
        std::snprintf(b, sizeof b, "\\u%04x", cp);
        out += b;
    };
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case '\b': out += "\\b"; break;
                case '\f': out += "\\f"; break;
                default:
                    if (c < 0x20) put_u(c);
                    else out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        unsigned cp = next_code_point(s, i);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put_u(0xD800 + (cp >> 10));
            put_u(0xDC00 + (cp & 0x3FF));
        } else {
            put_u(cp);
        }
    }
    out += '"';
}

}  // namespace

void append_json(std::string& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: out += "null"; break;
        case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
        case Json::value_t::number_integer: {
            char b[24];
            auto r = std::to_chars(b, b + sizeof b, value.get<long long>());
            out.append(b, r.ptr);
            break;
        }
        case Json::value_t::number_unsigned: {
            char b[24];
            auto r = std::to_chars(b, b + sizeof b, value.get<unsigned long long>());
            out.append(b, r.ptr);
            break;
        }
        case Json::value_t::number_float: out += format_real(value.get<double>()); break;
        case Json::value_t::string: append_string(out, value.get_ref<const std::string&>()); break;
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& e : value) {
                if (!first) out += ", ";
                first = false;
                append_json(out, e);
            }
            out += ']';
            break;
        }
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [k, v] : value.items()) {
                if (!first) out += ", ";
                first = false;
                append_string(out, k);
                out += ": ";
                append_json(out, v);
            }
            out += '}';
            break;
        }
        default: throw GameError("cannot write a JSON value of this kind");
    }
}

std::string to_json(const Json& value) {
    std::string out;
    append_json(out, value);
    return out;
}

Num add_saved(const Num& a, const Num& b) {
    const Num sum = a + b;
    if (!sum.real) return Num(std::clamp(sum.i, -kRealSaveLimit, kRealSaveLimit));
    const double limit = static_cast<double>(kRealSaveLimit);  // exact
    return Num(std::clamp(sum.d, -limit, limit));
}

Json num_to_json(const Num& n) { return n.real ? Json(n.d) : Json(n.i); }

Num json_to_num(const Json& v, const std::string& what) {
    if (v.is_number_integer()) return Num(whole_entry(v, what, LLONG_MIN, LLONG_MAX));
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d)) throw GameError(what + " is not a finite number");
        return Num(d);
    }
    throw GameError(what + " is not a number");
}

namespace {

// What a refused entry holds, as the message shows it.
std::string shown(const Json& v) {
    switch (v.type()) {
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return to_json(v);
        case Json::value_t::string: return "a text";
        case Json::value_t::boolean: return v.get<bool>() ? "true" : "false";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "a JSON object";
        default: return "null";
    }
}

std::string range_text(long long lo, long long hi) { return std::to_string(lo) + ".." + std::to_string(hi); }

}  // namespace

std::optional<long long> whole_in(const Json& v, long long lo, long long hi) {
    if (!v.is_number_integer()) return std::nullopt;
    // The parser keeps numbers from 0 up unsigned: those past long long are in no range.
    if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX))
        return std::nullopt;
    const long long x = v.get<long long>();
    if (x < lo || x > hi) return std::nullopt;
    return x;
}

long long whole_entry(const Json& v, const std::string& what, long long lo, long long hi) {
    if (const auto x = whole_in(v, lo, hi)) return *x;
    if (!v.is_number_integer()) throw GameError(what + " is " + shown(v) + ", not a whole number");
    throw GameError(what + " is " + shown(v) + ", outside " + range_text(lo, hi));
}

Num number_entry(const Json& v, const std::string& what, long long magnitude) {
    if (v.is_number_integer()) return Num(whole_entry(v, what, -magnitude, magnitude));
    if (!v.is_number_float()) throw GameError(what + " is " + shown(v) + ", not a number");
    const double d = v.get<double>();
    if (!std::isfinite(d)) throw GameError(what + " is not a finite number");
    if (std::fabs(d) > static_cast<double>(magnitude))
        throw GameError(what + " is " + shown(v) + ", outside " + range_text(-magnitude, magnitude));
    return Num(d);
}

Json read_json_file(const std::string& path) {
    const std::string text = read_file(path);
    if (text.empty()) throw GameError(path + ": is empty, not JSON");
    try {
        return Json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // The parser quotes the bytes it stopped at, which may be anything.
        throw GameError(path + ": not valid JSON (" + escape_invalid_utf8(e.what()) + ")");
    }
}

}  // namespace qc
