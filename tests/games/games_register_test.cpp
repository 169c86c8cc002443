// The games register's rules: validation before post, look-ups, remembered values, the filter.
#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "dbase/error.h"
#include "dbase/layouts.h"
#include "dbase/paths.h"
#include "games/games_register.h"
#include "games/results.h"
#include "shell/user_dialogs.h"
#include "tournaments/register.h"

using namespace games;
using dbase::Date;
using dbase::Value;

namespace {

// Builds a scratch data root holding four tournaments, of forms "24 L", "Grid", "ICN" and "I",
// with VERU set on the first two only. It adds a federation player file of three players, then
// opens a GamesRegister over it whose scripted dialogs record every message and question shown.
struct Fixture {
    testutil::TempDir dir;
    shell::ScriptedDialogs dialogs;
    std::unique_ptr<GamesRegister> reg;

    Fixture() {
        // ensureTables creates the tournaments table that the next block opens and fills, so it
        // has to run first.
        tournaments::TournamentRegister::ensureTables(dir.path());
        {
            auto t = dbase::Table::open(dbase::resolvePath(dir.path(), tournaments::kTournamentsTable));
            for (auto [id, form, veru] : {std::tuple{"26101$$", "24 L", true}, std::tuple{"261021A", "Grid", true},
                                          std::tuple{"26103$$", "ICN", false}, std::tuple{"26104$$", "I", false}}) {
                dbase::Record r = t->newRecord();
                r.set("ID", Value::text(id));
                r.set("FORMUL", Value::text(form));
                r.set("VERU", Value::logical(veru));
                t->append(r);
            }
        }
        // The player file sits in the VERU folder; its table lives in an inner scope, so that
        // handle is gone before the register is built over the same root.
        const auto& pl = dbase::layouts::federationPlayers();
        std::filesystem::create_directories(dir / "VERU");
        {
        auto p = dbase::Table::create(dir / "VERU/PLAYER.DBF", pl.fields, pl.tags);
        // 1234 and 2345 share the prefix "DUPON", which gives the name search two close
        // candidates; both are in club 601, while 3456 is in 301.
        for (auto [mat, name, club, elo] : {std::tuple{1234, "DUPONT Jean", 601, 1850}, std::tuple{2345, "DUPOND Marc", 601, 1700},
                                            std::tuple{3456, "ÉMILE Zoé", 301, 2010}}) {
            dbase::Record r = p->newRecord();
            r.set("MATRICULE", Value::number(mat));
            r.set("NOM_PRENOM", Value::text(name));
            r.set("CLUB", Value::number(club));
            r.set("ELO_CALCUL", Value::number(elo));
            p->append(r);
        }
        }
        reg = std::make_unique<GamesRegister>(dir.path(), dialogs);
    }

    // Every test reads and writes the game being typed through this dataset, the register's games
    // table.
    dbase::Dataset& g() { return reg->games(); }

    // A complete game of the "24 L" tournament, typed through the look-ups.
    void typeGame(const char* tournament = "26101$$", int white = 1234, int black = 2345, const char* res = "1-0") {
        // Appends a game and fills it field by field, then types both matricules through
        // lookupMatricule so names, clubs and ratings come from the player file as they would for
        // a user; the game is left unposted, in Insert, for the caller to change or post.
        reg->append();
        g().setField("DATE", Value::date({2026, 1, 15}));
        g().setField("TOURNOI", Value::text(tournament));
        g().setField("RONDE", Value::number(3));
        g().setField("RES", Value::text(res));
        reg->lookupMatricule(Side::White, std::to_string(white));
        reg->lookupMatricule(Side::Black, std::to_string(black));
    }

    // Reopens the tournaments table on each call so it sees what the register last wrote; an
    // unknown ID and a null VERU both give false.
    bool veru(const char* id) {
        auto t = dbase::Table::open(dbase::resolvePath(dir.path(), tournaments::kTournamentsTable));
        for (uint32_t i = 1; i <= t->recordCount(); ++i)
            if (t->read(i).get("ID").asText() == id) return t->read(i).get("VERU").logicalOr(false);
        return false;
    }
};

// Returns the text of the Refusal thrown by post, or "posted" when the post went through; any
// other exception escapes and fails the test.
std::string refusal(Fixture& f) {
    try {
        f.g().post();
    } catch (const dbase::Refusal& e) {
        return e.what();
    }
    return "posted";
}

}  // namespace

