// The round-robin grid: opening checks, row validation, results and withdrawals, totals and
// Sonneborn-Berger, printing layout and ranking, the early transfer and the grid's ELO results file.
#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "dbase/error.h"
#include "dbase/layouts.h"
#include "dbase/paths.h"
#include "games/grid_model.h"
#include "games/grid_print.h"
#include "games/grid_send.h"
#include "reports/layout.h"
#include "shell/rating_tables.h"
#include "shell/user_dialogs.h"
#include "tournaments/register.h"
#include "verification/results_file_verifier.h"

using namespace games;
using dbase::Date;
using dbase::Value;

namespace {

// The text a drawn game leaves in each player's cell, compared byte for byte against the grid and
// its sorted copy.
const std::string kHalf = "\xC2\xBD";

// A scratch root with the tournament tables and a five-player federation file. Three players carry
// edge cases: 34567 has rating 0 and gets a provisional rating when sent, 45678 has a name longer
// than the grid's 25 characters, and 56789 belongs to a four-digit club.
struct GridRoot {
    testutil::TempDir dir;
    shell::ScriptedDialogs dialogs;

    GridRoot() {
        tournaments::TournamentRegister::ensureTables(dir.path());
        const auto& pl = dbase::layouts::federationPlayers();
        std::filesystem::create_directories(dir / "VERU");
        auto p = dbase::Table::create(dir / "VERU/PLAYER.DBF", pl.fields, pl.tags);
        for (auto [mat, name, club, elo, games] :
             {std::tuple{12345, "DUPONT Jean", 601, 1850, 50}, std::tuple{23456, "MARTIN Luc", 601, 1720, 40},
              std::tuple{34567, "NOUVEAU Paul", 301, 0, 5}, std::tuple{45678, "VANDERVELDE-DE LA CROIX Marie-Christine", 601, 1500, 30},
              std::tuple{56789, "GRAND Club", 1234, 1600, 30}}) {
            dbase::Record r = p->newRecord();
            r.set("MATRICULE", Value::number(mat));
            r.set("NOM_PRENOM", Value::text(name));
            r.set("CLUB", Value::number(club));
            r.set("ELO_CALCUL", Value::number(elo));
            r.set("PART_CALCU", Value::number(games));
            p->append(r);
        }
    }

    // A grid tournament made by the register, with its tables.
    std::string makeGrid(int players, const char* kind = "Simple", const char* series = "A", Date start = {2026, 3, 1},
                         Date end = {2026, 3, 3}) {
        // Creates the grid tournament through the register, choosing the grid form first and
        // calling startDateEntered once DEBUT is set; posting makes the tournament and its grid
        // tables, and the returned ID is what Grid opens. On a fresh root makeGrid(3) gives
        // "263011A", as the sending test checks.
        tournaments::TournamentRegister reg(dir.path(), dialogs);
        reg.append();
        reg.chooseFormType(tournaments::kFormGrid);
        auto& ds = reg.tournaments();
        ds.setField("INTITULE", Value::text("Championnat du club"));
        ds.setField("TIMING", Value::text("90 min + 30 s"));
        ds.setField("DEBUT", Value::date(start));
        reg.startDateEntered();
        ds.setField("FIN", Value::date(end));
        ds.setField("DIVISION", Value::number(1));
        ds.setField("SERIE", Value::text(series));
        ds.setField("NBRJOU", Value::number(players));
        ds.setField("TYPE", Value::text(kind));
        ds.post();
        return ds.field("ID").asText();
    }

    // Types a player's row as the user would (the validation runs).
    static void typePlayer(Grid& g, int k, std::optional<int> mat, const char* name = nullptr, std::optional<int> elo = {}) {
        // Players are numbered from 1 but rows from 0, hence k - 1. Post runs the grid's row
        // validation, so a refusal escapes from here with the row left in Edit for the caller to
        // cancel; an absent matricule is written as null.
        g.rows().gotoRow(static_cast<size_t>(k - 1));
        g.rows().edit();
        g.rows().setField("MATRICULE", mat ? Value::number(*mat) : Value::null());
        if (name) g.rows().setField("NOM_PRENOM", Value::text(name));
        if (elo) g.rows().setField("ELO_CALCUL", Value::number(*elo));
        g.rows().post();
    }

    static void fillUnknown(Grid& g) {
        // Fills every row with a foreign player (matricule 0, rating 1500, name JOUEUR k), which
        // the validation accepts without the player file.
        for (int k = 1; k <= g.players(); ++k) typePlayer(g, k, 0, ("JOUEUR " + std::to_string(k)).c_str(), 1500);
    }

    // Replaces the pairing schedule by these rounds (date, boards), so that the file's columns follow them.
    void setSchedule(const std::string& id, const std::vector<std::pair<Date, std::vector<std::string>>>& rounds) {
        // The schedule table is dropped and rebuilt: each round gets its date, its number as text
        // from 1, and boards T1, T2… holding "a-b" pairs. With three players, a board naming
        // player 4 gives the other player a bye, written "- - -" in the file.
        const auto path = dbase::resolvePath(dir.path(), dbase::layouts::pairingSchedulePath(id));
        dbase::Table::remove(path);
        const auto& sl = dbase::layouts::pairingSchedule();
        auto t = dbase::Table::create(path, sl.fields, sl.tags);
        int n = 0;
        for (const auto& [date, boards] : rounds) {
            dbase::Record r = t->newRecord();
            r.set("DATERD", Value::date(date));
            r.set("RONDE", Value::text(std::to_string(++n)));
            for (size_t b = 0; b < boards.size(); ++b) r.set("T" + std::to_string(b + 1), Value::text(boards[b]));
            t->append(r);
        }
    }

