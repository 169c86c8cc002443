// The pairing schedule report: board columns added for the player count, lines placed after the
// previous column, the region centred, the texts of each language, and the rows read from the
// schedule table in date order.
#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "dbase/layouts.h"
#include "dbase/paths.h"
#include "reports/layout.h"
#include "reports/text_renderer.h"
#include "shell/texts.h"
#include "shell/user_dialogs.h"
#include "tournaments/register.h"
#include "tournaments/report_appar.h"

using namespace tournaments;
using dbase::Date;
using dbase::Value;

namespace {

// Reads the current language when the guard is made and sets it back in the destructor, so a test
// that switches languages restores the shared setting even when an assertion returns from the test
// early.
struct LanguageGuard {
    int saved = shell::Texts::language();
    ~LanguageGuard() { shell::Texts::setLanguage(saved); }
};

// A grid tournament posted through the register, so its schedule table is the real one.
struct GridFixture {
    // Each fixture owns a fresh temporary directory, so the register and its schedule table start
    // empty for every case; `reg` is declared after `dir` and `dialogs` because it is built from
    // both and members initialise in declaration order.
    testutil::TempDir dir;
    shell::ScriptedDialogs dialogs;
    TournamentRegister reg{dir.path(), dialogs};

    // Appends and posts one grid tournament running from 1 to 9 March 2026; `players` goes to
    // NBRJOU and `kind` to TYPE. `startDateEntered` is called right after DEBUT is set and before
    // FIN, the order in which the fields are entered.
    void post(int players, const char* kind = "Simple") {
        reg.append();
        reg.chooseFormType(kFormGrid);
        auto& ds = reg.tournaments();
        ds.setField("INTITULE", Value::text("Championnat d'hiver"));
        ds.setField("TIMING", Value::text("90 min"));
        ds.setField("DEBUT", Value::date({2026, 3, 1}));
        reg.startDateEntered();
        ds.setField("FIN", Value::date({2026, 3, 9}));
        ds.setField("DIVISION", Value::number(1));
        ds.setField("SERIE", Value::text("A"));
        ds.setField("NBRJOU", Value::number(players));
        ds.setField("TYPE", Value::text(kind));
        ds.setField("NOTE", Value::text("Salle du Théâtre"));
        ds.post();
    }
    // Opens the table at the register's schedule path on each call; the path is dereferenced
    // without a check, so this is only called after `post`.
    std::shared_ptr<dbase::Table> schedule() { return dbase::Table::open(*reg.schedulePath()); }
    // Builds the report definition, then fills it from the current tournament record and a
    // connection over the schedule table that names DATERD, the field the date-order check in
    // PrintsTheScheduleWithTheTextsOfEachLanguage relies on.
    reports::Document report() {
        reports::Document doc = buildReportAppar();
        setReportAppar(doc, reg.tournaments().record(), std::make_shared<TableConnection>(schedule(), "DATERD"));
        return doc;
    }
};

// Collects the band's header names in column order, so a test can compare the whole column list at
// once.
std::vector<std::string> headerNames(const reports::Page& page) {
    std::vector<std::string> out;
    for (const auto& c : page.band->columns) out.push_back(c.headerName);
    return out;
}

}  // namespace

// An odd player count gets rounded up to the next even N, and the number of boards is N/2: 5 → 6 →
// 3, 7 → 8 → 4, 31 → 32 → 16. The Double case at 16 checks that the kind does not change the board
// count.
TEST(ReportAppar, BoardColumnsFollowThePlayerCount) {
    struct Case {
        int players;
        const char* kind;
        int boards;
    };
    for (const Case& c : {Case{2, "Simple", 1}, Case{5, "Simple", 3}, Case{6, "Simple", 3}, Case{7, "Simple", 4},
                          Case{16, "Double", 8}, Case{31, "Simple", 16}, Case{32, "Simple", 16}}) {
        SCOPED_TRACE(c.players);
        GridFixture f;
        f.post(c.players, c.kind);
        reports::Document doc = f.report();
        const reports::Page& page = doc.page("MainPage");
        // Two fixed columns, the date and the round, come before the board columns TextT1 to
        // TextTk.
        std::vector<std::string> expected = {"TextDate", "TextRonde"};
        for (int k = 1; k <= c.boards; ++k) expected.push_back("TextT" + std::to_string(k));
        EXPECT_EQ(headerNames(page), expected);
        // The last column added must carry the full shape of a board column: header "T k", data
        // item DataTextTk bound to field Tk, a bold header and left alignment.
        const auto& last = page.band->columns.back();
        EXPECT_EQ(last.header, "T " + std::to_string(c.boards));
        EXPECT_EQ(last.dataName, "DataTextT" + std::to_string(c.boards));
        EXPECT_EQ(last.data.name, "T" + std::to_string(c.boards));
        EXPECT_TRUE(last.headerBold);
        EXPECT_EQ(last.align, reports::Align::Left);
        // With k boards the vertical lines run up to VLineH(k+1), the right edge of board k
        // (VLineH5 for four boards, as the next test shows), so no VLineH(k+2) may exist.
        EXPECT_FALSE(page.hasItem("VLineH" + std::to_string(c.boards + 2)));
    }
}

