/*
 * Builds the two crosstable report designs and fills them in for one grid. prepareGridPrint
 * recomputes totals and Sonneborn-Berger and, if the user asks, ranks the players and writes the
 * re-ordered sorted copy. gridConnection then opens whichever table was chosen. setReportGrille
 * completes a document made by buildReportGrille: it reads the J1 column and its lines as a
 * template, so it must run on a page that still has TextJ1, VLineHJ1, VLineJ1, HLine1..3 and
 * Title1..4.
 */
#include "grid_print.h"
#include "dbase/value.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "dbase/error.h"
#include "dbase/layouts.h"
#include "shell/texts.h"
#include "tournaments/report_appar.h"

namespace games {
namespace fs = std::filesystem;
using dbase::Value;
using reports::Align;
using reports::Binding;
using reports::Column;
using reports::Font;
using shell::tx;

namespace {

// Design in millimetres. Every result column is w wide; "Tot." and "SB" take two columns each.
struct Design {
    // All widths are in millimetres; fontPt is the band font in points.
    double resultWidth, fontPt, numWidth, nameWidth, matWidth, eloWidth;
};
// With the normal design, J1 starts at 15 + 6 + 40 + 11 + 9 = 81 mm from the left edge; with the
// zoomed design it starts at 96 mm.
Design design(bool zoom) { return zoom ? Design{8, 11, 8, 45, 16, 12} : Design{5, 8, 6, 40, 11, 9}; }

constexpr double kLeft = 15;
constexpr double kBandTop = 42;

// Returns "" for a value that is not a date; the year is printed on two digits (2024 -> "24").
std::string ddmmyy(const Value& v) {
    if (!v.isDate()) return {};
    const dbase::Date d = v.asDate();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", d.day, d.month, d.year % 100);
    return buf;
}

// Prints a number as an integer; a non-number gives "".
std::string numberText(const Value& v) { return v.isNumber() ? std::to_string(v.integerOr(0)) : std::string(); }

// Adds two vertical lines at x, named by the suffix. The "VLineH" one spans the header row, and
// the other starts one row lower for the data rows. setReportGrille later stretches the data line
// to the height of all rows.
void addLines(reports::Page& page, const std::string& suffix, double x, double rowHeight) {
    page.addVLine("VLineH" + suffix, x, kBandTop, rowHeight);
    page.addVLine("VLine" + suffix, x, kBandTop + rowHeight, rowHeight);
}

}  // namespace

// Only result columns J1 and J2 are designed here. setReportGrille adds columns 3..N by copying
// J1's width and its lines' positions. Until rows are supplied, the band reads from an empty
// memory connection.
reports::Document buildReportGrille(bool zoom) {
    const Design d = design(zoom);
    reports::Document doc(zoom ? kReportGrilleZoom : kReportGrille);
    reports::Page& page = doc.addPage("MyPage");
    const double textWidth = page.setup.sheetWidth() - page.setup.marginLeft - page.setup.marginRight;
    page.addText("Title1", page.setup.marginLeft, 12, textWidth, "", Font{14, true, false}, Align::Center);
    page.addText("Title2", page.setup.marginLeft, 19, textWidth, "", Font{12, true, false}, Align::Center);
    page.addText("Title3", page.setup.marginLeft, 26, textWidth, "", Font{10, false, false}, Align::Center);
    page.addText("Title4", page.setup.marginLeft, 32, textWidth, "", Font{9, false, true}, Align::Center);

    const double rowHeight = zoom ? 6.5 : 4.5;
    reports::Band band;
    band.name = "Band1";  // the title band is the band's header line, DataBand1 its rows
    band.left = kLeft;
    band.top = kBandTop;
    band.rowHeight = rowHeight;
    band.font = Font{d.fontPt, false, false};
    band.addColumn(Column{"TextNum", "DataTextNum", "N°", Binding::field("NUM"), d.numWidth, Align::Right, true});
    band.addColumn(Column{"NOM", "DataTextNom", "NOM Prénom", Binding::field("NOM_PRENOM"), d.nameWidth, Align::Left, true});
    band.addColumn(Column{"MATRICULE", "DataTextMat", "Matr.", Binding::field("MATRICULE"), d.matWidth, Align::Right, true});
    band.addColumn(Column{"TextElo", "DataTextElo", "ELO", Binding::field("ELO_CALCUL"), d.eloWidth, Align::Right, true});
    const double j1 = kLeft + d.numWidth + d.nameWidth + d.matWidth + d.eloWidth;
    band.addColumn(Column{"TextJ1", "DataTextJ1", "1", Binding::field("J1"), d.resultWidth, Align::Center, true});
    band.addColumn(Column{"TextJ2", "DataTextJ2", "2", Binding::field("J2"), d.resultWidth, Align::Center, true});
    band.connection = std::make_shared<reports::MemoryConnection>();
    page.setBand(std::move(band));

    addLines(page, "0", kLeft, rowHeight);
    addLines(page, "Nom", kLeft + d.numWidth, rowHeight);
    addLines(page, "Mat", kLeft + d.numWidth + d.nameWidth, rowHeight);
    addLines(page, "Elo", kLeft + d.numWidth + d.nameWidth + d.matWidth, rowHeight);
    addLines(page, "J1", j1, rowHeight);
    addLines(page, "J2", j1 + d.resultWidth, rowHeight);
    // The three horizontal lines initially end at the right edge of J2; setReportGrille widens
    // them and moves HLine3 to the bottom of the last row.
    page.addHLine("HLine1", kLeft, kBandTop, j1 + 2 * d.resultWidth - kLeft);
    page.addHLine("HLine2", kLeft, kBandTop + rowHeight, j1 + 2 * d.resultWidth - kLeft);
    page.addHLine("HLine3", kLeft, kBandTop + 2 * rowHeight, j1 + 2 * d.resultWidth - kLeft);
    return doc;
}

void addGridReports(reports::Catalogue& catalogue) {
    catalogue.add(kReportGrille, [] { return buildReportGrille(false); });
    catalogue.add(kReportGrilleZoom, [] { return buildReportGrille(true); });
}

// Reads TOTAL and DEPARTAG in row order, so index i belongs to player i + 1; a missing value
// counts as 0. stable_sort keeps players with equal total and SB in grid order. Example: totals
// {2, 3, 2} with SB {1, 0, 4} give {2, 3, 1}.
std::vector<int> gridRanking(Grid& grid) {
    std::vector<double> total, sb;
    auto table = grid.gridTable();
    for (bool ok = grid.rows().first(); ok; ok = grid.rows().next()) {
        total.push_back(grid.rows().field("TOTAL").numberOr(0));
        sb.push_back(grid.rows().field("DEPARTAG").numberOr(0));
    }
    // Puts the dataset back on its first row after the scan, here and in rankedRows.
    grid.rows().first();
    std::vector<int> order(total.size());
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        const size_t i = static_cast<size_t>(x - 1), j = static_cast<size_t>(y - 1);
        if (total[i] != total[j]) return total[i] > total[j];
        return sb[i] > sb[j];
    });
    return order;
}