    std::vector<dbase::Record> rowsOf(const std::string& relative) {
        // Opens the table anew and skips deleted records, so the test sees what the code under
        // test left on disk.
        auto t = dbase::Table::open(dbase::resolvePath(dir.path(), relative));
        std::vector<dbase::Record> out;
        for (uint32_t i = 1; i <= t->recordCount(); ++i)
            if (!t->isDeleted(i)) out.push_back(t->read(i));
        return out;
    }

    dbase::Record tournament(const std::string& id) {
        // Returns the first tournament row with that ID; if none exists it throws, failing the
        // test with the ID in the message.
        for (auto& r : rowsOf(tournaments::kTournamentsTable))
            if (r.get("ID").textOr() == id) return r;
        throw std::runtime_error("no tournament " + id);
    }
};

// What the results-file verifier finds in a written file (its report lines between the heading and
// the summary).
std::vector<std::string> verifierFindings(const std::filesystem::path& root, const std::filesystem::path& file) {
    // The verifier runs at a fixed clock date, so the findings do not depend on the day the test
    // runs. A refusal becomes one line; otherwise the first two and last three screen lines,
    // heading and summary, are dropped, and fewer than five lines cannot hold them.
    verification::ResultsFileVerifier verifier(root);
    verification::VerifyResult v = verifier.verify(testutil::readFile(file), file.string(), {Date{2026, 12, 13}, "12:00:00", 0});
    if (v.refused) return {"refused: " + v.refusal};
    if (v.screen.size() < 5) return {"short report"};
    return {v.screen.begin() + 2, v.screen.end() - 3};
}

std::vector<double> column(Grid& g, const char* field) {
    std::vector<double> out;
    // Walks the grid rows in order; a null field reads as -99, so a missing value shows in the
    // compared vector.
    for (bool ok = g.rows().first(); ok; ok = g.rows().next()) out.push_back(g.rows().field(field).numberOr(-99));
    return out;
}

std::string cell(Grid& g, int player, int col) {
    // Reads record number player of the grid table directly, bypassing the rows dataset, and
    // returns its field J<col>.
    return g.gridTable()->read(static_cast<uint32_t>(player)).get("J" + std::to_string(col)).textOr();
}

// 1 beats 2 and 3 and draws 4, 2 beats 3 and 4, 3 beats 4.
void playExample(Grid& g) {
    // A result can be entered from either side: (3, 1, "0-1") is 1's win over 3. Totals: 1 gets 1
    // + 1 + 0.5 = 2.5, 2 gets 2, 3 gets 1 and 4 gets 0.5.
    g.enterResult(1, 2, "1-0");
    g.enterResult(3, 1, "0-1");
    g.enterResult(1, 4, "½-½");
    g.enterResult(2, 3, "1-0");
    g.enterResult(2, 4, "1-0");
    g.enterResult(4, 3, "0-1");
}

std::vector<std::string> lines(const std::string& bytes) {
    // Splits on CR LF pairs only, so a bare LF stays inside a line; text after the last CR LF is
    // dropped and flagged by the check below.
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == '\r' && bytes[i + 1] == '\n') {
            out.push_back(bytes.substr(start, i - start));
            start = i + 2;
        }
    EXPECT_EQ(start, bytes.size()) << "the file ends with CR LF";
    return out;
}

}  // namespace

TEST(GridOpen, RefusesWhatIsNotTheGridOfAGridTournament) {
    GridRoot r;
    const std::string id = r.makeGrid(4);
    // The ID is the grid file's name without its "g.dbf" ending.
    EXPECT_EQ(Grid::idFromFileName("/somewhere/" + id + "g.dbf"), id);
    EXPECT_NO_THROW(Grid(r.dir.path(), id));

    // Not well formed (a name that would leave the folder), unknown, or not a "Grid" tournament.
    for (const std::string& bad : {std::string("../../X"), std::string("26ZZZ1A")})
        EXPECT_THROW(Grid(r.dir.path(), bad), GridOpenError) << bad;
    {
        // A "24 L" tournament with a well-formed ID: opening it as a grid must be refused with a
        // message naming "Grid", while the unknown ID gets the "no longer listed" message.
        auto t = dbase::Table::open(dbase::resolvePath(r.dir.path(), tournaments::kTournamentsTable));
        dbase::Record row = t->newRecord();
        row.set("ID", Value::text("26301$B"));
        row.set("FORMUL", Value::text("24 L"));
        t->append(row);
    }
    try {
        Grid(r.dir.path(), "26301$B");
        FAIL();
    } catch (const GridOpenError& e) {
        EXPECT_NE(std::string(e.what()).find("\"Grid\""), std::string::npos);
    }
    try {
        Grid(r.dir.path(), "26ZZZ1A");
        FAIL();
    } catch (const GridOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Ce tournoi n'est plus répertorié dans le fichier \"TOURNOIS\".");
    }

    // A grid table with a row beyond the memory's 32 columns, or numbers not running 1..n.
    const std::string big = r.makeGrid(32, "Simple", "B");
    {
        // 32 players fill the memory's 32 columns; an added row numbered 33 must make the open
        // fail.
        auto t = dbase::Table::open(dbase::resolvePath(r.dir.path(), dbase::layouts::gridPath(big)));
        dbase::Record row = t->newRecord();
        row.set("NUM", Value::number(33));
        t->append(row);
    }
    EXPECT_THROW(Grid(r.dir.path(), big), GridOpenError);
    {
        auto t = dbase::Table::open(dbase::resolvePath(r.dir.path(), dbase::layouts::gridPath(id)));
        // Renumbering row 4 as 7 breaks the run 1..4 of the four-player grid.
        dbase::Record row = t->read(4);
        row.set("NUM", Value::number(7));
        t->update(4, row);
    }
    EXPECT_THROW(Grid(r.dir.path(), id), GridOpenError);
}