TEST(ReportAppar, LinesFollowTheColumnsAndTheRegionIsCentred) {
    GridFixture f;
    f.post(7);  // N = 8: seven rounds of four boards
    reports::Document doc = f.report();
    reports::Page& page = doc.page("MainPage");
    reports::Band& band = *page.band;
    // All board columns are expected to share the width of the first one.
    const double colWidth = band.column("TextT1").width;
    // Each added pair of lines sits one board width after the previous pair, with its shape.
    for (int n = 3; n <= 5; ++n) {
        SCOPED_TRACE(n);
        const auto& h = page.item("VLineH" + std::to_string(n));
        const auto& prev = page.item("VLineH" + std::to_string(n - 1));
        EXPECT_DOUBLE_EQ(h.left, prev.left + colWidth);
        EXPECT_DOUBLE_EQ(h.top, prev.top);
        EXPECT_DOUBLE_EQ(h.height, prev.height);
        const auto& d = page.item("VLine" + std::to_string(n));
        EXPECT_DOUBLE_EQ(d.left, h.left);
        // The data line spans one row per round: 7 rounds × rowHeight.
        EXPECT_DOUBLE_EQ(d.height, 7 * band.rowHeight);  // the seven rounds
    }
    // The right edge of the last board closes the rows; the horizontal lines and the notes end there.
    const double right = page.item("VLineH5").left;
    // The band must end exactly at the last board's closing line.
    EXPECT_DOUBLE_EQ(right - band.left, band.width());
    for (const char* name : {"HLine1", "HLine2", "HLine3", "DataMemo1"}) {
        SCOPED_TRACE(name);
        EXPECT_DOUBLE_EQ(page.item(name).left, band.left);
        EXPECT_DOUBLE_EQ(page.item(name).width, band.width());
    }
    // The closing horizontal line lies one row below the seven rounds, eight row heights under the
    // band's top.
    EXPECT_DOUBLE_EQ(page.item("HLine3").top, band.top + 8 * band.rowHeight);
    // Region1 in the middle of the sheet.
    EXPECT_NEAR(band.left + band.width() / 2, page.setup.sheetWidth() / 2, 1e-9);
}

TEST(ReportAppar, PrintsTheScheduleWithTheTextsOfEachLanguage) {
    LanguageGuard guard;
    GridFixture f;
    f.post(5);
    // The language is switched before the report is built, and a new report is built again after
    // the switch to Dutch, so each document carries the texts of the language active when it was
    // made.
    shell::Texts::setLanguage(shell::French);
    reports::Document doc = f.report();
    // The note field is printed with the "Note: " prefix.
    EXPECT_EQ(doc.value("NoteTournoi"), "Note: Salle du Théâtre");
    const std::string text = reports::renderText(doc, {{18, 5}, false});
    // Five players give three boards, so "T 3" must appear and "T 4" must not (checked below); the
    // dates are the start, a round date and the end of March 2026.
    for (const char* expected : {"Appariements", "Championnat d'hiver", "Division: 1  -  Série: A", "Dates", "T 1", "T 3",
                                 "01/03/2026", "03/03/2026", "09/03/2026", "6-4", "Note: Salle du Théâtre"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_EQ(text.find("T 4"), std::string::npos);
    // Rows in date order: round 1 (1-6 2-5 3-4) before round 2 (6-4 5-3 1-2).
    EXPECT_LT(text.find("1-6"), text.find("6-4"));
    // Five players and their rounds fit on a single sheet.
    const auto sheets = reports::layout(doc);
    EXPECT_EQ(sheets.size(), 1u);

    shell::Texts::setLanguage(shell::Dutch);
    reports::Document nl = f.report();
    const std::string nlText = reports::renderText(nl, {{18, 5}, false});
    for (const char* expected : {"Paringen", "Afdeling: 1  -  Reeks: A", "Datum"})
        EXPECT_NE(nlText.find(expected), std::string::npos) << expected << "\n" << nlText;
}

// 32 is the largest count in the board-count cases, which gives the widest band (16 boards) and
// the most rows (31 rounds).
TEST(ReportAppar, ALongestScheduleFitsOneSheet) {
    GridFixture f;
    f.post(32);  // 31 rounds of 16 boards
    const auto sheets = reports::layout(f.report());
    ASSERT_EQ(sheets.size(), 1u);
    double right = 0;
    // The rightmost edge over all laid-out items must stay inside the sheet width minus the right
    // margin, with 1e-9 of tolerance.
    for (const auto& item : sheets[0].items) right = std::max(right, item.left + item.width);
    EXPECT_LE(right, sheets[0].setup.sheetWidth() - sheets[0].setup.marginRight + 1e-9);
}
