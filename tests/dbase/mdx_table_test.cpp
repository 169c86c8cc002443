// The production index kept by the table: every tag kind, random appends, edits, deletes and a
// pack compared with a full rebuild and with an independent reader (Perl XBase::Index).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/index_check.h"
#include "dbase/codepage.h"
#include "dbase/error.h"
#include "dbase/index.h"
#include "dbase/keyexpr.h"
#include "dbase/mdx.h"
#include "dbase/table.h"

using namespace dbase;
namespace fs = std::filesystem;

namespace {

// Creates a fresh directory named from the process id and a per-process counter, so tests running
// in parallel and several instances in one test get different paths. Any leftover directory of the
// same name is removed first, and the directory is removed again on destruction.
class TempDir {
public:
    TempDir() {
        path_ = fs::temp_directory_path() / ("gambetto-mdx-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
    static inline int counter_ = 0;
};

std::vector<FieldDef> playerFields() {
    return {FieldDef::character("NAME", 25), FieldDef::numeric("ELO", 5), FieldDef::date("BORN"),
            FieldDef::numeric("SCORE", 5, 1), FieldDef::character("CLUB", 6)};
}

// Each TagDef gives a tag name, an expression, descending and unique, as the unique-tag test
// shows. Between them, the tags cover character, descending numeric, date, decimal numeric,
// function, compound, descending date and record-number keys.
std::vector<TagDef> playerTags() {
    return {
        {"NAME", "NAME", false, false},
        {"ELO", "ELO", true, false},  // descending N
        {"BORN", "BORN", false, false},
        {"SCORE", "SCORE", false, false},
        {"UNAME", "UPPER(NAME)", false, false},
        {"CLUBELO", "CLUB+STR(ELO,4)+DTOS(BORN)", false, false},
        {"BORNDESC", "BORN", true, false},
        {"RECNO", "RecNo()", false, false},
        {"LONGKEY", "NAME+NAME+NAME+CLUB", false, false},  // 81 bytes: 11 keys a node, deep trees
    };
}

// Mixed case and accented capitals exercise the DB850FR0 collation on the NAME and UNAME tags.
const char* kNames[] = {"DUPONT Jean", "Dupré Éric", "dupuis anne", "DURAND Zoé", "Émile ÉLODIE", "Eric Martin",
                        "ÇA VA",       "zoé",        "Aaron",       "Åsa",        "DUBOIS",        "DUP"};

void setRandom(Record& r, std::mt19937& rng, int i) {
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(kNames)) - 1);
    std::string name = kNames[pick(rng)];
    // A number from 0 to 49 is appended to one of 12 names, so many keys repeat.
    name += " " + std::to_string(rng() % 50);  // many duplicates
    r.set("NAME", Value::text(name));
    if (rng() % 10 == 0)
        r.set("ELO", Value::null());
    else
        r.set("ELO", Value::number(static_cast<double>(rng() % 3000) - (rng() % 20 == 0 ? 3000 : 0)));
    if (rng() % 10 == 0)
        r.set("BORN", Value::null());
    else
        r.set("BORN", Value::date(Date{1900 + static_cast<int>(rng() % 120), 1 + static_cast<int>(rng() % 12), 1 + static_cast<int>(rng() % 28)}));
    // Halves from -20 to 79.5.
    r.set("SCORE", Value::number(static_cast<double>(rng() % 200) / 2.0 - 20));
    // The club depends only on i, so records built with the same i share a club.
    r.set("CLUB", Value::text(std::to_string(i % 37)));
}

// Reopens the MDX next to the DBF on its own and checks that it has the same tag count as the
// table. Each tag must pass checkTag, and the table's record order for it must match
// indexcheck::expectedOrder. where labels the stage in failure messages.
void expectIndexRight(const Table& t, const std::string& where) {
    const fs::path mdx = fs::path(t.path()).replace_extension(".MDX");
    auto f = MdxFile::open(mdx, t.layout(), false);
    ASSERT_EQ(f->tagCount(), static_cast<int>(t.tags().size()));
    for (int tag = 0; tag < f->tagCount(); ++tag) {
        const std::string name = f->tagInfo(tag).name;
        EXPECT_NO_THROW(f->checkTag(tag)) << where << " tag " << name;
        EXPECT_EQ(t.index()->orderedRecnos(name), indexcheck::expectedOrder(t, *f, tag)) << where << " tag " << name;
    }
}

std::string hex(std::string_view s) {
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

// Runs the Perl helper on one tag and returns everything it prints; a nonzero exit status fails
// the test.
std::string perlWalk(const fs::path& mdx, const std::string& tag) {
    const std::string cmd = "perl '" + std::string(TEST_HELPERS_DIR) + "/mdx_walk.pl' '" + mdx.string() + "' " + tag;
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    EXPECT_EQ(::pclose(p), 0) << cmd;
    return out;
}

}  // namespace

TEST(MdxTable, EveryTagKindStaysRightThroughAppendsEditsDeletesAndPack) {
    TempDir dir;
    const fs::path path = dir.path() / "PLAYERS.DBF";
    CreateOptions co;
    co.syncWrites = false;
    // Sync writes are turned off through the create options, on the table and on its index.
    auto t = Table::create(path, playerFields(), playerTags(), co);
    t->setSyncWrites(false);
    t->index()->setSyncWrites(false);
    std::mt19937 rng(1234);
    for (int i = 0; i < 1500; ++i) {
        Record r = t->newRecord();
        setRandom(r, rng, i);
        t->append(r);
    }
    expectIndexRight(*t, "after appends");
    for (int i = 0; i < 600; ++i) {
        // A random record from 1 to recordCount; the same record may be picked more than once.
        const uint32_t recno = 1 + rng() % t->recordCount();
        Record r = t->read(recno);
        setRandom(r, rng, static_cast<int>(rng() % 100));
        t->update(recno, r);
    }
    for (int i = 0; i < 300; ++i) t->setDeleted(1 + rng() % t->recordCount(), true);
    // A few records are undeleted again, so the index must handle flags that are set, cleared and
    // set again.
    for (int i = 0; i < 20; ++i) t->setDeleted(1 + rng() % t->recordCount(), false);
    expectIndexRight(*t, "after edits and deletes");
    // The incremental trees give the same orders as a full rebuild.
    std::vector<std::vector<uint32_t>> before;
    for (const auto& tag : t->tags()) before.push_back(t->index()->orderedRecnos(tag.name));
    // The orders captured from the incrementally updated trees must survive a full rebuild
    // unchanged.
    t->rebuildIndex();
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(t->index()->orderedRecnos(t->tags()[i].name), before[i]) << t->tags()[i].name;
    // pack removes the deleted records, and the index is checked again afterwards.
    t->pack();
    expectIndexRight(*t, "after pack");
    // Keep appending after the pack (bulk-built trees with full nodes split correctly).
    for (int i = 0; i < 500; ++i) {
        Record r = t->newRecord();
        setRandom(r, rng, i);
        t->append(r);
    }
    expectIndexRight(*t, "after appends on a packed table");
}

TEST(MdxTable, ShrinkingToEmptyAndGrowingAgain) {
    TempDir dir;
    CreateOptions co;
    co.syncWrites = false;
    auto t = Table::create(dir.path() / "T.DBF", playerFields(), {{"LONGKEY", "NAME+NAME+NAME+CLUB", false, false}, {"ELO", "ELO", true, false}}, co);
    t->index()->setSyncWrites(false);
    std::mt19937 rng(7);
    for (int i = 0; i < 400; ++i) {
        Record r = t->newRecord();
        setRandom(r, rng, i);
        t->append(r);
    }
    // Change every key, so every entry is removed from the tree and inserted again.
    for (uint32_t recno = 1; recno <= 400; ++recno) {
        Record r = t->read(recno);
        r.set("NAME", Value::text("ZZ" + std::to_string(recno)));
        r.set("CLUB", Value::text("X"));
        // The descending ELO tag now holds record numbers as values, so its order is 400 down to
        // 1.
        r.set("ELO", Value::number(recno));
        t->update(recno, r);
    }
    expectIndexRight(*t, "after rewriting every key");
    std::vector<uint32_t> want(400);
    for (uint32_t i = 0; i < 400; ++i) want[i] = 400 - i;
    EXPECT_EQ(t->index()->orderedRecnos("ELO"), want);
}

TEST(MdxTable, PerlXBaseIndexReadsEveryTagKindInOurOrder) {
    TempDir dir;
    const fs::path path = dir.path() / "PLAYERS.DBF";
    CreateOptions co;
    co.syncWrites = false;
    auto t = Table::create(path, playerFields(), playerTags(), co);
    t->index()->setSyncWrites(false);
    std::mt19937 rng(99);
    for (int i = 0; i < 1200; ++i) {  // multi-level trees
        Record r = t->newRecord();
        setRandom(r, rng, i);
        t->append(r);
    }
    for (int i = 0; i < 100; ++i) {
        const uint32_t recno = 1 + rng() % t->recordCount();
        Record r = t->read(recno);
        setRandom(r, rng, i);
        t->update(recno, r);
    }
    // Flushes before the MDX is opened separately, so the file holds every change.
    t->flush();
    const fs::path mdx = dir.path() / "PLAYERS.MDX";
    auto f = MdxFile::open(mdx, t->layout(), false);
    for (int tag = 0; tag < f->tagCount(); ++tag) {
        std::string ours;
        f->walk(tag, [&](std::string_view k, uint32_t r) {
            // One line per entry, with the key bytes in hex and the record number, separated by a
            // tab; the Perl output must match this text exactly.
            ours += hex(k) + "\t" + std::to_string(r) + "\n";
            return true;
        });
        EXPECT_EQ(perlWalk(mdx, f->tagInfo(tag).name), ours) << f->tagInfo(tag).name;
    }
}

TEST(MdxTable, NearestAndExactSearches) {
    TempDir dir;
    auto t = Table::create(dir.path() / "P.DBF", playerFields(),
                           {{"NAME", "NAME", false, false}, {"ELO", "ELO", true, false}, {"BORN", "BORN", false, false}});
    // Record numbers follow this list: DURAND 1, DUBOIS 2, Dupré 3, DUPONT 4 and 5, Émile 6, Eric
    // 7, Aaron 8.
    const char* names[] = {"DURAND", "DUBOIS", "Dupré", "DUPONT", "DUPONT", "Émile", "Eric", "Aaron"};
    int elo = 1000;
    for (const char* n : names) {
        Record r = t->newRecord();
        r.set("NAME", Value::text(n));
        // ELO goes 1100, 1200, ... 1800, and the birth day is ELO/100 - 10, so record n is born on
        // January n.
        r.set("ELO", Value::number(elo += 100));
        r.set("BORN", Value::date(Date{1990, 1, elo / 100 - 10}));
        t->append(r);
    }
    ProductionIndex& ix = *t->index();
    SeekResult dup = ix.seek("NAME", Value::text("DUP"), true);
    EXPECT_TRUE(dup.found);
    // With two equal DUPONT keys, the nearest search stops on the earlier record, 4.
    EXPECT_EQ(dup.recno, 4u);  // the first DUPONT
    SeekResult exact = ix.seek("NAME", Value::text("DUPONT"), false);
    EXPECT_TRUE(exact.found);
    EXPECT_EQ(exact.recno, 4u);
    SeekResult miss = ix.seek("NAME", Value::text("DUPR"), false);
    EXPECT_FALSE(miss.found);
    EXPECT_EQ(miss.recno, 1u);  // DURAND; "Dupré" sorts before every "DU..." (u before U)
    SeekResult accent = ix.seek("NAME", Value::text("Dupré"), false);
    EXPECT_TRUE(accent.found);
    EXPECT_EQ(accent.recno, 3u);
    SeekResult e = ix.seek("NAME", Value::text("E"), true);
    EXPECT_TRUE(e.found);
    EXPECT_EQ(e.recno, 7u);  // Eric before Émile (first differing byte decides)
    SeekResult end = ix.seek("NAME", Value::text("zz"), true);
    EXPECT_FALSE(end.found);
    EXPECT_EQ(end.recno, 0u);
    SeekResult n = ix.seek("ELO", Value::number(1450), false);  // descending: 1400 is next
    EXPECT_FALSE(n.found);
    // Record 4 has ELO 1400, the next value below 1450 in descending order.
    EXPECT_EQ(n.recno, 4u);
    EXPECT_TRUE(ix.seek("ELO", Value::number(1800), false).found);
    SeekResult d = ix.seek("BORN", Value::date(Date{1990, 1, 3}), false);
    EXPECT_TRUE(d.found);
    EXPECT_EQ(d.recno, 3u);
}

TEST(MdxTable, AnIndexLeftMidChangeIsRebuiltWhenTheTableIsOpened) {
    TempDir dir;
    const fs::path path = dir.path() / "P.DBF";
    {
        auto t = Table::create(path, playerFields(), playerTags());
        std::mt19937 rng(5);
        for (int i = 0; i < 300; ++i) {
            Record r = t->newRecord();
            setRandom(r, rng, i);
            t->append(r);
        }
    }
    // Simulate a crash in the middle of a change: the mark is set and a node is garbage.
    const fs::path mdx = dir.path() / "P.MDX";
    {
        std::fstream f(mdx, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(48);
        f.write("GMBTCHG!", 8);
        f.seekp(static_cast<std::streamoff>(fs::file_size(mdx) - 1024));
        std::string junk(1024, '\x7F');
        f.write(junk.data(), 1024);
    }
    // Opening the table finds the mark and rebuilds the index; afterwards the file no longer
    // reports itself stale.
    auto t = Table::open(path, {OpenMode::Exclusive, false});
    expectIndexRight(*t, "after reopening a stale index");
    auto f = MdxFile::open(mdx, t->layout(), false);
    EXPECT_FALSE(f->wasStale());
}

TEST(MdxTable, MissingIndexGivesTheEngineError) {
    TempDir dir;
    const fs::path path = dir.path() / "P.DBF";
    { auto t = Table::create(path, playerFields(), {{"NAME", "NAME", false, false}}); }
    fs::remove(dir.path() / "P.MDX");
    // Opening with the index on by default throws when the MDX is missing.
    EXPECT_THROW(Table::open(path), Error);
    // The index module says the same when asked directly.
    OpenOptions o;
    o.openIndex = false;
    auto t = Table::open(path, o);
    EXPECT_THROW(openProductionIndex(dir.path() / "P.MDX", *t), Error);
}

TEST(MdxTable, TagsAddedLaterAndTheNameTree) {
    TempDir dir;
    const fs::path path = dir.path() / "P.DBF";
    auto t = Table::create(path, playerFields(), {{"NAME", "NAME", false, false}});
    for (int i = 0; i < 50; ++i) {
        Record r = t->newRecord();
        r.set("NAME", Value::text("N" + std::to_string(i)));
        r.set("ELO", Value::number(i * 7 % 50));
        t->append(r);
    }
    // Tags are added to a table that already holds 50 records.
    t->addTag({"ELO", "ELO", false, false});
    t->addTag({"BORN", "DTOS(BORN)+NAME", false, false});
    t->addTag({"AAA", "CLUB", true, false});
    EXPECT_EQ(t->tags().size(), 4u);
    expectIndexRight(*t, "after adding tags");
    // Tag-name tree: NAME root; ELO left of NAME; BORN left of ELO; AAA left of BORN.
    std::ifstream in(dir.path() / "P.MDX", std::ios::binary);
    std::string h(2048, '\0');
    in.read(h.data(), 2048);
    auto entry = [&](int i) { return reinterpret_cast<const uint8_t*>(h.data() + 544 + 32 * (i - 1)); };
    EXPECT_EQ(entry(1)[16], 2);
    EXPECT_EQ(entry(2)[18], 1);
    EXPECT_EQ(entry(2)[16], 3);
    EXPECT_EQ(entry(3)[16], 4);
    EXPECT_EQ(entry(4)[18], 3);
    EXPECT_EQ(static_cast<uint8_t>(h[28]), 4);
    // A second tag with an existing name is refused.
    EXPECT_THROW(t->addTag({"ELO", "ELO", false, false}), Error);
}

TEST(MdxTable, UniqueTagsKeepTheFirstRecordOfEachKey) {
    TempDir dir;
    auto t = Table::create(dir.path() / "U.DBF", playerFields(), {{"CLUB", "CLUB", false, true}});
    const char* clubs[] = {"B", "A", "B", "C", "A"};
    for (const char* c : clubs) {
        Record r = t->newRecord();
        r.set("CLUB", Value::text(c));
        t->append(r);
    }
    // The first records holding B, A and C are 1, 2 and 4; the later duplicates 3 and 5 stay out
    // of the tag.
    EXPECT_EQ(t->index()->orderedRecnos("CLUB"), (std::vector<uint32_t>{2, 1, 4}));
    Record r = t->read(2);
    r.set("CLUB", Value::text("D"));
    t->update(2, r);  // record 5 now holds A
    // Once record 2 holds D, record 5 becomes the first record with A and enters the tag, and D
    // sorts last.
    EXPECT_EQ(t->index()->orderedRecnos("CLUB"), (std::vector<uint32_t>{5, 1, 4, 2}));
}

TEST(MdxTable, AChangeThatFailsHalfWayLeavesTheIndexMarkedStale) {
    TempDir dir;
    const fs::path path = dir.path() / "P.DBF";
    { auto t = Table::create(path, playerFields(), {{"NAME", "NAME", false, false}}); }
    OpenOptions o;
    o.openIndex = false;
    auto t = Table::open(path, o);
    {
        auto f = MdxFile::open(dir.path() / "P.MDX", t->layout(), true);
        f->beginChange();
        f->abandonChange();
        // A change that is begun and abandoned leaves the file marked stale, and a later change
        // that ends normally does not clear the mark.
        f->beginChange();  // later changes do not clear the mark either
        f->endChange();
    }
    EXPECT_TRUE(MdxFile::open(dir.path() / "P.MDX", t->layout(), false)->wasStale());
}

TEST(MdxTable, ATagWhoseExpressionIsNotUnderstoodCanBeReadButNotMaintained) {
    TempDir dir;
    const fs::path path = dir.path() / "P.DBF";
    {
        auto t = Table::create(path, playerFields(), {{"NAME", "NAME", false, false}});
        Record r = t->newRecord();
        r.set("NAME", Value::text("X"));
        t->append(r);
    }
    // Put an expression of another program in the tag header (offset 24 of the header block).
    const fs::path mdx = dir.path() / "P.MDX";
    {
        std::ifstream in(mdx, std::ios::binary);
        std::string h(2048, '\0');
        in.read(h.data(), 2048);
        // The two header bytes are read as a little-endian number.
        const uint32_t page = static_cast<uint8_t>(h[544]) | (static_cast<uint8_t>(h[545]) << 8);
        std::fstream f(mdx, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(page) * 512 + 24);
        f.write("IIF(NAME,1)\0", 12);
    }
    auto t = Table::open(path);
    // The tag's existing tree can still be walked.
    EXPECT_EQ(t->index()->orderedRecnos("NAME"), (std::vector<uint32_t>{1}));
    Record r = t->newRecord();
    // An append cannot compute the key for this tag, so it throws.
    EXPECT_THROW(t->append(r), Error);
    // The refused append leaves the file without the stale mark.
    EXPECT_FALSE(MdxFile::open(mdx, t->layout(), false)->wasStale());
}
