// Performances and per-player game lists: the inverted games, the performance figures, the
// club-member test, the running rating computation, the reports and the CLI commands.
#include <gtest/gtest.h>

#include <cmath>

#include "common/temp_dir.h"
#include "dbase/dataset.h"
#include "dbase/layouts.h"
#include "dbase/paths.h"
#include "reports/text_renderer.h"
#include "shell/rating_tables.h"
#include "shell/texts.h"
#include "tournaments/performance.h"
#include "tournaments/performance_reports.h"
#include "tournaments/register.h"

using namespace tournaments;
using dbase::Date;
using dbase::Value;

namespace {

// Each call fills a fresh set of rating tables. The dp figures expected below (125, 735, 193,
// -735, 36 and so on) are read from these tables.
shell::RatingTables ratingTables() {
    shell::RatingTables t;
    t.fill();
    return t;
}

// Describes one row of the federation player file. `games`, `opponents` and `points` default to 0
// for a player with no rated history. The PlayerGameList and CLI tests set them to 30 rated games,
// their opponents' sum and the points scored.
struct Player {
    int mat;
    const char* name;
    int club;
    int elo;
    int games = 0;
    double opponents = 0;
    double points = 0;
};

// Builds, in a temporary directory, everything the computations open: the register's tables, the
// federation player file under VERU and the club players table under Datas. Each test gets an
// empty set of tables.
struct Root {
    testutil::TempDir dir;

    Root() {
        // Creates the register tables that `tournament()` and `game()` open, including the games
        // and tournaments tables.
        TournamentRegister::ensureTables(dir.path());
        std::filesystem::create_directories(dir / "VERU");
        const auto& pl = dbase::layouts::federationPlayers();
        dbase::Table::create(dir / "VERU/PLAYER.DBF", pl.fields, pl.tags);
        const auto& jc = dbase::layouts::clubPlayers();
        dbase::Table::create(dir / "Datas/JrClub.DBF", jc.fields, jc.tags);
    }

    // PART_CALCU, ADVERSAIRE and PERFORMAN hold the rated games so far, their opponents' sum and
    // the points. `findPlayer` reads these back as `ratedGames`, `opponentsSum` and `points`.
    void player(const Player& p) {
        auto t = dbase::Table::open(dir / "VERU/PLAYER.DBF");
        dbase::Record r = t->newRecord();
        r.set("MATRICULE", Value::number(p.mat));
        r.set("NOM_PRENOM", Value::text(p.name));
        r.set("CLUB", Value::number(p.club));
        r.set("ELO_CALCUL", Value::number(p.elo));
        r.set("PART_CALCU", Value::number(p.games));
        r.set("ADVERSAIRE", Value::number(p.opponents));
        r.set("PERFORMAN", Value::number(p.points));
        t->append(r);
    }

    // COTISATION is passed as a whole Value, so a test can give 0, 4 or any other figure.
    // `isClubMember` then decides whether the player gets a performance row.
    void member(int mat, const char* name, Value cotisation) {
        auto t = dbase::Table::open(dir / "Datas/JrClub.DBF");
        dbase::Record r = t->newRecord();
        r.set("MATRICULE", Value::number(mat));
        r.set("NOM_PRENOM", Value::text(name));
        r.set("COTISATION", cotisation);
        t->append(r);
    }

    // FORMUL is the tournament's form type. The inverted games test relies on a "Grid" or "-" form
    // leaving the colour empty, while "24 L" records B and N.
    void tournament(const char* id, const char* title, const char* form) {
        auto t = dbase::Table::open(dbase::resolvePath(dir.path(), kTournamentsTable));
        dbase::Record r = t->newRecord();
        r.set("ID", Value::text(id));
        r.set("INTITULE", Value::text(title));
        r.set("FORMUL", Value::text(form));
        t->append(r);
    }

