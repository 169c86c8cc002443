/*
 * Builds the round-robin pairing schedule. One cycle of rounds is generated by repeatedly
 * remapping the player numbers of the previous round. That cycle is then emitted once, or twice
 * for a double round-robin, with colours chosen per cycle. Each round also gets a date spread
 * evenly from the start date towards the end date.
 */
#include "berger.h"

#include <cmath>
#include <stdexcept>

namespace tournaments {

std::vector<ScheduleRound> bergerSchedule(const ScheduleOptions& o) {
    if (o.players < 2) throw std::invalid_argument("a round-robin needs at least 2 players");
    const int n = scheduleSize(o.players);
    const int rounds = n - 1;
    const int boards = n / 2;

    // One cycle in the "Normal" order.
    std::vector<std::vector<std::pair<int, int>>> cycle;
    std::vector<std::pair<int, int>> cur;
    // With n = 6, round 1 is (1,6), (2,5), (3,4).
    for (int k = 1; k <= boards; ++k) cur.emplace_back(k, n + 1 - k);
    cycle.push_back(cur);
    for (int r = 2; r <= rounds; ++r) {
        // With n = 6 and boards = 3: player 1 maps to ((1+2) mod 5)+1 = 4 and player 5 maps to 3,
        // while 6 stays. Board (1,6) becomes (4,6), and after the swap below it becomes (6,4).
        auto map = [&](int p) { return p == n ? n : ((p + boards - 1) % (n - 1)) + 1; };
        for (auto& b : cur) b = {map(b.first), map(b.second)};
        std::swap(cur[0].first, cur[0].second);
        cycle.push_back(cur);
    }

    // The interval between rounds, in days, in single precision.
    float interval = 0;
    if (o.start && o.end) {
        auto days = static_cast<float>(o.end->julianDay() - o.start->julianDay());
        // Two players in a single cycle give divisor 0, so the interval stays 0. Two players in a
        // double cycle give divisor 1, so the second round lands on the end date.
        int divisor = o.doubleRoundRobin ? 2 * (n - 2) + 1 : n - 2;
        interval = divisor > 0 ? days / static_cast<float>(divisor) : 0.0f;
    }

    std::vector<ScheduleRound> out;
    const int cycles = o.doubleRoundRobin ? 2 : 1;
    int k = 0;
    for (int c = 1; c <= cycles; ++c) {
        // The first cycle is swapped for "Inverse"; the second has the other colours of the first.
        bool swap = (c == 1) == o.inverse;
        for (int r = 0; r < rounds; ++r, ++k) {
            ScheduleRound sr;
            sr.round = rounds * (c - 1) + r + 1;
            if (o.start) {
                // k runs on across both cycles, so second-cycle dates continue after the first.
                // nearbyint uses the current rounding mode, which by default rounds halves to
                // even.
                double offset = std::nearbyint(static_cast<double>(k) * static_cast<double>(interval));
                sr.date = o.start->addDays(static_cast<int64_t>(offset));
            }
            for (auto b : cycle[static_cast<size_t>(r)]) sr.boards.push_back(swap ? std::make_pair(b.second, b.first) : b);
            out.push_back(std::move(sr));
        }
    }
    return out;
}

std::string boardText(const std::pair<int, int>& board) {
    return std::to_string(board.first) + "-" + std::to_string(board.second);
}

}  // namespace tournaments
