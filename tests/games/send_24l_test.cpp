// The games register's ELO results file: layout bytes, split sets, look-ups, names and marking.
#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "dbase/layouts.h"
#include "dbase/paths.h"
#include "games/results_file.h"
#include "games/send_24l.h"
#include "shell/club_record.h"
#include "shell/user_dialogs.h"
#include "tournaments/register.h"

using namespace games;
using dbase::Date;
using dbase::Value;

namespace {

// Fixture that builds a complete root in a temporary folder: the register tables with three "24 L"
// tournaments, a federation player file, and send options for club 601. The file name is left
// unset, so each test sets it or scripts the dialog.
struct Root {
    testutil::TempDir dir;
    shell::ScriptedDialogs dialogs;
    SendOptions options;

    Root() {
        // Creates the tournament and games tables first, because addTournament and addGames open
        // them by path.
        tournaments::TournamentRegister::ensureTables(dir.path());
        addTournament("TRN01", "Open du club", "24 L");
        addTournament("TRN02", "Rapide", "24 L");
        addTournament("TRN03", "Autre", "24 L");
        const auto& pl = dbase::layouts::federationPlayers();
        std::filesystem::create_directories(dir / "VERU");
        auto p = dbase::Table::create(dir / "VERU/PLAYER.DBF", pl.fields, pl.tags);
        // Four federation players: two of club 601 who are the default sides of addGames, one of
        // club 301 used as a looked-up Black, and one whose four-digit club 1234 makes a send
        // refuse.
        for (auto [mat, name, club, elo] : {std::tuple{12345, "DUPONT Jean", 601, 1850}, std::tuple{23456, "MARTIN Luc", 601, 1720},
                                            std::tuple{34567, "ÉLOI Zoé", 301, 1500}, std::tuple{45678, "GRAND Club", 1234, 1600}}) {
            dbase::Record r = p->newRecord();
            r.set("MATRICULE", Value::number(mat));
            r.set("NOM_PRENOM", Value::text(name));
            r.set("CLUB", Value::number(club));
            r.set("ELO_CALCUL", Value::number(elo));
            p->append(r);
        }
        // options.name stays empty here, so a test that does not set it has the writer ask the
        // scripted dialog for the file name.
        options.root = dir.path();
        options.club.number = 601;
        options.club.abbreviation = "CEB";
        options.club.designation = "Cercle des Échecs de Bruxelles";
        options.club.dtName = "Jean Dupont";
        options.programVersion = "1.2.3.4";
    }

    // Appends one tournament record; records follow call order, so TRN01 is record 1 and TRN02
    // record 2, as the marking test reads them.
    void addTournament(const char* id, const char* title, const char* form) {
        auto t = dbase::Table::open(dbase::resolvePath(dir.path(), tournaments::kTournamentsTable));
        dbase::Record r = t->newRecord();
        r.set("ID", Value::text(id));
        r.set("INTITULE", Value::text(title));
        r.set("FORMUL", Value::text(form));
        t->append(r);
    }

    // Games go straight into the table, as the register would have written them.
    void addGames(int n, Date date, const char* tournament, const char* res, double matB = 12345, double matN = 23456,
                  const char* code = "2", bool sent = false) {
        // By default White is 12345 and Black 23456, both in the player file, with form code "2"
        // and unsent. The names, ratings and clubs written here (BLANC/NOIR, 1400/1300, 999/998)
        // differ from the player file's, so each expected line shows which source a column came
        // from.
        auto t = dbase::Table::open(dbase::resolvePath(dir.path(), tournaments::kGamesTable));
        for (int i = 0; i < n; ++i) {
            dbase::Record r = t->newRecord();
            r.set("DATE", Value::date(date));
            r.set("TOURNOI", Value::text(tournament));
            r.set("RES", Value::text(res));
            r.set("MAT_B", Value::number(matB));
            r.set("NOM_B", Value::text("BLANC " + std::to_string(i)));
            r.set("ELO_B", Value::number(1400));
            r.set("CLUB_B", Value::number(999));
            r.set("MAT_N", Value::number(matN));
            r.set("NOM_N", Value::text("NOIR " + std::to_string(i)));
            r.set("ELO_N", Value::number(1300));
            r.set("CLUB_N", Value::number(998));
            r.set("FORMULAIRE", Value::text(code));
            r.set("SENDING", Value::logical(sent));
            // Board numbers cycle through 1 to 99: i = 150 gives 150 % 99 + 1 = 52.
            r.set("TABLEAU", Value::number(i % 99 + 1));
            t->append(r);
        }
    }

