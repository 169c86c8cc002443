/*
 * Builds and fills the landscape "ReportAppar" page that prints a grid tournament's pairing
 * schedule. buildReportAppar lays out three titles, a band with the date, round and first board
 * columns, their rules and the notes. setReportAppar must then run on that document. It counts the
 * schedule rows, adds a column and two lines per extra board, stretches the lines to the rows,
 * centres the region on the sheet and sets the texts. TableConnection feeds the band from a table,
 * each field turned into text by cellText.
 */
#include "tournaments/report_appar.h"
#include "dbase/value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "shell/texts.h"

namespace tournaments {

using reports::Align;
using reports::Binding;
using reports::Column;
using reports::Font;
using shell::tx;

namespace {

// Design of the page (millimetres, A4 landscape). The region of the schedule starts at kLeft and
// is moved to the centre of the sheet when the report is set.
constexpr double kLeft = 15;
// The header row starts here and data rows follow at kRowHeight steps.
constexpr double kBandTop = 36;
constexpr double kRowHeight = 4.5;
constexpr double kDateWidth = 24;
constexpr double kRoundWidth = 12;
constexpr double kBoardWidth = 14;
// At most 16 boards, each seating two players.
constexpr int kMaxBoards = 16;

// Dates print as dd/mm/yyyy and whole numbers without decimals (3.0 gives "3"). Other numbers use
// the value's own display form, and logicals print as "T" or "F".
std::string cellText(const dbase::Value& v) {
    switch (v.kind()) {
        case dbase::Value::Kind::Null: return {};
        case dbase::Value::Kind::Text: return dbase::trimBlanks(v.asText());
        case dbase::Value::Kind::Date: {
            const dbase::Date d = v.asDate();
            char buf[16];
            std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
            return buf;
        }
        case dbase::Value::Kind::Number: {
            const double n = v.asNumber();
            if (std::nearbyint(n) == n) return std::to_string(static_cast<long long>(n));
            return v.toDisplay();
        }
        case dbase::Value::Kind::Logical: return v.asLogical() ? "T" : "F";
    }
    return {};
}

// The pair of vertical lines that closes a column: over the header and over the rows.
void addColumnLines(reports::Page& page, const std::string& suffix, double x) {
    page.addVLine("VLineH" + suffix, x, kBandTop, kRowHeight);
    page.addVLine("VLine" + suffix, x, kBandTop + kRowHeight, kRowHeight);
}

}  // namespace

reports::Document buildReportAppar() {
    reports::Document doc(kReportAppar);
    reports::Page& page = doc.addPage("MainPage");
    page.setup.orientation = reports::Orientation::Landscape;
    const double sheetWidth = page.setup.sheetWidth() - page.setup.marginLeft - page.setup.marginRight;
    page.addText("Title1", page.setup.marginLeft, 12, sheetWidth, "Appariements", Font{16, true, false}, Align::Center);
    page.addText("Title2", page.setup.marginLeft, 20, sheetWidth, "", Font{13, true, false}, Align::Center);
    page.addText("Title3", page.setup.marginLeft, 27, sheetWidth, "", Font{11, false, false}, Align::Center);

    reports::Band band;
    band.name = "BandAppar";
    band.left = kLeft;
    band.top = kBandTop;
    band.rowHeight = kRowHeight;
    band.font = Font{9, false, false};
    band.addColumn(Column{"TextDate", "DataTextDate", "Dates", Binding::field("DATERD"), kDateWidth, Align::Left, true});
    band.addColumn(Column{"TextRonde", "DataTextRonde", "Ronde", Binding::field("RONDE"), kRoundWidth, Align::Center, true});
    band.addColumn(Column{"TextT1", "DataTextT1", "T 1", Binding::field("T1"), kBoardWidth, Align::Left, true});
    // An empty connection until setReportAppar supplies the schedule.
    band.connection = std::make_shared<reports::MemoryConnection>();
    page.setBand(std::move(band));

    // The rules of the first columns; the horizontal lines get their width when the boards are known.
    const double right = kLeft + kDateWidth + kRoundWidth + kBoardWidth;
    page.addHLine("HLine1", kLeft, kBandTop, right - kLeft);
    page.addHLine("HLine2", kLeft, kBandTop + kRowHeight, right - kLeft);
    page.addHLine("HLine3", kLeft, kBandTop + 2 * kRowHeight, right - kLeft);
    addColumnLines(page, "0", kLeft);
    addColumnLines(page, "R", kLeft + kDateWidth);
    addColumnLines(page, "1", kLeft + kDateWidth + kRoundWidth);
    addColumnLines(page, "2", right);
    page.addValueText("DataMemo1", kLeft, kBandTop + 2 * kRowHeight + 2, right - kLeft, "NoteTournoi", Font{9, false, true});
    return doc;
}

void addReportAppar(reports::Catalogue& catalogue) { catalogue.add(kReportAppar, buildReportAppar); }

TableConnection::TableConnection(std::shared_ptr<dbase::Table> table, std::string tag)
    : table_(std::move(table)), tag_(std::move(tag)) {}

// Each open builds a fresh dataset, so reopening restarts at the first row, in tag order when a
// tag is given.
void TableConnection::open() {
    cursor_ = std::make_unique<dbase::Dataset>(table_);
    if (!tag_.empty()) cursor_->setTag(tag_);
    cursor_->first();
}

// True before open, when there is no cursor yet.
bool TableConnection::eof() const { return !cursor_ || cursor_->eof(); }

void TableConnection::next() { cursor_->next(); }

// Every field of the table, named as in the table and in its field order.
reports::Row TableConnection::current() const {
    std::vector<std::pair<std::string, std::string>> fields;
    const dbase::Record& r = cursor_->record();
    const auto& defs = table_->fields();
    for (size_t i = 0; i < defs.size(); ++i) fields.emplace_back(defs[i].name, cellText(r.get(static_cast<int>(i))));
    return reports::Row(std::move(fields));
}

void setReportAppar(reports::Document& document, const dbase::Record& tournament,
                    std::shared_ptr<reports::DataConnection> schedule) {
    reports::Page& page = document.page("MainPage");
    // Only a page built by buildReportAppar has the band and the named lines used below.
    if (!page.band) throw reports::ReportError("ReportAppar.MainPage: no band");
    reports::Band& band = *page.band;

    // Rows of the schedule, for the height of the vertical lines (a schedule fits on one sheet:
    // at most 31 rounds).
    int rows = 0;
    if (schedule) {
        // The connection is traversed once only to count the rows.
        for (schedule->open(); !schedule->eof(); schedule->next()) ++rows;
    }
    band.connection = schedule ? schedule : std::make_shared<reports::MemoryConnection>();
    const double bottom = page.setup.sheetHeight() - page.setup.marginBottom;
    // Capped so the lines stop at the bottom margin.
    const double rowsHeight = std::min(rows * band.rowHeight, bottom - (band.top + band.rowHeight));

    // Boards 2..16: a column and its two lines each, placed after the previous column.
    const int players = static_cast<int>(tournament.get("NBRJOU").integerOr(0));
    const Column& first = band.column("TextT1");
    const reports::Item& h1 = page.item("VLineH2");
    const reports::Item& d1 = page.item("VLine2");
    double lastLeft = h1.left;
    for (int k = 2; k <= kMaxBoards; ++k) {
        // Board k exists when players > 2(k−1). With 7 players, k = 2, 3 and 4 pass and k = 5
        // stops, giving 4 boards; 6 players give 3 boards.
        if (players <= 2 * (k - 1)) break;
        const std::string n = std::to_string(k);
        band.addColumn(Column{"TextT" + n, "DataTextT" + n, "T " + n, Binding::field("T" + n), first.width, Align::Left, true});
        // Each new line sits one board width right of the last: 79, 93, … before centring. Its
        // name is numbered k+1 because "2" already closes T1.
        const double x = lastLeft + first.width;
        page.addVLine("VLineH" + std::to_string(k + 1), x, h1.top, h1.height).width = h1.width;
        page.addVLine("VLine" + std::to_string(k + 1), x, d1.top, d1.height).width = d1.width;
        lastLeft = x;
    }
    // Every line over the rows takes the height of the rows.
    for (reports::Item& item : page.items)
        if (item.kind == reports::Item::Kind::VLine && item.name.rfind("VLineH", 0) != 0) item.height = rowsHeight;

    // The horizontal lines and the notes span the columns; the last one closes the rows.
    const double width = lastLeft - band.left;
    for (const char* name : {"HLine1", "HLine2", "HLine3"}) page.item(name).width = width;
    // The third rule moves under the last row, and the notes sit 2 mm below it.
    page.item("HLine3").top = band.top + band.rowHeight + rowsHeight;
    reports::Item& memo = page.item("DataMemo1");
    memo.width = width;
    memo.top = page.item("HLine3").top + 2;

    // Region1 (the band, its lines and the notes) centred on the sheet.
    const double dx = (page.setup.sheetWidth() - width) / 2 - band.left;
    band.left += dx;
    for (reports::Item& item : page.items)
        if (item.name.rfind("Title", 0) != 0) item.left += dx;

    // Read through cellText so a numeric division prints without decimals.
    const std::string division = dbase::trimBlanks(cellText(tournament.get("DIVISION")));
    const std::string series = dbase::trimBlanks(tournament.get("SERIE").textOr());
    page.item("Title1").text = tx("Appariements", "Paringen");
    page.item("Title2").text = dbase::trimBlanks(tournament.get("INTITULE").textOr());
    document.setTitle(reports::titleWithDetail(tx("Calendrier des rondes", "Rondekalender"), page.item("Title2").text));
    page.item("Title3").text = tx("Division: " + division + "  -  Série: " + series,
                                  "Afdeling: " + division + "  -  Reeks: " + series);
    band.column("TextDate").header = tx("Dates", "Datum");
    // The value that DataMemo1 prints under the schedule.
    document.setValue("NoteTournoi", "Note: " + tournament.get("NOTE").textOr());
}

}  // namespace tournaments