    // Both names are "AS TYPED" and both ratings default to 1111. This lets the inverted games
    // test prove that name and rating come from the player file, e.g. ELO_J 1800 rather than 1111.
    // `rated` fills the ELO flag, which `GameScope::ratedGames()` filters on.
    void game(const char* id, Date date, int white, int black, const char* res, bool rated = true, int eloB = 1111, int eloN = 1111) {
        auto t = dbase::Table::open(dbase::resolvePath(dir.path(), kGamesTable));
        dbase::Record r = t->newRecord();
        r.set("DATE", Value::date(date));
        r.set("TOURNOI", Value::text(id));
        r.set("RES", Value::text(res));
        r.set("MAT_B", Value::number(white));
        r.set("NOM_B", Value::text("AS TYPED"));
        r.set("ELO_B", Value::number(eloB));
        r.set("MAT_N", Value::number(black));
        r.set("NOM_N", Value::text("AS TYPED"));
        r.set("ELO_N", Value::number(eloN));
        r.set("EQUIPE_B", Value::text("Team W"));
        r.set("EQUIPE_N", Value::text("Team B"));
        r.set("FORMULAIRE", Value::text("2"));
        r.set("ELO", Value::logical(rated));
        r.set("SENDING", Value::logical(false));
        r.set("RONDE", Value::number(1));
        r.set("TABLEAU", Value::number(2));
        t->append(r);
    }

    // True only when both the inverted games table and the performance table are absent. The tests
    // check it after each computation, including ones that throw, to show the work tables were
    // dropped.
    bool workTablesGone() const {
        return !dbase::Table::exists(dbase::resolvePath(dir.path(), kInvertedGamesTable)) &&
               !dbase::Table::exists(dbase::resolvePath(dir.path(), kPerformanceTable));
    }
};

}  // namespace

// `gain` is `dp` scaled by g/5 below 5 games and equal to `dp` from 5 games on, and `performance =
// average + gain`. For the first case: 125 × 3/5 = 75 and 1650 + 75 = 1725. For the fourth: 193 ×
// 2/5 = 77.2, rounded to 77, and 1876 + 77 = 1953.
TEST(PerformanceFigures, PartExamplesAndRounding) {
    const auto tables = ratingTables();
    struct Case {
        std::vector<ScoredGame> games;
        int sum, average, percent, dp, gain, performance;
    };
    // The unrated opponent in the first case counts 1250, so the sum is 1800 + 1900 + 1250 = 4950
    // and the average is 4950 / 3 = 1650. The percentage is 2 of 3, that is 66.7, shown as 67.
    const Case cases[] = {
        // 3 games, 2 points against 1800, 1900 and an unrated opponent.
        {{{1, 1800}, {1, 1900}, {0, 0}}, 4950, 1650, 67, 125, 75, 1725},
        // 5 games, 2.5 points against an average of 2000: g >= 5, no scaling.
        {{{1, 2100}, {0, 1900}, {0.5, 2000}, {1, 1950}, {0, 2050}}, 10000, 2000, 50, 0, 0, 2000},
        // A negative rating counts as unrated too; 1 game of 1 point: q 100, dp 735, gain Round(147) .
        {{{1, -5}}, 1250, 1250, 100, 735, 147, 1397},
        // 2 games, 1.5 points: q 75, dp 193, gain Round(77.2) = 77; average Round(1875.5) = 1876 (half to even).
        {{{1, 1875}, {0.5, 1876}}, 3751, 1876, 75, 193, 77, 1953},
        // 4 games, 0 points: q 0, dp -735, gain Round(-588) = -588.
        {{{0, 2000}, {0, 2000}, {0, 2000}, {0, 2000}}, 8000, 2000, 0, -735, -588, 1412},
    };
    for (const Case& c : cases) {
        const PerformanceFigures f = computePerformance(c.games, tables);
        // The opponents' sum differs in every case, so it identifies the failing case in the
        // trace.
        SCOPED_TRACE(c.sum);
        EXPECT_EQ(f.opponentsSum, c.sum);
        EXPECT_EQ(f.average, c.average);
        EXPECT_EQ(f.percent, c.percent);
        EXPECT_EQ(f.difference, c.dp);
        EXPECT_EQ(f.gain, c.gain);
        EXPECT_EQ(f.performance, c.performance);
    }
}