TEST(GamesRegister, LookupsFillNamesClubsAndRatings) {
    Fixture f;
    f.typeGame();
    EXPECT_EQ(f.g().field("NOM_B").asText(), "DUPONT Jean");
    EXPECT_EQ(f.g().field("ELO_B").asNumber(), 1850);
    EXPECT_EQ(f.g().field("CLUB_N").asNumber(), 601);
    // An unknown matricule returns NotFound, clears the White name and rating that 1234 had filled
    // in, and tells the user with a message.
    EXPECT_EQ(f.reg->lookupMatricule(Side::White, "9999"), LookupOutcome::NotFound);
    EXPECT_EQ(f.g().field("NOM_B").asText(), "");
    EXPECT_TRUE(f.g().field("ELO_B").isNull());
    EXPECT_EQ(f.dialogs.messageTexts().back(), "Joueur absent de PLAYER");
    // The name search positions on the nearest name; choosing copies the player.
    EXPECT_TRUE(f.reg->searchName("DUPONT"));
    EXPECT_EQ(f.reg->players()->field("MATRICULE").asNumber(), 1234);
    // DUPOND sorts before DUPONT, so the nearest name to "DUPO" is DUPOND Marc, and choosing him
    // copies matricule 2345 into White.
    EXPECT_TRUE(f.reg->searchName("DUPO"));
    EXPECT_EQ(f.reg->players()->field("NOM_PRENOM").asText(), "DUPOND Marc");
    f.reg->choosePlayer(Side::White);
    EXPECT_EQ(f.g().field("MAT_B").asNumber(), 2345);
    // Matricule 0 marks a foreign player: refused for White, where MAT_B is cleared, but taken for
    // Black with 0 stored.
    EXPECT_EQ(f.reg->lookupMatricule(Side::White, "0"), LookupOutcome::ForeignRefused);
    EXPECT_TRUE(f.g().field("MAT_B").isNull());
    EXPECT_EQ(f.reg->lookupMatricule(Side::Black, "0"), LookupOutcome::Foreign);
    EXPECT_EQ(f.g().field("MAT_N").asNumber(), 0);
    // Non-digit input gives Invalid and empty input gives Empty; after them MAT_N is null again.
    EXPECT_EQ(f.reg->lookupMatricule(Side::Black, "12a"), LookupOutcome::Invalid);
    EXPECT_EQ(f.reg->lookupMatricule(Side::Black, ""), LookupOutcome::Empty);
    EXPECT_TRUE(f.g().field("MAT_N").isNull());
}