TEST(GridRows, ValidationBeforePost) {
    GridRoot r;
    Grid g(r.dir.path(), r.makeGrid(4));
    // A known matricule takes the player file's name (cut to 25) and rating.
    GridRoot::typePlayer(g, 1, 45678);
    // "VANDERVELDE-DE LA CROIX Marie-Christine" is cut to its first 25 characters, "VANDERVELDE-DE
    // LA CROIX M".
    EXPECT_EQ(g.rows().field("NOM_PRENOM").asText(), "VANDERVELDE-DE LA CROIX M");
    EXPECT_EQ(g.rows().field("ELO_CALCUL").asNumber(), 1500);
    // A foreign player with a name and rating 0 is accepted.
    EXPECT_NO_THROW(GridRoot::typePlayer(g, 2, 0, "SMITH John", 0));

    struct Case {
        std::optional<int> mat;
        const char* name;
        std::optional<int> elo;
        std::string message;
    };
    // Every refused case is typed on row 3: an unassigned matricule, a null one, and a foreign
    // player with rating -1 or an empty name; rating 0 was accepted for player 2 above, while -1
    // is not.
    const std::vector<Case> refused{
        {99999, "X", 1500, "Matricule joueur n° 3\nNON ATTRIBUE dans \"PLAYER\""},
        {std::nullopt, "X", 1500, "Joueur \"inconnu\" au n° 3"},
        {0, "SMITH John", -1, "Joueur \"étranger\" au n° 3\nMatricule 0\nAttention! ELO et Nom obligatoires!"},
        {0, "", 1500, "Joueur \"étranger\" au n° 3\nMatricule 0\nAttention! ELO et Nom obligatoires!"},
    };
    for (const Case& c : refused) {
        try {
            GridRoot::typePlayer(g, 3, c.mat, c.name, c.elo);
            ADD_FAILURE() << c.message;
        } catch (const dbase::Refusal& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
            // A refused post leaves the row in Edit with what was typed, until the cancel below.
            EXPECT_EQ(g.rows().state(), dbase::Dataset::State::Edit);
        }
        g.rows().cancel();
    }
    // The unknown matricule cleared the name and the rating it was refused with.
    try {
        // Typed again to inspect the row after the refusal: the failed lookup emptied the name and
        // the rating before refusing.
        GridRoot::typePlayer(g, 3, 99999, "X", 1500);
    } catch (const dbase::Refusal&) {
        EXPECT_EQ(g.rows().field("NOM_PRENOM").textOr(), "");
        EXPECT_TRUE(g.rows().field("ELO_CALCUL").isNull());
    }
    g.rows().cancel();
    // Rows 3 and 4 are still empty, so the grid is incomplete until two known players fill them.
    EXPECT_FALSE(g.playersComplete());
    GridRoot::typePlayer(g, 3, 12345);
    GridRoot::typePlayer(g, 4, 23456);
    EXPECT_TRUE(g.playersComplete());
    // No player is ever added from the grid.
    g.rows().append();
    // The appended row is refused on post and then cancelled, and the table keeps its four
    // records.
    EXPECT_THROW(g.rows().post(), dbase::Refusal);
    g.rows().cancel();
    EXPECT_EQ(g.gridTable()->recordCount(), 4u);
}

TEST(GridTotals, ExampleWithSonnebornBergerAndTheCommandLine) {
    GridRoot r;
    const std::string id = r.makeGrid(4);
    {
        Grid g(r.dir.path(), id);
        GridRoot::fillUnknown(g);
        playExample(g);
        // The draw entered as (1, 4) also wrote the half-point mark in player 4's column 1.
        EXPECT_EQ(cell(g, 4, 1), kHalf);
        g.recompute();
        EXPECT_EQ(column(g, "TOTAL"), (std::vector<double>{2.5, 2, 1, 0.5}));
        // Sonneborn-Berger adds each beaten opponent's total and half of each drawn one's: 1 gets
        // 2 + 1 + 0.5/2 = 3.25, 2 gets 1 + 0.5 = 1.5, 3 gets 0.5, and 4, drawing with 1, gets
        // 2.5/2 = 1.25.
        EXPECT_EQ(column(g, "DEPARTAG"), (std::vector<double>{3.25, 1.5, 0.5, 1.25}));
    }
    // The Grid above is out of scope before the command line reads the same tables; grid-totals
    // prints number, total and SB separated by tabs, and a path-like ID gives a non-zero status.
    auto res = testutil::run(std::string(GAMBETTO_CLI) + " --root " + testutil::quote(r.dir.path()) + " grid-totals " + id);
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(res.out, "1\t2.5\t3.25\n2\t2\t1.5\n3\t1\t0.5\n4\t0.5\t1.25\n");
    EXPECT_NE(testutil::run(std::string(GAMBETTO_CLI) + " --root " + testutil::quote(r.dir.path()) + " grid-totals ../x 2>/dev/null").status, 0);
}