    // Path of a file in the Sending folder under the root, where the expected results files are
    // written.
    std::filesystem::path sending(const std::string& name) { return dir / "Sending" / name; }
};

// Splits the file bytes at each CR LF pair into lines without their terminators. A lone LF stays
// inside a line, and text after the last CR LF is dropped but flagged by the check below.
std::vector<std::string> lines(const std::string& bytes) {
    std::vector<std::string> out;
    size_t start = 0;
    // The bound i + 1 < size keeps bytes[i + 1] inside the string and is false at once for empty
    // input, which gives no lines.
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == '\r' && bytes[i + 1] == '\n') {
            out.push_back(bytes.substr(start, i - start));
            start = i + 2;
        }
    // start equals the size only when the last two bytes were CR LF or the input was empty.
    EXPECT_EQ(start, bytes.size()) << "the file ends with CR LF";
    return out;
}

}  // namespace

TEST(Send24L, OneGameByteForByte) {
    Root r;
    r.addGames(1, {2005, 1, 15}, "TRN01", "1-0");
    r.options.name = "TEST";
    SendResult res = sendGamesRegister(r.options, r.dialogs);
    ASSERT_TRUE(res.written);
    // With a name given, no dialog is used and the extension is the club number.
    ASSERT_EQ(res.files, (std::vector<std::filesystem::path>{r.sending("TEST.601")}));
    auto l = lines(testutil::readFile(res.files[0]));
    // Nine header lines, the totals line, the column header and one line per player side: 9 + 1 +
    // 1 + 2 = 13.
    ASSERT_EQ(l.size(), 13u);
    EXPECT_EQ(l[0], "Tournoi(s) :");
    EXPECT_EQ(l[1], "   Open du club");
    EXPECT_EQ(l[2], "Fichier : " + r.sending("TEST.601").string());
    EXPECT_EQ(l[3], "Gambetto version : 1.2.3.4");
    EXPECT_EQ(l[4], "Club : 601 CEB - Cercle des \xC9" "checs de Bruxelles");  // Windows-1252
    EXPECT_EQ(l[5], "Envoy\xE9 par : Jean Dupont");
    EXPECT_EQ(l[6], "Date de d\xE9" "but : 15/01/2005");
    EXPECT_EQ(l[7], "Date de fin : 15/01/2005");
    EXPECT_EQ(l[8], "Tempo : OK rating");
    // The two adjacent literals keep the leading NUL from merging with the digits into one octal
    // escape. The explicit length 30 keeps the embedded NUL, which the plain C-string constructor
    // would stop at.
    EXPECT_EQ(l[9], std::string("\0" "31  2 12005011520050115+1=0-1", 30));
    EXPECT_EQ(l[10], " N\xB0 Nom                       Matr. Clb Nat  ELO Adv C R   Date       Id_Tour");
    // Names come from the game; club and rating from the federation player file.
    EXPECT_EQ(l[11], std::string("  1 BLANC 0                   12345 601     1850   2 B 1 \0 15/01/2005 TRN01", 75));
    EXPECT_EQ(l[12], std::string("  2 NOIR 0                    23456 601     1720   1 N 0 \0 15/01/2005 TRN01", 75));
    EXPECT_EQ(r.dialogs.messageTexts().front(), "1 parties sont à envoyer à la VERU.");
}

