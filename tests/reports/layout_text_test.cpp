// Layout and the plain-text renderer: placement on the character grid, pagination of band rows
// with repeated headers and page numbers, and the data connection's events.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "reports/document.h"
#include "reports/layout.h"
#include "reports/text_renderer.h"

using namespace reports;

namespace {

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::size_t countOf(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + what.size()))
        ++n;
    return n;
}

// Texts of a sheet's band cells, row by row (header excluded), from the placed items below `top`.
std::vector<std::vector<std::string>> bandRows(const Sheet& sheet, double bandTop, std::size_t columns)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> current;
    double rowTop = -1;
    for (const Placed& p : sheet.items) {
        if (p.kind != Item::Kind::Text || p.top <= bandTop + 1e-6)
            continue;
        if (p.top != rowTop) {
            if (!current.empty())
                rows.push_back(current);
            current.clear();
            rowTop = p.top;
        }
        current.push_back(p.text);
    }
    if (!current.empty())
        rows.push_back(current);
    for (auto& r : rows)
        EXPECT_EQ(r.size(), columns);
    return rows;
}

Document tenInchSquare()
{
    Document doc("ReportTest");
    Page& page = doc.addPage("Page1");
    page.setup.widthMm = 254;
    page.setup.heightMm = 254;
    return doc;
}

}  // namespace

TEST(ReportsTextRenderer, PlacesTextsOnTheGridOfTheDensity)
{
    struct Case {
        double cpi, lpi;
        int line, column;
    };
    // A text at 1 inch from the left and 2 inches from the top.
    const Case cases[] = {{10, 10, 20, 10}, {24, 6.667, 13, 24}, {18, 5, 10, 18}, {12, 5, 10, 12}};
    Document doc = tenInchSquare();
    doc.page("Page1").addText("T", 25.4, 50.8, 0, "AB");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cpi) + " cpi " + std::to_string(c.lpi) + " lpi");
        const auto lines = splitLines(renderText(doc, {{c.cpi, c.lpi}, false}));
        ASSERT_EQ(lines.size(), std::size_t(c.line + 1));  // trailing blank lines of the last sheet are dropped
        EXPECT_EQ(lines[std::size_t(c.line)], std::string(std::size_t(c.column), ' ') + "AB");
    }
}

TEST(ReportsTextRenderer, AlignsAndClipsWithinTheWidthCountingCharactersNotBytes)
{
    Document doc = tenInchSquare();
    Page& page = doc.page("Page1");
    page.addText("Right", 0, 0, 25.4, "é½x", {}, Align::Right);          // 10 columns wide
    page.addText("Clip", 0, 2.54, 12.7, "ABCDEFGHIJKL");                  // 5 columns wide
    page.addText("Centre", 0, 5.08, 25.4, "ab", {}, Align::Center);
    page.addText("Multi", 5.08, 7.62, 0, "Première\nSeconde");
    const auto lines = splitLines(renderText(doc, {{10, 10}, false}));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "       é½x");
    EXPECT_EQ(lines[1], "ABCDE");
    EXPECT_EQ(lines[2], "    ab");
    EXPECT_EQ(lines[3], "  Première");
    EXPECT_EQ(lines[4], "  Seconde");
}

TEST(ReportsTextRenderer, LandscapeSwapsTheSheetAndTextsStayOnIt)
{
    Document doc("ReportTest");
    Page& page = doc.addPage("Page1");
    page.setup.widthMm = 210;
    page.setup.heightMm = 297;
    page.setup.orientation = Orientation::Landscape;
    page.addText("Far", 290, 0, 0, "XYZ");     // beyond a portrait sheet's width
    page.addText("Low", 0, 250, 0, "low");     // beyond a landscape sheet's height: dropped
    // 297 mm at 10 cpi: 116 columns; 290 mm is column 114, so the last letter is cut. With form
    // feeds a sheet needs no trailing blank lines.
    EXPECT_EQ(renderText(doc, {{10, 10}, true}), std::string(114, ' ') + "XY\n\f");
}

TEST(ReportsTextRenderer, RefusesADensityThatIsNotPositive)
{
    Document doc = tenInchSquare();
    EXPECT_THROW(renderText(doc, {{0, 6}, false}), ReportError);
    EXPECT_THROW(renderText(doc, {{10, -1}, false}), ReportError);
}

