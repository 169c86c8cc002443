#pragma once
// "ReportPart24L": the list of the games shown in the games register, printed like the
// federation's paper form of 24 lines. Page "ReportPart24L.MainPage" holds the title `TitleText`
// ("Part24L - Filtre: " and the register's filter text), `TextDate` and the page number; its band
// prints one line per game, 24 games per sheet in numbered groups of five (the last group of
// four), from the connection `RvTablePart24L` over the register's games in their order and filter.
#include <memory>
#include <string>

#include "dbase/dataset.h"
#include "reports/catalogue.h"
#include "reports/document.h"

namespace games {

inline constexpr const char* kReportPart24L = "ReportPart24L";
inline constexpr int kGamesPerSheet = 24;
inline constexpr int kGamesPerGroup = 5;

// The line numbers of the form, kept while a list prints: "NumPart24L1_5" is the game's number in
// its group (1..5) and "NumPart24LGroupe" the group number, given on the first line of a group only.
// The count starts again on every sheet and after the last game.
class FormNumbering {
public:
    struct Line {
        int inGroup;        // 1..5
        std::string group;  // "1".."5" on a group's first line, empty otherwise
    };
    void reset() { row_ = group_ = 0; }
    Line next(bool lastGame);

private:
    int row_ = 0;    // games already printed on the current sheet
    int group_ = 0;  // the current group of the sheet
};

// The report's design, as registered in the catalogue.
reports::Document buildReportPart24L();
void addReportPart24L(reports::Catalogue& catalogue);

// Fills an opened "ReportPart24L": the title with the filter text, the date label, and the rows of
// `games` (the register's dataset: its table, tag and filter, read through a cursor of its own so
// the window's current game does not move). Throws reports::ReportError when the document is not
// this report.
void setReportPart24L(reports::Document& document, const dbase::Dataset& games, const std::string& filterText);

// The data connection over a games dataset with the form's numbering (exposed for the tests).
std::shared_ptr<reports::DataConnection> part24LConnection(const dbase::Dataset& games);

}  // namespace games