// Only cotisation values 1, 2 and 3 count as membership. Null, 0 and 4 are refused.
TEST(PerformanceFigures, ClubMemberIsCotisationOneToThree) {
    EXPECT_FALSE(isClubMember(Value::null()));
    EXPECT_FALSE(isClubMember(Value::number(0)));
    EXPECT_TRUE(isClubMember(Value::number(1)));
    EXPECT_TRUE(isClubMember(Value::number(2)));
    EXPECT_TRUE(isClubMember(Value::number(3)));
    EXPECT_FALSE(isClubMember(Value::number(4)));
}

// Each decided game yields two inverted rows, one seen from each player. A forfeit such as "1F-0F"
// and an unplayed "-" yield none. Player fields come from the player file, not from the game.
TEST(InvertedGames, TwoRowsPerDecidedGameWithTodaysPlayerValues) {
    Root root;
    root.player({100, "ALPHA, Anne", 601, 1800});
    root.player({200, "BRAVO, Bert", 602, 1900});
    root.tournament("24101$$", "Open", "24 L");
    root.tournament("24102$$", "Grille", "Grid");
    root.tournament("2410312E", "Transféré", "-");
    // Of the three games in 24101$$, only this one is decided, hence the count of 2 below.
    root.game("24101$$", {2024, 10, 1}, 100, 200, "0-1");
    root.game("24101$$", {2024, 10, 2}, 100, 200, "1F-0F");  // forfeit: never taken
    root.game("24101$$", {2024, 10, 3}, 100, 200, "-");      // unplayed
    root.game("24102$$", {2024, 10, 4}, 200, 100, "½-½");
    root.game("2410312E", {2024, 10, 5}, 200, 999, "1-0");    // 999: a player the player file does not hold

    {
        // `WorkTables` lives only inside this block. Once it closes, the inverted games and
        // performance tables must be gone, as checked after the block.
        WorkTables work(root.dir.path());
        EXPECT_EQ(fillInvertedGames(root.dir.path(), GameScope::ofTournament("24101$$")), 2);
        auto t = dbase::Table::open(work.invertedGames());
        // Record 1 is white's view of the game and record 2 is black's.
        dbase::Record w = t->read(1), b = t->read(2);
        EXPECT_EQ(w.get("COULEUR").textOr(), "B");
        EXPECT_EQ(b.get("COULEUR").textOr(), "N");
        // RES is the row player's own score. White lost 0-1, so white has 0 and black has 1.
        EXPECT_EQ(w.get("RES").asNumber(), 0);
        EXPECT_EQ(b.get("RES").asNumber(), 1);
        EXPECT_EQ(w.get("MAT_J").asNumber(), 100);
        EXPECT_EQ(w.get("NOM_J").asText().substr(0, 11), "ALPHA, Anne");  // the player file's name, not the game's
        EXPECT_EQ(w.get("ELO_J").asNumber(), 1800);
        // The _A fields describe the opponent (player 200), again taken from the player file: club
        // 602 and rating 1900.
        EXPECT_EQ(w.get("CLUB_A").asNumber(), 602);
        EXPECT_EQ(w.get("ELO_A").asNumber(), 1900);
        // The team fields are swapped to the row player's side: black's row has its own team "Team
        // B" and the opponent's "Team W".
        EXPECT_EQ(b.get("EQUIPE_J").textOr().substr(0, 6), "Team B");
        EXPECT_EQ(b.get("EQUIPE_A").textOr().substr(0, 6), "Team W");
        EXPECT_EQ(w.get("DATE_PRT").asDate(), (Date{2024, 10, 1}));
    }
    EXPECT_TRUE(root.workTablesGone());
    {
        WorkTables work(root.dir.path());
        EXPECT_EQ(fillInvertedGames(root.dir.path(), GameScope::ofTournament("24102$$")), 2);
        auto t = dbase::Table::open(work.invertedGames());
        // The draw "½-½" becomes 0.5 for each side.
        EXPECT_EQ(t->read(1).get("COULEUR").textOr(), "");  // a grid records no colours
        EXPECT_EQ(t->read(1).get("RES").asNumber(), 0.5);
        EXPECT_EQ(t->read(2).get("RES").asNumber(), 0.5);
    }
    {
        WorkTables work(root.dir.path());
        EXPECT_EQ(fillInvertedGames(root.dir.path(), GameScope::ofTournament("2410312E")), 2);
        auto t = dbase::Table::open(work.invertedGames());
        const dbase::Record b = t->read(2);
        // Player 999 is not in the player file, so the row keeps the number but gets an empty name
        // and 0 for rating and club.
        EXPECT_EQ(b.get("COULEUR").textOr(), "");  // form "-" with its first E in 8th place
        EXPECT_EQ(b.get("MAT_J").asNumber(), 999);
        EXPECT_EQ(b.get("NOM_J").textOr(), "");
        EXPECT_EQ(b.get("ELO_J").asNumber(), 0);
        EXPECT_EQ(b.get("CLUB_J").asNumber(), 0);
    }
    {
        WorkTables work(root.dir.path());
        // Over the whole games table, the rated decided games are the 0-1, the draw and the 1-0,
        // giving 3 × 2 = 6 rows. The forfeit and the unplayed game stay out whatever the
        // tournament.
        EXPECT_EQ(fillInvertedGames(root.dir.path(), GameScope::ratedGames()), 6);
    }
}

