// Program-wide rules: rating tables, access levels, club record file, engine settings, version.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "common/temp_dir.h"
#include "shell/access.h"
#include "shell/app_context.h"
#include "shell/club_record.h"
#include "shell/engine_settings.h"
#include "shell/program_version.h"
#include "shell/rating_tables.h"
#include "shell/texts.h"

namespace {

// Binary mode keeps CR LF pairs and single Windows-1252 bytes exactly as written, so the byte
// comparisons below see the file as it is.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The parent folders are created first, so a case can write into a fresh temporary directory.
// Binary mode keeps each `\n` as one byte.
void writeAll(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// The language in effect at construction is saved and put back on destruction. A test that
// switches languages therefore leaves the next test with the language it found.
struct LanguageGuard {
    int saved = shell::Texts::language();
    ~LanguageGuard() { shell::Texts::setLanguage(saved); }
};

}  // namespace

TEST(RatingTables, ScoreToDifferenceValuesAndSymmetry) {
    shell::RatingTables t;
    t.fill();
    // The table is indexed by percentage score from 0 to 100. For example, 83 gives 273 and, by
    // the mirror rule checked below, 17 gives -273.
    EXPECT_EQ(t.scoreToDifference[50], 0);
    EXPECT_EQ(t.scoreToDifference[83], 273);
    EXPECT_EQ(t.scoreToDifference[17], -273);
    EXPECT_EQ(t.scoreToDifference[100], 735);
    EXPECT_EQ(t.scoreToDifference[0], -735);
    EXPECT_EQ(t.scoreToDifference[99], 677);
    // The table has two rules: each entry is the negative of its mirror, and entries rise strictly
    // from 0 to 100. Together they imply that entry 50 is 0.
    for (int p = 0; p <= 100; ++p) EXPECT_EQ(t.scoreToDifference[p], -t.scoreToDifference[100 - p]) << p;
    for (int p = 1; p <= 100; ++p) EXPECT_GT(t.scoreToDifference[p], t.scoreToDifference[p - 1]) << p;
}

TEST(RatingTables, ThresholdRangesAreContiguousMirrored) {
    shell::RatingTables t;
    t.fill();
    // The end ranges are open, bounded by -9999 and 9999. The loop below proves that each low is
    // the previous high plus one, so the ranges neither overlap nor leave gaps.
    EXPECT_EQ(t.thresholdLow[0], -9999);
    EXPECT_EQ(t.thresholdHigh[0], -736);
    EXPECT_EQ(t.thresholdLow[50], -3);
    EXPECT_EQ(t.thresholdHigh[50], 3);
    EXPECT_EQ(t.thresholdLow[86], 303);
    EXPECT_EQ(t.thresholdHigh[86], 317);
    EXPECT_EQ(t.thresholdLow[100], 736);
    EXPECT_EQ(t.thresholdHigh[100], 9999);
    for (int p = 1; p <= 100; ++p) EXPECT_EQ(t.thresholdLow[p], t.thresholdHigh[p - 1] + 1) << p;
    // A difference belongs to the smallest p whose high holds it.
    EXPECT_EQ(t.expectedPercentage(0), 50);
    // A difference of 4 is past thresholdHigh[50], which is 3, so it falls in p = 51. The value -4
    // mirrors it to 49.
    EXPECT_EQ(t.expectedPercentage(4), 51);
    EXPECT_EQ(t.expectedPercentage(-4), 49);
    EXPECT_EQ(t.expectedPercentage(735), 99);
    // Although scoreToDifference[100] is 735, a difference of 735 falls in p = 99, because
    // thresholdLow[100] is 736.
    EXPECT_EQ(t.expectedPercentage(736), 100);
    EXPECT_EQ(t.expectedPercentage(-9999), 0);
}

TEST(AccessLevels, StartAndClosingRules) {
    const auto& s = shell::AccessSettings::defaults();
    // Every case with a nonzero level uses this club number. Club 601 and club 0 give level 0 even
    // with the level-5 abbreviation.
    const int r = s.reservedClubNumber;
    struct Case {
        int club;
        std::string abbr;
        int atStart;
        int onClose;
    };
    const Case cases[] = {
        {r, s.level5, 5, 5},
        {r, s.level4[0], 4, 4},
        {r, s.level4[1], 4, 4},
        {r, s.level4[2], 4, 0},  // the third level-4 abbreviation counts only at start
        {r, s.level3[0], 3, 5},  // the level-3 abbreviations give 5 on closing
        {r, s.level3[1], 3, 5},
        {r, s.level2, 2, 2},
        {r, s.level1, 1, 1},
        {r, "XYZ", 0, 0},
        {601, s.level5, 0, 0},   // another club number: level 0 whatever the abbreviation
        {0, s.level5, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell::accessLevelAtStart(c.club, c.abbr), c.atStart) << c.club << " " << c.abbr;
        EXPECT_EQ(shell::accessLevelOnClubClose(c.club, c.abbr), c.onClose) << c.club << " " << c.abbr;
    }
    // Exact, case-sensitive comparison.
    std::string lower = s.level5;
    // The cast to unsigned char keeps std::tolower from receiving a negative value for bytes above
    // 127.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(shell::accessLevelAtStart(r, lower), 0);
    // The eight abbreviations are distinct and fit the club dialog's 4-character field.
    std::vector<std::string> all = {s.level5, s.level4[0], s.level4[1], s.level4[2],
                                    s.level3[0], s.level3[1], s.level2, s.level1};
    // After sorting, std::unique returns end() only when no two neighbouring entries are equal,
    // which proves the eight abbreviations are distinct.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::unique(all.begin(), all.end()), all.end());
    for (const auto& a : all) EXPECT_LE(a.size(), 4u);
}

TEST(ClubFile, WritesFourteenLinesCp1252CrLfAndReadsBack) {
    testutil::TempDir dir;
    shell::ClubRecord c;
    c.number = 601;
    c.abbreviation = "CED";
    c.designation = "Cercle d'Échecs de Liège";
    c.address = "Rue du Fou 4";
    c.postalCode = 4000;
    c.town = "Liège";
    c.telephone = "04 222 33 44";
    c.dtName = "Noël François";
    c.dtAddress = "Rue des Pions 17";
    c.dtPostalCode = 0;
    c.dtTown = "Liège";
    c.dtTelephone = "0475";
    c.dtEmail = "dt@example.be";
    c.language = 1;
    // The DATAS folder does not exist beforehand, so writeClubFile must create it for this write
    // to succeed.
    auto file = dir / "DATAS/Club.inf";
    shell::writeClubFile(file, c);
    const std::string bytes = readAll(file);
    // The fourteen lines follow the file's own order, not the order of the fields above. That
    // order is: address, postal code, town, telephone, the DT's name and telephone, language,
    // number, abbreviation, designation, then the DT's address, postal code, town and e-mail. The
    // escape after \xC9 is split off because a hex escape would otherwise swallow the hex digits
    // that follow it.
    EXPECT_EQ(bytes,
              "Rue du Fou 4\r\n4000\r\nLi\xE8ge\r\n04 222 33 44\r\nNo\xEBl Fran\xE7ois\r\n0475\r\n1\r\n601\r\nCED\r\n"
              "Cercle d'\xC9\x63hecs de Li\xE8ge\r\nRue des Pions 17\r\n0\r\nLi\xE8ge\r\ndt@example.be\r\n");
    // The temporary file used for the write must be gone once the write succeeds.
    EXPECT_FALSE(std::filesystem::exists(dir / "DATAS/Club.inf.tmp~"));
    auto back = shell::readClubFile(file);
    ASSERT_TRUE(back);
    // Reading the file back must restore every field, which proves that writing and reading agree
    // on the line order and the encoding.
    EXPECT_EQ(*back, c);
}

TEST(ClubFile, ShortFileAndTextOnIntegerLines) {
    testutil::TempDir dir;
    EXPECT_FALSE(shell::readClubFile(dir / "Club.inf"));  // missing: no record
    // The file has three lines with mixed LF and CR LF endings. The fields from the fourth line on
    // are absent and must read as empty or 0.
    writeAll(dir / "Club.inf", "Rue\nabc\nTown\r\n");
    auto c = shell::readClubFile(dir / "Club.inf");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->address, "Rue");
    EXPECT_EQ(c->postalCode, 0);  // text on an integer line reads as 0
    EXPECT_EQ(c->town, "Town");
    EXPECT_EQ(c->number, 0);
    EXPECT_EQ(c->dtName, "");
    EXPECT_EQ(c->language, 0);
    EXPECT_EQ(c->dtEmail, "");
}

