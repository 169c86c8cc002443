// The printed list of the games register: the games of the register's order and filter, 24 per
// sheet in numbered groups of five, and its text at 24 characters and 6.667 lines per inch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "common/temp_dir.h"
#include "dbase/paths.h"
#include "games/report_part24l.h"
#include "reports/catalogue.h"
#include "reports/layout.h"
#include "reports/text_renderer.h"
#include "tournaments/register.h"

using dbase::Value;

namespace {

// The band's cells of a sheet, row by row: the texts placed below the header line.
std::vector<std::vector<std::string>> bandRows(const reports::Sheet& sheet, const reports::Band& band) {
    std::vector<std::vector<std::string>> rows;
    for (const reports::Placed& p : sheet.items) {
        if (p.kind != reports::Item::Kind::Text || p.top <= band.top + 1e-6 || p.top > 280) continue;
        const size_t row = static_cast<size_t>(std::lround((p.top - band.top) / band.rowHeight)) - 1;
        if (rows.size() <= row) rows.resize(row + 1);
        rows[row].push_back(p.text);
    }
    return rows;
}

struct GamesTable {
    testutil::TempDir dir;
    std::shared_ptr<dbase::Table> table;

    // `count` games of code '2' on successive days, and two grid games in between.
    explicit GamesTable(int count) {
        tournaments::TournamentRegister::ensureTables(dir.path());
        table = dbase::Table::open(dbase::resolvePath(dir.path(), tournaments::kGamesTable));
        auto add = [&](int day, const std::string& code, const std::string& white) {
            dbase::Record r = table->newRecord();
            r.set("DATE", Value::date(dbase::Date{2026, 1, 1}.addDays(day)));
            r.set("TOURNOI", Value::text("26101$$"));
            r.set("RES", Value::text("½-½"));
            r.set("MAT_B", Value::number(1000 + day));
            r.set("NOM_B", Value::text(white));
            r.set("FORMULAIRE", Value::text(code));
            table->append(r);
        };
        // Appended out of date order: the list follows the DTDSRT order, not the file's.
        for (int i = count; i >= 1; --i) add(i, "2", "Joueur " + std::to_string(i));
        add(3, "G", "Grille A");
        add(40, "G", "Grille B");
    }
};

}  // namespace

TEST(ReportPart24L, ThirtyGamesMakeTwoSheetsNumberedInGroupsOfFive) {
    GamesTable t(30);
    dbase::Dataset games(t.table);
    games.setTag("DTDSRT");
    games.setFilter(dbase::Filter::eq("FORMULAIRE", Value::text("2")));
    ASSERT_TRUE(games.last());
    const auto where = games.recNo();

    reports::Catalogue catalogue;
    games::addReportPart24L(catalogue);
    reports::Project project(catalogue);
    reports::Document& doc = project.report(games::kReportPart24L);
    // Without a filter the heading says so; the preview's title is the list's human name.
    games::setReportPart24L(doc, games, "");
    EXPECT_EQ(project.page("ReportPart24L.MainPage").item("TitleText").text, "Part24L - Toutes les parties (sans filtre)");
    EXPECT_EQ(doc.title(), "Liste des parties");
    games::setReportPart24L(doc, games, "(Tournoi = '26101$$')");
    EXPECT_EQ(project.page("ReportPart24L.MainPage").item("TitleText").text, "Part24L - Filtre: (Tournoi = '26101$$')");

    const auto sheets = reports::layout(doc);
    EXPECT_EQ(games.recNo(), where);  // the window's current game stays where it was
    ASSERT_EQ(sheets.size(), 2u);
    const reports::Band& band = *doc.page("MainPage").band;
    const auto first = bandRows(sheets[0], band);
    const auto second = bandRows(sheets[1], band);
    ASSERT_EQ(first.size(), 24u);
    ASSERT_EQ(second.size(), 6u);
    // Columns: group, number in group, date, tournament, round, division, series, board, result,
    // White's matricule and name, ...
    std::vector<std::string> groups, numbers;
    for (const auto& row : first) {
        ASSERT_GE(row.size(), 11u);
        if (!row[0].empty()) groups.push_back(row[0] + "@" + row[10]);
        numbers.push_back(row[1]);
    }
    EXPECT_EQ(groups, (std::vector<std::string>{"1@Joueur 1", "2@Joueur 6", "3@Joueur 11", "4@Joueur 16", "5@Joueur 21"}));
    EXPECT_EQ(numbers[23], "4");  // the last group of a sheet holds four games
    EXPECT_EQ(first[0][2], "02/01/2026");
    EXPECT_EQ(first[0][8], "½-½");
    EXPECT_EQ(second[0][0], "1");
    EXPECT_EQ(second[0][1], "1");
    EXPECT_EQ(second[0][10], "Joueur 25");
    EXPECT_EQ(second[5][0], "2");
    EXPECT_EQ(second[5][10], "Joueur 30");
    for (const auto& sheet : sheets)
        for (const auto& p : sheet.items) EXPECT_EQ(p.text.find("Grille"), std::string::npos);  // filtered out

    // The same list printed a second time numbers the same way (the counters start on open).
    EXPECT_EQ(bandRows(reports::layout(doc)[1], band), second);

    // As text at 24 characters and 6.667 lines per inch: an A4 line holds 198 characters and a
    // sheet 77 lines; each sheet ends with a form feed.
    reports::TextOptions options;
    options.density = {24, 6.667};
    options.formFeed = true;
    const std::string text = reports::renderText(sheets, options);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 2);
    EXPECT_NE(text.find("Part24L - Filtre: (Tournoi = '26101$$')"), std::string::npos);
    std::istringstream in(text.substr(0, text.find('\f')));
    std::string line;
    size_t lines = 0, widest = 0;
    while (std::getline(in, line)) {
        ++lines;
        widest = std::max(widest, line.size());
    }
    EXPECT_LE(lines, 78u);
    EXPECT_LE(widest, 200u + 10u);  // UTF-8 bytes of "½" and "é" aside
    EXPECT_NE(text.find("Joueur 24"), std::string::npos);
}

TEST(ReportPart24L, NumberingRestartsOnEverySheetAndAfterTheLastGame) {
    struct Case {
        int games;
        std::vector<std::string> groupsOfLastSheet;
    };
    for (const Case& c : {Case{24, {"1", "2", "3", "4", "5"}}, Case{48, {"1", "2", "3", "4", "5"}}, Case{7, {"1", "2"}}}) {
        SCOPED_TRACE(c.games);
        games::FormNumbering numbering;
        for (int run = 0; run < 2; ++run) {  // a list printed twice
            numbering.reset();
            std::vector<std::string> groups;
            std::vector<int> inGroup;
            for (int i = 0; i < c.games; ++i) {
                if (i % games::kGamesPerSheet == 0) groups.clear();
                auto line = numbering.next(i + 1 == c.games);
                inGroup.push_back(line.inGroup);
                if (!line.group.empty()) groups.push_back(line.group);
            }
            EXPECT_EQ(groups, c.groupsOfLastSheet);
            for (int i = 0; i < c.games; ++i) EXPECT_EQ(inGroup[i], (i % games::kGamesPerSheet) % 5 + 1) << i;
        }
    }
}

TEST(ReportPart24L, RefusesOtherReports) {
    GamesTable t(1);
    dbase::Dataset games(t.table);
    reports::Document other("ReportClub");
    EXPECT_THROW(games::setReportPart24L(other, games, ""), reports::ReportError);
}
