#pragma once
// Printing a round-robin grid: the ranking by total then Sonneborn-Berger, the sorted copy
// GRIDS\<ID>T.DBF with its result columns re-ordered by rank, and the crosstable reports
// "ReportGrille" and "ReportGrilleZoom" whose result columns are added when the grid is known.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dbase/value.h"
#include "games/grid_model.h"
#include "reports/catalogue.h"
#include "reports/document.h"
#include "shell/club_record.h"
#include "shell/user_dialogs.h"

namespace games {

inline constexpr const char* kReportGrille = "ReportGrille";
inline constexpr const char* kReportGrilleZoom = "ReportGrilleZoom";

// The designs of the two reports (page "MyPage" each), and their registration in a catalogue.
reports::Document buildReportGrille(bool zoom);
void addGridReports(reports::Catalogue& catalogue);

// One row of the sorted copy.
struct SortedGridRow {
    int num = 0;
    dbase::Value matricule, rating, total, departag;
    std::string name, forfait;
    std::vector<std::string> cells;  // J1..JN
};

// The players (1..P, grid order) from first to last: TOTAL descending, then DEPARTAG descending;
// equal players keep their grid order.
std::vector<int> gridRanking(Grid& grid);
// The grid's rows in rank order: NUM is the rank and column q holds the result against the player
// ranked q (in a double round-robin column P + q the second game against him).
std::vector<SortedGridRow> rankedRows(Grid& grid);
// Replaces the content of the sorted copy with these rows (built beside it, then renamed).
void rewriteSortedCopy(const Grid& grid, const std::vector<SortedGridRow>& rows);

// The enlarged page is used for fewer than 12 result columns.
inline bool gridZoom(int columns) { return columns < 12; }

// What the crosstable page needs to know besides its rows.
struct GridReportSetup {
    bool zoom = false;
    int columns = 0;   // N
    int players = 0;   // P
    bool doubleRoundRobin = false;
    std::string id;
    shell::ClubRecord club;
    dbase::Date today;
};

// Lays out an opened "ReportGrille" / "ReportGrilleZoom" for a grid: orientation, the result
// columns 3..N with their lines, "Tot." and "SB", the region centred, the texts of the current
// language; the rows come from `rows` (the grid table or its sorted copy).
void setReportGrille(reports::Document& document, const GridReportSetup& setup, const dbase::Record& tournament,
                     std::shared_ptr<reports::DataConnection> rows);
GridReportSetup gridReportSetup(Grid& grid, const shell::ClubRecord& club, const dbase::Date& today);

// The printing's first steps: totals and Sonneborn-Berger, the question "Faut-il trier la
// grille?", the sorted copy when the answer is Yes. Returns the table to print from.
struct GridPrintSource {
    bool sorted = false;
    std::filesystem::path table;  // the sorted copy, or the grid table
};
GridPrintSource prepareGridPrint(Grid& grid, shell::UserDialogs& dialogs);

// A connection over a table in physical order (the grid table or the sorted copy).
std::shared_ptr<reports::DataConnection> gridConnection(const std::filesystem::path& table);

}  // namespace games
