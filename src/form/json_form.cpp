#include "form/json_form.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

#include "platform/files.h"
#include "platform/system.h"
#include "platform/utf8.h"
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

namespace {

template <typename Whole>
void append_whole(std::string& out, Whole v) {
    char b[24];
    auto r = std::to_chars(b, b + sizeof b, v);
    out.append(b, r.ptr);
}

void append_array(std::string& out, const Json& value) {
    out += '[';
    bool first = true;
    for (const auto& e : value) {
        if (!first) out += ", ";
        first = false;
        append_json(out, e);
    }
    out += ']';
}

void append_object(std::string& out, const Json& value) {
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
}

}  // namespace

void append_json(std::string& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: out += "null"; break;
        case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
        case Json::value_t::number_integer: append_whole(out, value.get<long long>()); break;
        case Json::value_t::number_unsigned: append_whole(out, value.get<unsigned long long>()); break;
        case Json::value_t::number_float: out += format_real(value.get<double>()); break;
        case Json::value_t::string: append_string(out, value.get_ref<const std::string&>()); break;
        case Json::value_t::array: append_array(out, value); break;
        case Json::value_t::object: append_object(out, value); break;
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

namespace {

// Listens to a parse only for where and why it stopped.
struct FirstError final : nlohmann::json_sax<Json> {
    size_t position = 0;  // bytes read, the one it stopped at included
    std::string token;    // the last token read, as the parser quotes it
    std::string detail;   // the parser's own wording
    bool number_too_large = false;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t at, const std::string& last_token, const nlohmann::detail::exception& e) override {
        position = at;
        token = last_token;
        detail = e.what();
        number_too_large = e.id == 406;
        return false;
    }
};

// "line 3, column 7" of the byte at `index`, counting characters, not bytes.
std::string line_and_column(const std::string& text, size_t index) {
    size_t line = 1, column = 1;
    for (size_t k = 0; k < index && k < text.size(); ++k) {
        if (text[k] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Where the word or number that ends at `stop` begins (or that `stop`, the
// first byte that did not fit it, follows): the parser stops at its end.
size_t start_of_token(const std::string& text, size_t stop) {
    if (stop >= text.size()) return stop;
    if (text[stop] == '"') {
        // A whole text: back to its opening quote.
        for (size_t k = stop; k > 0; --k)
            if (text[k - 1] == '"' && (k < 2 || text[k - 2] != '\\')) return k - 1;
        return stop;
    }
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto numeric = [](char c) {
        return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
    };
    size_t k = stop;
    for (const auto& same : {+letter, +numeric}) {
        if (!same(text[k]) && k > 0 && same(text[k - 1])) --k;
        if (!same(text[k])) continue;
        while (k > 0 && same(text[k - 1])) --k;
        return k;
    }
    return stop;
}

// The parser's words only: the token it quotes as "last read: '...'" is
// the file's own text, which may say anything ("control character" too).
std::string parser_words(const std::string& detail) {
    const size_t quoted = detail.find("; last read: '");
    std::string d = detail.substr(0, quoted);
    const size_t expected = detail.rfind("'; expected ");
    if (quoted != std::string::npos && expected != std::string::npos && expected > quoted)
        d += detail.substr(expected + 1);
    return d;
}

// Where the bytes that are not UTF-8 begin, the parser having stopped at
// `stop`: that byte, or when it is plain, the sequence it cut short.
size_t start_of_bad_utf8(const std::string& text, size_t stop) {
    size_t from = stop;
    if (static_cast<unsigned char>(text[stop]) >= 0x80) return from;
    for (size_t back = 1; back <= 3 && back <= stop; ++back) {
        const unsigned char c = static_cast<unsigned char>(text[stop - back]);
        if (c >= 0xC0) from = stop - back;
        if (c >= 0xC0 || c < 0x80) break;
    }
    return from;
}

// What is wrong, in the player's words, and at which byte.
struct JsonFault {
    std::string what;
    size_t at;
};

JsonFault fault_of(const std::string& text, const FirstError& found) {
    const std::string d = parser_words(found.detail);
    const auto says = [&d](const char* words) { return d.find(words) != std::string::npos; };
    // The parser stops at the last byte it read.
    const size_t stop = found.position == 0 ? 0 : found.position - 1;
    if (found.position > text.size()) return {"it is cut off", text.size()};
    if (found.number_too_large) return {"a number is too large", start_of_token(text, stop)};
    if (says("ill-formed UTF-8")) {
        const size_t from = start_of_bad_utf8(text, stop);
        return {"a text holds bytes that are not UTF-8 (" + escape_invalid_utf8(text.substr(from, stop - from + 1)) + ")",
                from};
    }
    if (says("control character")) {
        const size_t u = d.find("U+");
        return {u == std::string::npos ? "a text holds a control character, which must be escaped"
                                       : "a text holds the control character " + d.substr(u, 6) + ", which must be escaped",
                stop};
    }
    if (says("invalid string")) return {"a text holds a malformed escape", stop};
    if (says("invalid number")) return {"a number is malformed", start_of_token(text, stop)};
    if (says("BOM")) return {"unexpected character", 0};
    return {says("expected end of input") ? "more follows the end of the value" : "unexpected character",
            start_of_token(text, stop)};
}

// What the parser found wrong, in plain words, where it is: the player reads
// this in a message box, so the library's own names and codes stay out.
std::string why_not_json(const std::string& text) {
    FirstError found;
    Json::sax_parse(text, &found);
    const JsonFault fault = fault_of(text, found);
    return "is not valid JSON: " + fault.what + " at " + line_and_column(text, fault.at);
}

}  // namespace

size_t too_deep_at(std::string_view text, int most) {
    int depth = 0;
    bool in_text = false;
    for (size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (in_text) {
            if (c == '\\') ++k;
            else if (c == '"') in_text = false;
        } else if (c == '"') {
            in_text = true;
        } else if (c == '[' || c == '{') {
            if (++depth > most) return k;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string::npos;
}

Json read_json_file(const std::string& path) {
    const std::string text = read_file(path);
    if (text.empty()) throw GameError(path + ": is empty, not JSON");
    // Before the parser sees it: building, copying, writing and freeing a
    // value each go one call deeper per level, so depth is what the stack pays.
    if (const size_t at = too_deep_at(text, kMaxJsonDepth); at != std::string::npos)
        throw GameError(path + ": holds lists or objects nested more than " + std::to_string(kMaxJsonDepth) +
                        " deep, at " + line_and_column(text, at));
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) throw GameError(path + ": " + why_not_json(text));
    return j;
}

}  // namespace qc