TEST(GridTotals, ForfeitsWithdrawalsHalfPointsAndEmptyForfait) {
    GridRoot r;
    Grid g(r.dir.path(), r.makeGrid(4));
    GridRoot::fillUnknown(g);
    playExample(g);
    g.enterResult(3, 4, "1F-0F");  // 3 beats 4 by forfeit instead
    g.recompute();
    // In the ordinary totals the forfeit win still counts a point, so the totals do not change.
    EXPECT_EQ(column(g, "TOTAL"), (std::vector<double>{2.5, 2, 1, 0.5}));
    // computeTotals(true) gives the rating-file totals: the forfeit cell becomes "-" and scores
    // nothing, and those totals are written into the rows, so 3 drops to 0.
    GridMemory rating = g.computeTotals(true);
    EXPECT_EQ(rating.cell(3, 4), "-");
    EXPECT_EQ(column(g, "TOTAL"), (std::vector<double>{2.5, 2, 0, 0.5}));  // the forfeit counts nothing in the file

    // Player 2 withdraws: his total is 0 and player 1 loses the point won against him; "Non" restores.
    g.setWithdrawn(2, true);
    // A withdrawal is stored as "O" in the player's FORFAIT field.
    EXPECT_EQ(g.gridTable()->read(2).get("FORFAIT").asText(), "O");
    g.recompute();
    // 1 loses the point won against 2 (2.5 - 1 = 1.5); 3 and 4 lost to 2 and keep their totals;
    // 2's own total and SB are 0.
    EXPECT_EQ(column(g, "TOTAL"), (std::vector<double>{1.5, 0, 1, 0.5}));
    EXPECT_EQ(column(g, "DEPARTAG")[1], 0);
    g.setWithdrawn(2, false);
    g.recompute();
    EXPECT_EQ(column(g, "TOTAL"), (std::vector<double>{2.5, 2, 1, 0.5}));

    // "½-0": half a point for the first player only; his SB counts half of the opponent's total.
    g.enterResult(4, 3, "½-0");
    g.recompute();
    // 4's "½-0" replaces his forfeit loss, so 4 goes from 0.5 to 1 and 3 from 1 to 0.
    EXPECT_EQ(column(g, "TOTAL"), (std::vector<double>{2.5, 2, 0, 1}));
    EXPECT_EQ(column(g, "DEPARTAG")[3], 2.5 / 2 + 0.0 / 2);  // draw with 1 (2.5/2), half against 3 (0/2)

    // An empty FORFAIT scores nothing, like a withdrawn player (its column still counts for the others).
    {
        // Written straight into the table: an empty FORFAIT makes player 1's total 0, yet 2 keeps
        // the point won against him and 4 keeps the draw.
        dbase::Record row = g.gridTable()->read(1);
        row.set("FORFAIT", Value::text(""));
        g.gridTable()->update(1, row);
    }
    g.recompute();
    EXPECT_EQ(column(g, "TOTAL"), (std::vector<double>{0, 2, 0, 1}));
}

TEST(GridResults, ClicksOnASingleAndADoubleRoundRobin) {
    GridRoot r;
    Grid g(r.dir.path(), r.makeGrid(6, "Double", "A", {2026, 3, 1}, {2026, 3, 20}));
    // With 6 players in a double round robin, columns 1–6 are the first cycle and 7–12 the second,
    // so column c above 6 meets player c - 6.
    EXPECT_EQ(g.columns(), 12);
    // Column 9 of player 2: opponent 3, second cycle; player 3's column 8 is written.
    EXPECT_EQ(g.opponentForClick(2, 9), 3);
    // Column 9 is 9 - 6 = 3; the mirror cell is player 3's column 2 + 6 = 8, and player 3's
    // first-cycle column 2 stays empty.
    g.enterResult(2, 9, "0F-1F");
    EXPECT_EQ(cell(g, 2, 9), "0F");
    EXPECT_EQ(cell(g, 3, 8), "1F");
    EXPECT_EQ(cell(g, 3, 2), "");
    // The player's own cells ("XX") in both cycles: no opponent, nothing changes.
    EXPECT_FALSE(g.opponentForClick(4, 4));
    EXPECT_FALSE(g.opponentForClick(4, 10));
    g.enterResult(4, 10, "1-0");
    EXPECT_EQ(cell(g, 4, 10), "XX");
    // "- - -" clears both cells, and the grid is incomplete again.
    g.enterResult(3, 8, "- - -");
    EXPECT_EQ(cell(g, 2, 9), "");
    EXPECT_EQ(cell(g, 3, 8), "");
    // A result outside the accepted texts throws invalid_argument.
    EXPECT_THROW(g.enterResult(1, 2, "2-0"), std::invalid_argument);
    // A withdrawal sets both of the player's columns.
    g.setWithdrawn(5, true);
    EXPECT_TRUE(g.columnWithdrawn(5));
    EXPECT_TRUE(g.columnWithdrawn(11));
    // Column 6 belongs to player 6, so the withdrawal of player 5 leaves it clear.
    EXPECT_FALSE(g.columnWithdrawn(6));
}