TEST(InvertedGames, GamesTableHeldByAnotherUserStopsTheComputation) {
    Root root;
    root.tournament("24101$$", "Open", "24 L");
    // `held` keeps the games table open exclusively until the end of the test, so the computation
    // cannot open it and must throw. The work tables it made must still be removed.
    auto held = dbase::Table::open(dbase::resolvePath(root.dir.path(), kGamesTable), {dbase::OpenMode::Exclusive, false});
    EXPECT_ANY_THROW(performanceList(root.dir.path(), "24101$$", ratingTables()));
    EXPECT_TRUE(root.workTablesGone());
}

// Only players whose club row has cotisation 1 to 3 and who played in the chosen tournament get a
// row. Rows are ordered by performance, highest first: 400 with 1800 comes before 100 with 1725.
TEST(PerformanceList, MembersOnlyInPerformOrder) {
    Root root;
    root.player({100, "MEMBRE, Un", 601, 1700});
    root.player({200, "ADVERSAIRE, Deux", 602, 1800});
    root.player({300, "ADVERSAIRE, Trois", 602, 1900});
    root.player({400, "MEMBRE, Quatre", 601, 1500});
    root.player({500, "ANCIEN, Cinq", 601, 1600});
    root.player({600, "SECOND, Six", 603, 1650});
    root.member(100, "MEMBRE, Un", Value::number(1));
    root.member(400, "MEMBRE, Quatre", Value::number(2));
    root.member(500, "ANCIEN, Cinq", Value::number(0));
    root.member(600, "SECOND, Six", Value::number(4));
    // Number 0 is registered as a member with cotisation 1, yet no row appears for it. Only 400
    // and 100 are returned.
    root.member(0, "ETRANGER", Value::number(1));  // a player from abroad has number 0 in the games
    root.tournament("24101$$", "Open", "24 L");
    root.tournament("24999$$", "Autre", "24 L");
    const Date d{2024, 10, 1};
    // Member 100: wins against 1800 and 1900, loses to a player from abroad (unrated); one forfeit.
    root.game("24101$$", d, 100, 200, "1-0");
    root.game("24101$$", d, 300, 100, "0-1");
    root.game("24101$$", d, 0, 100, "1-0");
    root.game("24101$$", d, 100, 300, "0F-1F");
    // Member 400: one draw against member 100's opponent 200 (1800): q 50, gain 0, perf 1800.
    root.game("24101$$", d, 400, 200, "½-½");
    // Left out: cotisation 0 and 4.
    root.game("24101$$", d, 500, 600, "1-0");
    // Another tournament: not counted.
    root.game("24999$$", d, 100, 200, "0-1");

    // Member 100's three decided games match the first case of PerformanceFigures: 1800, 1900 and
    // an unrated opponent, 2 points. The forfeit and the game in 24999$$ are not counted.
    const auto rows = performanceList(root.dir.path(), "24101$$", ratingTables());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].matricule, 400);
    EXPECT_EQ(rows[0].perform, 1800);
    EXPECT_EQ(rows[1].matricule, 100);
    EXPECT_EQ(rows[1].name, "MEMBRE, Un");
    EXPECT_EQ(rows[1].rating, 1700);
    // The sum is 1800 + 1900 + 1250, the unrated opponent counting 1250.
    EXPECT_EQ(rows[1].opponentsSum, 4950);
    EXPECT_EQ(rows[1].average, 1650);
    EXPECT_EQ(rows[1].points, 2);
    EXPECT_EQ(rows[1].games, 3);
    EXPECT_EQ(rows[1].percent, 67);
    EXPECT_EQ(rows[1].gain, 75);
    EXPECT_EQ(rows[1].perform, 1725);
    EXPECT_TRUE(root.workTablesGone());

    // Printed: the report's rows and titles.
    shell::Texts::setLanguage(shell::French);
    reports::Document doc = buildReportPerformJoueurs();
    shell::ClubRecord club;
    club.number = 601;
    club.designation = "Cercle Liégeois";
    club.dtName = "Lambert Michel";
    // The three strings are the tournament title, the division and the series. They appear in the
    // heading as "Division: 1 - Série: A", next to the club number and designation.
    setReportPerformJoueurs(doc, {"Open d'automne", "1", "A"}, club, rows);
    // The text is rendered at the performance report's own characters-per-inch and lines-per-inch.
    const std::string text = reports::renderText(doc, {{kPerformanceCharsPerInch, kPerformanceLinesPerInch}});
    EXPECT_NE(text.find("Performance des joueurs 601 - Cercle Liégeois"), std::string::npos);
    EXPECT_NE(text.find("Division: 1 - Série: A"), std::string::npos);
    EXPECT_NE(text.find("NOM Prénom"), std::string::npos);
    const size_t first = text.find("MEMBRE, Quatre"), second = text.find("MEMBRE, Un");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    // Cuts out the single printed line holding "MEMBRE, Un": from just after the preceding newline
    // up to the next newline.
    const std::string line = text.substr(text.rfind('\n', second) + 1, text.find('\n', second) - text.rfind('\n', second) - 1);
    // Points are printed with one decimal ("2.0"), and the other figures as whole numbers.
    for (const char* figure : {"1725", "4950", "1650", "2.0", "67", "75"}) EXPECT_NE(line.find(figure), std::string::npos) << figure;
}