// The encoding of the file: UTF-8 (with or without the byte order mark) when the bytes prove it,
// Windows-1252 otherwise, and a damaged UTF-8 file behind a byte order mark still gives UTF-8 texts.
TEST(ClubFile, EncodingsGiveUtf8Texts) {
    testutil::TempDir dir;
    const struct {
        const char* bytes;
        const char* town;
    } cases[] = {
        {"Rue\n4000\nLi\xE8ge\n", "Li\xC3\xA8ge"},                  // Windows-1252
        {"Rue\n4000\nLi\xC3\xA8ge\n", "Li\xC3\xA8ge"},              // UTF-8
        {"\xEF\xBB\xBFRue\n4000\nLi\xC3\xA8ge\n", "Li\xC3\xA8ge"},  // UTF-8 with its mark
        {"\xEF\xBB\xBFRue\n4000\nLi\xE8ge\n", "Li\xC3\xA8ge"},      // a mark, then Windows-1252 bytes
    };
    for (const auto& c : cases) {
        // Each case overwrites the same file, so nothing carries over from the previous case.
        writeAll(dir / "Club.inf", c.bytes);
        auto r = shell::readClubFile(dir / "Club.inf");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->address, "Rue") << c.bytes;
        EXPECT_EQ(r->postalCode, 4000) << c.bytes;
        EXPECT_EQ(r->town, c.town) << c.bytes;
    }
}

