// The tournament register's rules: identifiers, field rules, grid tables, deletion, import.
#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "dbase/error.h"
#include "dbase/layouts.h"
#include "dbase/paths.h"
#include "shell/texts.h"
#include "shell/user_dialogs.h"
#include "tournaments/identifiers.h"
#include "tournaments/register.h"

using namespace tournaments;
using dbase::Date;
using dbase::Value;

namespace {

// `dir` and `dialogs` are declared before `reg` because the register is built from both. Members
// initialise in declaration order, so moving `reg` up would hand it an unbuilt directory.
struct Fixture {
    testutil::TempDir dir;
    shell::ScriptedDialogs dialogs;
    std::unique_ptr<TournamentRegister> reg = std::make_unique<TournamentRegister>(dir.path(), dialogs);

    dbase::Dataset& ds() { return reg->tournaments(); }

    // Fills a new row the way a user would. The form type is chosen first. `startDateEntered()`
    // runs after DEBUT is set and fills the default ABREV and the end date. Division, series and
    // player count are only set when given as non-zero or non-empty.
    void type(const char* form, Date start, int division, const char* series, int players = 0, const char* kind = "Simple") {
        reg->append();
        reg->chooseFormType(form);
        ds().setField("INTITULE", Value::text("Championnat du club"));
        ds().setField("TIMING", Value::text("90 min + 30 s"));
        ds().setField("DEBUT", Value::date(start));
        reg->startDateEntered();
        if (division) ds().setField("DIVISION", Value::number(division));
        if (*series) ds().setField("SERIE", Value::text(series));
        if (players) ds().setField("NBRJOU", Value::number(players));
        ds().setField("TYPE", Value::text(kind));
    }
    std::filesystem::path file(const std::string& rel) { return dbase::resolvePath(dir.path(), rel); }
};

}  // namespace

TEST(TournamentRegister, CreatesItsTablesAndBuildsTheIdentifierOnce) {
    Fixture f;
    EXPECT_TRUE(dbase::Table::exists(f.file(kGamesTable)));
    auto games = dbase::Table::open(f.file(kGamesTable));
    // The register creates the games table with its full layout: 26 fields and 5 index tags.
    EXPECT_EQ(games->fields().size(), 26u);
    EXPECT_EQ(games->tags().size(), 5u);

    f.type(kForm24L, {2004, 12, 31}, 2, "B");
    // The abbreviation is a month code plus a two-digit day, so 31 December gives "C31". FIN
    // starts equal to the start date.
    EXPECT_EQ(f.ds().field("ABREV").asText(), "C31");
    EXPECT_EQ(f.ds().field("FIN").asDate(), (Date{2004, 12, 31}));
    f.ds().post();
    // Built on post from the year's last two digits, the abbreviation, the division and the
    // series: 04 + C31 + 2 + B.
    EXPECT_EQ(f.ds().field("ID").asText(), "04C312B");

    // The same start, abbreviation, division and series again: refused, the row stays in insert state.
    f.type(kForm24L, {2004, 12, 31}, 2, "B");
    // A second row with the same identifier parts must be refused with the "même identificateur"
    // message. The dataset stays in Insert so the user can still correct or cancel it.
    try {
        f.ds().post();
        FAIL();
    } catch (const dbase::Refusal& e) {
        EXPECT_NE(std::string(e.what()).find("même identificateur"), std::string::npos);
    }
    EXPECT_EQ(f.ds().state(), dbase::Dataset::State::Insert);
    f.ds().cancel();
    EXPECT_EQ(f.ds().table().recordCount(), 1u);

    // Edits never change the identifier.
    f.ds().first();
    f.ds().edit();
    f.ds().setField("ABREV", Value::text("XYZ"));
    f.ds().post();
    EXPECT_EQ(f.ds().field("ID").asText(), "04C312B");

    // No division nor series: "$".
    f.type(kFormNone, {2003, 2, 2}, 0, "");
    f.ds().setField("ABREV", Value::text("202"));
    f.ds().post();
    // Missing division and series each become "$": 03 + 202 + $ + $.
    EXPECT_EQ(f.ds().field("ID").asText(), "03202$$");
}

