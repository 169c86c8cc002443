// The start panel's OK sequence on a data root built with the engine, the pack procedure and the
// demo data root.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "common/temp_dir.h"
#include "dbase/index.h"
#include "dbase/layouts.h"
#include "dbase/table.h"
#include "dbase/paths.h"
#include "shell/app_context.h"
#include "shell/club_record.h"
#include "shell/demo_data.h"
#include "shell/pack_table.h"
#include "shell/start_sequence.h"
#include "shell/text_procs.h"
#include "shell/texts.h"

#include <set>

namespace {

using dbase::FieldDef;
using dbase::Value;

// Reads the whole file as raw bytes, so a test can compare a file byte for byte before and after a
// step that must leave it alone.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Overwrites one byte in place. Opening for both input and output keeps the rest of the file,
// where output alone would truncate it. The tests use offset 28 of the dBase header with value 1,
// which marks the table as having a production .MDX, so the start sequence sees a declared index
// whose file is absent.
void setHeaderByte(const std::filesystem::path& p, long offset, char value) {
    std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(offset);
    f.put(value);
}

// A player file as the federation sends it, without its .MDX (and the header still saying it has one).
void makePlayerFileWithoutIndex(const std::filesystem::path& root) {
    std::filesystem::create_directories(root / "VERU");
    auto path = root / "VERU/PLAYER.DBF";
    {
        // Created with fields only and no tags, so no .MDX is written; the inner scope closes the
        // table before its header is patched below.
        auto t = dbase::Table::create(path, dbase::layouts::federationPlayers().fields);
        const std::tuple<int, const char*, int, int> rows[] = {
            {12345, "PEETERS, Jan", 1850, 601}, {20001, "DUBOIS, Marie", 2100, 112}, {15000, "AERTS, Luc", 1500, 601}};
        for (const auto& [mat, name, elo, club] : rows) {
            auto r = t->newRecord();
            r.set("MATRICULE", Value::number(mat));
            r.set("NOM_PRENOM", Value::text(name));
            r.set("ELO_CALCUL", Value::number(elo));
            r.set("CLUB", Value::number(club));
            t->append(r);
        }
    }
    // Patched only after the table's scope has ended, once the file is no longer held open by it.
    setHeaderByte(path, 28, 1);
}

// Six FIDE-style fields. When asked, the fifth is numeric, which is the layout the sequence
// accepts and renames to ELO; otherwise it is character, a layout it refuses (see the tests
// below).
std::vector<FieldDef> fideFields(bool fifthNumeric) {
    return {FieldDef::numeric("ID_NUMBER", 10), FieldDef::character("NAME", 30), FieldDef::character("TITLE", 3),
            FieldDef::character("COUNTRY", 3),
            fifthNumeric ? FieldDef::numeric("RTG_0907", 4) : FieldDef::character("FLAG", 4),
            FieldDef::numeric("GAMES", 4)};
}

// Writes one record with only the ID and name set. The header byte is left as created, so a test
// that wants a declared index sets byte 28 itself.
void makeFideFile(const std::filesystem::path& root, bool fifthNumeric) {
    std::filesystem::create_directories(root / "FIDE");
    auto t = dbase::Table::create(root / "FIDE/FIDE.DBF", fideFields(fifthNumeric));
    auto r = t->newRecord();
    r.set("ID_NUMBER", Value::number(4600002));
    r.set("NAME", Value::text("Smith, John"));
    t->append(r);
}

// Record numbers in the order of the named tag; index() is dereferenced, so the table must have
// its .MDX.
std::vector<uint32_t> order(const dbase::Table& t, const char* tag) { return t.index()->orderedRecnos(tag); }

// Each test gets a fresh temporary data root. The display language is global, so it is saved when
// the fixture is built and restored on tear-down; otherwise a test that switches language would
// change the texts that later tests expect.
struct Fixture : ::testing::Test {
    testutil::TempDir dir;
    shell::AppContext ctx;
    shell::ScriptedDialogs d;
    int savedLanguage = shell::Texts::language();
    void SetUp() override { ctx.dataRoot = dir.path(); }
    void TearDown() override { shell::Texts::setLanguage(savedLanguage); }
};

using OkSequence = Fixture;

}  // namespace

