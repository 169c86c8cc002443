// The ELO results file verifier: its checks on small files, the report it keeps, and its refusals.
#include <gtest/gtest.h>

#include <functional>

#include "common/temp_dir.h"
#include "elo_file_builder.h"

namespace {

using namespace verification;
using namespace verification::testing;

// Each test's root holds only the federation player file; results files are passed as bytes, so
// none is written to disk.
class VerifierTest : public ::testing::Test {
protected:
    void SetUp() override { createPlayerFile(dir.path()); }

    VerifyResult run(const std::string& bytes, int language = 0) const {
        ResultsFileVerifier v(dir.path());
        // The path only labels the run and comes back as the first screen line; it never needs to
        // exist.
        return v.verify(bytes, "/data/Sending/315CC.601", {kToday, "10:11:12", language});
    }

    testutil::TempDir dir;
};

// This finding is shared by every case where the number of player lines read differs from the
// count in the header.
const std::string kLinesM4 = "Nombre de ligne indiquées dans l'entête différent du nombre de lignes réel";

// Each case names a change applied to the sound EloFile and the exact findings lines that change
// should produce.
struct Case {
    const char* name;
    std::function<void(EloFile&)> change;
    std::vector<std::string> expected;
};

// The header is NUL, kind, origin, a 3-character line count, a 2-character column count and two
// 8-character dates: 1+1+1+3+2+8+8 = 24 characters. Totals start with '+' right after the end
// date; without totals the header must be exactly 24 characters long, so a trailing blank (25) or
// a shortened date (23) is flagged, and a '+' at 26 is reported as tampering.
TEST_F(VerifierTest, FindingsOfSmallFiles) {
    // Against kToday (15 June 2024), a start date or round date 365 days back passes, while 366
    // days back or tomorrow fails. Opponents above N = 4 are flagged, but "  -" and blanks are
    // not. A FRA line with a matricule is looked up in PLAYER like any other, and a kind 3 heading
    // carries no dates to check.
    const Case cases[] = {
        {"a sound file", [](EloFile&) {}, {}},
        // First lines.
        {"first line of neither kind", [](EloFile& f) { f.preamble[0] = "Tournament :"; },
         {std::string(42, '='), "Type fichier <> PT et GT en 1ère ligne !!!", std::string(42, '=')}},
        {"PairTwo file", [](EloFile& f) { f.preamble = {"Tournoi : Open", "PairTwo version: Swiss-Manager"}; f.kind = '0'; f.origin = '0'; }, {}},
        {"PairTwo file without PairTwo", [](EloFile& f) { f.preamble = {"Tournoi : Open", "Swiss-Manager"}; f.kind = '0'; },
         {"ABSENCE du mot \"PairTwo\" en 2ème ligne pour un type PT"}},
        // Header line length and totals position.
        {"header of 24 characters", [](EloFile& f) { f.totals = ""; }, {}},
        {"header of 23 characters", [](EloFile& f) { f.totals = ""; f.end = "2024031"; },
         {"Caractère(s) NON VALIDES dans date de début et/ou date de fin", "Longueur ligne d'entête <> 24"}},
        {"header of 25 characters", [](EloFile& f) { f.totals = " "; }, {"Longueur ligne d'entête <> 24"}},
        {"plus sign at column 26", [](EloFile& f) { f.totals = " +4=4-4"; }, {"Ligne d'entête falcifiée"}},
        {"count of lines not a number", [](EloFile& f) { f.count = " x4"; },
         {"Nombre de lignes indiquées dans entête NON VALIDE",
          "Nombre de victoires comptablisé (0) différent du nombre indiqué dans entête (4)",
          "Nombre de nulles comptablisées   (0) différent du nombre indiqué dans entête (4)",
          "Nombre de pertes comptablisées (0) différent du nombre indiqué dans entête (4)"}},
        {"count of columns not a number", [](EloFile& f) { f.columns = "x3"; },
         {"Nombre de colonnes indiquées dans entête NON VALIDE",
          "Nombre de victoires comptablisé (0) différent du nombre indiqué dans entête (4)",
          "Nombre de nulles comptablisées   (0) différent du nombre indiqué dans entête (4)",
          "Nombre de pertes comptablisées (0) différent du nombre indiqué dans entête (4)"}},
        // Header dates against today (15/06/2024).
        {"start 365 days before today", [](EloFile& f) { f.start = kToday.addDays(-365).toDbf(); }, {}},
        {"start 366 days before today", [](EloFile& f) { f.start = kToday.addDays(-366).toDbf(); }, {"Date début de tournoi ???"}},
        {"start tomorrow", [](EloFile& f) { f.start = kToday.addDays(1).toDbf(); }, {"Date début de tournoi ???"}},
        {"start 30 February", [](EloFile& f) { f.start = "20240230"; }, {"Date de début de tournoi NON VALIDE"}},
        {"end with letters", [](EloFile& f) { f.end = "2024AB15"; },
         {"Caractère(s) NON VALIDES dans date de début et/ou date de fin", "Date de fin de tournoi NON VALIDE"}},
        {"end tomorrow", [](EloFile& f) { f.end = kToday.addDays(1).toDbf(); }, {"Date fin de tournoi ???"}},
        // Round dates of the heading line.
        {"31 April in round 2", [](EloFile& f) { f.roundDates[1] = "240431"; },
         {"Date NON VALIDE à la colonne 2", "Date n'existe pas: colonne 2"}},
        {"round 366 days old and round tomorrow",
         [](EloFile& f) { f.roundDates[0] = yymmdd(kToday.addDays(-366)); f.roundDates[2] = yymmdd(kToday.addDays(1)); },
         {"Date partie < date traitement - 1 an: colonne 1", "Date partie > date traitement: colonne 3"}},
        {"round 365 days old", [](EloFile& f) { f.roundDates[0] = yymmdd(kToday.addDays(-365)); }, {}},
        {"games register heading is not date-checked",
         [](EloFile& f) { f.kind = '3'; f.headingText = " N\xB0 Nom                       Matr. Clb Nat  ELO Adv C R   Date       Id_Tour"; }, {}},
        {"kind code not a digit", [](EloFile& f) { f.kind = 'X'; f.roundDates[1] = "240431"; },
         {"Code de type de fichier NON VALIDE dans l'entête: dates des colonnes non vérifiées"}},
        // Player lines.
        {"foreigner", [](EloFile& f) { f.players[3] = {4, "DURAND PIERRE", "    0", "   ", "FRA", "2100", f.players[3].columns}; },
         {"Joueur n° 4 - Matricule: 0 - DURAND PIERRE - Nationalité <> de 'BEL', '   ', '***' --> ETRANGER)"}},
        {"foreigner without rating or name", [](EloFile& f) { f.players[3] = {4, "", "     ", "   ", "FRA", " 950", f.players[3].columns}; },
         {"Joueur n° 4 - Matricule: 0 -  - Nationalité <> de 'BEL', '   ', '***' --> ETRANGER)",
          "--> ELO douteux < 1000 - obligatoire pour joueur étranger!!!",
          "--> NOM Pr pas mentionné - obligatoire pour joueur étranger!!!"}},
        {"FRA with a matricule is looked up", [](EloFile& f) { f.players[3] = {4, "DUPONT JEAN", "12345", "601", "FRA", "2100", f.players[3].columns}; }, {}},
        {"FRA with an unknown matricule", [](EloFile& f) { f.players[3] = {4, "DURAND PIERRE", "99999", "   ", "FRA", "2100", f.players[3].columns}; },
         {"Joueur n° 4 - Matricule: 99999 - ABSENT de PLAYER - DURAND PIERRE"}},
        {"blank matricule", [](EloFile& f) { f.players[1].matricule = "     "; f.players[1].nationality = "BEL"; },
         {"Joueur n° 2 - Matricule:       - PAS DE MATRICULE - MARTIN PAUL"}},
        {"matricule not a number", [](EloFile& f) { f.players[1].matricule = "23a56"; },
         {"Joueur n° 2 - Matricule: 23a56 - MATRICULE NON VALIDE - MARTIN PAUL"}},
        {"DUPOND resembles DUPONT", [](EloFile& f) { f.players[0].name = "DUPOND JEAN"; }, {}},
        {"MARTIN does not resemble DUPONT", [](EloFile& f) { f.players[0].name = "MARTIN JEAN"; },
         {"Joueur n° 1 - Matricule: 12345 - DISCORDANCE NOM / MATRICULE - MARTIN JEAN - DUPONT JEAN - Club: 601"}},
        {"not affiliated", [](EloFile& f) { f.players[1].matricule = "67890"; f.players[1].name = "WOUTERS LIES"; },
         {"Joueur n° 2 - Matricule: 67890 - NON AFFILIE dans PLAYER - WOUTERS LIES - Club: 601"}},
        {"other club", [](EloFile& f) { f.players[0].club = "602"; },
         {"Joueur n° 1 - Matricule: 12345 - DISCORDANCE CLUB - DUPONT JEAN - Club 602 - 601"}},
        {"blank club", [](EloFile& f) { f.players[0].club = "   "; }, {}},
        {"other club converted from Papi", [](EloFile& f) { f.players[0].club = "602"; f.origin = '5'; }, {}},
        // Opponents (N = 4).
        {"opponents '  -' and blanks", [](EloFile& f) { f.players[0].columns[0].opponent = "  -"; f.players[1].columns[0].opponent = "   "; }, {}},
        {"opponent above N", [](EloFile& f) { f.players[0].columns[1].opponent = "  7"; }, {"Joueur n° 1 - N° adversaire > max colonne 2"}},
        {"opponent not a number", [](EloFile& f) { f.players[2].columns[2].opponent = "abc"; },
         {"Joueur n° 3 - N° adversaire  - colonne 3 NON VALIDE "}},
        // Totals (the sound file counts W 4, D 4, L 4).
        {"three of each against +3=2-3",
         [](EloFile& f) {
             // The sound file counts 4 wins, 4 draws and 4 losses. Setting player 2's win, player
             // 4's loss and player 3's first draw to '-' leaves 3 of each, since '-' is not
             // counted. Only the draws then disagree with the header's 2, and 3 draws is also odd.
             f.totals = "+3=2-3";
             f.players[1].columns[2].result = '-';
             f.players[3].columns[2].result = '-';
             f.players[2].columns[0].result = '-';
         },
         {"Nombre de nulles comptablisées   (3) différent du nombre indiqué dans entête (2)", "Nombre de nulles impair"}},
        {"no wins in the header: losses not compared", [](EloFile& f) { f.totals = "+0=4-2"; }, {}},
        {"wins and losses differ from the header", [](EloFile& f) { f.totals = "+5=4-3"; },
         {"Nombre de victoires comptablisé (4) différent du nombre indiqué dans entête (5)",
          "Nombre de pertes comptablisées (4) différent du nombre indiqué dans entête (3)"}},
        {"counted wins differ from losses", [](EloFile& f) { f.totals = ""; f.players[0].columns[0].result = '-'; },
         {"Nombre de victoires <> nombre de pertes"}},
        {"totals not numbers", [](EloFile& f) { f.totals = "+x=4-4"; }, {"Totaux des résultats NON VALIDES dans l'entête"}},
        // Player lines missing.
        {"empty line after the first player line", [](EloFile& f) { f.emptyLineAfter = 1; }, {kLinesM4}},
        {"file ends before the last player line (rows read are not checked either)",
         [](EloFile& f) { f.players.pop_back(); f.players[0].club = "999"; }, {kLinesM4}},
        {"no header line", [](EloFile& f) { f.withHeader = false; }, {"Pas trouvé le code #0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh file for each case keeps one case's changes from carrying into the next.
        EloFile f;
        c.change(f);
        VerifyResult r = run(f.bytes());
        // A refused run has no findings to compare, and ASSERT stops the whole test at the first
        // refusal.
        ASSERT_FALSE(r.refused) << r.refusal;
        // findings drops the first two and the last three screen lines, leaving only what lies
        // between the file name and the summary.
        EXPECT_EQ(findings(r), c.expected);
    }
}

TEST_F(VerifierTest, SummaryCountsGamesAndSkipsChecksAfterMissingLines) {
    EloFile f;
    VerifyResult r = run(f.bytes());
    EXPECT_EQ(r.wins, 4);
    EXPECT_EQ(r.draws, 4);
    EXPECT_EQ(r.losses, 4);
    const std::vector<std::string> tail{"", "< 6 parties comptabilisées >", std::string(91, '_')};
    // The summary is a blank line, the game count and the rule; 4 wins, 4 draws and 4 losses make
    // (4+4+4)/2 = 6 games.
    EXPECT_EQ(std::vector<std::string>(r.screen.end() - 3, r.screen.end()), tail);
    EXPECT_EQ(r.screen[0], "/data/Sending/315CC.601");

    // An empty line ends the reading: the players already read are not checked, nothing is counted.
    f.players[0].club = "999";
    // The empty line after the second player ends the reading, so player 1's unknown club 999 is
    // never reported and no game is counted.
    f.emptyLineAfter = 2;
    r = run(f.bytes());
    EXPECT_EQ(findings(r), std::vector<std::string>{kLinesM4});
    EXPECT_EQ(r.screen[r.screen.size() - 2], "< 0 parties comptabilisées >");
}

// Thirty lines of one column each, with 12 wins, 6 draw results and 12 losses, give (12+6+12)/2 =
// 15 games.
TEST_F(VerifierTest, FifteenGamesOfAGamesRegisterFile) {
    // 12 decisive games and 3 draws: 12 results "1", 12 "0" and 6 "5".
    EloFile f;
    f.kind = '3';
    f.count = " 30";
    f.columns = " 1";
    f.totals = "+12=6-12";
    f.headingText = " N\xB0 Nom                       Matr. Clb Nat  ELO Adv C R   Date       Id_Tour";
    f.players.clear();
    for (int g = 0; g < 15; ++g) {
        // Game g pairs players 2g+1 (white) and 2g+2 (black), each naming the other as opponent;
        // the first 12 games are decisive and the last 3 are draws.
        const int w = 2 * g + 1, b = 2 * g + 2;
        const char rw = g < 12 ? '1' : '5', rb = g < 12 ? '0' : '5';
        // Games-register lines carry a NUL, the date and the tournament after their column.
        const std::string tail = std::string(" ") + '\0' + " 01/03/2024 CC2024";
        f.players.push_back({w, "DUPONT JEAN", "12345", "601", "   ", "1850", {{padLeft(std::to_string(b), 3), 'B', rw}}, tail});
        f.players.push_back({b, "MARTIN PAUL", "23456", "601", "   ", "1720", {{padLeft(std::to_string(w), 3), 'N', rb}}, tail});
    }
    VerifyResult r = run(f.bytes());
    EXPECT_EQ(findings(r), std::vector<std::string>{});
    // The game count is 15, matching the header's totals.
    EXPECT_EQ(r.games(), 15);
    EXPECT_EQ(r.screen[r.screen.size() - 2], "< 15 parties comptabilisées >");
}

TEST_F(VerifierTest, DutchMessages) {
    EloFile f;
    f.players[1].matricule = "     ";
    f.players[2].columns[2].opponent = "abc";
    f.totals = "+5=4-4";
    // Language 1 gives Dutch. The header's 5 wins disagree with the 4 counted, while the header's
    // draws and losses match the counts, so only the wins finding appears.
    VerifyResult r = run(f.bytes(), 1);
    EXPECT_EQ(findings(r), (std::vector<std::string>{
                               "Speler nr. 2 - Stamnr.:       - GEEN STAMNR. - MARTIN PAUL",
                               "Speler nr. 3 - Nr. tegenstander  -kolom 3 NIET CORRECT ",
                               "Aantal te verwerken overwinningen (4) verschilt van het aantal in de hoofding (5)",
                           }));
    EXPECT_EQ(r.screen[r.screen.size() - 2], "< 6 verwerkte partijen >");
}

TEST_F(VerifierTest, LineEndsOfTheFirstLine) {
    // The refusal text is expected whole, including its embedded blank line.
    const std::string m1 = "Fin de ligne <> \"0D0A\"\n\nConversion UNIX/MAC vers DOS à faire avec UltraEdit";
    EloFile f;
    const std::string sound = f.bytes();
    std::string lfFirst = sound;
    // Erasing one byte at the first CRLF removes its CR.
    lfFirst.erase(lfFirst.find("\r\n"), 1);  // only the first line ends with LF alone
    std::string noLineFeed = sound;
    // std::erase removes every LF, which leaves line ends of CR alone.
    std::erase(noLineFeed, '\n');
    // The refused inputs are: a first line ending in LF, an empty leading line, CR-only ends, an
    // empty file, and a single line with no end at all. Each gets the same refusal, and nothing is
    // put on screen or in the report.
    const std::string refused[] = {lfFirst, "\n" + sound, noLineFeed, "", "Tournoi(s) :"};
    for (const auto& bytes : refused) {
        SCOPED_TRACE(bytes.substr(0, 20));
        VerifyResult r = run(bytes);
        EXPECT_TRUE(r.refused);
        EXPECT_EQ(r.refusal, m1);
        EXPECT_TRUE(r.screen.empty());
        EXPECT_TRUE(r.report.empty());
    }
    // Only the first line matters: later lines may end with LF alone.
    std::string laterLf = sound;
    // The search starts past the first line's CRLF, so that line keeps its CR.
    const size_t second = laterLf.find("\r\n") + 2;
    // After each erase the search resumes at the same offset, where the LF of the pair now sits,
    // so the next match is the following line's CRLF.
    for (size_t at = laterLf.find("\r\n", second); at != std::string::npos; at = laterLf.find("\r\n", at)) laterLf.erase(at, 1);
    VerifyResult r = run(laterLf);
    EXPECT_FALSE(r.refused);
    EXPECT_EQ(findings(r), std::vector<std::string>{});
}

TEST(Soundex, Codes) {
    // The code is the first letter followed by three digits, taken from the first word only
    // ("DUPONT JEAN" gives D153). Case is ignored, short names are padded with zeros, and an empty
    // name gives an empty code.
    const std::pair<const char*, const char*> cases[] = {
        {"DUPONT JEAN", "D153"}, {"DUPOND JEAN", "D153"}, {"MARTIN", "M635"}, {"dupont", "D153"},
        {"Ashcraft", "A261"},     {"Tymczak", "T522"},     {"Pfister", "P236"}, {"Lee", "L000"},
        {"", ""},
    };
    for (const auto& [name, code] : cases) EXPECT_EQ(soundex(name), code) << name;
    // The resemblance result agrees with the codes: DUPONT and DUPOND share D153, while MARTIN's
    // M635 differs from DUPONT's.
    EXPECT_TRUE(namesResemble("DUPONT JEAN", "DUPOND JEAN"));
    EXPECT_FALSE(namesResemble("DUPONT", "MARTIN"));
}

}  // namespace
