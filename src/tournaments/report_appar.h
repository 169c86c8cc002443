#pragma once
// "ReportAppar": the pairing schedule of a round-robin tournament, printed from the tournament
// register. The page "ReportAppar.MainPage" holds the titles, a band whose columns are the round
// date (`TextDate` / `DataTextDate`), the round and the first board (`TextT1` / `DataTextT1`), the
// rules around them (`HLine1`..`HLine3`, the vertical lines `VLineH<n>` over the header and
// `VLine<n>` over the rows, `VLineH2` / `VLine2` closing the first board) and the notes
// (`DataMemo1`, report value "NoteTournoi"). The other boards are added when the report is set
// for a tournament, as many as the player count needs.
#include <memory>
#include <string>

#include "dbase/dataset.h"
#include "reports/catalogue.h"
#include "reports/document.h"

namespace tournaments {

inline constexpr const char* kReportAppar = "ReportAppar";
inline constexpr const char* kReportApparPage = "ReportAppar.MainPage";

// The report's design, as registered in the catalogue.
reports::Document buildReportAppar();
void addReportAppar(reports::Catalogue& catalogue);

// A table connection: the rows of a table in the order of one of its tags, every field as the
// report prints it (dates dd/mm/yyyy). It reads the table through its own cursor, so the window
// showing the same table keeps its current row.
class TableConnection : public reports::DataConnection {
public:
    TableConnection(std::shared_ptr<dbase::Table> table, std::string tag);
    void open() override;
    bool eof() const override;
    void next() override;
    reports::Row current() const override;

private:
    std::shared_ptr<dbase::Table> table_;
    std::string tag_;
    std::unique_ptr<dbase::Dataset> cursor_;
};

// Sets an opened "ReportAppar" for a tournament row (INTITULE, DIVISION, SERIE, NOTE, NBRJOU) and
// its schedule: the connection, the board columns 2..16 that the player count needs with their
// lines, the widths of the horizontal lines and of the notes, the region centred on the sheet, and
// the texts of the current language. Throws reports::ReportError when a component is missing.
void setReportAppar(reports::Document& document, const dbase::Record& tournament,
                    std::shared_ptr<reports::DataConnection> schedule);

}  // namespace tournaments