// rank[r - 1] is the original number of the player ranked r. That player's row becomes NUM r, and
// its result columns are permuted the same way: column q takes his original J(rank[q - 1]).
// Example: rank {3, 1, 2} makes row 1 player 3, with cell 1 taken from his J3 (his own cell) and
// cell 2 from his J1.
std::vector<SortedGridRow> rankedRows(Grid& grid) {
    const std::vector<int> rank = gridRanking(grid);
    const int players = grid.players();
    std::vector<dbase::Record> records;
    for (bool ok = grid.rows().first(); ok; ok = grid.rows().next()) records.push_back(grid.rows().record());
    grid.rows().first();
    std::vector<SortedGridRow> out;
    for (int r = 1; r <= players; ++r) {
        const dbase::Record& rec = records[static_cast<size_t>(rank[static_cast<size_t>(r - 1)] - 1)];
        SortedGridRow row;
        row.num = r;
        row.matricule = rec.get("MATRICULE");
        row.name = dbase::trimBlanks(rec.get("NOM_PRENOM").textOr());
        row.rating = rec.get("ELO_CALCUL");
        row.forfait = dbase::trimBlanks(rec.get("FORFAIT").textOr());
        row.total = rec.get("TOTAL");
        row.departag = rec.get("DEPARTAG");
        // Sized to N so that, in a double round-robin, the second game against the player ranked q
        // fits at index P + q - 1.
        row.cells.assign(static_cast<size_t>(grid.columns()), "");
        for (int q = 1; q <= players; ++q) {
            const int original = rank[static_cast<size_t>(q - 1)];
            row.cells[static_cast<size_t>(q - 1)] = dbase::trimBlanks(rec.get("J" + std::to_string(original)).textOr());
            if (grid.doubleRoundRobin())
                row.cells[static_cast<size_t>(players + q - 1)] = dbase::trimBlanks(rec.get("J" + std::to_string(players + original)).textOr());
        }
        out.push_back(std::move(row));
    }
    return out;
}

