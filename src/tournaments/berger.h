#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dbase/value.h"

namespace tournaments {

// One round of a round-robin pairing schedule: its number (counting through both cycles), its
// date, and the pairs of player numbers from board 1 on, White first.
struct ScheduleRound {
    int round = 0;
    std::optional<dbase::Date> date;
    std::vector<std::pair<int, int>> boards;
};

struct ScheduleOptions {
    int players = 0;            // 2..32 (16 for a double round-robin)
    bool doubleRoundRobin = false;
    bool inverse = false;       // first-cycle colours swapped ("Inverse")
    std::optional<dbase::Date> start;
    std::optional<dbase::Date> end;
};

// The Berger tables: N = players, or players + 1 when odd (N is then the bye); N - 1 rounds of N/2
// boards per cycle. Round 1 pairs k with N + 1 - k; each next round maps every p other than N to
// ((p + N/2 - 1) mod (N - 1)) + 1 and swaps the colours of board 1. The second cycle repeats the
// first with the colours the other way round. Round k (from 0) falls on start + Round(k x interval),
// halves to even, with the interval in days held in single precision:
// (end - start) / (N - 2) for a single round-robin, (end - start) / (2(N - 2) + 1) for a double one.
// Two players in a single round-robin: their one round falls on the start date.
std::vector<ScheduleRound> bergerSchedule(const ScheduleOptions& options);

// "W-B" as the schedule table stores a board: "1-6".
std::string boardText(const std::pair<int, int>& board);

// The "N" of the tables: the player count rounded up to even.
inline int scheduleSize(int players) { return players % 2 ? players + 1 : players; }

}  // namespace tournaments
