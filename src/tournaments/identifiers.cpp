/*
 * Builds and checks tournament identifiers. The month code and the day make the proposed
 * three-character abbreviation, and buildIdentifier puts it after the two-digit year and before
 * the division and series characters. The two validators check those shapes. The functions share
 * no state, and none needs another to be called first.
 */
#include "identifiers.h"

#include <cstdio>

namespace tournaments {

namespace {
bool digit(char c) { return c >= '0' && c <= '9'; }
bool upperLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool letter(char c) { return upperLetter(c) || (c >= 'a' && c <= 'z'); }
}  // namespace

// Months 10 to 12 map to 'A' plus 0 to 2, so November gives 'B'.
char monthCode(int month) { return month >= 1 && month <= 9 ? static_cast<char>('0' + month) : static_cast<char>('A' + month - 10); }

std::string defaultAbbreviation(const dbase::Date& start) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%c%02d", monthCode(start.month), start.day);
    return buf;
}

std::string buildIdentifier(const dbase::Date& start, std::string_view abbreviation, int division, std::string_view series) {
    char year[4];
    // The year 2004 gives 2004 % 100 = 4, printed "04".
    std::snprintf(year, sizeof year, "%02d", start.year % 100);
    std::string id = year;
    id += abbreviation;
    id += division > 0 ? std::to_string(division) : std::string("$");
    // Only the first character of the series is kept, so "Bx" gives "B".
    id += series.empty() ? std::string("$") : std::string(series.substr(0, 1));
    return id;
}

bool isValidIdentifier(std::string_view id) {
    // An 8-character identifier ending in 'E' is checked as its first seven characters, so
    // "04C312BE" passes as "04C312B".
    if (id.size() == 8 && id[7] == 'E') id.remove_suffix(1);
    if (id.size() != 7) return false;
    if (!digit(id[0]) || !digit(id[1])) return false;
    // Positions 2 to 4 hold the abbreviation. Lower-case letters pass here, while
    // isValidAbbreviation accepts only upper case.
    for (int i = 2; i < 5; ++i)
        if (!digit(id[static_cast<size_t>(i)]) && !letter(id[static_cast<size_t>(i)])) return false;
    if (!digit(id[5]) && id[5] != '$') return false;
    if (!letter(id[6]) && id[6] != '$') return false;
    return true;
}

bool isValidAbbreviation(std::string_view a) {
    if (a.size() != 3) return false;
    for (char c : a)
        if (!digit(c) && !upperLetter(c)) return false;
    return true;
}

}  // namespace tournaments
