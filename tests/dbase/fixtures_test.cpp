// Tables written by dBase IV itself (shared sample files) read by our engine.
#include <gtest/gtest.h>

#include "dbase/table.h"

using namespace dbase;

namespace {
// Fixture paths are relative to TEST_FIXTURES_DIR/dbase; the tables are opened in
// OpenMode::Shared.
std::unique_ptr<Table> sample(const std::string& rel) {
    return Table::open(std::string(TEST_FIXTURES_DIR) + "/dbase/" + rel, {OpenMode::Shared, true});
}
}  // namespace

TEST(DbaseSamples, CarsWithMemosOf512ByteBlocksAndBlankNumbers) {
    auto t = sample("dans-dbase4-cars/CARS.DBF");
    EXPECT_EQ(t->versionByte(), 0x8B);
    ASSERT_EQ(t->recordCount(), 4u);
    Record r = t->read(1);
    EXPECT_EQ(r.get("NAME").asText(), "PASSAT");
    EXPECT_EQ(r.get("PROD_DATE").asDate(), (Date{1977, 1, 1}));
    EXPECT_FALSE(r.get("SEDAN").asLogical());
    std::string memo = r.get("DESCR").asText();
    // rfind with position 0 is a starts-with check.
    EXPECT_EQ(memo.rfind("THIS IS A DESCRIPTION OF PASSAT, YEAR MODEL 1997 ", 0), 0u);
    // dBase's soft return (0x8D 0x0A) is kept as data.
    EXPECT_NE(memo.find("ì\n"), std::string::npos);
    Record polo = t->read(2);
    // Fits the N(7,3) field exactly.
    EXPECT_EQ(polo.get("CC").asNumber(), 333.444);
    EXPECT_EQ(polo.get("YEAR").asNumber(), 2000);
    EXPECT_TRUE(polo.get("DESCR").isNull());
    Record blank = t->read(4);  // "   .   " in the N(7,3) field
    EXPECT_TRUE(blank.get("CC").isNull());
    EXPECT_TRUE(blank.get("YEAR").isNull());
    EXPECT_TRUE(blank.get("PROD_DATE").isNull());
    EXPECT_TRUE(blank.get("SEDAN").isNull());
    EXPECT_TRUE(t->warnings().empty());
}

TEST(DbaseSamples, MemosOfEverySize) {
    auto t = sample("dans-dbase4-memotest/MEMOTEST.DBF");
    ASSERT_EQ(t->recordCount(), 4u);
    EXPECT_EQ(t->read(1).get(1).asText(), "m");
    EXPECT_TRUE(t->read(2).get(1).isNull());
    // Longer than one 512-byte block, so the read spans several blocks.
    EXPECT_GT(t->read(3).get(1).asText().size(), 512u);
    std::string exact = t->read(4).get(1).asText();
    // Starts-with check on the memo of row 4.
    EXPECT_EQ(exact.rfind("12345678901234567890", 0), 0u);
}

TEST(DbaseSamples, LogicalsDatesFloatsAndNameLeftovers) {
    auto b = sample("dans-dbase4-types/BOOLEAN.DBF");
    std::vector<std::string> seen;
    for (uint32_t i = 1; i <= b->recordCount(); ++i) seen.push_back(b->read(i).get("BOOLEAN").toDisplay());
    // The fifth row's blank logical displays as an empty string, not as T or F.
    EXPECT_EQ(seen, (std::vector<std::string>{"T", "F", "T", "F", ""}));
    auto d = sample("dans-dbase4-types/DATE.DBF");
    EXPECT_EQ(d->read(1).get(0).asDate(), (Date{1999, 6, 10}));
    EXPECT_TRUE(d->read(4).get(0).isNull());
    auto f = sample("dans-dbase4-types/FLOAT.DBF");
    EXPECT_EQ(f->fields()[3].type, FieldType::Float);
    // An 18-decimal Float field; FLOAT3 is compared with a tolerance since its stored text carries
    // limited digits.
    EXPECT_EQ(f->fields()[3].decimals, 18);
    EXPECT_EQ(f->read(1).get("FLOAT1").asNumber(), 1);
    EXPECT_NEAR(f->read(1).get("FLOAT3").asNumber(), 1.11111111111111, 1e-12);
    EXPECT_TRUE(f->read(3).get("FLOAT2").isNull());
    auto c = sample("dans-dbase4-types/CHARACTE.DBF");
    // Field names must stop at their terminator, with no NUL kept from the header bytes.
    for (const auto& field : c->fields()) EXPECT_EQ(field.name.find('\0'), std::string::npos);
    // The second field of row 2 comes back with all 254 characters.
    EXPECT_EQ(c->read(2).get(1).asText().size(), 254u);
}