// A band that overflows its sheet goes on across sheets with its header repeated; page numbers
// count the whole report; without form feeds the sheets but the last keep their full height.
TEST(ReportsLayout, PaginatesRowsWithRepeatedHeaderAndPageNumbers)
{
    Document doc("ReportTest");
    Page& page = doc.addPage("Page1");
    page.setup = PageSetup{150, 100, Orientation::Portrait, 10, 10, 10, 10};
    page.addText("TextPage", 10, 0, 0, "Page %1 / %2").binding = Binding::pageNumber();
    Band band;
    band.top = 20;
    band.left = 10;
    band.rowHeight = 10;  // header at 20, rows at 30 .. 80: six rows reach the bottom margin at 90
    band.ruled = true;
    band.addColumn({"TextNom", "DataTextNom", "Nom", Binding::field("NOM"), 60, Align::Left, true});
    band.addColumn({"TextElo", "DataTextElo", "Elo", Binding::field("ELO"), 20, Align::Right, true});
    auto data = std::make_shared<MemoryConnection>(std::vector<std::string>{"NOM", "ELO"},
                                                   std::vector<std::vector<std::string>>{});
    for (int i = 1; i <= 14; ++i)
        data->addRow({"Joueur " + std::to_string(i), std::to_string(1500 + i)});
    band.connection = data;
    page.setBand(std::move(band));

    const auto sheets = layout(doc);
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(bandRows(sheets[0], 20, 2).size(), 6u);
    EXPECT_EQ(bandRows(sheets[1], 20, 2).size(), 6u);
    const auto last = bandRows(sheets[2], 20, 2);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[1], (std::vector<std::string>{"Joueur 14", "1514"}));

    const std::string text = renderText(sheets, {{10, 6}, false});
    EXPECT_EQ(countOf(text, "Nom"), 3u);
    EXPECT_EQ(countOf(text, "Page 1 / 3"), 1u);
    EXPECT_EQ(countOf(text, "Page 3 / 3"), 1u);
    const auto lines = splitLines(text);
    const std::size_t sheetLines = std::size_t(100 / 25.4 * 6);  // 23
    ASSERT_GT(lines.size(), 2 * sheetLines);
    EXPECT_EQ(lines[sheetLines], "    Page 2 / 3");  // sheet 2 starts exactly one sheet down
    // First row (30 mm: line 7): the name from column 4, the number right-aligned to column 34.
    EXPECT_EQ(lines[7], "    Joueur 1" + std::string(19, ' ') + "1501");

    // Ruled band: per sheet, lines above and below the header and below the last row, and a
    // vertical line at each column edge from the header's top to the last row's bottom.
    int hlines = 0, vlines = 0;
    for (const Placed& p : sheets[2].items) {
        if (p.kind == Item::Kind::HLine)
            ++hlines;
        if (p.kind == Item::Kind::VLine) {
            ++vlines;
            EXPECT_DOUBLE_EQ(p.top, 20);
            EXPECT_DOUBLE_EQ(p.height, 30);  // header and two rows
        }
    }
    EXPECT_EQ(hlines, 3);
    EXPECT_EQ(vlines, 3);
    EXPECT_EQ(text.find('\f'), std::string::npos);
}

TEST(ReportsLayout, RefusesABandThatCannotHoldOneRow)
{
    Document doc("ReportTest");
    Page& page = doc.addPage("Page1");
    page.setup = PageSetup{150, 100, Orientation::Portrait, 10, 10, 10, 10};
    Band band;
    band.top = 60;
    band.rowHeight = 20;  // header 60-80, first row would end at 100, past the margin at 90
    band.addColumn({"TextA", "DataTextA", "A", Binding::field("A"), 20, Align::Left, true});
    band.connection = std::make_shared<MemoryConnection>(std::vector<std::string>{"A"},
                                                         std::vector<std::vector<std::string>>{{"x"}});
    page.setBand(std::move(band));
    EXPECT_THROW(layout(doc), ReportError);
}

