// MDX files written by another library (xbase64) opened and walked by our reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dbase/index.h"
#include "dbase/keys.h"
#include "dbase/mdx.h"
#include "dbase/table.h"

using namespace dbase;
namespace fs = std::filesystem;

namespace {

std::string fixture(const std::string& rel) { return std::string(TEST_FIXTURES_DIR) + "/dbase/" + rel; }

// Opens the DBF read-only with openIndex off, so each test opens the fixture MDX itself through
// MdxFile::open.
std::unique_ptr<Table> openNoIndex(const std::string& rel) {
    OpenOptions o;
    o.readOnly = true;
    o.openIndex = false;
    return Table::open(fixture(rel), o);
}

struct Entry {
    std::string key;
    uint32_t recno;
};

// Collects every key and record number of one tag in walk order. The callback always returns true;
// an unknown tag gives a failed expectation and an empty result.
std::vector<Entry> walk(const MdxFile& f, const char* tag) {
    std::vector<Entry> out;
    const int t = f.findTag(tag);
    EXPECT_GE(t, 0) << tag;
    if (t < 0) return out;
    f.walk(t, [&](std::string_view k, uint32_t r) {
        out.push_back({std::string(k), r});
        return true;
    });
    return out;
}

}  // namespace

TEST(MdxFixtures, Xbase64TypesTagsAndKeys) {
    auto table = openNoIndex("xbase64-generated-types/XB4.DBF");
    auto f = MdxFile::open(fixture("xbase64-generated-types/XB4.MDX"), table->layout(), false);
    EXPECT_FALSE(f->wasStale());
    ASSERT_EQ(f->tagCount(), 5);
    EXPECT_EQ(f->tagInfo(f->findTag("nom")).keyType, 'C');
    EXPECT_TRUE(f->tagInfo(f->findTag("ELOD")).descending);
    EXPECT_EQ(f->tagInfo(f->findTag("DT")).keyType, 'D');

    // NOM was written in plain byte order by that library; we walk what the file holds.
    std::vector<std::pair<std::string, uint32_t>> nom;
    // Each key is cut at its first space to drop the padding, since no name in this fixture has an
    // inner space.
    for (const auto& e : walk(*f, "NOM")) nom.emplace_back(e.key.substr(0, e.key.find(' ')), e.recno);
    // Byte order puts every capital letter before every lower-case letter, so "alice" and
    // "etienne" come last.
    std::vector<std::pair<std::string, uint32_t>> wantNom = {{"Bob", 6},   {"Emile", 3}, {"Eric", 4},
                                                            {"Zoe", 1},   {"alice", 5}, {"etienne", 2}};
    EXPECT_EQ(nom, wantNom);

    std::vector<double> elo;
    // The keys are compared as decoded numbers, not as bytes; ELOD, a descending tag, must give
    // the same values in reverse.
    for (const auto& e : walk(*f, "ELO")) elo.push_back(numericKeyToDouble(e.key));
    EXPECT_EQ(elo, (std::vector<double>{-3, 0, 1, 12, 601, 1850}));
    std::vector<double> elod;
    for (const auto& e : walk(*f, "ELOD")) elod.push_back(numericKeyToDouble(e.key));
    EXPECT_EQ(elod, (std::vector<double>{1850, 601, 12, 1, 0, -3}));
    auto dt = walk(*f, "DT");
    ASSERT_FALSE(dt.empty());
    EXPECT_EQ(dateKeyToDouble(dt.front().key), 2396759.0);  // 1850-01-01

    // Every tag's keys are the keys our expression evaluator computes for its records.
    for (int t = 0; t < f->tagCount(); ++t) {
        const KeyExpression& e = f->expression(t);
        std::string raw;
        f->walk(t, [&](std::string_view k, uint32_t r) {
            table->readRaw(r, raw);
            // compareKeys compares by value, so a key stored with a different digit count in byte
            // 1 (see CompareByValueNotByBytes) still matches the key computed from the record.
            EXPECT_EQ(f->compareKeys(t, e.key(raw, r), k), 0) << f->tagInfo(t).name << " record " << r;
            return true;
        });
    }
}

TEST(MdxFixtures, Xbase64MultiLevelTreesWalkAndSeek) {
    auto table = openNoIndex("xbase64-generated-multilevel/BIG.DBF");
    auto f = MdxFile::open(fixture("xbase64-generated-multilevel/BIG.MDX"), table->layout(), false);
    auto nom = walk(*f, "NOM");
    ASSERT_EQ(nom.size(), 1500u);
    EXPECT_EQ(nom[0].key.substr(0, 9), "NAME00000");
    EXPECT_EQ(nom[0].recno, 1u);
    EXPECT_EQ(nom[1].key.substr(0, 9), "NAME00001");
    // The second name in key order is stored in record 180, so walk order and record order differ.
    EXPECT_EQ(nom[1].recno, 180u);
    auto elod = walk(*f, "ELOD");
    ASSERT_EQ(elod.size(), 1500u);
    EXPECT_EQ(numericKeyToDouble(elod[0].key), 2699);
    EXPECT_EQ(elod[0].recno, 828u);
    EXPECT_EQ(elod[1].recno, 782u);
    EXPECT_NO_THROW(f->checkTag(f->findTag("NOM")));
    EXPECT_NO_THROW(f->checkTag(f->findTag("ELOD")));

    // Exact and nearest searches through the three levels.
    const int tn = f->findTag("NOM");
    // Exact seeks on every 37th key must land on the record the walk found for that key.
    for (size_t i = 0; i < nom.size(); i += 37) {
        SeekResult r = f->seekKey(tn, nom[i].key, false);
        EXPECT_TRUE(r.found);
        EXPECT_EQ(r.recno, nom[i].recno);
    }
    SeekResult p = f->seekKey(tn, "NAME0100", true);
    EXPECT_TRUE(p.found);
    // Among the NAMEnnnnn keys, the first one beginning with "NAME0100" is NAME01000, which sits
    // at position 1000 of the walk.
    EXPECT_EQ(p.recno, nom[1000].recno);
    SeekResult past = f->seekKey(tn, "ZZZ", true);
    EXPECT_FALSE(past.found);
    // A nearest search past the last key reports not found and record 0.
    EXPECT_EQ(past.recno, 0u);
    // Descending tag: the first key at or after 2698 in its order is 2697.
    SeekResult d = f->seekKey(f->findTag("ELOD"), numericKeyFromDouble(2698), false);
    EXPECT_FALSE(d.found);
    // Record 782 is the second ELOD entry, so the search stops on the entry after 2699.
    EXPECT_EQ(d.recno, 782u);
}

TEST(MdxFixtures, TableOpensItsProductionIndex) {
    auto t = Table::open(fixture("xbase64-generated-types/XB4.DBF"), {OpenMode::Shared, true});
    ASSERT_NE(t->index(), nullptr);
    EXPECT_EQ(t->index()->tags().size(), 5u);
    EXPECT_EQ(t->index()->keyType("ELO"), 'N');
    EXPECT_EQ(t->index()->orderedRecnos("ELO").size(), 6u);
    // seek takes a Value and builds the tag's key from it; this works for N and D tags alike.
    SeekResult r = t->index()->seek("ELO", Value::number(601), false);
    EXPECT_TRUE(r.found);
    SeekResult dt = t->index()->seek("DT", Value::date({1850, 1, 1}), false);
    EXPECT_TRUE(dt.found);
}