TEST_F(OkSequence, RebuildsMissingPlayerIndexWithDescendingRatingTag) {
    makePlayerFileWithoutIndex(dir.path());
    auto files = shell::runOkSequence(ctx, d, {2024, 9, 14});
    EXPECT_TRUE(files.player);
    EXPECT_FALSE(files.fide);
    EXPECT_FALSE(files.ffe);
    EXPECT_FALSE(files.zazo);
    EXPECT_EQ(ctx.today, (dbase::Date{2024, 9, 14}));
    EXPECT_TRUE(ctx.clubCheckPending);
    EXPECT_TRUE(ctx.ratings.filled);
    // Only the player file needed indexing, so exactly one work status is shown. It is in French
    // because this test sets no language.
    ASSERT_EQ(d.workStatuses, std::vector<std::string>{"Indexation du fichier \"PLAYER\" en cours ..."});
    // Every work dialog opened during the sequence has been closed again.
    EXPECT_EQ(d.openWork, 0);
    // The last progress report is step 4 of 4, so the bar ends full.
    EXPECT_EQ(d.progressSteps.back(), std::make_pair(4, 4));
    ASSERT_TRUE(std::filesystem::exists(dir / "VERU/PLAYER.MDX"));

    auto t = dbase::Table::open(dir / "VERU/PLAYER.DBF");
    ASSERT_NE(t->index(), nullptr);
    EXPECT_EQ(t->tags(), shell::playerFileTags());
    // The ELO values are 1850, 2100 and 1500 in records 1 to 3, so descending order gives 2, 1, 3.
    EXPECT_EQ(order(*t, "ELO_CALCUL"), (std::vector<uint32_t>{2, 1, 3}));
    // AERTS (3), DUBOIS (2), PEETERS (1) in ascending name order.
    EXPECT_EQ(order(*t, "NOM_PRENOM"), (std::vector<uint32_t>{3, 2, 1}));
    // Numbers 12345 (1), 15000 (3), 20001 (2) in ascending order.
    EXPECT_EQ(order(*t, "MATRICULE"), (std::vector<uint32_t>{1, 3, 2}));
    // The FFE file is missing: its message names the download address; nothing else is told.
    ASSERT_EQ(d.messages.size(), 1u);
    // rfind at position 0 tests that the text starts with this prefix; the address between the
    // brackets is not checked.
    EXPECT_EQ(d.messages[0].text.rfind("Le fichier \"Data.mdb\" téléchargeable à partir du site de la FFE ( ", 0), 0u);
    EXPECT_NE(d.messages[0].text.find(" ) doit être présent dans le répertoire FFE."), std::string::npos);
}

TEST_F(OkSequence, PresentIndexIsLeftAloneAndOtherFilesEnableTheirMenus) {
    makePlayerFileWithoutIndex(dir.path());
    // The first run builds PLAYER.MDX. Its bytes are kept to show that the second run does not
    // rebuild it.
    shell::runOkSequence(ctx, d, {2024, 9, 14});
    const std::string mdx = readAll(dir / "VERU/PLAYER.MDX");
    std::filesystem::create_directories(dir / "FFE");
    std::ofstream(dir / "FFE/DATA.MDB") << "x";  // names match in any case
    std::filesystem::create_directories(dir / "VERU/ZAZO");
    std::ofstream(dir / "VERU/ZAZO/ZAZO.DBF") << "x";
    shell::ScriptedDialogs again;
    // A fresh dialog recorder, so the statuses and messages checked below come only from this
    // second run.
    auto files = shell::runOkSequence(ctx, again, {2024, 9, 15});
    EXPECT_TRUE(again.workStatuses.empty());
    EXPECT_TRUE(again.messages.empty());
    EXPECT_EQ(readAll(dir / "VERU/PLAYER.MDX"), mdx);
    EXPECT_TRUE(files.ffe);
    EXPECT_FALSE(files.zazo);  // the member file needs its index too
    std::ofstream(dir / "VERU/ZAZO/ZAZO.MDX") << "x";
    // With both ZAZO.DBF and ZAZO.MDX present, the member menu is enabled. The recorder is reused
    // because only the returned flags are checked.
    EXPECT_TRUE(shell::runOkSequence(ctx, again, {2024, 9, 15}).zazo);
}