TEST(ClubFile, FailedWriteLeavesThePreviousFile) {
    testutil::TempDir dir;
    auto file = dir / "Club.inf";
    shell::ClubRecord c;
    c.number = 601;
    c.designation = "Old";
    shell::writeClubFile(file, c);
    const std::string before = readAll(file);
    // The temporary name is taken by a folder: the write cannot happen and the old file stays whole.
    std::filesystem::create_directory(dir / "Club.inf.tmp~");
    c.designation = "New";
    EXPECT_THROW(shell::writeClubFile(file, c), std::runtime_error);
    EXPECT_EQ(readAll(file), before);
}

TEST(AppContext, LoadsClubRecordCaseInsensitivelyAndDerivesLevel) {
    testutil::TempDir dir;
    const auto& s = shell::AccessSettings::defaults();
    shell::ClubRecord c;
    c.number = s.reservedClubNumber;
    c.abbreviation = s.level3[0];
    c.designation = "Fédération";
    c.dtName = "DT";
    // The folder name is lower case and the file name upper case, so load must find the club file
    // without regard to case.
    shell::writeClubFile(dir / "datas/CLUB.INF", c);
    shell::AppContext ctx;
    ctx.load(dir.path());
    EXPECT_TRUE(ctx.clubFilePresent);
    EXPECT_EQ(ctx.club, c);
    // The level-3 abbreviation gives 3 at start. Closing the club dialog then applies the closing
    // rule, which gives 5 for that abbreviation.
    EXPECT_EQ(ctx.accessLevel, 3);
    ctx.clubDialogClosed(c);
    EXPECT_EQ(ctx.accessLevel, 5);

    shell::AppContext empty;
    empty.load(dir / "nothing-here");
    EXPECT_FALSE(empty.clubFilePresent);
    EXPECT_EQ(empty.club, shell::ClubRecord{});
    EXPECT_EQ(empty.accessLevel, 0);
    // A path that climbs out of the program folder with `..` and a backslash is refused with
    // std::invalid_argument.
    EXPECT_THROW(ctx.path("..\\outside.txt"), std::invalid_argument);
}

