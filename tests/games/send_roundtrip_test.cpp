// Every file the games-register writer produces passes the verifier without a finding.
#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "dbase/layouts.h"
#include "dbase/paths.h"
#include "games/send_24l.h"
#include "shell/user_dialogs.h"
#include "tournaments/register.h"
#include "verification/results_file_verifier.h"

using dbase::Date;
using dbase::Value;

// Writes 520 games of one tournament for club 601 and runs each resulting file through the
// verifier.
TEST(SendRoundTrip, WrittenFilesPassTheVerifier) {
    testutil::TempDir dir;
    tournaments::TournamentRegister::ensureTables(dir.path());
    {
        auto t = dbase::Table::open(dbase::resolvePath(dir.path(), tournaments::kTournamentsTable));
        dbase::Record r = t->newRecord();
        r.set("ID", Value::text("26B01$$"));
        r.set("INTITULE", Value::text("Championnat d'hiver"));
        r.set("FORMUL", Value::text("24 L"));
        t->append(r);
    }
    struct P {
        int mat;
        const char* name;
        int club;
        int elo;
    };
    // All four players belong to club 601 and are in the player file, so only the foreign Black
    // can draw a notice.
    const std::vector<P> players = {{12345, "DUPONT Jean", 601, 1850}, {23456, "MARTIN Luc", 601, 1720},
                                    {34567, "LEFÈVRE Zoé", 601, 1500}, {45678, "JANSSENS Piet", 601, 2010}};
    {
        const auto& pl = dbase::layouts::federationPlayers();
        std::filesystem::create_directories(dir / "VERU");
        auto p = dbase::Table::create(dir / "VERU/PLAYER.DBF", pl.fields, pl.tags);
        for (const auto& x : players) {
            dbase::Record r = p->newRecord();
            r.set("MATRICULE", Value::number(x.mat));
            r.set("NOM_PRENOM", Value::text(x.name));
            r.set("CLUB", Value::number(x.club));
            r.set("ELO_CALCUL", Value::number(x.elo));
            p->append(r);
        }
    }
    // 520 games over a month (a split set of two files), every result, and a foreign Black player.
    {
        auto g = dbase::Table::open(dbase::resolvePath(dir.path(), tournaments::kGamesTable));
        const char* results[] = {"1-0", "0-1", "½-½"};
        for (int i = 0; i < 520; ++i) {
            // White and Black are consecutive players in the list, so no one plays himself: i = 3
            // pairs player 3 with player 0.
            const P& w = players[static_cast<size_t>(i % 4)];
            const P& b = players[static_cast<size_t>((i + 1) % 4)];
            dbase::Record r = g->newRecord();
            // Dates run over 1 to 30 November: i = 45 gives 45 % 30 = 15 days after the 1st, the
            // 16th.
            r.set("DATE", Value::date(Date{2026, 11, 1}.addDays(i % 30)));
            r.set("TOURNOI", Value::text("26B01$$"));
            r.set("RES", Value::text(results[i % 3]));
            r.set("MAT_B", Value::number(w.mat));
            r.set("NOM_B", Value::text(w.name));
            r.set("ELO_B", Value::number(w.elo));
            r.set("CLUB_B", Value::number(w.club));
            // i % 50 == 7 holds for i = 7, 57, ..., 507, eleven games below 520, the count checked
            // at the end.
            const bool foreign = i % 50 == 7;
            r.set("MAT_N", Value::number(foreign ? 0 : b.mat));
            r.set("NOM_N", Value::text(foreign ? "KASPAROV Garry" : b.name));
            r.set("ELO_N", Value::number(foreign ? 2812 : b.elo));
            r.set("CLUB_N", Value::number(foreign ? 0 : b.club));
            r.set("FORMULAIRE", Value::text("2"));
            r.set("RONDE", Value::number(1 + i % 9));
            r.set("TABLEAU", Value::number(1 + i % 20));
            g->append(r);
        }
    }
    shell::ScriptedDialogs dialogs;
    games::SendOptions o;
    o.root = dir.path();
    o.club.number = 601;
    o.club.abbreviation = "CRB";
    o.club.designation = "Cercle Royal";
    o.club.dtName = "Jean Dupont";
    o.programVersion = "0.1.0.1";
    // A fixed name keeps the file dialog out. 520 games make 1040 player lines, more than the 998
    // one file held in the split test, hence two files.
    o.name = "B3024L";
    games::SendResult res = games::sendGamesRegister(o, dialogs);
    ASSERT_EQ(res.files.size(), 2u);

    // The only findings allowed are the notices of foreign players (the writer reports them as "???"
    // with matricule 0, which the rating office must see): 11 foreign games in all.
    verification::ResultsFileVerifier verifier(dir.path());
    size_t foreignNotices = 0;
    for (const auto& file : res.files) {
        SCOPED_TRACE(file.string());
        verification::VerifyResult r = verifier.verifyFile(file, {Date{2026, 12, 13}, "12:00:00", 0});
        ASSERT_FALSE(r.refused) << r.refusal;
        // At least five screen lines, so that skipping the first two and the last three leaves a
        // valid range of findings.
        ASSERT_GE(r.screen.size(), 5u);
        std::vector<std::string> findings;
        for (auto it = r.screen.begin() + 2; it != r.screen.end() - 3; ++it) {
            if (it->find("Matricule: 0 - KASPAROV Garry - Nationalité <> de 'BEL'") != std::string::npos) ++foreignNotices;
            else findings.push_back(*it);
        }
        EXPECT_EQ(findings, std::vector<std::string>{});
        // Each decisive game gives one win and one loss, so the counts match in a file only when
        // both sides of every game landed in that file.
        EXPECT_EQ(r.wins, r.losses);
    }
    EXPECT_EQ(foreignNotices, 11u);
}