TEST_F(OkSequence, MissingPlayerFileIsToldInTheUsersLanguage) {
    shell::Texts::setLanguage(shell::Dutch);
    // No file exists at all. Only the player file and the FFE file are reported; the missing FIDE
    // and ZAZO files raise no message.
    auto files = shell::runOkSequence(ctx, d, {2024, 1, 1});
    EXPECT_FALSE(files.player);
    ASSERT_EQ(d.messages.size(), 2u);
    EXPECT_EQ(d.messages[0].text, "Het bestand \"PLAYER.DBF\" moet aanwezig zijn in de directory VERU.");
    // The Dutch FFE text puts the directory before the bracketed address, unlike the French text
    // in the first test.
    EXPECT_EQ(d.messages[1].text.rfind("Het bestand \"Data.mdb\" moet aanwezig zijn in de directory FFE ( ", 0), 0u);
}

TEST_F(OkSequence, ChecklistIndexesAreRebuilt) {
    std::filesystem::create_directories(dir / "VERU");
    // One name is in upper case and one in mixed case, and both are found. Each status names the
    // file as ChckListNew or ChckListOld whatever its case on disk. The tables are created without
    // tags, so each one needs its index built.
    for (const char* name : {"VERU/CHCKLISTNEW.DBF", "VERU/ChckListOld.DBF"})
        dbase::Table::create(dir / name, {FieldDef::numeric("JOUEUR", 6), FieldDef::numeric("NBR", 4)});
    shell::runOkSequence(ctx, d, {2024, 1, 1});
    // New is indexed before Old.
    EXPECT_EQ(d.workStatuses, (std::vector<std::string>{"Indexation du fichier \"ChckListNew\" en cours ...",
                                                        "Indexation du fichier \"ChckListOld\" en cours ..."}));
    EXPECT_EQ(dbase::Table::open(dir / "VERU/CHCKLISTNEW.DBF")->tags(), shell::checklistTags());
    EXPECT_EQ(dbase::Table::open(dir / "VERU/ChckListOld.DBF")->tags(), shell::checklistTags());
}

TEST_F(OkSequence, FideFileGetsItsFifthFieldNamedEloThenIndexed) {
    makeFideFile(dir.path(), true);
    // Declares an index that does not exist, so the sequence must build it.
    setHeaderByte(dir / "FIDE/FIDE.DBF", 28, 1);
    auto files = shell::runOkSequence(ctx, d, {2024, 1, 1});
    EXPECT_TRUE(files.fide);
    EXPECT_EQ(d.workStatuses, std::vector<std::string>{"Indexation du fichier classement FIDE en cours ..."});
    auto t = dbase::Table::open(dir / "FIDE/FIDE.DBF");
    // The fifth field, created as RTG_0907, is renamed ELO and stays numeric; the record read
    // below shows that the data survives the rename.
    EXPECT_EQ(t->fields()[4].name, "ELO");
    EXPECT_EQ(t->fields()[4].type, dbase::FieldType::Numeric);
    EXPECT_EQ(t->tags(), shell::fideFileTags());
    EXPECT_EQ(t->read(1).get("NAME").asText(), "Smith, John");
    const std::string bytes = readAll(dir / "FIDE/FIDE.DBF");
    // A dBase header takes 32 bytes and each field descriptor 32 more, so the fifth descriptor
    // starts at 32 + 4 × 32 = 160. Its name area is zero-padded, so ELO is followed by seven NULs.
    EXPECT_EQ(bytes.substr(160, 10), std::string("ELO\0\0\0\0\0\0\0", 10));
}

TEST_F(OkSequence, FideFileOfAnotherLayoutIsRefusedAndLeftUntouched) {
    makeFideFile(dir.path(), false);
    const std::string before = readAll(dir / "FIDE/FIDE.DBF");
    auto files = shell::runOkSequence(ctx, d, {2024, 1, 1});
    // The file still counts as present even though it was refused.
    EXPECT_TRUE(files.fide);
    // Not renamed, not re-flagged and not indexed.
    EXPECT_EQ(readAll(dir / "FIDE/FIDE.DBF"), before);
    EXPECT_FALSE(std::filesystem::exists(dir / "FIDE/FIDE.MDX"));
    EXPECT_EQ(d.openWork, 0);
    bool told = false;
    for (const auto& m : d.messages)
        told |= m.style == shell::MessageStyle::Error && m.text.find("FIDE.DBF") != std::string::npos;
    EXPECT_TRUE(told);

    // A file of fewer than five fields is refused the same way.
    testutil::TempDir other;
    std::filesystem::create_directories(other / "FIDE");
    // Only two fields, so there is no fifth field to check or rename.
    dbase::Table::create(other / "FIDE/FIDE.DBF", {FieldDef::numeric("ID_NUMBER", 10), FieldDef::character("NAME", 30)});
    shell::ScriptedDialogs d2;
    // Called directly rather than through the sequence; false means that no index was built.
    EXPECT_FALSE(shell::rebuildMissingIndex(other / "FIDE/FIDE.DBF", shell::fideFileTags(), "", d2, true));
    EXPECT_FALSE(std::filesystem::exists(other / "FIDE/FIDE.MDX"));
}