TEST(GridPrint, ZoomOrientationAndColumns) {
    GridRoot r;
    shell::ClubRecord club;
    club.number = 601;
    club.designation = "Cercle";
    club.dtName = "Jean Dupont";
    struct Case {
        int players;
        const char* kind;
        const char* series;
        const char* report;
        reports::Orientation orientation;
        std::vector<std::string> titles;  // of the result columns
    };
    // Eight players in a single round robin print zoomed in portrait, ten print zoomed in
    // landscape, and six in a double round robin use the normal report in portrait, titled 1..6
    // twice.
    const std::vector<Case> cases{
        {8, "Simple", "A", kReportGrilleZoom, reports::Orientation::Portrait, {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {10, "Simple", "B", kReportGrilleZoom, reports::Orientation::Landscape, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {6, "Double", "C", kReportGrille, reports::Orientation::Portrait, {"1", "2", "3", "4", "5", "6", "1", "2", "3", "4", "5", "6"}},
    };
    for (const Case& c : cases) {
        Grid g(r.dir.path(), r.makeGrid(c.players, c.kind, c.series, {2026, 3, 1}, {2026, 3, 30}));
        // The setup date, 2 April 2026, appears as 02/04/26 in Title4.
        GridReportSetup s = gridReportSetup(g, club, {2026, 4, 2});
        EXPECT_EQ(s.zoom ? kReportGrilleZoom : kReportGrille, std::string(c.report));
        reports::Document doc = buildReportGrille(s.zoom);
        setReportGrille(doc, s, g.tournament(), gridConnection(g.gridFile('G')));
        const reports::Page& page = doc.page("MyPage");
        EXPECT_EQ(page.setup.orientation, c.orientation) << c.players;
        std::vector<std::string> titles;
        // Result columns are those whose header name starts with "TextJ"; after them come the
        // total and SB, and a closing vertical line named after the count of result columns.
        for (const auto& col : page.band->columns)
            if (col.headerName.rfind("TextJ", 0) == 0) titles.push_back(col.header);
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(page.band->columns[page.band->columns.size() - 2].header, "Tot.");
        EXPECT_EQ(page.band->columns.back().header, "SB");
        EXPECT_TRUE(page.hasItem("VLineHJ" + std::to_string(titles.size())));
        // The region is centred and fits the sheet; every row prints.
        const double width = page.item("HLine1").width;
        // The left edge equals half the sheet width left over by the region, so the region is
        // centred, and it must be narrower than the sheet.
        EXPECT_NEAR(page.item("HLine1").left, (page.setup.sheetWidth() - width) / 2, 1e-9);
        EXPECT_LT(width, page.setup.sheetWidth());
        EXPECT_EQ(page.item("Title4").text, "Cadence: 90 min + 30 s - Fait par Jean Dupont le 02/04/26 (" + g.id() + ")");
        EXPECT_EQ(page.item("Title3").text, std::string("Division: 1 - Série: ") + c.series);
        // Layout must place every row on a single sheet.
        auto sheets = reports::layout(doc);
        ASSERT_EQ(sheets.size(), 1u);
    }
}

TEST(GridPrint, SortingByTotalThenSonnebornBerger) {
    GridRoot r;
    Grid g(r.dir.path(), r.makeGrid(4));
    GridRoot::fillUnknown(g);
    // 4 beats everyone; 2 and 3 draw each other and beat 1: totals 1: 0, 2: 1.5, 3: 1.5, 4: 3.
    g.enterResult(4, 1, "1-0");
    g.enterResult(4, 2, "1-0");
    g.enterResult(4, 3, "1-0");
    g.enterResult(2, 3, "½-½");
    g.enterResult(2, 1, "1-0");
    g.enterResult(3, 1, "1-0");
    // The scripted answer true accepts sorting; the sort question is the only one asked.
    r.dialogs.answers = {true};
    GridPrintSource src = prepareGridPrint(g, r.dialogs);
    EXPECT_EQ(r.dialogs.questions, (std::vector<std::string>{"Faut-il trier la grille?"}));
    ASSERT_TRUE(src.sorted);
    EXPECT_EQ(gridRanking(g), (std::vector<int>{4, 2, 3, 1}));  // 2 and 3 equal: grid order
    // The sorted copy renumbers players by rank and reorders the columns the same way: row 0 is
    // player 4 as NUM 1 with his own cell "XX" in J1, the others' J1 is their loss to him, and row
    // 3, player 1, has "XX" in J4.
    auto rows = r.rowsOf(dbase::layouts::sortedGridPath(g.id()));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].get("NUM").asNumber(), 1);
    EXPECT_EQ(rows[0].get("NOM_PRENOM").asText(), "JOUEUR 4");
    EXPECT_EQ(rows[0].get("J1").asText(), "XX");
    for (int k = 1; k < 4; ++k) EXPECT_EQ(rows[static_cast<size_t>(k)].get("J1").asText(), "0") << k;  // everyone lost to him
    EXPECT_EQ(rows[1].get("J3").asText(), kHalf);  // 2 (rank 2) against 3 (rank 3)
    EXPECT_EQ(rows[3].get("NOM_PRENOM").asText(), "JOUEUR 1");
    EXPECT_EQ(rows[3].get("J4").asText(), "XX");

    // Equal totals: the higher Sonneborn-Berger first.
    g.enterResult(3, 1, "0-1");  // now 1: 1, 2: 1.5, 3: 0.5 -> 2 beat 1 (total 1), 3 drew 2
    g.enterResult(1, 2, "½-½");  // 1: 1.5 (SB: half of 2's), 2: 1 ... recompute decides
    g.recompute();
    auto ranking = gridRanking(g);
    auto totals = column(g, "TOTAL"), sbs = column(g, "DEPARTAG");
    // With totals now tied, the check is the ranking's rule for each neighbouring pair, total
    // descending and then SB descending, rather than a fixed order.
    for (size_t i = 1; i < ranking.size(); ++i) {
        const size_t a = static_cast<size_t>(ranking[i - 1] - 1), b = static_cast<size_t>(ranking[i] - 1);
        EXPECT_TRUE(totals[a] > totals[b] || (totals[a] == totals[b] && sbs[a] >= sbs[b]));
    }
    // No: the grid table itself is printed.
    r.dialogs.answers = {false};
    EXPECT_FALSE(prepareGridPrint(g, r.dialogs).sorted);
}

TEST(GridTransfer, EarlyTransferOnceOnly) {
    GridRoot r;
    const std::string id = r.makeGrid(3);
    Grid g(r.dir.path(), id);
    GridRoot::typePlayer(g, 1, 12345);
    GridRoot::typePlayer(g, 2, 23456);
    GridRoot::typePlayer(g, 3, 0, "SMITH John", 2000);
    g.enterResult(1, 2, "½-½");
    g.enterResult(3, 2, "½-½");
    g.enterResult(1, 3, "0-1");
    // All three games are decided, including both draws and the win of the foreign player, and all
    // three are transferred.
    ASSERT_EQ(transferGridEarly(g, {2026, 4, 1}, r.dialogs), 3);
    // The transfer makes a tournament whose ID is the grid's plus "E", with form "-", the grid's
    // title and start date, and a note of the early transfer.
    const dbase::Record t = r.tournament(id + "E");
    EXPECT_EQ(t.get("FORMUL").asText(), "-");
    EXPECT_EQ(t.get("INTITULE").asText(), "Championnat du club");
    EXPECT_EQ(t.get("DEBUT").asDate(), (Date{2026, 3, 1}));
    EXPECT_NE(t.get("NOTE").asText().find("Transfert anticipé"), std::string::npos);
    auto games = r.rowsOf(tournaments::kGamesTable);
    // Games follow the pairs (1,2), (1,3), (2,3); the first two have 1 as White, so the 0-1
    // entered as (1, 3) is stored as 1's loss.
    ASSERT_EQ(games.size(), 3u);
    EXPECT_EQ(games[0].get("RES").asText(), "½-½");
    EXPECT_EQ(games[0].get("MAT_B").asNumber(), 12345);
    EXPECT_EQ(games[0].get("NOM_B").asText(), "DUPONT Jean");
    EXPECT_EQ(games[0].get("CLUB_N").asNumber(), 601);
    EXPECT_EQ(games[1].get("RES").asText(), "0-1");  // 1 (White) against 3
    EXPECT_EQ(games[1].get("NOM_N").asText(), "SMITH John");
    EXPECT_EQ(games[2].get("RES").asText(), "½-½");  // 2 against 3
    // Each transferred game carries the new tournament, the transfer date, code "-" and ELO set,
    // with SENDING false; logicalOr(true) makes a null SENDING fail the check.
    for (const auto& game : games) {
        EXPECT_EQ(game.get("TOURNOI").asText(), id + "E");
        EXPECT_EQ(game.get("DATE").asDate(), (Date{2026, 4, 1}));
        EXPECT_EQ(game.get("FORMULAIRE").asText(), "-");
        EXPECT_FALSE(game.get("SENDING").logicalOr(true));
        EXPECT_TRUE(game.get("ELO").logicalOr(false));
    }
    // A second time: refused with its message, nothing appended.
    EXPECT_EQ(transferGridEarly(g, {2026, 4, 2}, r.dialogs), std::nullopt);
    // The ID plus "E" already exists, so the second call shows one message and returns nullopt.
    ASSERT_EQ(r.dialogs.messages.size(), 1u);
    EXPECT_EQ(r.dialogs.messages[0].text.rfind("Cette exportation anticipée a déja été faite", 0), 0u);
    EXPECT_EQ(r.rowsOf(tournaments::kGamesTable).size(), 3u);
}

namespace {

// Options for sending as club 601 on 1 April 2026; o.ratings points at the caller's RatingTables,
// so that object has to outlive every use of the options.
GridSendOptions sendOptions(const shell::RatingTables& ratings) {
    GridSendOptions o;
    o.club.number = 601;
    o.club.abbreviation = "CEB";
    o.club.designation = "Cercle des Échecs";
    o.club.dtName = "Jean Dupont";
    o.programVersion = "1.2.3.4";
    o.today = {2026, 4, 1};
    o.ratings = &ratings;
    return o;
}

// The fixed heading of the player lines; each expected file appends one date column per round to
// it.
const std::string kIdent = " N\xB0 Nom                       Matr. Clb Nat  ELO";

}  // namespace

TEST(GridSend, ProposedName) {
    // The name is the month as one character (3 gives '3', 11 gives 'B'), the day in two digits,
    // then the ID without its first two characters: "303" + "GR12", "B25" + "B251A".
    EXPECT_EQ(proposedGridName({2026, 3, 3}, "XYGR12"), "303GR12");
    EXPECT_EQ(proposedGridName({2026, 11, 25}, "26B251A"), "B25B251A");
}

TEST(GridSend, SingleRoundRobinWithByeForfeitAndProvisionalRating) {
    GridRoot r;
    shell::RatingTables ratings;
    ratings.fill();
    const std::string id = r.makeGrid(3);
    ASSERT_EQ(id, "263011A");
    // Three players on four-slot boards: the boards naming player 4 give 1, 2 and 3 their byes in
    // rounds 1, 2 and 3.
    r.setSchedule(id, {{{2026, 3, 1}, {"1-4", "2-3"}}, {{2026, 3, 2}, {"3-1", "2-4"}}, {{2026, 3, 3}, {"1-2", "4-3"}}});
    Grid g(r.dir.path(), id);
    GridRoot::typePlayer(g, 1, 12345);
    GridRoot::typePlayer(g, 2, 23456);
    GridRoot::typePlayer(g, 3, 34567);
    g.enterResult(1, 3, "1-0");
    g.enterResult(1, 2, "½-½");

    // Incomplete: refused, and the grid keeps its normal totals.
    GridSendResult res = sendGrid(g, sendOptions(ratings), r.dialogs);
    EXPECT_FALSE(res.written);
    EXPECT_EQ(r.dialogs.messageTexts(), (std::vector<std::string>{"La grille des résultats n'est pas complète."}));
    // The forfeit completes the grid; in ordinary totals it counts a point, so 1 (win and draw)
    // and 2 (draw and forfeit) have 1.5 each and 3 has 0.
    g.enterResult(2, 3, "1F-0F");
    g.recompute();
    const auto normal = column(g, "TOTAL");
    EXPECT_EQ(normal, (std::vector<double>{1.5, 1.5, 0}));

    // Cancelled dialog: nothing written, normal totals back.
    r.dialogs.files = {std::nullopt};
    // A nullopt file answer stands for the cancelled save dialog.
    EXPECT_FALSE(sendGrid(g, sendOptions(ratings), r.dialogs).written);
    EXPECT_EQ(column(g, "TOTAL"), normal);
    EXPECT_EQ(r.rowsOf(tournaments::kGamesTable).size(), 0u);

    // An existing file is not replaced: the dialog asks again.
    std::filesystem::create_directories(r.dir / "Sending");
    // 3033011A is the proposed name: the end date, 3 March, then the ID without "26". The first
    // answer hits the existing file, the message is shown, the second answer GRID is used, and the
    // old file stays.
    testutil::writeFile(r.dir / "Sending" / "3033011A.601", "old");
    r.dialogs.messages.clear();
    r.dialogs.files = {std::string("3033011A"), std::string("GRID")};
    res = sendGrid(g, sendOptions(ratings), r.dialogs);
    ASSERT_TRUE(res.written);
    EXPECT_EQ(r.dialogs.messages.at(0).text, "Un fichier ELO de même nom existe déjà dans \"Sending\"!");
    EXPECT_EQ(testutil::readFile(r.dir / "Sending" / "3033011A.601"), "old");
    ASSERT_EQ(res.file, r.dir / "Sending" / "GRID.601");
    // Per round each player has opponent, colour and a result: "1" win, "0" loss, "5" draw, "-"
    // forfeit, and "- - -" for a bye. In "+1=2-1" the win is 1's, the draw counts once for 1 and
    // once for 2, the loss is 3's, and the forfeit is in none.
    auto l = lines(testutil::readFile(res.file));
    const std::vector<std::string> expected{
        "Tournoi(s) :",
        "   Championnat du club (263011A)",
        "Tournoi complet - Simple rondes - 3 joueurs - ",
        "Fichier : 3033011A",
        "Gambetto version : 1.2.3.4",
        "Club : 601 CEB - Cercle des \xC9" "checs",
        "Envoy\xE9 par : Jean Dupont",
        "Date de d\xE9" "but : 01/03/2026",
        "Date de fin : 03/03/2026",
        "Tempo: 90 min + 30 s",
        std::string("\0" "11  3 32026030120260303+1=2-1", 30),
        kIdent + "  260301  260302  260303",
        // 1: a bye, then Black against 3 (won), then White against 2 (draw).
        "  1 DUPONT Jean               12345 601     1850   - - -   3 N 1   2 B 5",
        // 2: the forfeit win over 3 is written '-'.
        "  2 MARTIN Luc                23456 601     1720   3 B -   - - -   1 N 5",
        // 3: unrated, provisional rating 1850 - 735 (rated players scored 100%).
        "  3 NOUVEAU Paul              34567 301 *** 1115   2 N -   1 B 0   - - -",
    };
    EXPECT_EQ(l, expected);
    // The written file must pass the verifier with no finding.
    EXPECT_EQ(verifierFindings(r.dir.path(), res.file), std::vector<std::string>{});
    // These match the "+1=2" of the header line.
    EXPECT_EQ(res.totals.wins, 1);
    EXPECT_EQ(res.totals.draws, 2);

    // The decided games went to the games table, marked sent; the tournament is marked sent.
    auto games = r.rowsOf(tournaments::kGamesTable);
    // Only the two decided games are stored, dated the sending day, with code "G" and marked sent:
    // the draw (1, 2), and 1's win as White over 3; the forfeit is left out.
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].get("RES").asText(), "½-½");
    EXPECT_EQ(games[1].get("RES").asText(), "1-0");
    EXPECT_EQ(games[1].get("MAT_N").asNumber(), 34567);
    EXPECT_EQ(games[1].get("CLUB_N").asNumber(), 301);
    for (const auto& game : games) {
        EXPECT_EQ(game.get("TOURNOI").asText(), id);
        EXPECT_EQ(game.get("FORMULAIRE").asText(), "G");
        EXPECT_TRUE(game.get("SENDING").logicalOr(false));
        EXPECT_EQ(game.get("DATE").asDate(), (Date{2026, 4, 1}));
    }
    // After sending, the tournament's VERU is set.
    EXPECT_TRUE(r.tournament(id).get("VERU").logicalOr(false));
    // The sorted copy holds the grid as written: draws '5', forfeits '-', the rating-file totals.
    auto sorted = r.rowsOf(dbase::layouts::sortedGridPath(id));
    ASSERT_EQ(sorted.size(), 3u);
    // Ranked by the rating totals 1.5, 0.5, 0: row 0 is player 1 with the draw "5" against 2 in
    // J2, and row 1 is player 2 with the forfeit "-" against 3 and a total of 0.5.
    EXPECT_EQ(sorted[0].get("J2").asText(), "5");
    EXPECT_EQ(sorted[1].get("J3").asText(), "-");
    EXPECT_EQ(sorted[1].get("TOTAL").asNumber(), 0.5);
    // The grid table has its normal totals again.
    EXPECT_EQ(column(g, "TOTAL"), normal);

    // A second sending is refused.
    r.dialogs.messages.clear();
    // The tournament is already sent, so the second call writes nothing and adds no game.
    EXPECT_FALSE(sendGrid(g, sendOptions(ratings), r.dialogs).written);
    EXPECT_EQ(r.dialogs.messageTexts(), (std::vector<std::string>{"Ce tournoi a déjà été envoyé."}));
    EXPECT_EQ(r.rowsOf(tournaments::kGamesTable).size(), 2u);
}