TEST(TournamentRegister, FieldRulesRefuseBadRows) {
    Fixture f;
    struct Case {
        const char* what;
        std::function<void(Fixture&)> setup;
    };
    std::vector<Case> cases = {
        {"no title", [](Fixture& x) { x.ds().setField("INTITULE", Value::text("")); }},
        {"end before start", [](Fixture& x) { x.ds().setField("FIN", Value::date({2026, 1, 1})); }},
        {"abbreviation with an accent", [](Fixture& x) { x.ds().setField("ABREV", Value::text("É12")); }},
        {"division 0 in a grid", [](Fixture& x) { x.ds().setField("DIVISION", Value::number(0)); }},
        {"one player", [](Fixture& x) { x.ds().setField("NBRJOU", Value::number(1)); }},
        {"17 players in a double", [](Fixture& x) {
             x.ds().setField("NBRJOU", Value::number(17));
             x.ds().setField("TYPE", Value::text("Double"));
         }},
        {"33 players", [](Fixture& x) { x.ds().setField("NBRJOU", Value::number(33)); }},
    };
    // Each case starts from a valid grid row (8 players, division 1, series A, 5 March to 5 April)
    // and breaks a single rule. Post must refuse it, and the cancel keeps the table empty for the
    // next case.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.type(kFormGrid, {2026, 3, 5}, 1, "A", 8);
        f.ds().setField("FIN", Value::date({2026, 4, 5}));
        c.setup(f);
        EXPECT_THROW(f.ds().post(), dbase::Refusal);
        f.ds().cancel();
    }
    EXPECT_EQ(f.ds().table().recordCount(), 0u);
    // The "Int Nat" form type is refused with its message, and the insertion cancelled.
    f.reg->append();
    // The interclubs form type is refused outright. The append is cancelled, the dataset returns
    // to Browse, and exactly one message naming "Int Nat" is shown.
    EXPECT_FALSE(f.reg->chooseFormType(kFormInterclubs));
    EXPECT_EQ(f.ds().state(), dbase::Dataset::State::Browse);
    ASSERT_EQ(f.dialogs.messages.size(), 1u);
    EXPECT_NE(f.dialogs.messages[0].text.find("Int Nat"), std::string::npos);
}

TEST(TournamentRegister, AGridTournamentGetsItsTablesAndSchedule) {
    Fixture f;
    f.type(kFormGrid, {2026, 3, 1}, 1, "A", 5);
    f.ds().setField("FIN", Value::date({2026, 3, 9}));
    f.ds().post();
    const std::string id = f.ds().field("ID").asText();
    // 26 + 301 + 1 + A.
    EXPECT_EQ(id, "263011A");
    auto grid = dbase::Table::open(f.file(dbase::layouts::gridPath(id)));
    // One row per player numbered from 1, with no forfeit ("N"). The player's own cell, J1 for
    // player 1 and so on, is marked "XX".
    ASSERT_EQ(grid->recordCount(), 5u);
    for (uint32_t p = 1; p <= 5; ++p) {
        dbase::Record r = grid->read(p);
        EXPECT_EQ(r.get("NUM").asNumber(), p);
        EXPECT_EQ(r.get("FORFAIT").asText(), "N");
        EXPECT_EQ(r.get("J" + std::to_string(p)).asText(), "XX");
    }
    EXPECT_TRUE(dbase::Table::exists(f.file(dbase::layouts::sortedGridPath(id))));
    auto schedule = dbase::Table::open(f.file(dbase::layouts::pairingSchedulePath(id)));
    // Five players are scheduled as six, so there are five rounds of three boards. Each round has
    // a date, and pairings are stored as "white-black" text per board.
    ASSERT_EQ(schedule->recordCount(), 5u);  // N = 6: five rounds of three boards
    dbase::Record r2 = schedule->read(2);
    EXPECT_EQ(r2.get("RONDE").asText(), "2");
    // The 8 days from 1 to 9 March are shared over the rounds after the first at 2 days each, so
    // round 2 falls on 3 March.
    EXPECT_EQ(r2.get("DATERD").asDate(), (Date{2026, 3, 3}));  // 8 days / 4 = 2 days a round
    EXPECT_EQ(r2.get("T1").asText(), "6-4");
    EXPECT_EQ(r2.get("T3").asText(), "1-2");
    EXPECT_EQ(r2.get("T4").asText(), "");
    // The schedule's first index tag is on the round date.
    EXPECT_EQ(schedule->tags().at(0).name, "DATERD");

    // A double round-robin of 4: XX in both cycles' own cells.
    f.type(kFormGrid, {2026, 5, 1}, 2, "A", 4, "Double");
    f.ds().setField("FIN", Value::date({2026, 5, 6}));
    f.ds().post();
    auto dgrid = dbase::Table::open(f.file(dbase::layouts::gridPath(f.ds().field("ID").asText())));
    // In a double round-robin of 4, player 2's own cell appears in both cycles, J2 and J6, while
    // J5 stays empty.
    EXPECT_EQ(dgrid->read(2).get("J2").asText(), "XX");
    EXPECT_EQ(dgrid->read(2).get("J6").asText(), "XX");
    EXPECT_EQ(dgrid->read(2).get("J5").asText(), "");
}