TEST(PerformanceList, MissingClubPlayersTableIsAnErrorAndLeavesNoWorkTables) {
    Root root;
    // With the club players table removed, the list cannot tell members apart and must throw. The
    // work tables must still be cleaned up.
    dbase::Table::remove(root.dir / "Datas/JrClub.DBF");
    root.tournament("24101$$", "Open", "24 L");
    EXPECT_THROW(performanceList(root.dir.path(), "24101$$", ratingTables()), std::exception);
    EXPECT_TRUE(root.workTablesGone());
}

// A rated player's gain is K × (score − p/100). `p` is the expected percentage for the rating
// difference D, and D is limited to ±345. First case: 32 × (0 − 0.76) = −24.32. Second case: 32 ×
// (1 − 0.89) = 3.52.
TEST(RatingRun, GainOfARatedPlayerAndTheLimitedDifference) {
    const auto tables = ratingTables();
    struct Case {
        int rating, opponent;
        double score;
        const char* gain;
    };
    const Case cases[] = {
        {2050, 1850, 0, "-24.32"},  // D 200, p 76, K 32
        {2050, 1550, 1, "3.52"},    // D 500 limited to 345: p 89
        {2050, 2550, 0, "-3.52"},   // D -500 limited to -345: p 11
        {2050, 2050, 0.5, "0.00"},  // D 0, p 50
        {2050, 0, 1, "3.52"},       // an unrated opponent counts 1250: D 800 -> 345
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gain);
        // The ChosenPlayer fields are number, rated games so far, opponents' sum and points. One
        // more game makes 31, which still takes K 32.
        RatingRun run(tables, ChosenPlayer{12345, 30, 30 * 2000.0, 15}, c.rating);
        const auto v = run.row(c.score, c.opponent);
        EXPECT_EQ(run.games(), 31);
        ASSERT_TRUE(v.gain.has_value());
        EXPECT_EQ(v.gainPrtJr, c.gain);
        EXPECT_EQ(v.gainTot, std::string("Gain Tot : ") + c.gain);
        // The new rating is the old one plus the gain, rounded to the nearest integer: 2050 −
        // 24.32 gives 2026.
        EXPECT_EQ(v.eloNew, "ELO New : " + std::to_string(static_cast<int>(std::nearbyint(c.rating + *v.gain))));
    }
    // With the same rating and opponent but a zero sum and zero points, the gain is unchanged. For
    // a rated player it does not depend on past results.
    EXPECT_NEAR(*RatingRun(tables, ChosenPlayer{1, 30, 0, 0}, 2050).row(0, 1850).gain, -24.32, 1e-9);
}