TEST(GridSend, AClubOfFourDigitsStopsTheWriterBeforeAnythingIsWritten) {
    // Its last three digits would name another club in the file.
    GridRoot r;
    shell::RatingTables ratings;
    ratings.fill();
    const std::string id = r.makeGrid(2);
    Grid g(r.dir.path(), id);
    GridRoot::typePlayer(g, 1, 12345);
    // Player 2 is 56789, whose club is 1234.
    GridRoot::typePlayer(g, 2, 56789);
    g.enterResult(1, 2, "1-0");
    r.dialogs.files = {std::string("FOUR")};
    GridSendResult res = sendGrid(g, sendOptions(ratings), r.dialogs);
    // The writer stops before anything is written: no file, no games, VERU still false, and the
    // message names the row "2 GRAND Club".
    EXPECT_FALSE(res.written);
    EXPECT_FALSE(std::filesystem::exists(r.dir / "Sending" / "FOUR.601"));
    EXPECT_NE(r.dialogs.messageTexts().back().find("2 GRAND Club"), std::string::npos);
    EXPECT_EQ(r.rowsOf(tournaments::kGamesTable).size(), 0u);
    EXPECT_FALSE(r.tournament(id).get("VERU").logicalOr(false));
}

// Three players in a double round robin: columns 1–3 are the first cycle and 4–6 the second, so
// (1, 5) is 1 against 2 again and (1, 6) and (2, 6) meet 3 again.
TEST(GridSend, DoubleRoundRobinWithAForeignPlayerThroughTheCommandLine) {
    GridRoot r;
    const std::string id = r.makeGrid(3, "Double", "B", {2026, 3, 1}, {2026, 3, 6});
    r.setSchedule(id, {{{2026, 3, 1}, {"1-2", "3-4"}},
                       {{2026, 3, 2}, {"2-3", "1-4"}},
                       {{2026, 3, 3}, {"3-1", "2-4"}},
                       {{2026, 3, 4}, {"2-1", "4-3"}},
                       {{2026, 3, 5}, {"3-2", "4-1"}},
                       {{2026, 3, 6}, {"1-3", "4-2"}}});
    {
        // The Grid goes out of scope before the command line opens the same tables.
        Grid g(r.dir.path(), id);
        GridRoot::typePlayer(g, 1, 12345);
        GridRoot::typePlayer(g, 2, 23456);
        GridRoot::typePlayer(g, 3, 0, "SMITH John", 2000);
        g.enterResult(1, 2, "1-0");
        g.enterResult(1, 3, "0-1");
        g.enterResult(2, 3, "½-½");
        g.enterResult(1, 5, "0-1");
        g.enterResult(1, 6, "½-½");
        g.enterResult(2, 6, "1-0");
    }
    shell::ClubRecord club;
    club.number = 601;
    club.abbreviation = "CEB";
    club.designation = "Cercle";
    club.dtName = "Jean Dupont";
    // The club is written under the root before the command-line run, which sends as club 601, the
    // extension of the file it makes.
    shell::writeClubFile(r.dir / "DATAS" / "Club.inf", club);
    const std::string cli = std::string(GAMBETTO_CLI) + " --root " + testutil::quote(r.dir.path()) + " --today 2026-04-01 send-grid " + id;
    auto res = testutil::run(cli + " 2>/dev/null");
    ASSERT_EQ(res.status, 0);
    // The name comes from the end date, 6 March, and the ID 263011B: "306" + "3011B"; the run
    // prints the written path.
    const auto file = r.dir / "Sending" / "3063011B.601";
    EXPECT_EQ(res.out, file.string() + "\n");
    auto l = lines(testutil::readFile(file));
    ASSERT_EQ(l.size(), 15u);
    EXPECT_EQ(l[2], "Tournoi complet - Double rondes - 3 joueurs - ");
    // "+4=4-4": the wins are 1 over 2, 3 over 1, 2 over 1 and 2 over 3; each of the two draws
    // counts for both players; the four losses mirror the wins.
    EXPECT_EQ(l[10], std::string("\0" "21  3 62026030120260306+4=4-4", 30));
    EXPECT_EQ(l[11], kIdent + "  260301  260302  260303  260304  260305  260306");
    // The second meeting comes from the second-cycle columns; a foreign White is written 'N' and
    // his opponent 'B'.
    EXPECT_EQ(l[12], "  1 DUPONT Jean               12345 601     1850   2 B 1   - - -   3 B 0   2 N 0   - - -   3 B 5");
    EXPECT_EQ(l[13], "  2 MARTIN Luc                23456 601     1720   1 N 0   3 B 5   - - -   1 B 1   3 B 1   - - -");
    EXPECT_EQ(l[14], "  3 SMITH John                    0   0 ??? 2000   - - -   2 N 5   1 N 1   - - -   2 N 0   1 N 5");
    // The verifier finds nothing but the notice of the foreign player.
    EXPECT_EQ(verifierFindings(r.dir.path(), file),
              (std::vector<std::string>{"Joueur n° 3 - Matricule: 0 - SMITH John - Nationalité <> de 'BEL', '   ', '***' --> ETRANGER)"}));
    auto games = r.rowsOf(tournaments::kGamesTable);
    ASSERT_EQ(games.size(), 6u);
    EXPECT_EQ(games[3].get("RES").asText(), "0-1");  // second cycle: 1 against 2
    // The stored game keeps the grid's pairing, with 1 as White, although the schedule has 2 as
    // White in round 4.
    EXPECT_EQ(games[3].get("NOM_B").asText(), "DUPONT Jean");
    // Sent once only.
    EXPECT_EQ(testutil::run(cli + " --name OTHER 2>/dev/null").status, 1);
}

