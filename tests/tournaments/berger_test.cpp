// The Berger schedule: FIDE's published tables, odd counts, double round-robins, round dates.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tournaments/berger.h"

using namespace tournaments;
using dbase::Date;

namespace {
std::vector<std::string> rows(const ScheduleOptions& o) {
    std::vector<std::string> out;
    for (const auto& r : bergerSchedule(o)) {
        std::string line = (r.date ? r.date->toIso() : std::string("-")) + " " + std::to_string(r.round) + ":";
        for (const auto& b : r.boards) line += " " + boardText(b);
        out.push_back(line);
    }
    return out;
}
}  // namespace

TEST(Berger, ReproducesFidesPublishedTables) {
    std::ifstream in(std::string(TEST_FIXTURES_DIR) + "/tournaments/berger-fide.txt");
    ASSERT_TRUE(in);
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int n, round;
        fields >> n >> round;
        std::vector<std::string> expect;
        for (std::string pair; fields >> pair;) expect.push_back(pair);
        for (int players : {n - 1, n}) {  // an odd count plays the same table with N as the bye
            auto schedule = bergerSchedule({players, false, false, {}, {}});
            ASSERT_EQ(static_cast<int>(schedule.size()), n - 1);
            const auto& r = schedule[static_cast<size_t>(round - 1)];
            std::vector<std::string> got;
            for (const auto& b : r.boards) got.push_back(boardText(b));
            EXPECT_EQ(got, expect) << "N=" << n << " round " << round;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 2 * (3 + 5 + 7 + 9 + 11 + 13 + 15));
}

TEST(Berger, FivePlayersHaveAByeAndFiveRoundsOfThreeBoards) {
    auto s = bergerSchedule({5, false, false, {}, {}});
    ASSERT_EQ(s.size(), 5u);
    for (const auto& r : s) {
        ASSERT_EQ(r.boards.size(), 3u);
        EXPECT_TRUE(r.boards[0].first == 6 || r.boards[0].second == 6);  // 6 is the bye, always on board 1
    }
}

TEST(Berger, DoubleRoundRobinRepeatsTheFirstCycleWithColoursSwapped) {
    EXPECT_EQ(rows({4, true, false, {}, {}}),
              (std::vector<std::string>{"- 1: 1-4 2-3", "- 2: 4-3 1-2", "- 3: 2-4 3-1", "- 4: 4-1 3-2", "- 5: 3-4 2-1",
                                        "- 6: 4-2 1-3"}));
    // "Inverse" swaps the first cycle; the second then has the normal colours.
    EXPECT_EQ(rows({4, true, true, {}, {}}),
              (std::vector<std::string>{"- 1: 4-1 3-2", "- 2: 3-4 2-1", "- 3: 4-2 1-3", "- 4: 1-4 2-3", "- 5: 4-3 1-2",
                                        "- 6: 2-4 3-1"}));
}

TEST(Berger, RoundDates) {
    // 8 players from 1 January over 12 days: one round every 2 days.
    auto s = bergerSchedule({8, false, false, Date{2026, 1, 1}, Date{2026, 1, 13}});
    std::vector<int> offsets;
    for (const auto& r : s) offsets.push_back(static_cast<int>(r.date->julianDay() - Date{2026, 1, 1}.julianDay()));
    EXPECT_EQ(offsets, (std::vector<int>{0, 2, 4, 6, 8, 10, 12}));
    // 6 players over 10 days: interval 2.5, and k x 2.5 rounds halves to even: 0, 2, 5, 8, 10.
    offsets.clear();
    for (const auto& r : bergerSchedule({6, false, false, Date{2026, 3, 1}, Date{2026, 3, 11}}))
        offsets.push_back(static_cast<int>(r.date->julianDay() - Date{2026, 3, 1}.julianDay()));
    EXPECT_EQ(offsets, (std::vector<int>{0, 2, 5, 8, 10}));
    // A double round-robin of 4 over 5 days: interval 5 / (2 x 2 + 1) = 1 day, rounds on days 0..5.
    auto d = bergerSchedule({4, true, false, Date{2026, 5, 1}, Date{2026, 5, 6}});
    EXPECT_EQ(d.back().date, (Date{2026, 5, 6}));
    // Two players in a single round-robin: no division by zero, the round falls on the start.
    auto two = bergerSchedule({2, false, false, Date{2026, 1, 1}, Date{2026, 1, 9}});
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0].date, (Date{2026, 1, 1}));
    EXPECT_EQ(boardText(two[0].boards[0]), "1-2");
}
