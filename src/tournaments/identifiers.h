#pragma once
#include <string>
#include <string_view>

#include "dbase/value.h"

namespace tournaments {

// '1'..'9' for January to September, 'A', 'B', 'C' for October to December.
char monthCode(int month);
// The abbreviation proposed for a start date: month code + two-digit day (5 March: "305").
std::string defaultAbbreviation(const dbase::Date& start);
// The identifier: two-digit year of the start, the abbreviation, the division ("$" when empty or 0)
// and the series ("$" when empty). 31 December 2004, C31, 2, B: "04C312B".
std::string buildIdentifier(const dbase::Date& start, std::string_view abbreviation, int division, std::string_view series);
// True for a well-formed identifier: 2 digits, 3 letters or digits, a digit or "$", a letter or "$",
// optionally followed by the "E" of an early transfer. Only such identifiers name files.
bool isValidIdentifier(std::string_view id);
// An abbreviation as the field's mask admits it: three upper-case letters or digits.
bool isValidAbbreviation(std::string_view abbreviation);

}  // namespace tournaments
