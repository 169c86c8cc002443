#pragma once
#include <array>

namespace shell {

// The two rating tables filled when the start panel is confirmed.
struct RatingTables {
    // Percentage score 0..100 -> rating difference; antisymmetric, ±735 at the ends.
    std::array<int, 101> scoreToDifference{};
    // Expected percentage 0..100 -> closed range [low, high] of rating differences; contiguous
    // from -9999 to 9999.
    std::array<int, 101> thresholdLow{};
    std::array<int, 101> thresholdHigh{};
    bool filled = false;

    void fill();
    // The expected percentage of a rating difference: the smallest p whose high is at least d
    // (differences beyond ±9999 fall at 0 or 100).
    int expectedPercentage(int difference) const;
};

}  // namespace shell
