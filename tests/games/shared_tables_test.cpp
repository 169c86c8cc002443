// Registers open side by side on the same tables, as the windows are all day: a tournament created
// in the tournament register is known at once to the open games register; games appended by another
// writer (the grid writer, the early transfer) show in the games register on refresh and its own
// posts keep the index whole; the early transfer's "E" tournament stays in the tournaments index
// while the tournament register adds tournaments.
#include <gtest/gtest.h>

#include "common/index_check.h"
#include "common/temp_dir.h"
#include "dbase/error.h"
#include "dbase/layouts.h"
#include "dbase/paths.h"
#include "games/games_register.h"
#include "shell/user_dialogs.h"
#include "tournaments/register.h"

using dbase::Date;
using dbase::Value;

namespace {

struct Desk {
    testutil::TempDir dir;
    shell::ScriptedDialogs dialogs;
    std::unique_ptr<tournaments::TournamentRegister> treg;
    std::unique_ptr<games::GamesRegister> greg;

    Desk() {
        tournaments::TournamentRegister::ensureTables(dir.path());
        const auto& pl = dbase::layouts::federationPlayers();
        std::filesystem::create_directories(dir / "VERU");
        {
            auto p = dbase::Table::create(dir / "VERU/PLAYER.DBF", pl.fields, pl.tags);
            for (auto [mat, name] : {std::pair{1234, "DUPONT Jean"}, std::pair{2345, "DUPOND Marc"}}) {
                dbase::Record r = p->newRecord();
                r.set("MATRICULE", Value::number(mat));
                r.set("NOM_PRENOM", Value::text(name));
                r.set("CLUB", Value::number(601));
                r.set("ELO_CALCUL", Value::number(1800));
                p->append(r);
            }
        }
        // Both windows open, the games register first.
        greg = std::make_unique<games::GamesRegister>(dir.path(), dialogs);
        treg = std::make_unique<tournaments::TournamentRegister>(dir.path(), dialogs);
    }

    std::string createTournament(Date start, int division, const char* series) {
        treg->append();
        treg->chooseFormType(tournaments::kForm24L);
        auto& ds = treg->tournaments();
        ds.setField("INTITULE", Value::text("Championnat du club"));
        ds.setField("TIMING", Value::text("90 min + 30 s"));
        ds.setField("DEBUT", Value::date(start));
        treg->startDateEntered();
        ds.setField("FIN", Value::date(start.addDays(60)));  // the games of the tests fall inside
        ds.setField("DIVISION", Value::number(division));
        ds.setField("SERIE", Value::text(series));
        ds.setField("TYPE", Value::text("Simple"));
        ds.post();
        return dbase::trimBlanks(ds.field("ID").textOr());
    }

    // A game typed and posted in the games register; returns the refusal text, empty when posted.
    std::string postGame(const std::string& tournament, int round) {
        auto& g = greg->games();
        greg->append();
        g.setField("DATE", Value::date({2026, 1, 15}));
        g.setField("TOURNOI", Value::text(tournament));
        g.setField("RONDE", Value::number(round));
        g.setField("RES", Value::text("1-0"));
        greg->lookupMatricule(games::Side::White, "1234");
        greg->lookupMatricule(games::Side::Black, "2345");
        try {
            g.post();
        } catch (const dbase::Refusal& e) {
            g.cancel();
            return e.what();
        }
        return {};
    }

    std::filesystem::path file(const char* rel) { return dbase::resolvePath(dir.path(), rel); }
};

}  // namespace

TEST(SharedTables, ATournamentCreatedInTheTournamentRegisterIsKnownToTheOpenGamesRegister) {
    Desk d;
    // The games register has already looked up a tournament (its picture of the index is warm).
    const std::string first = d.createTournament({2026, 1, 10}, 1, "A");
    ASSERT_EQ(d.postGame(first, 1), "");
    const std::string id = d.createTournament({2026, 1, 12}, 1, "B");
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(d.postGame(id, 1), "");
}

TEST(SharedTables, GamesAppendedElsewhereShowInTheGamesRegisterAndItsPostsKeepTheIndexWhole) {
    Desk d;
    const std::string id = d.createTournament({2026, 1, 10}, 1, "A");
    d.greg->filterOff();
    const size_t before = d.greg->games().rowCount();
    {
        // Another writer of the games table (the grid writer, the early transfer) with its own opener.
        auto games = dbase::Table::open(d.file(tournaments::kGamesTable));
        for (int i = 0; i < 40; ++i) {
            dbase::Record r = games->newRecord();
            r.set("DATE", Value::date({2026, 2, 1 + i % 28}));
            r.set("TOURNOI", Value::text(id));
            r.set("RONDE", Value::number(1 + i % 9));
            r.set("TABLEAU", Value::number(1 + i));
            r.set("RES", Value::text("0-1"));
            r.set("MAT_B", Value::number(1234));
            r.set("MAT_N", Value::number(2345));
            r.set("FORMULAIRE", Value::text("G"));
            games->append(r);
        }
    }
    d.greg->games().refresh();
    EXPECT_EQ(d.greg->games().rowCount(), before + 40);
    for (int i = 0; i < 12; ++i) ASSERT_EQ(d.postGame(id, 1 + i), "") << i;
    auto games = dbase::Table::open(d.file(tournaments::kGamesTable));
    EXPECT_EQ(games->recordCount(), before + 52);
    indexcheck::expectTagsTrue(*games, "games table");
}

TEST(SharedTables, TheEarlyTransfersTournamentStaysInTheIndexWhileTheRegisterAddsTournaments) {
    Desk d;
    const std::string id = d.createTournament({2026, 3, 1}, 1, "A");
    {
        // The early transfer adds "<ID>E" through its own opener while the register stays open.
        auto t = dbase::Table::open(d.file(tournaments::kTournamentsTable));
        dbase::Record r = t->newRecord();
        r.set("ID", Value::text(id + "E"));
        r.set("INTITULE", Value::text("Championnat du club"));
        r.set("FORMUL", Value::text("-"));
        t->append(r);
    }
    for (int k = 0; k < 6; ++k) ASSERT_FALSE(d.createTournament({2026, 4, 1 + k}, 2, "B").empty()) << k;
    auto t = dbase::Table::open(d.file(tournaments::kTournamentsTable));
    EXPECT_TRUE(t->index()->seek("ID", Value::text(id + "E"), false).found);
    d.treg->tournaments().refresh();
    EXPECT_TRUE(d.treg->tournaments().locate(dbase::Filter::eq("ID", Value::text(id + "E"))));
    indexcheck::expectTagsTrue(*t, "tournaments table");
}
