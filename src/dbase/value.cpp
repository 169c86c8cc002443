/*
 * Implements the calendar arithmetic and text forms of Date and the typed access and display of
 * Value. Dates move to and from Julian day numbers with integer formulas, and addDays goes through
 * that pair, so its range check matters. Every text parser validates its digits with parseDigits
 * and then rechecks the whole date with valid(). The Value accessors throw Error on a wrong kind.
 */
#include "value.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "error.h"

namespace dbase {

bool Date::isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int Date::daysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12) return 0;
    return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

// A month outside 1..12 makes daysInMonth return 0, so `day <= 0` fails and no separate month test
// is needed.
bool Date::valid() const { return year >= 1 && year <= 9999 && day >= 1 && day <= daysInMonth(year, month); }

// March is counted as month 0, so the leap day falls at the end of the counted year. For
// 2000-01-01: a=1, y=6799, m=10, and 1+306+2481635+1699-67+16-32045 gives 2451545.
int64_t Date::julianDay() const {
    int64_t a = (14 - month) / 12;
    int64_t y = year + 4800 - a;
    int64_t m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

// This is the inverse of julianDay(). 2451545 traces through b=67, c=36465, d=99, e=306 and m=10
// to day 1, month 1, year 2000.
Date Date::fromJulianDay(int64_t jdn) {
    if (jdn < kFirstJulianDay || jdn > kLastJulianDay) return Date{};
    int64_t a = jdn + 32044;
    int64_t b = (4 * a + 3) / 146097;
    int64_t c = a - 146097 * b / 4;
    int64_t d = (4 * c + 3) / 1461;
    int64_t e = c - 1461 * d / 4;
    int64_t m = (5 * e + 2) / 153;
    Date r;
    r.day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
    r.month = static_cast<int>(m + 3 - 12 * (m / 10));
    r.year = static_cast<int>(100 * b + d - 4800 + m / 10);
    return r;
}

Date Date::addDays(int64_t days) const {
    // A day count beyond the whole range of dates gives an invalid date, never an overflow.
    constexpr int64_t kSpan = kLastJulianDay - kFirstJulianDay;
    // Both ends lie within kSpan of the range, so julianDay()+days cannot overflow. A sum outside
    // the range is then turned into an invalid Date by fromJulianDay.
    if (!valid() || days < -kSpan || days > kSpan) return Date{};
    return fromJulianDay(julianDay() + days);
}

namespace {
// from_chars would accept a leading '-', so every character is checked first. " 12" and "-1" are
// refused, and a blank D field gives nullopt.
bool parseDigits(std::string_view s, int& out) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc();
}
}  // namespace

std::optional<Date> Date::fromDbf(std::string_view t) {
    if (t.size() != 8) return std::nullopt;
    Date d;
    if (!parseDigits(t.substr(0, 4), d.year) || !parseDigits(t.substr(4, 2), d.month) || !parseDigits(t.substr(6, 2), d.day))
        return std::nullopt;
    if (!d.valid()) return std::nullopt;
    return d;
}

std::string Date::toDbf() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", year, month, day);
    return buf;
}

std::string Date::toIso() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return buf;
}

std::optional<Date> Date::fromIso(std::string_view t) {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
    Date d;
    if (!parseDigits(t.substr(0, 4), d.year) || !parseDigits(t.substr(5, 2), d.month) || !parseDigits(t.substr(8, 2), d.day))
        return std::nullopt;
    if (!d.valid()) return std::nullopt;
    return d;
}

const std::string& Value::asText() const {
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    throw Error("value is not a text");
}

double Value::asNumber() const {
    if (auto* n = std::get_if<double>(&v_)) return *n;
    throw Error("value is not a number");
}

Date Value::asDate() const {
    if (auto* d = std::get_if<Date>(&v_)) return *d;
    throw Error("value is not a date");
}

bool Value::asLogical() const {
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    throw Error("value is not a logical");
}

int64_t Value::integerOr(int64_t fallback) const {
    if (!isNumber()) return fallback;
    // llround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int64_t>(std::llround(asNumber()));
}

std::string Value::toDisplay() const {
    switch (kind()) {
        case Kind::Null: return {};
        case Kind::Text: return asText();
        case Kind::Number: {
            char buf[64];
            // to_chars without a precision gives the shortest text that reads back as the same
            // double, so 12 shows as "12" and 3.5 as "3.5".
            auto res = std::to_chars(buf, buf + sizeof buf, asNumber());
            return std::string(buf, res.ptr);
        }
        case Kind::Date: return asDate().toIso();
        case Kind::Logical: return asLogical() ? "T" : "F";
    }
    return {};
}

// Only spaces are removed, not tabs. An empty or all-blank text gives an empty string.
std::string trimBlanks(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    return std::string(text.substr(b, e - b));
}

}  // namespace dbase