TEST_F(OkSequence, EngineErrorStopsTheSequence) {
    // A FIDE file without the NAME field: the tag cannot be built; the error reaches the caller.
    std::filesystem::create_directories(dir / "FIDE");
    // The fifth field R is numeric, so the layout passes the fifth-field test; the failure comes
    // only from the tag that needs NAME.
    dbase::Table::create(dir / "FIDE/FIDE.DBF",
                         {FieldDef::numeric("ID_NUMBER", 10), FieldDef::character("SURNAME", 30),
                          FieldDef::character("A", 1), FieldDef::character("B", 1), FieldDef::numeric("R", 4)});
    // The exception from the engine propagates out of the sequence.
    EXPECT_ANY_THROW(shell::runOkSequence(ctx, d, {2024, 1, 1}));
    // The work dialog is closed even on the exception path.
    EXPECT_EQ(d.openWork, 0);
    // The ratings were not filled, so the sequence stopped before that step.
    EXPECT_FALSE(ctx.ratings.filled);
}

TEST(ClubCheck, IncompleteRecords) {
    shell::AppContext ctx;
    ctx.clubFilePresent = true;
    ctx.club.number = 601;
    ctx.club.designation = "Club";
    ctx.club.dtName = "DT";
    // The club file is present and the number, designation and director name are all set, so no
    // check is needed.
    EXPECT_FALSE(shell::clubCheckNeeded(ctx));
    // Each call copies the complete context and changes one thing in it, so each line below shows
    // that one condition alone is enough to require the check.
    auto with = [&](auto change) {
        shell::AppContext c = ctx;
        change(c);
        return shell::clubCheckNeeded(c);
    };
    EXPECT_TRUE(with([](shell::AppContext& c) { c.clubFilePresent = false; }));
    EXPECT_TRUE(with([](shell::AppContext& c) { c.club.number = 0; }));
    EXPECT_TRUE(with([](shell::AppContext& c) { c.club.designation.clear(); }));
    EXPECT_TRUE(with([](shell::AppContext& c) { c.club.dtName.clear(); }));
}

TEST(PackTable, RemovesDeletedRowsAndStaysExclusive) {
    std::unique_ptr<dbase::Table> none;
    try {
        // An empty pointer must raise this exact message rather than be dereferenced.
        shell::PackTable(none);
        // Reached only if no exception was thrown.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Table must be opened to pack");
    }

    testutil::TempDir dir;
    auto path = dir / "T.DBF";
    {
        // Created with one tag on N, so that the index rebuild after packing can be checked.
        auto t = dbase::Table::create(path, {FieldDef::numeric("N", 4)}, {{"N", "N", false, false}});
        for (int i = 1; i <= 4; ++i) {
            auto r = t->newRecord();
            r.set("N", Value::number(i));
            t->append(r);
        }
        // Marks record 2 (N = 2) as deleted. The scope then ends and closes the table before it is
        // reopened.
        t->setDeleted(2, true);
    }
    auto t = dbase::Table::open(path);
    // Takes the pointer by reference. Afterwards it is still non-null and the table is held
    // exclusively.
    shell::PackTable(t);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->isExclusive());
    EXPECT_EQ(t->recordCount(), 3u);
    // With record 2 removed, the old record 3 (N = 3) moves to position 2.
    EXPECT_EQ(t->read(2).get("N").asNumber(), 3);
    // The tag was rebuilt and holds only the three remaining records.
    EXPECT_EQ(t->index()->orderedRecnos("N").size(), 3u);
}

TEST(PackTable, RefusedExclusiveOpenKeepsTheTableOpen) {
    testutil::TempDir dir;
    auto path = dir / "T.DBF";
    dbase::Table::create(path, {FieldDef::numeric("N", 4)});
    auto mine = dbase::Table::open(path);
    // A second open of the same file blocks the exclusive reopen that packing needs.
    auto other = dbase::Table::open(path);  // another window holds it open
    EXPECT_ANY_THROW(shell::PackTable(mine));
    // On refusal, the caller's table stays open in its shared mode instead of being lost.
    ASSERT_TRUE(mine);
    EXPECT_FALSE(mine->isExclusive());
}

