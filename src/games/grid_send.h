#pragma once
// The grid's exits to the games table and the federation: the early, provisional transfer of its
// games (tournament grid ID + "E", games of code '-'), and "Envoi VERU Grille", the grid's ELO
// results file with its games appended to the games table already marked sent.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "dbase/value.h"
#include "games/grid_model.h"
#include "games/results_file.h"
#include "shell/club_record.h"
#include "shell/rating_tables.h"
#include "shell/user_dialogs.h"

namespace games {

// The early transfer: refuses with its message when the tournament grid ID + "E" exists (returns
// nullopt); otherwise appends that tournament and one game per decided game of the grid dated
// `today`, and returns the number of games appended.
std::optional<int> transferGridEarly(Grid& grid, const dbase::Date& today, shell::UserDialogs& dialogs);

// The proposed name of a grid's file: month code and day of the tournament's end, then characters
// 3 to 7 of its identifier (3 March, XYGR12: "303GR12").
std::string proposedGridName(const dbase::Date& end, const std::string& id);

struct GridSendOptions {
    shell::ClubRecord club;
    std::string programVersion;
    dbase::Date today;
    const shell::RatingTables* ratings = nullptr;  // the score-to-difference table (filled)
    // The file name without asking (the command line); otherwise the save dialog asks.
    std::optional<std::string> name;
    // Prints the crosstable from the rebuilt sorted copy (the window shows it; the CLI does not).
    std::function<void(Grid& grid)> print;
};

struct GridSendResult {
    bool written = false;
    std::filesystem::path file;
    int games = 0;
    ResultTotals totals;
};

// "Envoi VERU Grille". Nothing is changed unless the file was written completely: the file is
// put in place first, then the games are appended, the sorted copy rebuilt and the tournament
// marked sent. The normal totals are back in the grid table on every way out.
GridSendResult sendGrid(Grid& grid, const GridSendOptions& options, shell::UserDialogs& dialogs);

}  // namespace games
