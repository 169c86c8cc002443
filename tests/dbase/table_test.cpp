// The table layer: values of every type, memos, code page, damaged files, locks, pack, header bytes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "common/temp_dir.h"
#include "dbase/dataset.h"
#include "dbase/error.h"
#include "dbase/table.h"

using namespace dbase;
using testutil::TempDir;

namespace {

// One field of each kind; the numeric and floating fields also vary in width and decimals.
std::vector<FieldDef> everyType() {
    return {FieldDef::character("NAME", 20), FieldDef::numeric("ELO", 4), FieldDef::numeric("POINTS", 5, 1),
            FieldDef::floating("RATIO", 12, 4), FieldDef::date("BORN"), FieldDef::logical("ACTIVE"),
            FieldDef::memo("NOTE")};
}

// Two upper-case hex digits per byte; buf holds both digits and the terminator, and the caller
// keeps off + n within the string.
std::string hexOf(const std::string& bytes, size_t off, size_t n) {
    std::string s;
    char buf[4];
    for (size_t i = off; i < off + n; ++i) {
        std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(bytes[i]));
        s += buf;
    }
    return s;
}

}  // namespace

TEST(Table, EveryTypeRoundTripsWithNullsLongMemosAndAccents) {
    TempDir dir;
    std::string longMemo;
    // 3000 lines, each with accented characters and CRLF, make a memo that spans many memo blocks.
    for (int i = 0; i < 3000; ++i) longMemo += "ligne " + std::to_string(i) + " é½\r\n";
    {
        auto t = Table::create(dir / "T.DBF", everyType());
        Record r = t->newRecord();
        r.set("NAME", Value::text("Müller, Zoë ½"));
        r.set("ELO", Value::number(1850));
        r.set("POINTS", Value::number(-2.5));
        r.set("RATIO", Value::number(3.1416));
        r.set("BORN", Value::date({1960, 10, 7}));
        r.set("ACTIVE", Value::logical(true));
        r.set("NOTE", Value::text(longMemo));
        EXPECT_EQ(t->append(r), 1u);
        Record blank = t->newRecord();  // every field left null
        EXPECT_EQ(t->append(blank), 2u);
        Record zero = t->newRecord();
        // Row 3 holds an empty text, 0 and false, which must read back as values, not as nulls.
        zero.set("NAME", Value::text(""));
        zero.set("ELO", Value::number(0));
        zero.set("ACTIVE", Value::logical(false));
        zero.set("NOTE", Value::text("court"));
        t->append(zero);
    }
    auto t = Table::open(dir / "t.dbf");  // names are matched case-insensitively
    ASSERT_EQ(t->recordCount(), 3u);
    EXPECT_EQ(t->versionByte(), 0x8B);
    EXPECT_EQ(t->languageId(), 0x0E);
    Record r = t->read(1);
    EXPECT_EQ(r.get("NAME").asText(), "Müller, Zoë ½");
    EXPECT_EQ(r.get("ELO").asNumber(), 1850);
    EXPECT_EQ(r.get("POINTS").asNumber(), -2.5);
    EXPECT_DOUBLE_EQ(r.get("RATIO").asNumber(), 3.1416);
    EXPECT_EQ(r.get("BORN").asDate(), (Date{1960, 10, 7}));
    EXPECT_TRUE(r.get("ACTIVE").asLogical());
    EXPECT_EQ(r.get("NOTE").asText(), longMemo);
    Record b = t->read(2);
    // A blank row reads every non-character field as null, while its character field reads as an
    // empty string.
    for (const char* f : {"ELO", "POINTS", "RATIO", "BORN", "ACTIVE", "NOTE"}) EXPECT_TRUE(b.get(f).isNull()) << f;
    EXPECT_EQ(b.get("NAME").asText(), "");
    Record z = t->read(3);
    EXPECT_FALSE(z.get("ELO").isNull());
    EXPECT_EQ(z.get("ELO").asNumber(), 0);
    EXPECT_FALSE(z.get("ACTIVE").asLogical());
    EXPECT_EQ(z.get("NOTE").asText(), "court");
    // No warnings: every value above was read back without repair.
    EXPECT_TRUE(t->warnings().empty());
}