TEST(Send24L, FiveHundredGamesMakeTwoFilesNumberedAfresh) {
    Root r;
    // 300 + 200 games give 1000 player lines. The first file takes 998 of them, that is 499 games,
    // and the second takes the last game's 2.
    r.addGames(300, {2026, 11, 2}, "TRN01", "1-0");
    r.addGames(200, {2026, 11, 25}, "TRN02", "½-½");
    // The dialog returns one name; for two files the writer inserts A and B before the extension.
    r.dialogs.files.push_back(r.sending("B2524L.601").string());
    SendResult res = sendGamesRegister(r.options, r.dialogs);
    ASSERT_EQ(res.files, (std::vector<std::filesystem::path>{r.sending("B2524LA.601"), r.sending("B2524LB.601")}));
    auto a = lines(testutil::readFile(res.files[0]));
    auto b = lines(testutil::readFile(res.files[1]));
    // Two titles; header lines without totals, both with the dates of the whole selection.
    EXPECT_EQ(a[1], "   Open du club");
    EXPECT_EQ(a[2], "   Rapide");
    // Each file's totals line counts only its own player lines (998 and 2) but keeps the first and
    // last dates of the whole selection.
    EXPECT_EQ(a[10], std::string("\0" "31998 12026110220261125", 24));
    EXPECT_EQ(b[10], std::string("\0" "31  2 12026110220261125", 24));
    EXPECT_EQ(a.size(), 12u + 998u);
    EXPECT_EQ(b.size(), 12u + 2u);
    // Line numbers restart at 1 in the second file. Its first line is White of the last game, a
    // draw: Adv 2, colour B, draw code 5.
    EXPECT_EQ(b[12].substr(0, 4), "  1 ");
    EXPECT_EQ(b[12].substr(48, 8), "   2 B 5");
    EXPECT_EQ(res.markedGames.size(), 500u);
    // All 500 games are marked though they were spread over two files, and each tournament appears
    // once.
    EXPECT_EQ(res.markedTournaments, (std::vector<std::string>{"TRN01", "TRN02"}));
}

TEST(Send24L, LookupsForeignWhiteAndTotals) {
    Root r;
    r.addGames(1, {2026, 3, 1}, "TRN01", "0-1", 0, 34567);      // White from abroad
    r.addGames(1, {2026, 3, 2}, "TRN01", "½-½", 12345, 77777);  // Black not in the player file
    r.options.name = "X";
    SendResult res = sendGamesRegister(r.options, r.dialogs);
    ASSERT_TRUE(res.written);
    auto l = lines(testutil::readFile(res.files[0]));
    // The totals count per player line: the 0-1 game gives one win and one loss and the draw gives
    // two draws, hence +1=2-1.
    EXPECT_EQ(l[9].substr(24), "+1=2-1");
    // The foreign White player is reported as Black; the result codes stay White's and Black's.
    EXPECT_EQ(l[11].substr(0, 56), "  1 BLANC 0                       0 999 ??? 1400   2 N 0");
    // 34567 is found in the player file, so club 301 and rating 1500 replace the game's 998 and
    // 1300, and the win gives code 1.
    EXPECT_EQ(l[12].substr(0, 56), "  2 NOIR 0                    34567 301     1500   1 B 1");
    EXPECT_EQ(l[14].substr(0, 56), "  4 NOIR 0                    77777 998 ??? 1300   3 N 5");
}