// The events of a data connection: on open once, then validate row once per row, in data order,
// before the row prints, so the values it sets are the ones the row shows. The document's own
// values are the starting point of every run and are not changed by it.
TEST(ReportsLayout, ValidateRowRunsOncePerRowInOrderBeforeTheRowPrints)
{
    Document doc("ReportTest");
    Page& page = doc.addPage("Page1");
    page.setup = PageSetup{150, 100, Orientation::Portrait, 10, 10, 10, 10};
    page.addValueText("Titre", 10, 10, 0, "Titre");
    doc.setValue("Total", "0");
    Band band;
    band.top = 20;
    band.rowHeight = 10;  // six rows per sheet
    band.addColumn({"TextNom", "DataTextNom", "Nom", Binding::field("NOM"), 40, Align::Left, true});
    band.addColumn({"TextRang", "DataTextRang", "Rang", Binding::value("Rang"), 20, Align::Left, true});
    band.addColumn({"TextTotal", "DataTextTotal", "Total", Binding::value("Total"), 20, Align::Left, true});
    auto data = std::make_shared<MemoryConnection>(std::vector<std::string>{"NOM", "POINTS"},
                                                   std::vector<std::vector<std::string>>{});
    for (int i = 0; i < 8; ++i)
        data->addRow({"J" + std::to_string(i), std::to_string(i)});

    int opened = 0;
    std::vector<std::string> seen;
    std::vector<bool> lastFlags;
    int total = -1;
    data->onOpenHandler = [&](Values& values) {
        ++opened;
        total = 0;
        values.set("Titre", "Classement");
    };
    data->onValidateRowHandler = [&](RowContext& row) {
        seen.push_back(row.row.get("nom"));  // field names are matched without regard to case
        lastFlags.push_back(row.last);
        total += std::stoi(row.row.get("POINTS"));
        row.values.set("Rang", std::to_string(row.index + 1));
        row.values.set("Total", total == 0 ? "" : std::to_string(total));  // empty clears the value
    };
    band.connection = data;
    page.setBand(std::move(band));

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        seen.clear();
        lastFlags.clear();
        const auto sheets = layout(doc);
        EXPECT_EQ(opened, run + 1);
        EXPECT_EQ(seen, (std::vector<std::string>{"J0", "J1", "J2", "J3", "J4", "J5", "J6", "J7"}));
        EXPECT_EQ(lastFlags, (std::vector<bool>{false, false, false, false, false, false, false, true}));
        ASSERT_EQ(sheets.size(), 2u);
        auto rows = bandRows(sheets[0], 20, 3);
        for (const auto& r : bandRows(sheets[1], 20, 3))
            rows.push_back(r);
        ASSERT_EQ(rows.size(), 8u);
        EXPECT_EQ(rows[0], (std::vector<std::string>{"J0", "1", ""}));
        EXPECT_EQ(rows[3], (std::vector<std::string>{"J3", "4", "6"}));
        EXPECT_EQ(rows[7], (std::vector<std::string>{"J7", "8", "28"}));
        EXPECT_EQ(sheets[1].items[0].text, "Classement");  // the page's value item on the second sheet
    }
    EXPECT_EQ(doc.value("Total"), "0");
    EXPECT_EQ(doc.value("Rang"), "");
}

// A games form: 24 games per sheet in numbered groups of five, the counters kept by the
// connection's events. Thirty games give 24 lines (groups 1 to 5) and then 6 lines numbered
// again from group 1.
TEST(ReportsLayout, FixedRowsPerSheetWithCountersKeptByTheEvents)
{
    Document doc("ReportTest");
    Page& page = doc.addPage("MainPage");
    Band band;
    band.top = 30;
    band.rowHeight = 4;
    band.maxRowsPerPage = 24;
    band.addColumn({"TextGroupe", "DataTextGroupe", "Gr", Binding::value("NumPart24LGroupe"), 10, Align::Right, true});
    band.addColumn({"Text1_5", "DataText1_5", "N", Binding::value("NumPart24L1_5"), 10, Align::Right, true});
    band.addColumn({"TextNom", "DataTextNom", "Partie", Binding::field("NOM"), 50, Align::Left, true});
    auto data = std::make_shared<MemoryConnection>(std::vector<std::string>{"NOM"},
                                                   std::vector<std::vector<std::string>>{});
    for (int i = 1; i <= 30; ++i)
        data->addRow({"Partie " + std::to_string(i)});
    int r = 0, g = 0;
    data->onOpenHandler = [&](Values&) { r = g = 0; };
    data->onValidateRowHandler = [&](RowContext& row) {
        row.values.set("NumPart24L1_5", std::to_string(r % 5 + 1));
        if (r % 5 == 0)
            row.values.set("NumPart24LGroupe", std::to_string(++g));
        else
            row.values.set("NumPart24LGroupe", "");
        if (++r == 24 || row.last)
            r = 0;
        if (g == 5)
            g = 0;
    };
    band.connection = data;
    page.setBand(std::move(band));

    const auto sheets = layout(doc);
    ASSERT_EQ(sheets.size(), 2u);
    const auto first = bandRows(sheets[0], 30, 3);
    const auto second = bandRows(sheets[1], 30, 3);
    ASSERT_EQ(first.size(), 24u);
    ASSERT_EQ(second.size(), 6u);
    std::vector<std::string> groups;
    for (const auto& row : first)
        if (!row[0].empty())
            groups.push_back(row[0] + "@" + row[2]);
    EXPECT_EQ(groups, (std::vector<std::string>{"1@Partie 1", "2@Partie 6", "3@Partie 11", "4@Partie 16", "5@Partie 21"}));
    EXPECT_EQ(first[23][1], "4");
    EXPECT_EQ(second[0], (std::vector<std::string>{"1", "1", "Partie 25"}));
    EXPECT_EQ(second[5], (std::vector<std::string>{"2", "1", "Partie 30"}));
}
