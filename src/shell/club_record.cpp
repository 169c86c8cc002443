/*
 * Reads and writes the club file as fixed-position lines, each line holding one field, and parses
 * its integers. readClubFile and formatClubFile use the same field order. The club number is
 * written padded to three digits, and parseInteger reads "007" back as 7. Line breaks inside a
 * field are written as blanks, so they do not shift later fields.
 */
#include "shell/club_record.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "dbase/codepage.h"
#include "shell/text_files.h"

namespace shell {

// Blanks are trimmed and one leading '+' is skipped; from_chars must then consume the rest. " +7 "
// gives 7, while "12a", an empty text and a value beyond int's range give nullopt.
std::optional<int> parseInteger(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    if (b == e) return std::nullopt;
    const char* first = text.data() + b;
    const char* last = text.data() + e;
    if (*first == '+') ++first;
    int value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last) return std::nullopt;
    return value;
}

std::optional<ClubRecord> readClubFile(const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code overload does not throw: an error here counts as a missing file.
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    auto lines = readTextLines(file);
    if (!lines) throw std::runtime_error("Impossible de lire le fichier \"" + file.string() + "\"");
    // Lines are 1-based, and a line past the end reads as empty, so a 9-line file leaves fields 10
    // to 14 empty or 0.
    auto text = [&](size_t line) { return line <= lines->size() ? (*lines)[line - 1] : std::string(); };
    auto integer = [&](size_t line) { return parseInteger(text(line)).value_or(0); };
    ClubRecord c;
    c.address = text(1);
    c.postalCode = integer(2);
    c.town = text(3);
    c.telephone = text(4);
    c.dtName = text(5);
    c.dtTelephone = text(6);
    c.language = integer(7);
    c.number = integer(8);
    c.abbreviation = text(9);
    c.designation = text(10);
    c.dtAddress = text(11);
    c.dtPostalCode = integer(12);
    c.dtTown = text(13);
    c.dtEmail = text(14);
    return c;
}

std::string formatClubFile(const ClubRecord& c) {
    char number[16];
    // 7 is written as "007"; numbers of three or more digits are written in full.
    std::snprintf(number, sizeof number, "%03d", c.number);
    const std::string lines[] = {
        c.address,          std::to_string(c.postalCode),   c.town,     c.telephone, c.dtName,
        c.dtTelephone,      std::to_string(c.language),     number,     c.abbreviation,
        c.designation,      c.dtAddress,                    std::to_string(c.dtPostalCode),
        c.dtTown,           c.dtEmail,
    };
    std::string out;
    for (const auto& l : lines) {
        // A value never spans lines: a line break typed or pasted into a field becomes a blank.
        std::string one = l;
        for (char& ch : one)
            if (ch == '\r' || ch == '\n') ch = ' ';
        // Each line is converted to Windows-1252 on its own and ends with CR LF, the last one
        // included.
        out += dbase::utf8ToCp1252(one);
        out += "\r\n";
    }
    return out;
}

void writeClubFile(const std::filesystem::path& file, const ClubRecord& club) {
    writeFileAtomically(file, formatClubFile(club));
}

}  // namespace shell