TEST(Send24L, NothingToSendExistingFilesAndNumbersTooLong) {
    Root r;
    r.options.name = "X";
    // With no games at all, the writer shows this message and reports nothing written.
    EXPECT_FALSE(sendGamesRegister(r.options, r.dialogs).written);
    EXPECT_EQ(r.dialogs.messageTexts().back(), "Il n'y a aucune parties à envoyer à la VERU.");

    // An existing file: asked again, never overwritten.
    r.addGames(1, {2026, 5, 9}, "TRN01", "1-0");
    r.options.name.reset();
    std::filesystem::create_directories(r.dir / "Sending");
    // The dialog first returns the existing OLD.601 and then NEW.601; the existing file's content
    // must survive.
    testutil::writeFile(r.sending("OLD.601"), "keep");
    r.dialogs.files = {r.sending("OLD.601").string(), r.sending("NEW.601").string()};
    SendResult res = sendGamesRegister(r.options, r.dialogs);
    EXPECT_EQ(testutil::readFile(r.sending("OLD.601")), "keep");
    EXPECT_EQ(res.files, (std::vector<std::filesystem::path>{r.sending("NEW.601")}));
    EXPECT_NE(std::find(r.dialogs.messageTexts().begin(), r.dialogs.messageTexts().end(), "Le fichier existe déjà!"),
              r.dialogs.messageTexts().end());
    // A cancelled dialog writes nothing and marks nothing.
    r.addGames(1, {2026, 5, 10}, "TRN01", "1-0");
    // nullopt is a cancelled file dialog; the name was reset above, so the dialog is asked again.
    r.dialogs.files = {std::nullopt};
    EXPECT_FALSE(sendGamesRegister(r.options, r.dialogs).written);

    // A six-digit matricule would be cut into another player's number: nothing is written.
    r.addGames(1, {2026, 5, 11}, "TRN03", "1-0", 123456, 23456);
    r.options.name = "SIX";
    res = sendGamesRegister(r.options, r.dialogs);
    EXPECT_FALSE(res.written);
    EXPECT_FALSE(std::filesystem::exists(r.sending("SIX.601")));
    EXPECT_NE(r.dialogs.messageTexts().back().find("123456"), std::string::npos);
    // So would a club of four digits found in the player file.
    auto g0 = dbase::Table::open(dbase::resolvePath(r.dir.path(), tournaments::kGamesTable));
    // recordCount() is the number of the last record, the six-digit game, so deleting it lets the
    // next send reach only the club check.
    g0->setDeleted(g0->recordCount(), true);
    // 45678 is in the player file with club 1234, four digits.
    r.addGames(1, {2026, 5, 12}, "TRN03", "1-0", 12345, 45678);
    res = sendGamesRegister(r.options, r.dialogs);
    EXPECT_FALSE(res.written);
    EXPECT_NE(r.dialogs.messageTexts().back().find("45678"), std::string::npos);
    auto games = dbase::Table::open(dbase::resolvePath(r.dir.path(), tournaments::kGamesTable));
    // Record 2, the game of 10 May, was in the cancelled send and in both refused sends, and none
    // of them marked it.
    EXPECT_FALSE(games->read(2).get("SENDING").logicalOr(false));
}

TEST(Send24L, OnlyTheTournamentsOfTheWrittenGamesAreMarked) {
    Root r;
    r.addGames(2, {2026, 6, 1}, "TRN01", "1-0");
    r.addGames(1, {2026, 6, 2}, "TRN02", "-");                    // no result: never sent
    r.addGames(1, {2026, 6, 3}, "TRN03", "1-0", 12345, 23456, "2", true);  // already sent
    r.options.name = "M";
    SendResult res = sendGamesRegister(r.options, r.dialogs);
    // TRN01 alone has a written game: TRN02's only game has no result, and TRN03's was already
    // sent.
    EXPECT_EQ(res.markedTournaments, (std::vector<std::string>{"TRN01"}));
    auto t = dbase::Table::open(dbase::resolvePath(r.dir.path(), tournaments::kTournamentsTable));
    // Tournament records follow the fixture's order, so record 1 is TRN01 and record 2 is TRN02.
    EXPECT_TRUE(t->read(1).get("VERU").logicalOr(false));
    EXPECT_FALSE(t->read(2).get("VERU").logicalOr(false));
    // A user filter narrows the selection; the writer still takes unsent decided games only.
    r.addGames(1, {2026, 6, 4}, "TRN02", "0-1");
    r.addGames(1, {2026, 6, 5}, "TRN03", "0-1");
    // Pending now are TRN02's undecided game, the new 0-1 games of TRN02 and TRN03, and TRN03's
    // already-sent game. The filter keeps TRN03, and the writer drops its sent game, leaving one.
    GamesFilter only;
    only.tournament = "TRN03";
    r.options.userFilter = only;
    r.options.name = "N";
    res = sendGamesRegister(r.options, r.dialogs);
    EXPECT_EQ(res.games, 1);
    EXPECT_EQ(res.markedTournaments, (std::vector<std::string>{"TRN03"}));
}