TEST(Table, BytesOnDiskFollowTheDbaseLayout) {
    TempDir dir;
    {
        auto t = Table::create(dir / "L.DBF", {FieldDef::character("NOM", 5), FieldDef::numeric("ELO", 4),
                                               FieldDef::numeric("PTS", 5, 2), FieldDef::date("D"), FieldDef::memo("M")});
        Record r = t->newRecord();
        r.set("NOM", Value::text("é"));
        r.set("ELO", Value::number(-3));
        r.set("PTS", Value::number(0.5));
        r.set("D", Value::date({2024, 7, 28}));
        r.set("M", Value::text("abc"));
        t->append(r);
    }
    std::string dbf = testutil::readFile(dir / "L.DBF");
    // 193 bytes: the 32-byte file header, one 32-byte descriptor for each of the five fields, and
    // one terminator byte, checked as 0x0D below.
    const size_t hdr = 32 + 32 * 5 + 1;
    // One record is a one-byte delete flag plus 5+4+5+8+10 = 33 bytes, and a single 0x1A byte ends
    // the file: 193 + 33 + 1 = 227 bytes.
    ASSERT_EQ(dbf.size(), hdr + 1 + 5 + 4 + 5 + 8 + 10 + 1);
    EXPECT_EQ(static_cast<unsigned char>(dbf[hdr - 1]), 0x0D);
    EXPECT_EQ(static_cast<unsigned char>(dbf.back()), 0x1A);
    // The flag is a space, é is stored as the single byte 0x82 padded to width 5, numbers are
    // right-aligned (" 0.50" keeps both decimals), the date is YYYYMMDD, and the memo field holds
    // block 1 as ten zero-padded digits.
    EXPECT_EQ(dbf.substr(hdr, 1 + 5 + 4 + 5 + 8 + 10), std::string(" \x82    ") + "  -3" + " 0.50" + "20240728" + "0000000001");
    std::string dbt = testutil::readFile(dir / "L.DBT");
    // Two 1024-byte blocks: the memo header and the one block holding "abc".
    ASSERT_EQ(dbt.size(), 2048u);
    EXPECT_EQ(hexOf(dbt, 0, 4), "02000000");      // next free block
    EXPECT_EQ(hexOf(dbt, 16, 6), "000002010004");  // dBase IV's bytes, block size 1024
    // The memo block starts with eight bytes, checked as they are; the text follows at byte 1032.
    EXPECT_EQ(hexOf(dbt, 1024, 8), "FFFF08000B000000");
    EXPECT_EQ(dbt.substr(1032, 3), "abc");
}

TEST(Table, NumbersThatDoNotFitAreRefusedNotCut) {
    TempDir dir;
    auto t = Table::create(dir / "N.DBF", {FieldDef::numeric("ELO", 4), FieldDef::numeric("P", 4, 1), FieldDef::character("C", 3)});
    Record r = t->newRecord();
    // 12345 and -1000 each need five characters, one more than ELO's width of 4.
    EXPECT_THROW(r.set("ELO", Value::number(12345)), Error);
    EXPECT_THROW(r.set("ELO", Value::number(-1000)), Error);
    EXPECT_THROW(r.set("P", Value::number(100)), Error);  // "100.0" needs 5
    // 99.94 rounds to one decimal as "99.9", which fits in 4 characters.
    EXPECT_NO_THROW(r.set("P", Value::number(99.94)));
    EXPECT_EQ(r.get("P").asNumber(), 99.9);
    // A text is refused for a numeric field, even when it holds digits.
    EXPECT_THROW(r.set("ELO", Value::text("12")), Error);
    r.set("C", Value::text("ABCDEF"));  // texts are cut to the field, as dBase does
    EXPECT_EQ(r.get("C").asText(), "ABC");
    // The error text must name the field that did not fit.
    try {
        r.set("ELO", Value::number(99999));
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("ELO"), std::string::npos);
    }
}

