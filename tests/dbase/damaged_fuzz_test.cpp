// Random damage to a table's files: opening and reading must end in a clear error or in values,
// never in a crash or a read outside the files.
#include <gtest/gtest.h>

#include <random>

#include "common/temp_dir.h"
#include "dbase/dataset.h"
#include "dbase/error.h"
#include "dbase/table.h"

using namespace dbase;

namespace {

void readEverything(const std::filesystem::path& dbf) {
    auto t = Table::open(dbf);
    const uint32_t n = t->recordCount();
    for (uint32_t i = 1; i <= n; ++i) {
        Record r = t->read(i);
        for (size_t f = 0; f < t->fields().size(); ++f) (void)r.get(static_cast<int>(f)).toDisplay();
    }
    if (t->index()) {
        auto shared = std::shared_ptr<Table>(std::move(t));
        Dataset ds(shared);
        for (const auto& tag : shared->tags()) {
            ds.setTag(tag.name);
            for (bool ok = ds.first(); ok; ok = ds.next()) (void)ds.recNo();
        }
    }
}

}  // namespace

TEST(DamagedFiles, RandomDamageNeverCrashes) {
    testutil::TempDir dir;
    {
        auto t = Table::create(dir / "F.DBF", {FieldDef::character("NOM", 12), FieldDef::numeric("ELO", 4), FieldDef::date("D"),
                                               FieldDef::logical("L"), FieldDef::memo("M")},
                               {{"NOM", "NOM"}, {"ELO", "ELO", true}, {"D", "D"}});
        for (int i = 0; i < 200; ++i) {
            Record r = t->newRecord();
            r.set("NOM", Value::text("Joueur " + std::to_string(i * 7919 % 1000)));
            r.set("ELO", Value::number(1000 + i * 37 % 1500));
            r.set("D", Value::date(Date{1990, 1, 1}.addDays(i * 13)));
            r.set("L", Value::logical(i % 2));
            if (i % 3 == 0) r.set("M", Value::text(std::string(static_cast<size_t>(50 + i * 11), 'm')));
            t->append(r);
        }
    }
    const std::string dbf = testutil::readFile(dir / "F.DBF");
    const std::string dbt = testutil::readFile(dir / "F.DBT");
    const std::string mdx = testutil::readFile(dir / "F.MDX");
    std::mt19937 rng(13122026);
    int errors = 0;
    for (int round = 0; round < 300; ++round) {
        std::string d = dbf, m = dbt, x = mdx;
        std::string* target = round % 3 == 0 ? &d : round % 3 == 1 ? &m : &x;
        const int hits = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < hits; ++k) {
            // Mostly the headers and the first blocks, where the structure is.
            size_t span = std::min<size_t>(target->size(), rng() % 2 ? 600 : target->size());
            (*target)[rng() % span] = static_cast<char>(rng());
        }
        if (rng() % 10 == 0) target->resize(rng() % target->size());
        testutil::writeFile(dir / "G.DBF", d);
        testutil::writeFile(dir / "G.DBT", m);
        testutil::writeFile(dir / "G.MDX", x);
        try {
            readEverything(dir / "G.DBF");
        } catch (const Error&) {
            ++errors;  // a clear error is a fine outcome
        } catch (const std::exception& e) {
            ADD_FAILURE() << "round " << round << ": unexpected exception " << e.what();
        }
    }
    EXPECT_GT(errors, 0);  // the damage was real enough to be noticed at least sometimes
}