TEST(Send24L, ProposedNames) {
    // The expected names give the month as one character (11 as B, 10 as A, 3 as 3), then the
    // two-digit day, then 24L.
    EXPECT_EQ(proposedName24L({2026, 11, 25}), "B2524L");
    EXPECT_EQ(proposedName24L({2026, 3, 5}), "30524L");
    EXPECT_EQ(proposedName24L({2026, 10, 31}), "A3124L");
}

TEST(Send24L, CommandLineWritesTheProposedFileAndMarks) {
    Root r;
    shell::ClubRecord club = r.options.club;
    // The command line runs without these options, so the club record goes into the root's club
    // file first.
    shell::writeClubFile(dbase::resolvePath(r.dir.path(), shell::kClubFileName), club);
    r.addGames(2, {2026, 11, 25}, "TRN01", "1-0");
    // Without --name, the command takes the proposed name for 25 November and prints the written
    // path on standard output.
    auto out = testutil::run(std::string(GAMBETTO_CLI) + " --root " + testutil::quote(r.dir.path()) + " send-24l 2>/dev/null");
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.out, r.sending("B2524L.601").string() + "\n");
    EXPECT_TRUE(std::filesystem::exists(r.sending("B2524L.601")));
    // Everything is marked: a second run finds nothing to send.
    out = testutil::run(std::string(GAMBETTO_CLI) + " --root " + testutil::quote(r.dir.path()) + " send-24l --name AGAIN 2>/dev/null");
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.out, "");
    // A name with a path separator exits with status 2, not the 1 of nothing to send, though
    // nothing is left to send here.
    out = testutil::run(std::string(GAMBETTO_CLI) + " --root " + testutil::quote(r.dir.path()) + " send-24l --name ../x 2>/dev/null");
    EXPECT_EQ(out.status, 2);
}

TEST(Send24L, GamesAreMarkedBeforeTheFormPrintsAndFailuresAreInFrench) {
    Root r;
    r.addGames(2, {2026, 6, 1}, "TRN01", "1-0");
    r.options.name = "P";
    // The printing fails: the games written to the file are marked all the same.
    r.options.printForm = [&r](const std::vector<uint32_t>& recnos) {
        auto t = dbase::Table::open(dbase::resolvePath(r.dir.path(), tournaments::kGamesTable), {dbase::OpenMode::Shared, true});
        for (uint32_t recno : recnos) EXPECT_TRUE(t->read(recno).get("SENDING").logicalOr(false)) << recno;
        throw std::runtime_error("printer out of paper");
    };
    // The print failure reaches the caller, yet the marks it found remain, as the reads below
    // show.
    EXPECT_THROW(sendGamesRegister(r.options, r.dialogs), std::runtime_error);
    auto games = dbase::Table::open(dbase::resolvePath(r.dir.path(), tournaments::kGamesTable), {dbase::OpenMode::Shared, true});
    EXPECT_TRUE(games->read(1).get("SENDING").logicalOr(false));
    EXPECT_TRUE(games->read(2).get("SENDING").logicalOr(false));

    // A name that is no file name, a folder that cannot be written: said in the user's language.
    r.options.printForm = nullptr;
    r.addGames(1, {2026, 6, 2}, "TRN01", "1-0");
    r.options.name.reset();
    // A name holding a backslash is refused, and the message quotes it without the .601 extension.
    r.dialogs.files = {std::string("a\\b.601")};
    try {
        sendGamesRegister(r.options, r.dialogs);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "\"a\\b\" n'est pas un nom de fichier correct. Choisissez un nom sans \"/\" ni \"\\\".");
    }
    // A directory in the way of the file being written: it cannot be created, whoever runs it.
    std::filesystem::create_directories(r.sending("RO.601.tmp~"));
    r.options.name = "RO";
    try {
        sendGamesRegister(r.options, r.dialogs);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        // rfind at position 0 checks that the message starts with this text; what follows may
        // vary.
        EXPECT_EQ(std::string(e.what()).rfind("RO.601: impossible d'écrire le fichier.", 0), 0u) << e.what();
    }
}

