/*
 * Gives the DB850FR0 order through two 256-entry tables from collation_tables.inc, weights and
 * uppercase bytes, plus a compile-time inverse of the weights. Comparison and sort keys both go
 * through kWeight alone, so they always agree.
 */
#include "collation.h"

#include <array>

namespace dbase {
namespace {

#include "collation_tables.inc"

struct Inverse {
    std::array<uint8_t, 256> byteOf{};
    // Runs at compile time. It relies on the weights being a permutation, so that each weight slot
    // gets exactly one byte.
    constexpr Inverse() {
        for (int b = 0; b < 256; ++b) byteOf[kWeight[b]] = static_cast<uint8_t>(b);
    }
};
constexpr Inverse kInverse;

}  // namespace

uint8_t db850Fr0Weight(uint8_t byte) { return kWeight[byte]; }
uint8_t db850Fr0ByteOfWeight(uint8_t weight) { return kInverse.byteOf[weight]; }
uint8_t db850Fr0Upper(uint8_t byte) { return kUpper[byte]; }

std::string db850Fr0UpperString(std::string_view cp850) {
    std::string out(cp850);
    for (char& c : out) c = static_cast<char>(kUpper[static_cast<uint8_t>(c)]);
    return out;
}

int compareDb850Fr0(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const uint8_t x = static_cast<uint8_t>(a[i]);
        const uint8_t y = static_cast<uint8_t>(b[i]);
        // Equal bytes have equal weights, so only differing bytes are looked up. For example, "ab"
        // and "abc" match over two bytes, and then the shorter one sorts first.
        if (x != y) return kWeight[x] < kWeight[y] ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

void db850Fr0SortKey(const char* in, size_t n, char* out) {
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(kWeight[static_cast<uint8_t>(in[i])]);
}

}  // namespace dbase
