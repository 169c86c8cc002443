/*
 * Builds, from three 51-entry tables for scores 50..100, the 0..100 score-to-difference map and
 * the per-percentage difference ranges. It then answers expected-percentage lookups by scanning
 * those ranges, so fill() must run before expectedPercentage().
 */
#include "shell/rating_tables.h"

namespace shell {

namespace {

// Values for p = 50..100.
constexpr int kDifference[51] = {
    0,   7,   14,  21,  29,  36,  43,  50,  57,  65,  72,  80,  87,  95,  102, 110, 117,
    125, 133, 141, 149, 158, 166, 175, 184, 193, 202, 211, 220, 230, 240, 251, 262, 273,
    284, 296, 309, 322, 336, 351, 366, 383, 401, 422, 444, 470, 501, 538, 589, 677, 735,
};

constexpr int kLow[51] = {
    -3,  4,   11,  18,  26,  33,  40,  47,  54,  62,  69,  77,  84,  92,  99,  107, 114,
    122, 130, 138, 146, 154, 162, 171, 180, 189, 198, 207, 216, 226, 236, 246, 257, 268,
    279, 291, 303, 318, 329, 345, 358, 375, 392, 412, 433, 457, 485, 518, 560, 620, 736,
};

constexpr int kHigh[51] = {
    3,   10,  17,  25,  32,  39,  46,  53,  61,  68,  76,  83,  91,  98,  106, 113, 121,
    129, 137, 145, 153, 161, 170, 179, 188, 197, 206, 215, 225, 235, 245, 256, 267, 278,
    290, 302, 317, 328, 344, 357, 374, 391, 411, 432, 456, 484, 517, 559, 619, 735, 9999,
};

}  // namespace

void RatingTables::fill() {
    // Each upper score also writes its mirror: p = 60 gives scoreToDifference[60] = 72 and
    // scoreToDifference[40] = -72.
    for (int p = 50; p <= 100; ++p) {
        scoreToDifference[p] = kDifference[p - 50];
        scoreToDifference[100 - p] = -kDifference[p - 50];
        thresholdLow[p] = kLow[p - 50];
        thresholdHigh[p] = kHigh[p - 50];
    }
    // Runs after the first loop because it reads the already-filled upper ranges: p = 40 gives low
    // = -thresholdHigh[60] = -76 and high = -thresholdLow[60] = -69.
    for (int p = 0; p < 50; ++p) {
        thresholdLow[p] = -thresholdHigh[100 - p];
        thresholdHigh[p] = -thresholdLow[100 - p];
    }
    filled = true;
}

int RatingTables::expectedPercentage(int difference) const {
    // A difference of 70 returns 60, because thresholdHigh[59] = 68 < 70 <= thresholdHigh[60] =
    // 76.
    for (int p = 0; p <= 100; ++p)
        if (thresholdHigh[p] >= difference) return p;
    // Reached only when the difference exceeds thresholdHigh[100], which is 9999 after fill().
    return 100;
}

}  // namespace shell