// K is 32 up to 100 games and 24 from 101 to 300. Beyond 300 it depends on the rating: 10 above
// 2200, 12 from 2001 to 2200, 16 at 2000 or below.
TEST(RatingRun, KFactors) {
    struct Case {
        int n;
        double rating;
        int k;
    };
    for (const Case& c : {Case{21, 1500, 32}, Case{100, 2500, 32}, Case{101, 2500, 24}, Case{300, 1000, 24}, Case{301, 2201, 10},
                          Case{301, 2200, 12}, Case{301, 2001, 12}, Case{301, 2000, 16}})
        EXPECT_EQ(RatingRun::kFactor(c.n, c.rating), c.k) << c.n << " " << c.rating;
}

TEST(RatingRun, ProvisionalRatingAndTotals) {
    const auto tables = ratingTables();
    // 9 games so far (sum 16200, 4.5 points); a draw against 1800 makes the 10th: Ep = 1800 + dp(50).
    RatingRun run(tables, ChosenPlayer{1, 9, 16200, 4.5f}, 1700);
    auto v = run.row(0.5, 1800);
    // While the rating is still provisional there is no gain, and both gain texts are empty. The
    // new rating is printed without the "ELO New : " prefix.
    EXPECT_FALSE(v.gain.has_value());
    EXPECT_EQ(v.gainPrtJr, "");
    EXPECT_EQ(v.gainTot, "");
    EXPECT_EQ(v.eloNew, "1800");
    // A win against 2000: n 11, sum 20000, 6 points of 11 -> q Round(54.55) = 55, dp 36,
    // Ep = Round(20000 / 11) + 36 = 1818 + 36.
    v = run.row(1, 2000);
    EXPECT_EQ(v.eloNew, "1854");
    // A negative opponent rating changes nothing.
    v = run.row(1, -1);
    EXPECT_EQ(run.games(), 11);
    EXPECT_EQ(v.eloNew, "1854");

    // Below 10 games: the totals line with no gain.
    RatingRun fresh(tables, ChosenPlayer{1, 0, 0, 0}, 0);
    v = fresh.row(1, 1600);
    EXPECT_EQ(v.gainTot, "Gain Tot : 0.00");
    EXPECT_EQ(v.eloNew, "ELO New : " + std::to_string(1600 + 735));

    // 26 losses at D 0 from 30 games: -416 in all; the 26th game is more than 25 new games with a
    // total beyond 150, so only the rating stands.
    RatingRun many(tables, ChosenPlayer{1, 30, 60000, 15}, 2000);
    for (int i = 0; i < 25; ++i) v = many.row(0, 2000);
    EXPECT_EQ(v.gainTot, "Gain Tot : -400.00");
    EXPECT_EQ(v.eloNew, "ELO New : 1600");
    // This 26th loss goes past both limits, so the totals line is dropped and only the old rating
    // 2000 is shown.
    v = many.row(0, 2000);
    EXPECT_EQ(v.gainTot, "");
    EXPECT_EQ(v.eloNew, "2000");
}