// Any leftover "<ID>T~.DBF" is deleted, then the temporary table is created with the grid layout
// and filled with the rows. Only then does it replace the sorted copy. Cells past the 32 result
// columns of the layout are not written.
void rewriteSortedCopy(const Grid& grid, const std::vector<SortedGridRow>& rows) {
    const fs::path target = grid.gridFile('T');
    fs::path temporary = target.parent_path() / (grid.id() + "T~.DBF");
    if (dbase::Table::exists(temporary)) dbase::Table::remove(temporary);
    const auto& layout = dbase::layouts::grid();
    {
        auto table = dbase::Table::create(temporary, layout.fields, layout.tags);
        for (const SortedGridRow& row : rows) {
            dbase::Record r = table->newRecord();
            r.set("NUM", Value::number(row.num));
            r.set("MATRICULE", row.matricule);
            r.set("NOM_PRENOM", Value::text(row.name));
            r.set("ELO_CALCUL", row.rating);
            r.set("FORFAIT", Value::text(row.forfait));
            for (size_t c = 0; c < row.cells.size() && c < static_cast<size_t>(kGridResultColumns); ++c)
                r.set("J" + std::to_string(c + 1), Value::text(row.cells[c]));
            r.set("TOTAL", row.total);
            r.set("DEPARTAG", row.departag);
            table->append(r);
        }
        table->flush();
    }
    // The grid layout has no index and no memo: the .DBF alone is the table.
    fs::rename(temporary, target);
}

// Zoom is chosen from the number of result columns, e.g. 10 columns (5 players, double
// round-robin) are printed enlarged.
GridReportSetup gridReportSetup(Grid& grid, const shell::ClubRecord& club, const dbase::Date& today) {
    GridReportSetup s;
    s.columns = grid.columns();
    s.players = grid.players();
    s.doubleRoundRobin = grid.doubleRoundRobin();
    s.zoom = gridZoom(s.columns);
    s.id = grid.id();
    s.club = club;
    s.today = today;
    return s;
}

