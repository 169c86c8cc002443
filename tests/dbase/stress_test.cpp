// Many openers at once: three in this process and one in a second process do random appends, edits,
// deletions and undeletions on one table with character, numeric and date tags. After each round
// every opener's tag order equals a full rebuild's, every seek finds its row and the index passes
// the structural check. GAMBETTO_STRESS_ROUNDS sets the number of rounds (scripts/stress.sh runs
// a long one).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>

#include "common/index_check.h"
#include "common/temp_dir.h"
#include "dbase/error.h"

using namespace dbase;

namespace {

// Eight names, some accented or lower-case, and a suffix 0 to 39 give at most 320 NAME keys, so
// duplicates are common; ELO and BORN are null in about one draw in eight.
void randomRow(Record& r, std::mt19937& rng) {
    static const char* names[] = {"DUPONT", "Dupré", "ÉMILE", "zoé", "Aaron", "MARTIN", "ÇA", "de Smet"};
    r.set("NAME", Value::text(std::string(names[rng() % 8]) + " " + std::to_string(rng() % 40)));
    r.set("ELO", rng() % 8 == 0 ? Value::null() : Value::number(static_cast<double>(rng() % 2900)));
    r.set("BORN", rng() % 8 == 0 ? Value::null()
                                 : Value::date(Date{1930 + static_cast<int>(rng() % 90), 1 + static_cast<int>(rng() % 12),
                                                    1 + static_cast<int>(rng() % 28)}));
}

// Below five rows only appends happen. Otherwise append, edit, delete and undelete are equally
// likely on a random row. When the table is empty, recno is 0 but op is 0, so recno is never used.
void randomWork(Table& t, std::mt19937& rng) {
    const uint32_t n = t.recordCount();
    const int op = n < 5 ? 0 : static_cast<int>(rng() % 4);
    const uint32_t recno = n ? 1 + static_cast<uint32_t>(rng() % n) : 0;
    switch (op) {
        case 0: {
            Record r = t.newRecord();
            randomRow(r, rng);
            t.append(r);
            break;
        }
        case 1: {
            Record r = t.read(recno);
            randomRow(r, rng);
            t.update(recno, r);
            break;
        }
        case 2: t.setDeleted(recno, true); break;
        default: t.setDeleted(recno, false); break;
    }
}

// A value that atoi reads as 0 or less, including text that is not a number, becomes 1; without
// the variable, 8 rounds run.
int rounds() {
    const char* env = std::getenv("GAMBETTO_STRESS_ROUNDS");
    return env ? std::max(1, std::atoi(env)) : 8;
}

}  // namespace

TEST(StressOpeners, RandomWorkOfManyOpenersKeepsEveryTagTrue) {
    testutil::TempDir dir;
    const auto path = dir / "STRESS.DBF";
    // The handle that create returns is dropped at the end of the statement; every later access
    // goes through the openers below.
    Table::create(path, {FieldDef::character("NAME", 20), FieldDef::numeric("ELO", 4), FieldDef::date("BORN")},
                  {{"NAME", "NAME", false, false}, {"ELO", "ELO", true, false}, {"BORN", "BORN", false, false}}, {}, {OpenMode::Shared, false});
    std::vector<std::unique_ptr<Table>> openers;
    for (int i = 0; i < 3; ++i) {
        openers.push_back(Table::open(path));
        openers.back()->setSyncWrites(false);
    }
    const int perRound = 300;
    // Each round forks a second process that does its 300 operations while this process does its
    // own, on the same file.
    for (int round = 0; round < rounds(); ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            try {
                auto t = Table::open(path);
                t->setSyncWrites(false);
                // The child's seed (1000 + round) differs from the parent's (round), so the two
                // processes do different work, and any round can be replayed.
                std::mt19937 rng(1000 + round);
                for (int i = 0; i < perRound; ++i) randomWork(*t, rng);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "second process: %s\n", e.what());
                ::_exit(3);
            }
            ::_exit(0);
        }
        std::mt19937 rng(round);
        // The same generator picks the opener and the work, so all three handles write in an
        // interleaved order.
        for (int i = 0; i < perRound; ++i) randomWork(*openers[rng() % 3], rng);
        int status = 0;
        // The checks run only after the child has finished, so they see a table that nobody is
        // changing.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;

        const std::string where = "round " + std::to_string(round);
        for (auto& t : openers) indexcheck::expectTagsTrue(*t, where);
        // One opener per round, in rotation, also checks every row by seek.
        Table& t = *openers[static_cast<size_t>(round) % 3];
        // Deleted rows are checked too, since the loop goes over every record number.
        for (uint32_t r = 1; r <= t.recordCount(); ++r) {
            const Record row = t.read(r);
            for (const char* tag : {"NAME", "ELO", "BORN"}) {
                const Value key = row.get(tag);
                // With duplicate keys the seek may land on another row, so the test compares key
                // values, not record numbers.
                const SeekResult s = t.index()->seek(tag, key, false);
                ASSERT_TRUE(s.found) << where << " tag " << tag << " record " << r;
                const Value got = t.read(s.recno).get(tag);
                if (std::string(tag) == "ELO")  // a blank number has the key of 0, as in dBase
                    ASSERT_EQ(got.numberOr(0), key.numberOr(0)) << where << " record " << r;
                else
                    ASSERT_EQ(got, key) << where << " tag " << tag << " record " << r;
            }
        }
        // Stops at the first round with a failure; the tag checks use EXPECT, which does not end
        // the test by itself.
        if (::testing::Test::HasFailure()) return;
    }
}