TEST(PlayerGameList, RatedGamesInDateOrderWithRunningValues) {
    Root root;
    // Gives player 100 a rated history of 30 games, so rows get gains rather than a provisional
    // rating.
    root.player({100, "JOUEUR, Cent", 601, 2050, 30, 30 * 1950.0, 16});
    root.player({200, "ADV, Deux", 602, 1850});
    root.player({300, "ADV, Trois", 602, 2050});
    root.tournament("24101$$", "Open", "24 L");
    root.tournament("24102$$", "Rapide", "24 L");
    // Entered before the October games but listed last, because rows come in date order.
    root.game("24102$$", {2024, 11, 5}, 300, 100, "½-½");
    root.game("24101$$", {2024, 10, 1}, 100, 200, "0-1");
    root.game("24101$$", {2024, 10, 8}, 100, 300, "1-0", false);  // not rated: not in the rating list
    root.game("24101$$", {2024, 10, 9}, 100, 300, "1F-0F");

    // `findPlayer` returns the player file's history fields. It returns nothing for a number the
    // file does not hold.
    const auto player = findPlayer(root.dir.path(), 100);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->ratedGames, 30);
    EXPECT_EQ(player->opponentsSum, 30 * 1950.0);
    EXPECT_EQ(player->points, 16.0f);
    EXPECT_FALSE(findPlayer(root.dir.path(), 4242));

    // In the rated scope, the unrated win and the forfeit are left out, leaving two rows.
    const auto rows = playerGameList(root.dir.path(), GameScope::ratedGames(), *player, ratingTables());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].date, (Date{2024, 10, 1}));
    EXPECT_EQ(rows[0].colour, "B");
    EXPECT_EQ(rows[0].opponent, 200);
    EXPECT_EQ(rows[0].values.gainPrtJr, "-24.32");
    EXPECT_EQ(rows[0].values.gainTot, "Gain Tot : -24.32");
    // 2050 against 1850 is D 200, so the gain is −24.32 and 2025.68 rounds to 2026.
    EXPECT_EQ(rows[0].values.eloNew, "ELO New : 2026");
    EXPECT_EQ(rows[1].tournament, "24102$$");
    EXPECT_EQ(rows[1].colour, "N");
    // Against 2050 the difference is 0, so p is 50 and a draw gains nothing.
    EXPECT_EQ(rows[1].values.gainPrtJr, "0.00");  // a draw at D 0
    EXPECT_TRUE(root.workTablesGone());

    // The games of the player in one tournament (rated or not), then a player without games.
    EXPECT_EQ(playerGameList(root.dir.path(), GameScope::ofTournament("24101$$"), *player, ratingTables()).size(), 2u);
    EXPECT_TRUE(playerGameList(root.dir.path(), GameScope::ratedGames(), ChosenPlayer{4242}, ratingTables()).empty());

    // Printed: one line per row with its values.
    shell::Texts::setLanguage(shell::French);
    reports::Document doc = buildReportPartJr();
    // Builds the list report for player 100 with an empty tournament title.
    setReportPartJr(doc, "", 100, rows);
    const std::string text = reports::renderText(doc, {{kPerformanceCharsPerInch, kPerformanceLinesPerInch}});
    EXPECT_NE(text.find("ELO  - Joueur 100"), std::string::npos);
    // The report prints its record count, matching the two rows.
    EXPECT_NE(text.find("2 records"), std::string::npos);
    EXPECT_NE(text.find("Adversaire"), std::string::npos);
    const size_t row1 = text.find("01/10/2024");
    ASSERT_NE(row1, std::string::npos);
    // Takes the printed line starting with the first row's date, to check that its gain and new
    // rating are printed on it.
    const std::string line = text.substr(row1, text.find('\n', row1) - row1);
    EXPECT_NE(line.find("-24.32"), std::string::npos);
    EXPECT_NE(line.find("ELO New : 2026"), std::string::npos);
    // The list title joins the tournament title and the player number.
    EXPECT_EQ(playerListTitle("Open", 100), "Open - Joueur 100");
}