TEST(TournamentRegister, DeletionRules) {
    Fixture f;
    f.type(kForm24L, {2026, 1, 10}, 0, "");
    f.ds().post();
    const std::string id = f.ds().field("ID").asText();
    auto addGame = [&](bool sent) {
        auto games = dbase::Table::open(f.file(kGamesTable));
        dbase::Record g = games->newRecord();
        g.set("TOURNOI", Value::text(id));
        g.set("SENDING", Value::logical(sent));
        games->append(g);
    };
    addGame(true);
    addGame(false);
    addGame(true);
    // Not sent to the federation: refused.
    EXPECT_THROW(f.reg->deleteCurrent(), dbase::Refusal);
    f.ds().edit();
    f.ds().setField("VERU", Value::logical(true));
    f.ds().post();
    // One unsent game: refused, and nothing at all is deleted.
    try {
        f.reg->deleteCurrent();
        FAIL();
    } catch (const dbase::Refusal& e) {
        EXPECT_NE(std::string(e.what()).find("1 partie(s) de ce tournoi"), std::string::npos) << e.what();
    }
    auto games = dbase::Table::open(f.file(kGamesTable));
    for (uint32_t i = 1; i <= 3; ++i) EXPECT_FALSE(games->isDeleted(i));
    EXPECT_FALSE(f.ds().table().isDeleted(1));
    // All sent: the games and the tournament go.
    dbase::Record g = games->read(2);
    g.set("SENDING", Value::logical(true));
    games->update(2, g);
    // With every game sent, the tournament row and all its games are marked deleted.
    f.reg->deleteCurrent();
    for (uint32_t i = 1; i <= 3; ++i) EXPECT_TRUE(games->isDeleted(i));
    EXPECT_TRUE(f.ds().table().isDeleted(1));

    // A grid tournament takes its grid files with it.
    f.type(kFormGrid, {2026, 2, 1}, 1, "A", 4);
    f.ds().setField("VERU", Value::logical(true));
    f.ds().post();
    const std::string gid = f.ds().field("ID").asText();
    ASSERT_TRUE(dbase::Table::exists(f.file(dbase::layouts::gridPath(gid))));
    // Deleting a grid tournament also removes its grid, sorted grid and pairing schedule tables
    // and the grid's index file.
    f.reg->deleteCurrent();
    EXPECT_FALSE(dbase::Table::exists(f.file(dbase::layouts::gridPath(gid))));
    EXPECT_FALSE(dbase::Table::exists(f.file(dbase::layouts::sortedGridPath(gid))));
    EXPECT_FALSE(dbase::Table::exists(f.file(dbase::layouts::pairingSchedulePath(gid))));
    EXPECT_FALSE(std::filesystem::exists(f.file("GRIDS\\" + gid + "A.MDX")));
}

