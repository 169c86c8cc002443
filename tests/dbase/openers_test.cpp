// Several openers of one table: in one process they share one index state; another process's
// changes are seen; a live writer is waited for, never overtaken; a writer killed at any step of a
// change leaves tags that list every record once, in key order; a rebuild that fails or is killed
// leaves the old index; a damaged tree is named, never believed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "common/temp_dir.h"
#include "dbase/dataset.h"
#include "dbase/error.h"
#include "dbase/fault.h"
#include "common/index_check.h"

using namespace dbase;
namespace fs = std::filesystem;

namespace {

// NAME is character 30; the damaged-tree test below hard-codes NAME items as 36 bytes, so changing
// this width breaks that test's offsets.
std::vector<FieldDef> fields() {
    return {FieldDef::character("NAME", 30), FieldDef::numeric("ELO", 5), FieldDef::date("BORN"), FieldDef::character("CLUB", 4)};
}
// Four tags, one of them the compound CLUB+NAME key; the damaged-tree test assumes NAME stays the
// first tag, and the failed-reindex test compares the reopened tag count with this list's size.
std::vector<TagDef> tags() {
    return {{"NAME", "NAME", false, false}, {"ELO", "ELO", true, false}, {"BORN", "BORN", false, false},
            {"CLUBNAME", "CLUB+NAME", false, false}};
}

// Values are a pure function of i: for i=1, NAME is "PLAYER 919", ELO 37, BORN 1951-02-02 and CLUB
// "1". Because 7919 and 1000 share no factor, NAME keys differ for any i within a span of 1000, so
// a NAME seek in these tests finds exactly one row; likewise ELO differs within 2800.
void fill(Record& r, int i) {
    r.set("NAME", Value::text("PLAYER " + std::to_string((i * 7919) % 1000)));
    r.set("ELO", Value::number((i * 37) % 2800));
    r.set("BORN", Value::date(Date{1950 + i % 60, 1 + i % 12, 1 + i % 28}));
    r.set("CLUB", Value::text(std::to_string(i % 9)));
}

// The bulk load skips synced writes, and flush runs before the handle is dropped, so a later open
// of the returned path sees every one of the rows.
fs::path makeTable(const testutil::TempDir& dir, int rows) {
    const fs::path path = dir / "PLAYERS.DBF";
    CreateOptions bulk;
    bulk.syncWrites = false;
    auto t = Table::create(path, fields(), tags(), bulk, {OpenMode::Shared, false});
    for (int i = 1; i <= rows; ++i) {
        Record r = t->newRecord();
        fill(r, i);
        t->append(r);
    }
    t->flush();
    return path;
}

// Returns the record number that append gave the new row.
uint32_t appendOne(Table& t, int i) {
    Record r = t.newRecord();
    fill(r, i);
    return t.append(r);
}

// The result of stat is ignored and st starts zeroed, so a missing file gives inode 0; tests
// compare inodes to tell an index rewritten in place from one replaced by a new file.
ino_t inodeOf(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_ino;
}

// Runs `body` in a child process; returns its wait status.
template <class F>
int inChild(F body) {
    // The child leaves through _exit: 0 after body, 3 on any exception, so it never returns into
    // the test runner. A child killed at a fault point shows up to callers as WIFSIGNALED in the
    // status.
    pid_t pid = ::fork();
    if (pid == 0) {
        try {
            body();
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    // Callers decode the raw status with the WIF macros, so this one helper serves both clean
    // exits and kills.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

}  // namespace

TEST(Openers, OpenersInOneProcessShareOneIndexState) {
    testutil::TempDir dir;
    const fs::path path = makeTable(dir, 40);
    // The three openers are in one process with default options, so this test checks how
    // in-process openers see each other's changes.
    auto a = Table::open(path), b = Table::open(path), c = Table::open(path);
    // Each opener has walked and cached the tree before the others change it.
    for (Table* t : {a.get(), b.get(), c.get()}) ASSERT_EQ(t->index()->orderedRecnos("NAME").size(), 40u);
    // 160 appends on top of 40 rows; every write goes through a or b, while c only reads, so each
    // seek by c proves it sees a tree changed after it cached its own walk.
    for (int i = 41; i <= 200; ++i) {
        Table& writer = i % 2 ? *a : *b;  // enough keys for node splits through both openers
        const uint32_t recno = appendOne(writer, i);
        Record r = writer.read(recno);
        const SeekResult s = c->index()->seek("NAME", r.get("NAME"), false);
        ASSERT_TRUE(s.found) << i;
        // Every fifth row gets ELO 3000+i, above any value fill can give (at most 2799), so the
        // seek through a can match only this row; for i=45 (odd), b writes ELO 3045 and a must
        // return recno.
        if (i % 5 == 0) {
            r.set("ELO", Value::number(3000 + i));
            (i % 2 ? *b : *c).update(recno, r);
            ASSERT_EQ(a->index()->seek("ELO", Value::number(3000 + i), false).recno, recno);
        }
        // Every eleventh row is deleted through c; the tag check that follows then runs through
        // all three openers.
        if (i % 11 == 0) c->setDeleted(recno, true);
    }
    for (Table* t : {a.get(), b.get(), c.get()}) indexcheck::expectTagsTrue(*t, "shared openers");
    // The exclusive open must throw while a, b and c are open, and the message must say why.
    try {
        Table::open(path, {OpenMode::Exclusive, false});
        FAIL() << "an exclusive open succeeded beside other openers";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("the table is in use; it cannot be opened exclusively"), std::string::npos) << e.what();
    }
}

// The dataset reads its NAME order before another opener appends; seekExact must still find the
// new row.
TEST(Openers, ADatasetFindsARowAnotherOpenerAddedAfterItReadItsOrder) {
    testutil::TempDir dir;
    const fs::path path = makeTable(dir, 10);
    Dataset ds(Table::open(path));
    ds.setTag("NAME");
    ASSERT_TRUE(ds.first());
    auto other = Table::open(path);
    Record r = other->newRecord();
    fill(r, 11);
    r.set("NAME", Value::text("NEWCOMER"));
    const uint32_t recno = other->append(r);
    ASSERT_TRUE(ds.seekExact(Value::text("NEWCOMER")));
    EXPECT_EQ(ds.recNo(), recno);
    // No other NAME starts with "NEWC", and "NEWCOMER" sorts before every "PLAYER" key, so the
    // nearest match for "NEWC" is the new row.
    EXPECT_TRUE(ds.seekNearest(Value::text("NEWC")));
    EXPECT_EQ(ds.recNo(), recno);
}

TEST(Openers, ChangesOfAnotherProcessAreSeenAndNotOverwritten) {
    testutil::TempDir dir;
    const fs::path path = makeTable(dir, 30);
    auto mine = Table::open(path);
    ASSERT_EQ(mine->index()->orderedRecnos("NAME").size(), 30u);  // our cache is warm
    // The child opens its own handle, adds rows 31 to 130 and renames row 3; a zero status means
    // every step finished without throwing.
    ASSERT_EQ(inChild([&] {
                  auto t = Table::open(path);
                  for (int i = 31; i <= 130; ++i) appendOne(*t, i);
                  Record r = t->read(3);
                  r.set("NAME", Value::text("AAA CHANGED ELSEWHERE"));
                  t->update(3, r);
              }),
              0);
    EXPECT_EQ(mine->recordCount(), 130u);
    EXPECT_EQ(mine->index()->orderedRecnos("NAME").size(), 130u);
    // "AAA CHANGED ELSEWHERE" sorts before every "PLAYER" key, so row 3 must now head the NAME
    // order that this process had cached before.
    EXPECT_EQ(mine->index()->orderedRecnos("NAME").front(), 3u);
    EXPECT_TRUE(mine->index()->seek("NAME", Value::text("AAA CHANGED"), true).found);
    // Our own writes go on from the other process's tree, not from our old picture of the file.
    for (int i = 131; i <= 180; ++i) appendOne(*mine, i);
    // The check covers rows written by both processes, 180 in all.
    indexcheck::expectTagsTrue(*mine, "after both processes wrote");
}

TEST(Openers, AReaderWaitsForALiveWriterAndNeverReplacesItsIndex) {
    testutil::TempDir dir;
    const fs::path path = makeTable(dir, 30);
    // The index file's path is the table path with the .MDX extension, and its inode is taken
    // before the child writes.
    const fs::path mdx = fs::path(path).replace_extension(".MDX");
    const ino_t before = inodeOf(mdx);
    pid_t pid = ::fork();
    if (pid == 0) {
        try {
            auto t = Table::open(path);
            // Given true, the fault point leaves the child stopped, which WUNTRACED reports below;
            // without it, as in the kill test, the child dies by SIGKILL.
            fault::arm("after-row", true);  // stops with the row written and the index marked
            appendOne(*t, 31);
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int status = 0;
    // WUNTRACED makes waitpid return when the child stops, so the parent goes on only once the
    // child is halted mid-append.
    ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status));
    // The writer goes on a moment later, while we are opening and reading.
    std::thread resume([pid] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(pid, SIGCONT);
    });
    {
        // The second option marks this opener read-only (the same options give the read-only
        // opener of a later test); it must not rebuild or replace the index.
        auto reader = Table::open(path, {OpenMode::Shared, true});
        EXPECT_EQ(reader->index()->orderedRecnos("NAME").size(), 31u);  // waited for the writer's key
    }
    auto writer = Table::open(path);  // waits for the write lock, finds the mark cleared
    resume.join();
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The child exits 0 only if its append finished after SIGCONT.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // An unchanged inode shows that neither the reader nor the writer replaced the index file
    // while the child was still writing.
    EXPECT_EQ(inodeOf(mdx), before) << "the index of a live writer was replaced";
    EXPECT_EQ(writer->recordCount(), 31u);
    indexcheck::expectTagsTrue(*writer, "after the writer finished");
}

// A writer killed at each step of a change; the next opener must find tags that list every record
// once, in key order.
TEST(Openers, AKillAtEveryFaultPointLeavesTrueTags) {
    // Each case names a fault point and the write that should reach it.
    struct Case {
        const char* step;
        std::function<void(Table&)> write;
    };
    // after-row is reached by three kinds of change (append, edit, delete), and node-split needs
    // 100 appends before any split happens.
    const std::vector<Case> cases = {
        {"after-row", [](Table& t) { appendOne(t, 500); }},
        {"after-count", [](Table& t) { appendOne(t, 501); }},
        {"index-before-clear", [](Table& t) { appendOne(t, 502); }},
        {"node-split", [](Table& t) { for (int i = 600; i < 700; ++i) appendOne(t, i); }},
        {"after-row", [](Table& t) {
             // Row 7 changes two keys at once: its NAME moves to the end of the order and its BORN
             // becomes null.
             Record r = t.read(7);
             r.set("NAME", Value::text("ZZZ EDITED"));
             r.set("BORN", Value::null());
             t.update(7, r);
         }},
        {"index-before-clear", [](Table& t) {
             // Row 8's ELO was 296 (8*37), so setting it to 9 moves its ELO key.
             Record r = t.read(8);
             r.set("ELO", Value::number(9));
             t.update(8, r);
         }},
        {"after-row", [](Table& t) { t.setDeleted(9, true); }},
        {"pack", [](Table& t) {
             // Two deletions give the pack something to remove before it is killed.
             t.setDeleted(2, true);
             t.setDeleted(5, true);
             packTable(&t);
         }},
        {"reindex", [](Table& t) { t.replaceIndex(tags()); }},
    };
    // Each case gets a fresh 60-row table, so one case's damage cannot leak into the next.
    for (const Case& c : cases) {
        testutil::TempDir dir;
        const fs::path path = makeTable(dir, 60);
        int status = inChild([&] {
            auto t = Table::open(path);
            fault::arm(c.step);
            c.write(*t);
        });
        // If the write finishes without reaching the step, the child exits 0 and this assert names
        // the step.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << c.step << " was not reached";
        // The default open is writable, so any repair happens here before the tags are checked.
        auto t = Table::open(path);
        indexcheck::expectTagsTrue(*t, c.step);
    }
}

TEST(Openers, AReadOnlyOpenerOfADeadWritersIndexAnswersFromTheRowsAndRebuildsNothing) {
    testutil::TempDir dir;
    const fs::path path = makeTable(dir, 30);
    const fs::path mdx = fs::path(path).replace_extension(".MDX");
    const ino_t before = inodeOf(mdx);
    const int status = inChild([&] {
        auto t = Table::open(path);
        // The row sorts first by NAME, since "AAA" comes before every "PLAYER" key.
        fault::arm("after-count");  // the row is counted, its keys are not written
        Record r = t->newRecord();
        fill(r, 31);
        r.set("NAME", Value::text("AAA NO KEY YET"));
        t->append(r);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    auto ro = Table::open(path, {OpenMode::Shared, true});
    const auto order = ro->index()->orderedRecnos("NAME");
    // Row 31 has no keys on disk, yet the read-only opener lists it, and lists it first.
    ASSERT_EQ(order.size(), 31u);
    EXPECT_EQ(order.front(), 31u);
    EXPECT_EQ(ro->index()->seek("NAME", Value::text("AAA NO KEY YET"), false).recno, 31u);
    // Answering from the rows must not write a new index file.
    EXPECT_EQ(inodeOf(mdx), before) << "a read-only opener replaced the index";
    auto rw = Table::open(path);  // a writable opener rebuilds it
    // A new inode shows that the rebuild wrote a new file instead of patching the old one.
    EXPECT_NE(inodeOf(mdx), before);
    indexcheck::expectTagsTrue(*rw, "after the rebuild");
}

TEST(Openers, AFailedReindexLeavesTheOldIndexAndSaysWhy) {
    testutil::TempDir dir;
    const fs::path path = makeTable(dir, 20);
    const fs::path mdx = fs::path(path).replace_extension(".MDX");
    // The index bytes are taken before the failed reindex, to be compared byte for byte
    // afterwards.
    std::ifstream in(mdx, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    {
        auto t = Table::open(path, {OpenMode::Exclusive, false, false});
        auto bad = tags();
        // "NAME+" has nothing after the plus, so the expression cannot be parsed.
        bad.push_back({"BAD", "NAME+", false, false});
        try {
            t->replaceIndex(bad);
            FAIL() << "a tag that cannot be parsed was accepted";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("stays as it was"), std::string::npos) << e.what();
        }
    }
    // The inner block has closed the exclusive table, so this read sees the file as that table
    // left it.
    std::ifstream again(mdx, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), bytes);
    auto t = Table::open(path);
    EXPECT_TRUE(t->productionIndexFlag());
    // The original four tags survive the failed reindex, and the production index flag stays set.
    EXPECT_EQ(t->tags().size(), tags().size());
    indexcheck::expectTagsTrue(*t, "after the failed reindex");
}

// Damaged trees: each is reported as an error naming the index file, never a short or repeated
// listing, a hang or unbounded memory.
TEST(Openers, ADamagedTreeIsNamedNotBelieved) {
    // Reads a little-endian 32-bit word: bytes 01 02 00 00 give 513.
    auto rd32 = [](const std::string& b, size_t o) {
        return static_cast<uint32_t>(static_cast<uint8_t>(b[o])) | static_cast<uint32_t>(static_cast<uint8_t>(b[o + 1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(b[o + 2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[o + 3])) << 24;
    };
    // Writes v with its low byte first, the inverse of rd32.
    auto wr32 = [](std::string& b, size_t o, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[o + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
    };
    // Tag NAME (the first tag): C 30, items of 36 bytes.
    const size_t item = 36;
    // rows decides the tree's shape: by the case names, the first word of an item is a child block
    // in the 200-row tables and a record number in the 10-row ones.
    struct Case {
        const char* what;
        int rows;
        std::function<void(std::string& file, uint32_t rootOffset)> damage;
        bool bySeek;
    };
    // Each damage writes into the NAME root's items, which start 8 bytes into the root node: it
    // copies one child pointer over another, points a child at the root's own block (root / 512),
    // writes a record number of 999999, puts 'z' into the first key, or zeroes two words.
    const std::vector<Case> cases = {
        {"a node shared by two parents", 200, [&](std::string& f, uint32_t root) { wr32(f, root + 8 + item, rd32(f, root + 8)); }, false},
        {"a child that is its own ancestor", 200, [&](std::string& f, uint32_t root) { wr32(f, root + 8 + item, root / 512); }, false},
        {"a record number past the table", 10, [&](std::string& f, uint32_t root) { wr32(f, root + 8 + item * 3, 999999); }, false},
        {"keys out of order", 10, [&](std::string& f, uint32_t root) { f[root + 8 + 4] = 'z'; }, false},
        {"an emptied tag (seek)", 10, [&](std::string& f, uint32_t root) { wr32(f, root, 0); wr32(f, root + 8, 0); }, true},
        {"an emptied tag (listing)", 10, [&](std::string& f, uint32_t root) { wr32(f, root, 0); wr32(f, root + 8, 0); }, false},
    };
    for (const Case& c : cases) {
        testutil::TempDir dir;
        const fs::path path = makeTable(dir, c.rows);
        const fs::path mdx = fs::path(path).replace_extension(".MDX");
        std::string file;
        {
            std::ifstream in(mdx, std::ios::binary);
            file.assign((std::istreambuf_iterator<char>(in)), {});
        }
        // The file is addressed in 512-byte blocks: if the word at byte 544 were 3, the tag header
        // would start at byte 1536, and the root's offset is read from that header's first word
        // the same way.
        const uint32_t tagHeader = rd32(file, 544) * 512;
        const uint32_t root = rd32(file, tagHeader) * 512;
        c.damage(file, root);
        {
            // trunc rewrites the whole file, so it keeps its length with only the damaged bytes
            // changed.
            std::ofstream out(mdx, std::ios::binary | std::ios::trunc);
            out << file;
        }
        // The open itself must succeed; the damage has to be reported on the first seek or
        // listing.
        auto t = Table::open(path, {OpenMode::Shared, true});
        try {
            // The emptied tag is tried both ways, since a seek and a listing take different paths
            // through the tree.
            if (c.bySeek)
                t->index()->seek("NAME", Value::text("PLAYER 7"), false);
            else
                t->index()->orderedRecnos("NAME");
            FAIL() << c.what << ": believed";
        } catch (const Error& e) {
            // Every damage must surface as an Error whose text names PLAYERS.MDX.
            EXPECT_NE(std::string(e.what()).find("PLAYERS.MDX"), std::string::npos) << c.what << ": " << e.what();
        }
    }
}