TEST(ResultsFile, ValueTooWideIsToldInTheUsersLanguage) {
    PlayerLine p;
    p.number = 1;
    p.name = "DUPONT";
    // Six characters for a five-column field: the formatter throws invalid_argument with a French
    // message that quotes the value.
    p.matricule = "123456";
    p.club = 601;
    try {
        formatPlayerLine(p);
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()),
                  "matricule '123456' ne tient pas dans ses 5 colonnes du fichier ELO. Corrigez la valeur, puis recommencez.");
    }
}

// Damaged rows (the engine reads their value as empty and warns): a game whose date, matricule or
// result cannot be read is listed and nothing is written or marked.
TEST(Send24L, GamesWithUnreadableValuesAreRefusedAndListed) {
    Root r;
    r.addGames(4, {2026, 5, 9}, "TRN01", "1-0");
    {
        auto t = dbase::Table::open(dbase::resolvePath(r.dir.path(), tournaments::kGamesTable));
        auto damage = [&](uint32_t recno, const char* field, const std::string& bytes) {
            dbase::Record rec = t->read(recno);
            const int f = rec.indexOrThrow(field);
            // Overwrites the field's bytes in the raw record at the layout offset, bypassing set()
            // and its checks, then writes the record back.
            rec.rawMutable().replace(static_cast<size_t>(t->layout().offsets[static_cast<size_t>(f)]), bytes.size(), bytes);
            t->update(recno, rec);
        };
        // Records 2, 3 and 4 each get one unreadable field, while record 1 stays whole.
        damage(2, "DATE", "2026AB09");
        damage(3, "MAT_N", "2#4?6 ");
        damage(4, "RES", "1=0   ");
    }
    r.options.name = "DAMAGED";
    SendResult res = sendGamesRegister(r.options, r.dialogs);
    EXPECT_FALSE(res.written);
    EXPECT_FALSE(std::filesystem::exists(r.sending("DAMAGED.601")));
    const std::string shown = r.dialogs.messageTexts().back();
    EXPECT_NE(shown.find("fiche 2 "), std::string::npos) << shown;
    EXPECT_NE(shown.find("date"), std::string::npos) << shown;
    EXPECT_NE(shown.find("fiche 3 "), std::string::npos) << shown;
    EXPECT_NE(shown.find("matricule"), std::string::npos) << shown;
    EXPECT_NE(shown.find("fiche 4 "), std::string::npos) << shown;
    EXPECT_NE(shown.find("résultat"), std::string::npos) << shown;
    // The trailing space in the searched text keeps "fiche 1" from matching "fiche 10" and the
    // like.
    EXPECT_EQ(shown.find("fiche 1 "), std::string::npos) << shown;
    auto games = dbase::Table::open(dbase::resolvePath(r.dir.path(), tournaments::kGamesTable));
    // The refusal leaves all four records unmarked, the sound record 1 included.
    for (uint32_t i = 1; i <= 4; ++i) EXPECT_FALSE(games->read(i).get("SENDING").logicalOr(false)) << i;
}