TEST(DemoDataRoot, FolderTreeClubRecordAndPlayerFile) {
    testutil::TempDir dir;
    // {400, 601} gives 400 players and club 601, as checked below.
    shell::makeDemoDataRoot(dir / "demo", {400, 601});
    for (const char* f : shell::dataRootFolders()) EXPECT_TRUE(std::filesystem::is_directory(dir / "demo" / f)) << f;

    shell::AppContext ctx;
    // Loads the demo's club file into the context.
    ctx.load(dir / "demo");
    EXPECT_TRUE(ctx.clubFilePresent);
    EXPECT_TRUE(ctx.club.complete());
    EXPECT_EQ(ctx.club.number, 601);

    auto t = dbase::Table::open(dir / "demo/VERU/PLAYER.DBF");
    EXPECT_EQ(t->recordCount(), 400u);
    EXPECT_EQ(t->tags(), shell::playerFileTags());
    // The sets keep distinct values, so their sizes count distinct clubs and distinct numbers.
    std::set<double> clubs, numbers;
    for (uint32_t r = 1; r <= t->recordCount(); ++r) {
        auto rec = t->read(r);
        clubs.insert(rec.get("CLUB").asNumber());
        numbers.insert(rec.get("MATRICULE").asNumber());
        EXPECT_NE(rec.get("NOM_PRENOM").asText().find(", "), std::string::npos);
    }
    EXPECT_GT(clubs.size(), 10u);
    EXPECT_EQ(numbers.size(), 400u);  // federation numbers are unique
    auto elo = t->index()->orderedRecnos("ELO_CALCUL");
    // The first record in ELO_CALCUL order rates at least as high as the last, so the tag runs in
    // descending order.
    EXPECT_GE(t->read(elo.front()).get("ELO_CALCUL").asNumber(), t->read(elo.back()).get("ELO_CALCUL").asNumber());

    shell::ClubDirectoryEntry e;
    ASSERT_TRUE(shell::LoadClubDirectory(dir / "demo", "601", e));
    // The directory title for the demo club is its designation followed by its abbreviation in
    // brackets.
    EXPECT_EQ(e.title, ctx.club.designation + " - (" + ctx.club.abbreviation + ")");

    // Deterministic, and an existing folder with content is refused.
    shell::makeDemoDataRoot(dir / "again", {400, 601});
    // The first 32 bytes are the dBase header, which holds the date of the last update, so only
    // what follows is compared. Two builds with the same options give the same fields and records.
    EXPECT_EQ(readAll(dir / "again/VERU/PLAYER.DBF").substr(32), readAll(dir / "demo/VERU/PLAYER.DBF").substr(32));
    // The demo folder already has content, so building there again throws.
    EXPECT_THROW(shell::makeDemoDataRoot(dir / "demo"), std::runtime_error);
}

TEST(ClubCheck, OneRuleForTheDialogTheStartAndTheCommandLine) {
    shell::ClubRecord c;
    c.designation = "Club";
    c.dtName = "DT";
    // Numbers 0 and 99 are incomplete while 100 and 601 are complete, so a club number must be at
    // least 100 once the designation and director name are set.
    for (auto [number, complete] : {std::pair{0, false}, std::pair{99, false}, std::pair{100, true}, std::pair{601, true}}) {
        c.number = number;
        EXPECT_EQ(c.complete(), complete) << number;
    }
    // The command line refuses to write files for a club record the dialog would not accept.
    testutil::TempDir dir;
    shell::makeDemoDataRoot(dir / "demo", {400, 601});
    auto record = shell::readClubFile(dbase::resolvePath(dir / "demo", shell::kClubFileName));
    ASSERT_TRUE(record);
    // 42 is below 100, so the record is no longer complete.
    record->number = 42;
    shell::writeClubFile(dbase::resolvePath(dir / "demo", shell::kClubFileName), *record);
    // 2>&1 merges the tool's error output into out, so the refusal text can be searched for.
    auto out = testutil::run(std::string(GAMBETTO_CLI) + " --root " + testutil::quote(dir / "demo") + " send-24l --name X 2>&1");
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.out.find("club number above 99"), std::string::npos) << out.out;
}