TEST(EngineSettings, MissingFileIsCreatedWithTheRightValues) {
    testutil::TempDir dir;
    shell::ScriptedDialogs d;
    // When the settings file is missing it is written with the default values, the check passes
    // and no message is shown.
    EXPECT_TRUE(shell::checkEngineConfiguration(dir / "cfg", d));
    EXPECT_TRUE(d.messages.empty());
    ASSERT_TRUE(std::filesystem::exists(dir / "cfg" / shell::kEngineSettingsFile));
    auto s = shell::loadEngineSettings(dir / "cfg");
    EXPECT_EQ(s.aliasList(), std::vector<std::string>{"Gambetto - STANDARD"});
    EXPECT_EQ(s.value("\\DRIVERS\\DBASE\\INIT\\", "LANGDRIVER"), "DB850FR0");
    EXPECT_EQ(s.value("\\DRIVERS\\DBASE\\TABLE CREATE\\", "MEMO FILE BLOCK SIZE"), "1024");
}

TEST(EngineSettings, EachCheckStopsWithItsMessage) {
    // Each case starts from the formatted defaults and changes one piece, so exactly one check
    // fails.
    const std::string good = shell::EngineSettings::defaults().format();
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    struct Case {
        const char* what;
        std::string text;
        const char* message;
        shell::MessageStyle style;
    };
    const Case cases[] = {
        {"alias missing", replace("Gambetto = STANDARD", "Other = STANDARD"), shell::kMsgAliasMissing,
         shell::MessageStyle::Error},
        {"alias of another type", replace("Gambetto = STANDARD", "Gambetto = PARADOX"), shell::kMsgAliasMissing,
         shell::MessageStyle::Error},
        {"language driver in lower case", replace("DB850FR0", "db850fr0"), shell::kMsgLangDriver,
         shell::MessageStyle::Warning},
        {"level 5", replace("LEVEL = 4", "LEVEL = 5"), shell::kMsgLevel, shell::MessageStyle::Warning},
        {"mdx block size", replace("MDX BLOCK SIZE = 1024", "MDX BLOCK SIZE = 512"), shell::kMsgBlockSizes,
         shell::MessageStyle::Warning},
        {"memo block size missing", replace("MEMO FILE BLOCK SIZE = 1024\n", ""), shell::kMsgBlockSizes,
         shell::MessageStyle::Warning},
    };
    for (const auto& c : cases) {
        testutil::TempDir dir;
        writeAll(dir / shell::kEngineSettingsFile, c.text);
        shell::ScriptedDialogs d;
        // Each broken setting stops the check with a single message of the expected style, and the
        // file is left exactly as it was.
        EXPECT_FALSE(shell::checkEngineConfiguration(dir.path(), d)) << c.what;
        ASSERT_EQ(d.messages.size(), 1u) << c.what;
        EXPECT_EQ(d.messages[0].text, c.message) << c.what;
        EXPECT_EQ(d.messages[0].style, c.style) << c.what;
        EXPECT_EQ(readAll(dir / shell::kEngineSettingsFile), c.text) << "nothing is written: " << c.what;
    }
    EXPECT_NE(std::string(shell::kMsgAliasMissing).find("ALIAS \"Gambetto\" absent"), std::string::npos);
}