TEST(Table, EditDeleteRecallAndPack) {
    TempDir dir;
    auto t = Table::create(dir / "P.DBF", {FieldDef::numeric("N", 3), FieldDef::memo("M")});
    for (int i = 1; i <= 5; ++i) {
        Record r = t->newRecord();
        r.set("N", Value::number(i));
        r.set("M", Value::text("memo " + std::to_string(i)));
        t->append(r);
    }
    // Row 2 gets a new number and a 3000-character memo; rows 1 and 5 end up deleted, and row 4 is
    // deleted and then recalled.
    Record r = t->read(2);
    r.set("N", Value::number(20));
    r.set("M", Value::text(std::string(3000, 'x')));  // a longer memo moves to new blocks
    t->update(2, r);
    t->setDeleted(1, true);
    t->setDeleted(4, true);
    t->setDeleted(4, false);  // recall
    t->setDeleted(5, true);
    EXPECT_TRUE(t->isDeleted(1));
    EXPECT_FALSE(t->isDeleted(4));
    t->pack();
    // Rows 2, 3 and 4 survive and become rows 1, 2 and 3, keeping their memos.
    ASSERT_EQ(t->recordCount(), 3u);
    EXPECT_EQ(t->read(1).get("N").asNumber(), 20);
    EXPECT_EQ(t->read(1).get("M").asText(), std::string(3000, 'x'));
    EXPECT_EQ(t->read(2).get("M").asText(), "memo 3");
    EXPECT_EQ(t->read(3).get("N").asNumber(), 4);
    // The pack leaves no temporary file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "P.DBF.tmp~"));
}

TEST(Table, PackNeedsAnExclusiveOpen) {
    TempDir dir;
    Table::create(dir / "S.DBF", {FieldDef::numeric("N", 3)});
    // Create leaves no handle open, so this shared opener is the only one, and pack still refuses
    // it.
    auto t = Table::open(dir / "S.DBF", {OpenMode::Shared, false});
    EXPECT_THROW(t->pack(), Error);
}

TEST(Table, HeaderBytesTheEngineDoesNotOwnArePreserved) {
    TempDir dir;
    Table::create(dir / "H.DBF", {FieldDef::numeric("N", 3)});
    {
        // Another program's bytes in the reserved area (12-15, 20-27, 30-31).
        std::string bytes = testutil::readFile(dir / "H.DBF");
        // Each byte gets 0x40 plus its offset, for example byte 12 becomes 0x4C, so a byte that
        // was moved or cleared shows up.
        for (int i : {12, 13, 14, 15, 20, 21, 27, 30, 31}) bytes[i] = static_cast<char>(0x40 + i);
        testutil::writeFile(dir / "H.DBF", bytes);
    }
    {
        auto t = Table::open(dir / "H.DBF");
        // The stamp is written to bytes 16-19 and must read back as 010A0003.
        t->setVersionStamp({1, 10, 0, 3});
        Record r = t->newRecord();
        r.set("N", Value::number(7));
        t->append(r);
        t->setDeleted(1, true);
    }
    std::string bytes = testutil::readFile(dir / "H.DBF");
    for (int i : {12, 13, 14, 15, 20, 21, 27, 30, 31}) EXPECT_EQ(bytes[i], static_cast<char>(0x40 + i)) << i;
    EXPECT_EQ(hexOf(bytes, 16, 4), "010A0003");
    // Byte 28 stays 0, the value that the production-index-flag test below sets to 1.
    EXPECT_EQ(bytes[28], 0);
    auto t = Table::open(dir / "H.DBF");
    EXPECT_EQ(t->versionStamp(), (std::array<uint8_t, 4>{1, 10, 0, 3}));
    EXPECT_EQ(t->recordCount(), 1u);
}