TEST(PlayerGameList, TypedNumbers) {
    EXPECT_EQ(parseMatricule("12345"), 12345);
    EXPECT_EQ(parseMatricule(" 42 "), 42);
    // Refused: empty or blank input, letters, a sign, a decimal point and the eight-digit
    // "12345678". Surrounding spaces alone are trimmed, as " 42 " shows.
    for (const char* bad : {"", "  ", "12a45", "-12", "1.5", "12345678", "DUPONT"}) EXPECT_FALSE(parseMatricule(bad)) << bad;
}

TEST(PerformanceCli, PerformancesAndRatingList) {
    Root root;
    root.player({100, "MEMBRE, Un", 601, 2050, 30, 58500, 16});
    root.player({200, "ADVERSAIRE, Deux", 602, 1800});
    root.player({300, "ADVERSAIRE, Trois", 602, 1900});
    root.member(100, "MEMBRE, Un", Value::number(1));
    root.tournament("24101$$", "Open", "24 L");
    root.game("24101$$", {2024, 10, 1}, 100, 200, "1-0");
    root.game("24101$$", {2024, 10, 2}, 300, 100, "0-1");
    root.game("24101$$", {2024, 10, 3}, 0, 100, "1-0");
    // Runs the command-line program against this test's data directory.
    const std::string cli = std::string(GAMBETTO_CLI) + " --root " + testutil::quote(root.dir.path());
    auto r = testutil::run(cli + " performances '24101$$'");
    EXPECT_EQ(r.status, 0);
    // The tab-separated columns are: performance, number, name, rating, opponents' sum, average,
    // points, games, percentage, gain. The figures match the first PerformanceFigures case.
    EXPECT_EQ(r.out, "1725\t100\tMEMBRE, Un\t2050\t4950\t1650\t2.0\t3\t67\t75\n");

    // Each line holds: date, tournament, colour, opponent number, name, rating, score, the game's
    // gain, the running total and the new rating. The third opponent, number 0 and unrated, prints
    // an empty name and rating 0 but counts 1250.
    r = testutil::run(cli + " rating-list 100");
    EXPECT_EQ(r.status, 0);
    // 2050 against 1800 (D 250, p 81): +6.08; against 1900 (D 150, p 70): +9.60; against 1250 (D 345, p 89): -28.48.
    EXPECT_EQ(r.out,
              "01/10/2024\t24101$$\tB\t200\tADVERSAIRE, Deux\t1800\t1.0\t6.08\tGain Tot : 6.08\tELO New : 2056\n"
              "02/10/2024\t24101$$\tN\t300\tADVERSAIRE, Trois\t1900\t1.0\t9.60\tGain Tot : 15.68\tELO New : 2066\n"
              "03/10/2024\t24101$$\tN\t0\t\t0\t0.0\t-28.48\tGain Tot : -12.80\tELO New : 2037\n");
    // An unknown player number and a non-numeric one both exit with status 1. A tournament
    // argument that is not an identifier exits with status 2. Error output is discarded.
    EXPECT_EQ(testutil::run(cli + " rating-list 999 2>/dev/null").status, 1);
    EXPECT_EQ(testutil::run(cli + " rating-list abc 2>/dev/null").status, 1);
    EXPECT_EQ(testutil::run(cli + " performances '../x' 2>/dev/null").status, 2);
}