TEST(EngineSettings, BrokenFileStopsTheStartNamingTheFile) {
    testutil::TempDir dir;
    // Text with no `=` in the aliases section makes the file unreadable. The message must name
    // both the file and the line of the fault.
    writeAll(dir / shell::kEngineSettingsFile, "[ALIASES]\nthis line has no equals sign\n");
    shell::ScriptedDialogs d;
    EXPECT_FALSE(shell::checkEngineConfiguration(dir.path(), d));
    ASSERT_EQ(d.messages.size(), 1u);
    EXPECT_NE(d.messages[0].text.find("engine.cfg"), std::string::npos);
    EXPECT_NE(d.messages[0].text.find("line 2"), std::string::npos);
}

TEST(ProgramVersion, FourNumbers) {
    const auto v = shell::GetProgramVersion();
    EXPECT_NO_THROW(shell::parseProgramVersion(v));
    // A version has exactly four dot-separated integers. The refused forms are: an empty text, too
    // few parts, too many parts, a letter, an empty part and a part that is too large.
    EXPECT_EQ(shell::parseProgramVersion("1.10.0.255"), (std::array<int, 4>{1, 10, 0, 255}));
    for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "1.a.3.4", "1..3.4", "1.2.3.70000"})
        EXPECT_THROW(shell::parseProgramVersion(bad), std::runtime_error) << bad;
    try {
        shell::parseProgramVersion("x");
    } catch (const std::runtime_error& e) {
        // The refusal message is the fixed French text, whatever language is set.
        EXPECT_STREQ(e.what(), "Les informations de version de sont pas inclues");
    }
}

TEST(VersionStamp, WriteThenCheckComparesAsText) {
    LanguageGuard lang;
    shell::Texts::setLanguage(shell::French);
    testutil::TempDir dir;
    auto f = dir / "T.DBF";
    writeAll(f, std::string(40, '\0'));
    EXPECT_EQ(shell::WriteVersionStamp(f, "1.9.0.0"), "1.9.0.0");
    const std::string bytes = readAll(f);
    EXPECT_EQ(bytes.substr(16, 4), std::string("\x01\x09\x00\x00", 4));
    EXPECT_EQ(bytes.size(), 40u);

    shell::ScriptedDialogs d;
    // 1.10.0.0 is below 1.9.0.0 as text: no message.
    EXPECT_EQ(shell::CheckVersionStamp(f, d, "1.10.0.0"), "1.9.0.0");
    EXPECT_TRUE(d.messages.empty());
    EXPECT_EQ(shell::CheckVersionStamp(f, d, "1.9.0.0"), "1.9.0.0");
    EXPECT_TRUE(d.messages.empty());
    // An older stamp is told in the current language.
    EXPECT_EQ(shell::CheckVersionStamp(f, d, "2.0.0.0"), "1.9.0.0");
    ASSERT_EQ(d.messages.size(), 1u);
    EXPECT_EQ(d.messages[0].text, "Ce fichier a été généré avec Gambetto version 1.9.0.0\nLa version actuelle est la 2.0.0.0");
    shell::Texts::setLanguage(shell::Dutch);
    shell::CheckVersionStamp(f, d, "2.0.0.0");
    ASSERT_EQ(d.messages.size(), 2u);
    EXPECT_EQ(d.messages[1].text, "Dit bestand werd gemaakt door versie 1.9.0.0 van Gambetto.\nDe huidige versie is 2.0.0.0");
    // The interclub files are compared by their callers.
    auto grids = dir / "GridsInt.DBF";
    writeAll(grids, std::string(40, '\0'));
    // For this file the stamp is only read and returned, and no message is added whatever its
    // value.
    EXPECT_EQ(shell::CheckVersionStamp(grids, d, "2.0.0.0"), "0.0.0.0");
    EXPECT_EQ(d.messages.size(), 2u);
    // A missing file is reported with std::runtime_error, not a message.
    EXPECT_THROW(shell::CheckVersionStamp(dir / "missing.DBF", d), std::runtime_error);
}
