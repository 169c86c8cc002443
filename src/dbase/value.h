#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace dbase {

// A civil date of the proleptic Gregorian calendar. A default-constructed Date is not valid;
// a missing date is a null Value, not an invalid Date.
struct Date {
    int year = 0;
    int month = 0;
    int day = 0;

    static bool isLeapYear(int year);
    static int daysInMonth(int year, int month);
    bool valid() const;
    // Julian Day Number (1 January 4713 BC = 0); 2000-01-01 is 2451545.
    int64_t julianDay() const;
    // Day numbers of 0001-01-01 and 9999-12-31, the range of a D field.
    static constexpr int64_t kFirstJulianDay = 1721426;
    static constexpr int64_t kLastJulianDay = 5373484;
    // The date of a day number; an invalid Date (valid() false) outside kFirstJulianDay..kLastJulianDay.
    static Date fromJulianDay(int64_t jdn);
    // An invalid Date when the result leaves the range of a D field (any `days` is safe).
    Date addDays(int64_t days) const;
    // "YYYYMMDD" as stored in a D field; nullopt for blanks, zeros or an impossible date.
    static std::optional<Date> fromDbf(std::string_view text);
    std::string toDbf() const;   // YYYYMMDD
    std::string toIso() const;   // YYYY-MM-DD
    static std::optional<Date> fromIso(std::string_view text);

    auto operator<=>(const Date&) const = default;
};

// One field value. Null is distinct from zero, from an empty text and from false.
// Texts are UTF-8 in memory; the engine converts to and from the table's code page.
class Value {
public:
    enum class Kind { Null, Text, Number, Date, Logical };

    Value() = default;
    static Value null() { return {}; }
    static Value text(std::string utf8) { Value v; v.v_ = std::move(utf8); return v; }
    static Value number(double n) { Value v; v.v_ = n; return v; }
    static Value date(Date d) { Value v; v.v_ = d; return v; }
    static Value logical(bool b) { Value v; v.v_ = b; return v; }

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNull() const { return v_.index() == 0; }
    bool isText() const { return kind() == Kind::Text; }
    bool isNumber() const { return kind() == Kind::Number; }
    bool isDate() const { return kind() == Kind::Date; }
    bool isLogical() const { return kind() == Kind::Logical; }

    // Typed access; asking for the wrong kind throws dbase::Error. Null gives the "or" value.
    const std::string& asText() const;
    double asNumber() const;
    Date asDate() const;
    bool asLogical() const;
    std::string textOr(std::string fallback = {}) const { return isText() ? asText() : fallback; }
    double numberOr(double fallback = 0) const { return isNumber() ? asNumber() : fallback; }
    int64_t integerOr(int64_t fallback = 0) const;
    bool logicalOr(bool fallback = false) const { return isLogical() ? asLogical() : fallback; }

    // A short rendering for messages and dumps (not a file format).
    std::string toDisplay() const;

    bool operator==(const Value&) const = default;

private:
    std::variant<std::monostate, std::string, double, Date, bool> v_;
};

// The text without the blanks at either end (character fields are blank-padded).
std::string trimBlanks(std::string_view text);

}  // namespace dbase
