#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dbase {

// Index key encodings of dBase IV MDX files (docs/formats/dbase-iv.md, 3.8 and 3.9).

inline constexpr int kNumericKeyLength = 12;
inline constexpr int kDateKeyLength = 8;

// 12-byte decimal key of a number given as text (a field's bytes: blanks give zero; at most 20
// significant digits are kept). Digit count in byte 1 follows CodeBase (significant digits).
// Returns nullopt when the text is not a number.
std::optional<std::string> numericKeyFromText(std::string_view text);
// 12-byte decimal key of a computed number (15 significant digits).
std::string numericKeyFromDouble(double value);
double numericKeyToDouble(std::string_view key);
// Compares two numeric keys by value (never by raw bytes: writers disagree on byte 1).
int compareNumericKeys(std::string_view a, std::string_view b);
// 12 bytes whose memcmp order is the value order of the key.
void numericSortKey(const char* key, char* out);

// Julian Day Number of a civil date (proleptic Gregorian); 2000-01-01 is 2451545.
int64_t civilToJulianDay(int year, int month, int day);
// Parses YYYYMMDD as stored in a D field; nullopt for blanks, zeros or an impossible date.
std::optional<int64_t> julianDayFromDbf(std::string_view text);
// 8-byte date key: the JDN as a little-endian IEEE double; 0.0 for a blank date.
std::string dateKeyFromJulianDay(std::optional<int64_t> jdn);
double dateKeyToDouble(std::string_view key);
int compareDateKeys(std::string_view a, std::string_view b);
void dateSortKey(const char* key, char* out);

}  // namespace dbase