void setReportGrille(reports::Document& document, const GridReportSetup& s, const dbase::Record& tournament,
                     std::shared_ptr<reports::DataConnection> rows) {
    reports::Page& page = document.page("MyPage");
    if (!page.band) throw reports::ReportError(document.name() + ".MyPage: no band");
    reports::Band& band = *page.band;
    const int n = s.columns;
    // Landscape is used above 8 columns when zoomed or above 20 otherwise. Because zoom only
    // applies below 12 columns, zoomed grids of 9 to 11 columns print in landscape. A normal grid
    // of 16 columns stays portrait.
    page.setup.orientation = n > (s.zoom ? 8 : 20) ? reports::Orientation::Landscape : reports::Orientation::Portrait;

    // Rows are counted by walking the connection, because the line heights depend on the count.
    // Without a connection, the band gets an empty memory connection and the count stays 0.
    int count = 0;
    if (rows)
        for (rows->open(); !rows->eof(); rows->next()) ++count;
    band.connection = rows ? rows : std::make_shared<reports::MemoryConnection>();
    const Column& first = band.column("TextJ1");
    const double w = first.width;
    const reports::Item& h1 = page.item("VLineHJ1");
    const reports::Item& d1 = page.item("VLineJ1");
    const double titleLeft = h1.left;
    // Column q lies w * (q - 1) right of J1. In a double round-robin, its heading repeats the
    // opponent number: with P = 5, column 7 is headed "2".
    for (int q = 3; q <= n; ++q) {
        const std::string k = std::to_string(q);
        const int title = s.doubleRoundRobin && q > s.players ? q - s.players : q;
        band.addColumn(Column{"TextJ" + k, "DataTextJ" + k, std::to_string(title), Binding::field("J" + k), w, Align::Center, true});
        page.addVLine("VLineHJ" + k, titleLeft + w * (q - 1), h1.top, h1.height);
        page.addVLine("VLineJ" + k, d1.left + w * (q - 1), d1.top, d1.height);
    }
    // "Tot." and "SB" are each two columns wide, so their lines fall at w * n and w * (n + 2), and
    // the closing line at w * (n + 4).
    band.addColumn(Column{"TextTot", "DataTextTot", "Tot.", Binding::field("TOTAL"), 2 * w, Align::Center, true});
    page.addVLine("VLineHTot", titleLeft + w * n, h1.top, h1.height);
    page.addVLine("VLineTot", d1.left + w * n, d1.top, d1.height);
    band.addColumn(Column{"TextSB", "DataTextSB", "SB", Binding::field("DEPARTAG"), 2 * w, Align::Center, true});
    page.addVLine("VLineHSB", titleLeft + w * (n + 2), h1.top, h1.height);
    page.addVLine("VLineSB", d1.left + w * (n + 2), d1.top, d1.height);
    const double lastLine = titleLeft + w * (n + 4);
    page.addVLine("VLineHEnd", lastLine, h1.top, h1.height);
    page.addVLine("VLineEnd", lastLine, d1.top, d1.height);

    // The lines over the rows take the rows' height; the horizontal lines reach the last one.
    const double rowsHeight = count * band.rowHeight;
    // Every vertical line whose name does not start with "VLineH" is a data line and takes the
    // height of all rows; "VLineHEnd" and the other header lines keep one row.
    for (reports::Item& item : page.items)
        if (item.kind == reports::Item::Kind::VLine && item.name.rfind("VLineH", 0) != 0) item.height = rowsHeight;
    const double width = lastLine - band.left;
    for (const char* name : {"HLine1", "HLine2", "HLine3"}) page.item(name).width = width;
    page.item("HLine3").top = band.top + band.rowHeight + rowsHeight;

    // Region1 centred on the sheet.
    const double dx = (page.setup.sheetWidth() - width) / 2 - band.left;
    // The shift dx moves the band and every item except the titles so the region is centred.
    // Example: with a 210 mm sheet, a 150 mm region and the band at 15 mm, dx = 30 - 15 = 15.
    band.left += dx;
    for (reports::Item& item : page.items)
        if (item.name.rfind("Title", 0) != 0) item.left += dx;
    // The title width is taken from the sheet after the orientation was set, so a landscape page
    // gets wider titles.
    const double textWidth = page.setup.sheetWidth() - page.setup.marginLeft - page.setup.marginRight;
    for (const char* name : {"Title1", "Title2", "Title3", "Title4"}) page.item(name).width = textWidth;

    // Each title text is given in both languages, and tx picks the current one.
    const std::string title = dbase::trimBlanks(tournament.get("INTITULE").textOr());
    document.setTitle(reports::titleWithDetail(tx("Grille", "Rooster"), title));
    const std::string division = numberText(tournament.get("DIVISION"));
    const std::string series = dbase::trimBlanks(tournament.get("SERIE").textOr());
    const std::string timing = dbase::trimBlanks(tournament.get("TIMING").textOr());
    char today[16];
    // Today's date uses the same dd/mm/yy form as the tournament dates.
    std::snprintf(today, sizeof today, "%02d/%02d/%02d", s.today.day, s.today.month, s.today.year % 100);
    page.item("Title1").text = s.club.designation + " (" + std::to_string(s.club.number) + ")";
    page.item("Title2").text = tx(title + " du " + ddmmyy(tournament.get("DEBUT")) + " au " + ddmmyy(tournament.get("FIN")),
                                  title + " van " + ddmmyy(tournament.get("DEBUT")) + " tot " + ddmmyy(tournament.get("FIN")));
    page.item("Title3").text = tx("Division: " + division + " - " + "Série: " + series, "Afdeling: " + division + " - " + "Serie: " + series);
    page.item("Title4").text = tx("Cadence: " + timing + " - " + "Fait par " + s.club.dtName + " le " + today + " (" + s.id + ")",
                                  "Tempo: " + timing + " - " + "Opgesteld door " + s.club.dtName + " de " + today + " (" + s.id + ")");
    band.column("NOM").header = tx("NOM Prénom", "Naam Voornaam");
    band.column("MATRICULE").header = tx("Matr.", "Stam");
}

// The totals and SB are recomputed first so the ranking reads current TOTAL and DEPARTAG values.
// Yes prints from the sorted copy 'T'; No prints from the grid table 'G' itself.
GridPrintSource prepareGridPrint(Grid& grid, shell::UserDialogs& dialogs) {
    grid.recompute();
    GridPrintSource source;
    if (dialogs.question(tx("Faut-il trier la grille?", "Wenst U het rooster te sorteren?"))) {
        rewriteSortedCopy(grid, rankedRows(grid));
        source.sorted = true;
        source.table = grid.gridFile('T');
    } else {
        source.table = grid.gridFile('G');
    }
    return source;
}

// The table is opened in shared mode and read in its physical order, which is rank order for the
// sorted copy and player order for the grid table.
std::shared_ptr<reports::DataConnection> gridConnection(const fs::path& table) {
    return std::make_shared<tournaments::TableConnection>(dbase::Table::open(table, {dbase::OpenMode::Shared, true}), "");
}

}  // namespace games