TEST(Table, ExclusiveOpenIsRefusedToASecondOpener) {
    TempDir dir;
    Table::create(dir / "X.DBF", {FieldDef::numeric("N", 3)});
    auto first = Table::open(dir / "X.DBF", {OpenMode::Exclusive, false});
    // The exclusive holder refuses both a second exclusive opener and a read-only shared one in
    // this process.
    EXPECT_THROW(Table::open(dir / "X.DBF", {OpenMode::Exclusive, false}), Error);
    EXPECT_THROW(Table::open(dir / "X.DBF", {OpenMode::Shared, true}), Error);
    // Another process is refused too, and changes nothing.
    std::string before = testutil::readFile(dir / "X.DBF");
    // The child exits 3 if the exclusive open is refused and 0 if it opens, so the parent can tell
    // the two apart by the exit code.
    pid_t pid = fork();
    if (pid == 0) {
        try {
            auto t = Table::open(dir / "X.DBF", {OpenMode::Exclusive, false});
            _exit(0);
        } catch (const Error&) {
            _exit(3);
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 3);
    // The refused open must leave the table's bytes as they were.
    EXPECT_EQ(testutil::readFile(dir / "X.DBF"), before);
    first.reset();
    // Once the first handle is released, an exclusive open works again.
    EXPECT_NO_THROW(Table::open(dir / "X.DBF", {OpenMode::Exclusive, false}));
}

TEST(Table, SharedOpenersSeeEachOthersRows) {
    TempDir dir;
    Table::create(dir / "S.DBF", {FieldDef::numeric("N", 3)});
    auto a = Table::open(dir / "S.DBF");
    auto b = Table::open(dir / "S.DBF");
    Record r = a->newRecord();
    r.set("N", Value::number(1));
    a->append(r);
    r.set("N", Value::number(2));
    // b appends as row 2, after the row that a added.
    b->append(r);  // appended after a's row, not over it
    EXPECT_EQ(a->recordCount(), 2u);
    EXPECT_EQ(a->read(2).get("N").asNumber(), 2);
    EXPECT_EQ(b->read(1).get("N").asNumber(), 1);
}

TEST(Table, UnknownFieldTypesAreNamedInTheError) {
    TempDir dir;
    Table::create(dir / "U.DBF", {FieldDef::numeric("N", 3), FieldDef::character("PIC", 10)});
    std::string bytes = testutil::readFile(dir / "U.DBF");
    // Descriptors start at byte 32 and are 32 bytes each; byte 11 of the second one (byte 75)
    // holds its type, set here to a letter the reader does not accept.
    bytes[64 + 11] = 'B';  // second descriptor's type
    testutil::writeFile(dir / "U.DBF", bytes);
    try {
        Table::open(dir / "U.DBF");
        FAIL();
    } catch (const Error& e) {
        std::string what = e.what();
        // The error must name both the file and the field.
        EXPECT_NE(what.find("U.DBF"), std::string::npos) << what;
        EXPECT_NE(what.find("PIC"), std::string::npos) << what;
    }
}

// Each damaged file must give a clear error naming the file (or, for one bad value, a null and a
// warning), never a crash or a read outside the file.
TEST(Table, DamagedFiles) {
    TempDir dir;
    {
        auto t = Table::create(dir / "GOOD.DBF", {FieldDef::character("C", 4), FieldDef::numeric("N", 4), FieldDef::memo("M")});
        Record r = t->newRecord();
        r.set("C", Value::text("ab"));
        r.set("N", Value::number(12));
        r.set("M", Value::text("memo"));
        t->append(r);
        t->append(r);
    }
    const std::string good = testutil::readFile(dir / "GOOD.DBF");
    const std::string goodDbt = testutil::readFile(dir / "GOOD.DBT");
    // 129 bytes: header, three descriptors and terminator. Each record is a flag, C (4), N (4) and
    // M (10), so N starts at hdr+1+4 and M at hdr+1+8.
    const size_t hdr = 32 + 3 * 32 + 1;
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        bool opens;  // true: opens, the bad value reads as null with a warning
    };
    // Six cases break the header and must refuse to open; two damage one value in row 1 and must
    // open with that value read as null.
    std::vector<Case> cases = {
        {"truncated header", [](std::string& b) { b.resize(20); }, false},
        {"header length past the file", [](std::string& b) { b[8] = '\xFF'; b[9] = '\x7F'; }, false},
        {"descriptors past the header length", [hdr](std::string& b) { b[hdr - 1] = 'X'; }, false},
        {"record length not matching the fields", [](std::string& b) { b[10] = 40; }, false},
        {"count beyond the file size", [](std::string& b) { b[4] = 50; }, false},
        {"not a dBase file", [](std::string& b) { b[0] = 0x30; }, false},
        {"garbage in a numeric field", [hdr](std::string& b) { b.replace(hdr + 1 + 4, 4, "1x2?"); }, true},
        {"memo pointer past the memo file", [hdr](std::string& b) { b.replace(hdr + 1 + 8, 10, "0000009999"); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        c.damage(bytes);
        // The old copy is removed first, so each case starts from the good bytes.
        std::filesystem::remove(dir / "BAD.DBF");
        testutil::writeFile(dir / "BAD.DBF", bytes);
        // Each case gets a fresh memo file, so a memo case cannot leave damage for the next one.
        testutil::writeFile(dir / "BAD.DBT", goodDbt);
        if (!c.opens) {
            try {
                Table::open(dir / "BAD.DBF");
                ADD_FAILURE() << "opened";
            } catch (const Error& e) {
                EXPECT_NE(std::string(e.what()).find("BAD.DBF"), std::string::npos) << e.what();
            }
            continue;
        }
        auto t = Table::open(dir / "BAD.DBF");
        Record r = t->read(1);
        // Either N or M is null, depending on which field this case damaged.
        EXPECT_TRUE(r.get("N").isNull() || r.get("M").isNull());
        EXPECT_FALSE(t->warnings().empty());
        // Only row 1's bytes were changed, so row 2 must read as written.
        EXPECT_EQ(t->read(2).get("N").asNumber(), 12);  // the other row is intact
    }
    // A missing memo file.
    std::filesystem::remove(dir / "BAD.DBT");
    testutil::writeFile(dir / "BAD.DBF", good);
    // The table has a memo field, so opening without its memo file is an error.
    EXPECT_THROW(Table::open(dir / "BAD.DBF"), Error);
}

TEST(Table, ProductionIndexFlagWithoutTheIndexFileIsAnError) {
    TempDir dir;
    Table::create(dir / "I.DBF", {FieldDef::numeric("N", 3)});
    std::string bytes = testutil::readFile(dir / "I.DBF");
    // No index file was created for this table, so setting byte 28 makes open look for an index
    // that does not exist.
    bytes[28] = 1;
    testutil::writeFile(dir / "I.DBF", bytes);
    EXPECT_THROW(Table::open(dir / "I.DBF"), Error);
    // Without its index the table still reads, but refuses changes.
    OpenOptions o;
    // With openIndex off the flag does not stop the open, but append still throws.
    o.openIndex = false;
    auto t = Table::open(dir / "I.DBF", o);
    Record r = t->newRecord();
    EXPECT_THROW(t->append(r), Error);
}

TEST(Table, CreatingOverAnExistingTableIsRefused) {
    TempDir dir;
    Table::create(dir / "E.DBF", {FieldDef::numeric("N", 3)});
    // "e.dbf" names the existing E.DBF, since names match without regard to case.
    EXPECT_THROW(Table::create(dir / "e.dbf", {FieldDef::numeric("N", 3)}), Error);
    // A numeric width of 21 is refused, and so are two fields whose names differ only in case.
    EXPECT_THROW(Table::create(dir / "F.DBF", {FieldDef::numeric("N", 21)}), Error);
    EXPECT_THROW(Table::create(dir / "F.DBF", {FieldDef::numeric("N", 3), FieldDef::numeric("n", 3)}), Error);
}

TEST(Table, PackTableReopensExclusivelyOrSaysWhy) {
    TempDir dir;
    Table::create(dir / "K.DBF", {FieldDef::numeric("N", 3)});
    auto t = Table::open(dir / "K.DBF");
    for (int i = 1; i <= 3; ++i) {
        Record r = t->newRecord();
        r.set("N", Value::number(i));
        t->append(r);
    }
    t->setDeleted(2, true);
    try {
        // A null table and a shared table with another opener each fail with a fixed message.
        packTable(nullptr);
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Table must be opened to pack");
    }
    {
        auto other = Table::open(dir / "K.DBF");
        try {
            packTable(t.get());
            FAIL();
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Table must be opened exclusively to pack");
        }
        // The refused pack leaves t shared and the other opener's rows untouched.
        EXPECT_EQ(other->recordCount(), 3u);  // nothing changed, and the other opener keeps its open
        EXPECT_FALSE(t->isExclusive());
    }
    // With the other opener closed, packTable reopens t exclusively, and t stays exclusive
    // afterwards.
    packTable(t.get());
    EXPECT_TRUE(t->isExclusive());
    EXPECT_EQ(t->recordCount(), 2u);
    // Row 2 was deleted, so the old row 3 is now row 2.
    EXPECT_EQ(t->read(2).get("N").asNumber(), 3);
    EXPECT_THROW(Table::open(dir / "K.DBF"), Error);  // it stays exclusive
}

TEST(Table, ExclusiveReadsSeeTheirOwnWrites) {
    // Exclusive opens read rows ahead in blocks: every write must show in the next read.
    TempDir dir;
    auto t = Table::create(dir / "RA.DBF", {FieldDef::numeric("N", 6)});
    // 3000 rows give room for blocks that are read ahead.
    for (int i = 1; i <= 3000; ++i) {
        Record r = t->newRecord();
        r.set("N", Value::number(i));
        t->append(r);
    }
    EXPECT_EQ(t->read(1500).get("N").asNumber(), 1500);  // fills a block around row 1500
    Record r = t->read(1501);
    r.set("N", Value::number(-1));
    // Row 1501 sits in the block just filled, so the read after each change must not come from a
    // stale block.
    t->update(1501, r);
    EXPECT_EQ(t->read(1501).get("N").asNumber(), -1);
    t->setDeleted(1502, true);
    EXPECT_TRUE(t->isDeleted(1502));
    Record extra = t->newRecord();
    extra.set("N", Value::number(3001));
    // The append past the end must show in the next read, and so must a row near the end.
    EXPECT_EQ(t->append(extra), 3001u);
    EXPECT_EQ(t->read(3001).get("N").asNumber(), 3001);
    EXPECT_EQ(t->read(2999).get("N").asNumber(), 2999);
}

TEST(Table, AnEditDoesNotForgetRowsAnotherOpenerAppended) {
    TempDir dir;
    Table::create(dir / "SH.DBF", {FieldDef::numeric("N", 3)});
    auto a = Table::open(dir / "SH.DBF");
    auto b = Table::open(dir / "SH.DBF");
    Record r = a->newRecord();
    r.set("N", Value::number(1));
    a->append(r);
    // b has counted one row; a then appends a second that b has not counted.
    EXPECT_EQ(b->recordCount(), 1u);  // b has seen one row
    r.set("N", Value::number(2));
    a->append(r);  // a second row that b has not counted yet
    Record e = b->read(1);
    e.set("N", Value::number(10));
    // b's edit and delete must not write its old count of one row back over the table.
    b->update(1, e);
    b->setDeleted(1, true);
    auto c = Table::open(dir / "SH.DBF");
    // A fresh opener still finds a's second row.
    EXPECT_EQ(c->recordCount(), 2u);
    EXPECT_EQ(c->read(2).get("N").asNumber(), 2);
}

TEST(Table, PackCompactsTheMemoFile) {
    TempDir dir;
    auto t = Table::create(dir / "MC.DBF", {FieldDef::numeric("N", 3), FieldDef::memo("M")});
    for (int i = 1; i <= 6; ++i) {
        Record r = t->newRecord();
        r.set("N", Value::number(i));
        // Memo characters run from 'b' (i=1) to 'g' (i=6), 1500 each.
        r.set("M", Value::text(std::string(1500, static_cast<char>('a' + i))));
        t->append(r);
    }
    for (int round = 0; round < 5; ++round) {  // every edit appends the memo anew
        Record r = t->read(2);
        r.set("M", Value::text("edit " + std::to_string(round) + std::string(2000, 'z')));
        t->update(2, r);
    }
    t->setDeleted(1, true);
    t->setDeleted(4, true);
    // Five 2000-character edits of row 2 leave dead memo blocks; with rows 1 and 4 deleted, the
    // pack must more than halve the memo file.
    const auto before = std::filesystem::file_size(dir / "MC.DBT");
    t->pack();
    EXPECT_LT(std::filesystem::file_size(dir / "MC.DBT"), before / 2);
    ASSERT_EQ(t->recordCount(), 4u);
    // The old rows 2, 3, 5 and 6 become rows 1 to 4: row 1 holds the last edit, row 2 the 'd' memo
    // and row 4 the 'g' memo.
    EXPECT_EQ(t->read(1).get("M").asText(), "edit 4" + std::string(2000, 'z'));
    EXPECT_EQ(t->read(2).get("M").asText(), std::string(1500, 'd'));
    EXPECT_EQ(t->read(4).get("M").asText(), std::string(1500, 'g'));
    // The table goes on working, and other readers see the same.
    Record r = t->read(3);
    r.set("M", Value::text("after"));
    t->update(3, r);
    // Closing and reopening shows that the update after the pack reached the files.
    t.reset();
    auto again = Table::open(dir / "MC.DBF");
    EXPECT_EQ(again->read(3).get("M").asText(), "after");
    EXPECT_EQ(again->read(4).get("M").asText(), std::string(1500, 'g'));
    // All three pack file names must be gone after the pack.
    for (const char* leftover : {"MC.DBF.pack~", "MC.DBT.pack~", "MC.DBF.packing~"})
        EXPECT_FALSE(std::filesystem::exists(dir / leftover)) << leftover;
}

TEST(Table, AnInterruptedPackIsFinishedOrUndoneAtTheNextOpen) {
    // The states a crash can leave, built by hand: new files without the marker (the old files are
    // whole: the new ones are thrown away), and the marker with the new files (the pack is finished).
    TempDir dir;
    // Each table has a tag on N, three rows with N = 10, 20, 30, and row 1 deleted.
    auto make = [&](const char* name) {
        auto t = Table::create(dir / name, {FieldDef::numeric("N", 3), FieldDef::memo("M")}, {{"N", "N"}});
        for (int i = 1; i <= 3; ++i) {
            Record r = t->newRecord();
            r.set("N", Value::number(10 * i));
            r.set("M", Value::text("memo " + std::to_string(i)));
            t->append(r);
        }
        t->setDeleted(1, true);
    };
    make("A.DBF");
    make("B.DBF");
    // The packed files of B, as its pack would have written them (built by packing a copy).
    std::filesystem::create_directories(dir / "copy");
    // The copy is packed exclusively, and the packed files become the .pack~ files of both A and
    // B.
    for (const char* ext : {".DBF", ".DBT", ".MDX"}) std::filesystem::copy_file(dir / (std::string("B") + ext), dir / "copy" / (std::string("B") + ext));
    Table::open(dir / "copy/B.DBF", {OpenMode::Exclusive, false})->pack();
    for (const char* name : {"A", "B"}) {
        std::filesystem::copy_file(dir / "copy/B.DBF", dir / (std::string(name) + ".DBF.pack~"));
        std::filesystem::copy_file(dir / "copy/B.DBT", dir / (std::string(name) + ".DBT.pack~"));
    }
    // Only B gets the empty marker file.
    testutil::writeFile(dir / "B.DBF.packing~", "");

    // Without the marker A keeps its three rows and its deletion, and its .pack~ files are thrown
    // away.
    auto a = Table::open(dir / "A.DBF");  // no marker: the pack never happened
    EXPECT_EQ(a->recordCount(), 3u);
    EXPECT_TRUE(a->isDeleted(1));
    EXPECT_FALSE(std::filesystem::exists(dir / "A.DBF.pack~"));

    // With the marker B takes the packed files: row 1 is the old row 2, and the marker is removed.
    auto b = Table::open(dir / "B.DBF");  // marker: the pack is finished, the index rebuilt
    ASSERT_EQ(b->recordCount(), 2u);
    EXPECT_EQ(b->read(1).get("M").asText(), "memo 2");
    EXPECT_FALSE(std::filesystem::exists(dir / "B.DBF.packing~"));
    // Dataset takes a shared_ptr, so b's ownership moves into it.
    Dataset ds(std::shared_ptr<Table>(std::move(b)));
    ds.setTag("N");
    // N=30 was row 3 before the pack and is row 2 now, so this seek proves the index was rebuilt
    // for the new record numbers.
    ASSERT_TRUE(ds.seekExact(Value::number(30)));
    EXPECT_EQ(ds.recNo(), 2u);
}
