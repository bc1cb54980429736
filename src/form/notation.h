#pragma once
// How the numbers the player reads are written: the player's choice, one of
// four. Saves never use it. Every notation starts from the whole number the
// plain form shows (a real count rounded half to even), so switching changes
// how a number is written, never which number it is.
#include <optional>
#include <string>
#include <string_view>

namespace qc {

enum class Notation { Plain, Grouped, Short, Scientific };

inline constexpr Notation kNotations[] = {Notation::Plain, Notation::Grouped, Notation::Short, Notation::Scientific};

// The name the preferences file keeps ("plain", "grouped", "short", "scientific").
std::string_view notation_name(Notation n);
std::optional<Notation> notation_named(std::string_view name);

// A whole number as the notation writes it:
//   plain       12345678
//   grouped     12,345,678
//   short       12.3M   (three significant digits, rounded half to even;
//                        K, M, B, T, Qa, Qi for the powers of a thousand)
//   scientific  1.23e7  (three significant digits, rounded half to even)
// Below a thousand every notation writes the number plainly.
std::string number_text(long long n, Notation notation);
// A real number rounded half to even to a whole number first, exactly for any
// finite double (as the plain count shows it), then written as above.
std::string number_text(double x, Notation notation);

// The short notation's suffixes and what each stands for, for the settings
// screen's note ("K = thousand, M = million, ...").
std::string short_suffixes_explained();

}  // namespace qc