TEST(TournamentRegister, ImportChecksEveryRowAndListsWhatItSkips) {
    Fixture f;
    f.type(kForm24L, {2026, 1, 10}, 0, "");
    f.ds().post();
    const std::string existing = f.ds().field("ID").asText();

    testutil::TempDir other;
    const auto& l = dbase::layouts::tournaments();
    auto src = dbase::Table::create(other / "Tournois.DBF", l.fields, l.tags);
    // Writes a source row whose ABREV is taken from the identifier's 3rd to 5th characters. Grid
    // rows also get division 1, series A and a pairing mode.
    auto row = [&](const char* id, const char* form, int players) {
        dbase::Record r = src->newRecord();
        r.set("ID", Value::text(id));
        r.set("INTITULE", Value::text(std::string("Tournoi ") + id));
        r.set("ABREV", Value::text(std::string(id).substr(2, 3)));
        r.set("DEBUT", Value::date({2025, 5, 1}));
        r.set("FIN", Value::date({2025, 5, 30}));
        r.set("FORMUL", Value::text(form));
        r.set("TIMING", Value::text("60 min"));
        r.set("NOTE", Value::text("importé"));
        r.set("NBRJOU", Value::number(players));
        if (std::string(form) == kFormGrid) {
            r.set("DIVISION", Value::number(1));
            r.set("SERIE", Value::text("A"));
            r.set("APPARIEM", Value::text("Normal"));
        }
        src->append(r);
    };
    row("25501$$", kForm24L, 0);
    row("../../x", kForm24L, 0);      // not an identifier: would name files outside GRIDS
    row(existing.c_str(), kForm24L, 0);
    row("255021A", kFormGrid, 1);     // a grid with fewer than 2 players
    row("255031A", kFormGrid, 6);
    row("25501$$", kForm24L, 0);      // twice in the source
    // Closes the source table before the import opens the same file by path.
    src.reset();

    // Each source row is checked on its own. Refused rows are listed in `skipped` in source order,
    // starting with the text of the bad identifier: an invalid identifier, one already in the
    // register, a one-player grid, and a repeat within the source. The rest are posted.
    ImportReport rep = f.reg->importTournaments(other / "Tournois.DBF");
    EXPECT_EQ(rep.imported, (std::vector<std::string>{"25501$$", "255031A"}));
    ASSERT_EQ(rep.skipped.size(), 4u);
    EXPECT_EQ(rep.skipped[0].rfind("../../x", 0), 0u);
    EXPECT_EQ(f.ds().state(), dbase::Dataset::State::Browse);
    // The one existing tournament plus the two imported ones.
    EXPECT_EQ(f.ds().table().recordCount(), 3u);
    EXPECT_TRUE(dbase::Table::exists(f.file(dbase::layouts::gridPath("255031A"))));  // grid tables made on post
    ASSERT_TRUE(f.ds().seekExact(Value::text("25501$$")));
    EXPECT_EQ(f.ds().field("NOTE").asText(), "importé");

    // The scripted dialog answers the file request with nothing. An import without a path must
    // then report itself as cancelled.
    f.dialogs.files.push_back(std::nullopt);  // a cancelled dialog imports nothing
    EXPECT_TRUE(f.reg->importTournaments().cancelled);
}

TEST(TournamentIdentifiers, MonthCodesAndPatterns) {
    // Month 3 gives "3" and month 11 gives "B", each followed by the two-digit day.
    EXPECT_EQ(defaultAbbreviation({2026, 3, 5}), "305");
    EXPECT_EQ(defaultAbbreviation({2026, 11, 12}), "B12");
    EXPECT_EQ(buildIdentifier({2004, 12, 31}, "C31", 2, "B"), "04C312B");
    // A valid identifier is two year digits, a three-character abbreviation, a division character,
    // a series character and an optional eighth character "E". "X" in that place, a letter among
    // the year digits, "?", path separators and short strings are refused.
    for (const char* ok : {"04C312B", "03202$$", "04C312BE", "26ABC9Z"}) EXPECT_TRUE(isValidIdentifier(ok)) << ok;
    for (const char* bad : {"", "04C312", "0AC312B", "04C31?B", "../GRID", "04C312B/", "04C312BX"})
        EXPECT_FALSE(isValidIdentifier(bad)) << bad;
}