TEST(GridSend, AnUnreadableMatriculeStopsTheWriterBeforeAnythingIsWritten) {
    GridRoot r;
    shell::RatingTables ratings;
    ratings.fill();
    const std::string id = r.makeGrid(2);
    Grid g(r.dir.path(), id);
    GridRoot::typePlayer(g, 1, 12345);
    GridRoot::typePlayer(g, 2, 23456);
    g.enterResult(1, 2, "1-0");
    {
        // The second player's row is damaged on disk: its matricule no longer reads.
        auto t = dbase::Table::open(dbase::resolvePath(r.dir.path(), dbase::layouts::gridPath(id)));
        dbase::Record row = t->read(2);
        const int f = row.indexOrThrow("MATRICULE");
        // The six characters at MATRICULE's offset in the raw record are overwritten, bypassing
        // setField, so the stored field no longer reads as a number.
        row.rawMutable().replace(static_cast<size_t>(t->layout().offsets[static_cast<size_t>(f)]), 6, "2#4?6Z");
        t->update(2, row);
    }
    r.dialogs.files = {std::string("BAD")};
    GridSendResult res = sendGrid(g, sendOptions(ratings), r.dialogs);
    // The writer stops before anything is written: no file, a message containing "illisible" and
    // naming row 2, and VERU still false.
    EXPECT_FALSE(res.written);
    EXPECT_FALSE(std::filesystem::exists(r.dir / "Sending" / "BAD.601"));
    EXPECT_NE(r.dialogs.messageTexts().back().find("illisible"), std::string::npos) << r.dialogs.messageTexts().back();
    EXPECT_NE(r.dialogs.messageTexts().back().find("\n2 "), std::string::npos) << r.dialogs.messageTexts().back();
    EXPECT_FALSE(r.tournament(id).get("VERU").logicalOr(false));
}
