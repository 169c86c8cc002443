#pragma once
#include <optional>
#include <string>
#include <vector>

#include "dbase/value.h"

namespace games {

// The ELO results file that clubs e-mail to the federation's rating office: preamble lines, the
// header line, the column heading line and the player lines, in fixed columns. Texts are UTF-8 in
// memory; render() gives the file's bytes (Windows-1252, CR LF, the header's and the games
// register's NUL bytes, "N°" with byte 0xB0).

// One 8-character game column: blank, opponent (3), blank, colour letter, blank, result code.
struct GameColumn {
    int opponent = 0;      // 0 with colour '-' gives "  -"
    char colour = '-';     // 'B', 'N' or '-'
    char result = '-';     // '1', '5', '0' or '-'
    bool empty = false;    // a round without pairing: 8 blanks
};

struct PlayerLine {
    int number = 0;
    std::string name;            // cut to 25
    std::string matricule;       // at most 5 characters, right-aligned
    int club = 0;                // at most 3 digits
    std::string nationality = "   ";  // "   ", "???" or "***"
    int rating = 0;
    std::vector<GameColumn> columns;
    // The games-register variant: after the one column, blank, NUL, blank, date, blank, tournament.
    std::optional<dbase::Date> gameDate;
    std::string tournament;      // cut to 8
};

struct ResultTotals {
    int wins = 0, draws = 0, losses = 0;
};

struct ResultsFile {
    std::vector<std::string> preamble;
    char kind = '3';             // '1' single grid, '2' double grid, '3' games register, '4' interclubs
    char origin = '1';
    int playerLines = 0;
    int roundColumns = 1;
    dbase::Date start, end;
    std::optional<ResultTotals> totals;
    std::string heading;         // the column heading line
    std::vector<PlayerLine> players;

    // Throws std::invalid_argument when a value does not fit its columns (a matricule of more than
    // 5 characters, a club of more than 3 digits, counts beyond the header's widths).
    std::string render() const;
};

// The column heading of the games-register variant.
std::string gamesRegisterHeading();
// The heading of a grid: the identification part, then "  " + yymmdd for each round date.
std::string gridHeading(const std::vector<dbase::Date>& roundDates);
// One player line as it stands in the file (without CR LF), in UTF-8.
std::string formatPlayerLine(const PlayerLine& p);
// The header line (without CR LF).
std::string formatHeaderLine(const ResultsFile& f);

}  // namespace games
