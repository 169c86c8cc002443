/*
 * Formats the ELO results file in fixed columns: a header line, a heading line and one line per
 * player, each ending in CR LF. Helpers right-align numbers, or cut names to a count of
 * characters, and throw std::invalid_argument when a value is wider than its columns. render()
 * joins the preamble, header, heading and player lines, then converts the UTF-8 text to
 * Windows-1252 bytes.
 */
#include "games/writer_texts.h"
#include "results_file.h"

#include <cstdio>
#include <stdexcept>

#include "dbase/codepage.h"

namespace games {

namespace {

// Pads on the left to exactly `width`: right("42", 3) gives " 42". A longer text throws rather
// than being cut, so a number never runs into the next column.
std::string right(const std::string& s, size_t width, const char* what) {
    if (s.size() > width) throw std::invalid_argument(doesNotFitText(what, s, width));
    return std::string(width - s.size(), ' ') + s;
}
std::string right(long v, size_t width, const char* what) { return right(std::to_string(v), width, what); }

// Left-aligned and cut to `width` characters (characters, not UTF-8 bytes).
std::string leftCut(const std::string& s, size_t width) {
    std::string out;
    size_t chars = 0;
    // The lead byte gives the length of each UTF-8 sequence, so "Émile" cut to 3 keeps "Émi", the
    // 2 bytes of "É" counting once. Padding then adds width minus the characters kept.
    for (size_t i = 0; i < s.size() && chars < width;) {
        size_t len = 1;
        auto b = static_cast<unsigned char>(s[i]);
        if (b >= 0xF0) len = 4;
        else if (b >= 0xE0) len = 3;
        else if (b >= 0xC0) len = 2;
        out.append(s, i, len);
        i += len;
        ++chars;
    }
    out.append(width - chars, ' ');
    return out;
}

std::string ddmmyyyy(const dbase::Date& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
    return buf;
}

// Two-digit year first, as in the grid heading: 25 November 2024 gives "241125".
std::string yymmdd(const dbase::Date& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d", d.year % 100, d.month, d.day);
    return buf;
}

// Always 8 characters: blank, 3-character opponent, blank, colour, blank, result. A column with no
// opponent and colour '-' shows "  -" instead of a zero.
std::string column(const GameColumn& c) {
    if (c.empty) return std::string(8, ' ');
    std::string opp = c.colour == '-' && c.opponent == 0 ? "  -" : right(c.opponent, 3, shell::tx("numéro de l'adversaire", "nummer van de tegenstander"));
    return " " + opp + " " + std::string(1, c.colour) + " " + std::string(1, c.result);
}

}  // namespace

std::string gamesRegisterHeading() { return " N° Nom                       Matr. Clb Nat  ELO Adv C R   Date       Id_Tour"; }

std::string gridHeading(const std::vector<dbase::Date>& roundDates) {
    std::string h = " N° Nom                       Matr. Clb Nat  ELO";
    for (const auto& d : roundDates) h += "  " + yymmdd(d);
    return h;
}

std::string formatPlayerLine(const PlayerLine& p) {
    // Checked here because right() would accept "-5", which fits in 3 characters; a negative or
    // 4-digit club is refused before any column is built.
    if (p.club < 0 || p.club > 999) throw std::invalid_argument(doesNotFitText(shell::tx("numéro de club", "clubnummer"), std::to_string(p.club), 3));
    std::string line = right(p.number, 3, shell::tx("numéro du joueur", "spelersnummer")) + " " + leftCut(p.name, 25) + " " + right(p.matricule, 5, shell::tx("matricule", "stamnummer")) +
                       " " + right(p.club, 3, shell::tx("numéro de club", "clubnummer")) + " " + leftCut(p.nationality, 3) + " " + right(p.rating, 4, shell::tx("ELO", "ELO"));
    for (const auto& c : p.columns) line += column(c);
    // Only the games-register variant has a date: its lines get a NUL byte, then the date and at
    // most 8 characters of the tournament identifier.
    if (p.gameDate) {
        line += " ";
        line.push_back('\0');
        line += " " + ddmmyyyy(*p.gameDate) + " ";
        std::string id = p.tournament.substr(0, 8);
        line += id;
    }
    return line;
}

std::string formatHeaderLine(const ResultsFile& f) {
    // Starts with a NUL byte, then the kind and origin letters, then the line count in 3 columns
    // and the round count in 2. More than 999 player lines therefore throws.
    std::string h(1, '\0');
    h.push_back(f.kind);
    h.push_back(f.origin);
    h += right(f.playerLines, 3, shell::tx("nombre de lignes joueurs", "aantal spelerslijnen"));
    h += right(f.roundColumns, 2, shell::tx("nombre de rondes", "aantal ronden"));
    h += f.start.toDbf() + f.end.toDbf();
    // Totals print as "+wins=draws-losses", for example "+3=4-3".
    if (f.totals) h += "+" + std::to_string(f.totals->wins) + "=" + std::to_string(f.totals->draws) + "-" + std::to_string(f.totals->losses);
    return h;
}

std::string ResultsFile::render() const {
    std::string text;
    for (const auto& l : preamble) text += l + "\r\n";
    text += formatHeaderLine(*this) + "\r\n";
    text += heading + "\r\n";
    for (const auto& p : players) text += formatPlayerLine(p) + "\r\n";
    // UTF-8 to Windows-1252: "°" becomes 0xB0, accented names their Latin-1 bytes; NULs pass through.
    return dbase::utf8ToCp1252(text);
}

}  // namespace games