TEST(GamesRegister, ValidationInTheRegistersOrder) {
    Fixture f;
    // Each case breaks one rule, except "no result, no ratings", which leaves out both and gets
    // one message naming both; the same fixture is reused, so every case has to end cancelled.
    struct Case {
        const char* what;
        std::function<void(Fixture&)> setup;
        std::string expect;
    };
    std::vector<Case> cases = {
        {"unknown tournament", [](Fixture& x) { x.typeGame("99999$$"); },
         "Identificateur de tournoi pas trouvé dans la table \"TOURNOIS\""},
        {"no tournament", [](Fixture& x) { x.typeGame(""); }, "Identificateur de tournoi pas trouvé dans la table \"TOURNOIS\""},
        {"no result, no ratings", [](Fixture& x) {
             // Result "-" with both ratings null gives the combined "incomplete data" refusal,
             // while an empty result with ratings present gives the "result missing" one in the
             // next case.
             x.typeGame("26101$$", 1234, 2345, "-");
             x.g().setField("ELO_B", Value::null());
             x.g().setField("ELO_N", Value::null());
         }, "Erreur!\n\nDonnées incomplètes!\nRésultat, ELO B ou N null"},
        {"no result", [](Fixture& x) { x.typeGame("26101$$", 1234, 2345, ""); }, "Erreur! Résultat manquant!"},
        {"White from abroad", [](Fixture& x) {
             x.typeGame();
             x.g().setField("MAT_B", Value::number(0));
         }, "Erreur! Un joueur \"ETRANGER\" doit avoir les Noirs!"},
        {"Black from abroad without a name", [](Fixture& x) {
             x.typeGame("26101$$", 1234, 0);
             x.g().setField("ELO_N", Value::number(2200));
         }, "Erreur! ELO et Nom obligatoires!"},
        {"the same player twice", [](Fixture& x) { x.typeGame("26101$$", 1234, 1234); },
         "Matricules Blancs et Noirs identiques! Annulation des modifications de l'enregistrement"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.setup(f);
        EXPECT_EQ(refusal(f), c.expect);
        EXPECT_EQ(f.g().state(), dbase::Dataset::State::Insert);  // the input stays
        // Cancelling drops the refused game, so the next case's append starts clean and nothing
        // reaches the table.
        f.g().cancel();
    }
    // Zero records shows that none of the refused games was written.
    EXPECT_EQ(f.g().table().recordCount(), 0u);
    // A refused game leaves its tournament marked sent.
    EXPECT_TRUE(f.veru("26101$$"));

    // A foreign Black player with a rating and a name is fine.
    f.typeGame("26101$$", 1234, 0);
    // A foreign Black needs both a rating and a name; with them the game posts and, being from a
    // "24 L" tournament, gets the code "2".
    f.g().setField("ELO_N", Value::number(2200));
    f.g().setField("NOM_N", Value::text("KASPAROV Garry"));
    EXPECT_EQ(refusal(f), "posted");
    EXPECT_EQ(f.g().field("FORMULAIRE").asText(), "2");
    EXPECT_FALSE(f.veru("26101$$"));  // the tournament has unsent games again
}

TEST(GamesRegister, GameCodesFollowTheTournament) {
    Fixture f;
    // The default filter shows only code '2' games (see the filter test), so it is turned off here
    // before grid and interclub games are posted and read back.
    f.reg->filterOff();
    f.typeGame("261021A");
    f.g().post();
    EXPECT_EQ(f.g().field("FORMULAIRE").asText(), "G");
    // A grid game is posted with code "G" and already marked sent.
    EXPECT_TRUE(f.g().field("SENDING").asLogical());
    // An interclub game ("ICN") goes in without result nor matricules.
    f.reg->append();
    // Only a tournament and one rating are set: an "ICN" tournament needs no result or matricule,
    // and the game code becomes "I".
    f.g().setField("TOURNOI", Value::text("26103$$"));
    f.g().setField("ELO_B", Value::number(1500));
    EXPECT_EQ(refusal(f), "posted");
    EXPECT_EQ(f.g().field("FORMULAIRE").asText(), "I");
    // A tournament of form "I" leaves the game's code as it was.
    f.reg->append();
    f.g().setField("TOURNOI", Value::text("26104$$"));
    // The "I" tournament does not set the code; the "I" typed here is what stays after the post.
    f.g().setField("FORMULAIRE", Value::text("I"));
    f.g().setField("ELO_N", Value::number(1500));
    EXPECT_EQ(refusal(f), "posted");
    EXPECT_EQ(f.g().field("FORMULAIRE").asText(), "I");
    // Missing names or ratings only warn.
    f.dialogs.messages.clear();
    f.typeGame("26101$$", 1234, 9999);
    EXPECT_EQ(refusal(f), "posted");
    EXPECT_EQ(f.dialogs.messageTexts().back(), "Pas de données dans\n\nMATRICULE et/ou\nELO et/ou\nNOM");
}

TEST(GamesRegister, RememberedValuesAndThePlusKey) {
    Fixture f;
    EXPECT_FALSE(f.reg->plusKey());  // nothing typed yet
    // With no game typed, the '+' key does nothing but show a message that mentions the numeric
    // keypad.
    EXPECT_NE(f.dialogs.messageTexts().back().find("pavé numérique"), std::string::npos);
    f.typeGame();
    f.g().setField("DIVISION", Value::number(2));
    f.g().setField("SERIE", Value::text("B"));
    // Here '+' posts the typed game and appends the next one in Insert, carrying over date,
    // tournament, round, division and series and setting ELO.
    EXPECT_TRUE(f.reg->plusKey());
    EXPECT_EQ(f.g().state(), dbase::Dataset::State::Insert);
    EXPECT_EQ(f.g().field("DATE").asDate(), (Date{2026, 1, 15}));
    EXPECT_EQ(f.g().field("TOURNOI").asText(), "26101$$");
    EXPECT_EQ(f.g().field("RONDE").asNumber(), 3);
    EXPECT_EQ(f.g().field("DIVISION").asNumber(), 2);
    EXPECT_EQ(f.g().field("SERIE").asText(), "B");
    EXPECT_TRUE(f.g().field("ELO").asLogical());
    // A round and a division of 0 are not carried over.
    f.g().setField("RONDE", Value::number(0));
    f.g().setField("DIVISION", Value::number(0));
    f.g().setField("RES", Value::text("0-1"));
    f.reg->lookupMatricule(Side::White, "2345");
    f.reg->lookupMatricule(Side::Black, "3456");
    f.g().post();
    f.reg->append();
    EXPECT_TRUE(f.g().field("RONDE").isNull());
    EXPECT_TRUE(f.g().field("DIVISION").isNull());
    f.g().cancel();
    // After a grid game the '+' key posts but appends nothing.
    f.reg->filterOff();
    f.typeGame("261021A");
    EXPECT_FALSE(f.reg->plusKey());
    EXPECT_EQ(f.g().state(), dbase::Dataset::State::Browse);
}

// Three games are posted: 1234–2345 and 2345–3456 in the "24 L" tournament (code '2'), and
// 3456–1234 in the grid tournament (code 'G', already sent).
TEST(GamesRegister, FilterTermsAndWording) {
    Fixture f;
    f.typeGame();
    f.g().post();
    f.typeGame("26101$$", 2345, 3456, "½-½");
    f.g().post();
    f.typeGame("261021A", 3456, 1234);
    f.g().post();
    ASSERT_EQ(f.g().rowCount(), 2u);  // the default filter: games of code '2'

    struct Case {
        GamesFilter filter;
        size_t rows;
        std::string text;
    };
    // Worked results: both sides on 1234 finds games one and three across codes, so a chosen
    // filter replaces the default. White only finds game one, and a side with no matricule adds no
    // term and shows all three. Dated matches both "24 L" games, but none has Appar 2, so it finds
    // none. The 'G' flags case finds none because the grid game is marked sent.
    GamesFilter both;
    both.white = both.black = true;
    both.matricule = "1234";
    GamesFilter white = both;
    white.black = false;
    GamesFilter emptyMat;
    emptyMat.white = true;
    GamesFilter dated;
    dated.date = Date{2026, 1, 15};
    dated.tournament = "26101$$";
    dated.round = 3;
    dated.appar = 2;
    GamesFilter flags;
    flags.sending = false;
    flags.rated = true;
    flags.gameCode = 'G';
    std::vector<Case> cases = {
        {both, 2, " ((MAT_B = 1234) OR (MAT_N = 1234))"},
        {white, 1, " (MAT_B = 1234)"},
        {emptyMat, 3, ""},
        {dated, 0, "(Date = '15/01/2026') AND (Tournoi = '26101$$') AND (Ronde = 3) AND (Appar = 2)"},
        {flags, 0, " (Formulaire = 'G') AND ((Not(Sending)) or (Sending = Null)) AND ((ELO) and (ELO <> Null))"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        f.reg->applyFilter(c.filter);
        EXPECT_EQ(f.g().rowCount(), c.rows);
        EXPECT_EQ(f.reg->filterText(), c.text);
    }
    // Without the Appar term the same filter keeps both games of 15/01/2026 in round 3 of 26101$$.
    dated.appar.reset();
    f.reg->applyFilter(dated);
    EXPECT_EQ(f.g().rowCount(), 2u);
    // filterOff shows all three games; resetFilter goes back to the default, code '2' only.
    f.reg->filterOff();
    EXPECT_EQ(f.g().rowCount(), 3u);
    f.reg->resetFilter();
    EXPECT_EQ(f.g().rowCount(), 2u);
}

TEST(GameResults, KeysAndScores) {
    // Each key maps to a result or to none ("?"): the space and 'x' map to nothing, '-' to "-",
    // and several keys share a result, as 0 and 3 both give "0-1".
    std::string keys = "1035248 69-x";
    std::vector<std::string> got;
    for (char k : keys) got.push_back(resultForKey(k).value_or("?"));
    EXPECT_EQ(got, (std::vector<std::string>{"1-0", "0-1", "0-1", "½-½", "½-½", "0F-1F", "0F-0F", "?", "1F-0F", "1F-0F", "-", "?"}));
    // scores gives each side's points; "½-0" gives half a point to the first side only, and "-"
    // has no scores.
    EXPECT_EQ(scores("½-0"), std::make_pair(0.5, 0.0));
    EXPECT_FALSE(scores("-").has_value());
}
