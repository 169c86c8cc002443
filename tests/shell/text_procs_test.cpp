// Shared text procedures: accent folding, name capitalisation, the club directory.
#include <gtest/gtest.h>

#include <fstream>

#include "common/temp_dir.h"
#include "dbase/codepage.h"
#include "shell/text_procs.h"

// Umlauts fold to two letters (ü to ue) and other accented letters lose their accent. Upper-case Ñ
// stays while ñ becomes n. Œ, Æ, Ø, ß, å, æ and ø are kept. A backtick or acute accent becomes an
// apostrophe, and surrounding spaces are trimmed.
TEST(FoldAccents, Cases) {
    const std::pair<const char*, const char*> cases[] = {
        {"Müller", "Mueller"},
        {"Ñuñez", "Ñunez"},
        {"  Éloïse Dœuf  ", "Eloise Dœuf"},
        {"ÄÖÜäöü", "AeOeUeaeoeue"},
        {"ÀÁÂÃÅ Ç ÈÉÊË ÌÍÎÏ ÒÓÔÕ ÙÚÛ Ý Ÿ", "AAAAA C EEEE IIII OOOO UUU Y Y"},
        {"àáâã ç èéêë ìíîï ñ òóôõ ùúû ýÿ", "aaaa c eeee iiii n oooo uuu yy"},
        {"D`Hondt O´Neil", "D'Hondt O'Neil"},
        {"Æ Ø ß å æ ø", "Æ Ø ß å æ ø"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(shell::FoldAccents(in), out) << in;
    // The whole text is folded; cutting is the caller's.
    const std::string longName(40, 'e');
    // 40 plain letters followed by ë still fold in full; no length limit is applied here.
    EXPECT_EQ(shell::FoldAccents(longName + "ë"), longName + "e");
}

// A letter is capitalised at the start and after a space, hyphen, apostrophe or period, and a
// backtick becomes an apostrophe. Letters already in upper case stay as they are, and non-ASCII
// letters are left alone.
TEST(CapitalizeName, Cases) {
    const std::pair<const char*, const char*> cases[] = {
        {"d'hondt-van eyck", "D'Hondt-Van Eyck"},
        {"o`brien", "O'Brien"},
        {"j.p. smith", "J.P. Smith"},
        {"McDONALD jr", "McDONALD Jr"},  // nothing is lower-cased
        {"élodie", "élodie"},             // only ASCII letters change
        {"van-", "Van-"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(shell::CapitalizeName(in), out) << in;
}

namespace {

// Stores the directory in CP1252. The tests pass UTF-8 and get UTF-8 back, as the Liège texts
// show.
void writeDirectory(const testutil::TempDir& dir, const std::string& utf8) {
    std::filesystem::create_directories(dir / "VERU");
    std::ofstream(dir / "VERU/p_clubs.csv", std::ios::binary) << dbase::utf8ToCp1252(utf8);
}

}  // namespace

TEST(ClubDirectory, ShortLineEndsWithThePlayingDay) {
    testutil::TempDir dir;
    // An 11-column line: column 0 holds the club number, 3 the name, 4 the abbreviation, and 5 to
    // 8 the hall, street, post code and town. The playing day is empty, yet its label is still
    // printed.
    writeDirectory(dir, "601;x;y;Cercle de Liège;ABC;Salle;Rue 4;4000;Liège;;\r\n");
    shell::ClubDirectoryEntry e;
    ASSERT_TRUE(shell::LoadClubDirectory(dir.path(), "601", e));
    EXPECT_EQ(e.title, "Cercle de Liège - (ABC)");
    EXPECT_EQ(e.address, "Local: Salle, Rue 4, 4000 Liège - Jour de jeu: ");
}

TEST(ClubDirectory, FullLineAndColumnRules) {
    testutil::TempDir dir;
    std::vector<std::string> c(33);
    c[0] = "123";
    c[3] = "Club";
    c[5] = "Hall";
    c[6] = "Street";
    c[7] = "1000";
    c[8] = "Town";
    c[9] = "02 123";
    c[10] = "Siège";
    c[11] = "Mardi#20h";
    c[12] = "site";
    c[13] = "web";
    c[14] = "forum";
    c[15] = "mail";
    c[30] = "Holder";
    c[31] = "BE00";
    std::string line;
    for (const auto& s : c) line += s + ";";
    // The matching club is on the second line; the text after its last semicolon is dropped.
    writeDirectory(dir, "999;;;Other;OTH;;;;;;\n" + line + "ignored after last semicolon\n");
    // The preset texts show that a found line replaces both of them.
    shell::ClubDirectoryEntry e{"keep", "keep"};
    ASSERT_TRUE(shell::LoadClubDirectory(dir.path(), "123", e));
    // With an empty abbreviation, the title is the name alone, without the bracketed part.
    EXPECT_EQ(e.title, "Club");
    EXPECT_EQ(e.address,
              "Local: Hall, Street, 1000 Town - 02 123 - Siège social: Siège - Jour de jeu: Mardi 20h"
              " - Compte n° BE00 au nom de  Holder - Site Internet: site - WebMaster: web - Forum: forum"
              " - email: mail");
    // No matching line: both texts are cleared.
    ASSERT_TRUE(shell::LoadClubDirectory(dir.path(), "555", e));
    // An unknown club still returns true, but both texts are emptied.
    EXPECT_EQ(e.title, "");
    EXPECT_EQ(e.address, "");
    // Column 0 is cut to three characters.
    EXPECT_EQ(shell::splitClubDirectoryLine("12345;a;")[0], "123");
    // Text after the last semicolon is not a column, so "a;b" yields only "a".
    EXPECT_EQ(shell::splitClubDirectoryLine("a;b").size(), 1u);
}

TEST(ClubDirectory, MissingFileLeavesTextsUnchangedAndManyLinesAreRead) {
    testutil::TempDir dir;
    shell::ClubDirectoryEntry e{"title", "address"};
    // Without the file, the call returns false and leaves both texts as they were.
    EXPECT_FALSE(shell::LoadClubDirectory(dir.path(), "601", e));
    EXPECT_EQ(e.title, "title");
    EXPECT_EQ(e.address, "address");
    // No fixed line cap: a club far down a long directory is found.
    std::string text;
    for (int i = 0; i < 400; ++i) text += std::to_string(100 + i) + ";;;Club " + std::to_string(i) + ";;;;;;;\n";
    writeDirectory(dir, text);
    // The numbers run from 100 to 499, so 499 is on the last of the 400 lines, the club with i =
    // 399.
    ASSERT_TRUE(shell::LoadClubDirectory(dir.path(), "499", e));
    EXPECT_EQ(e.title, "Club 399");
}
