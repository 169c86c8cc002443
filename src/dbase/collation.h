#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace dbase {

// The DB850FR0 language driver (dBase French, code page 850): one weight per byte
// (docs/formats/dbase-iv.md 4.4) and the UPPER() mapping (4.3). Strings compare by TDbf's rule:
// the first position whose bytes differ decides, by weight; a shorter string that is a prefix
// sorts first.
uint8_t db850Fr0Weight(uint8_t byte);
// The byte whose weight is `weight` (the weights are a permutation of 0..255).
uint8_t db850Fr0ByteOfWeight(uint8_t weight);
uint8_t db850Fr0Upper(uint8_t byte);
// UPPER() of code page 850 bytes under DB850FR0 (a-z to A-Z, French accents dropped).
std::string db850Fr0UpperString(std::string_view cp850);
// <0, 0, >0 like memcmp, over the common length then by length.
int compareDb850Fr0(std::string_view a, std::string_view b);
// Replaces every byte by its weight, so that memcmp on the results gives the DB850FR0 order.
void db850Fr0SortKey(const char* in, size_t n, char* out);

}  // namespace dbase
