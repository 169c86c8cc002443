/*
 * Checks the weight table behind the French code-page-850 collation, the order it gives through
 * compareDb850Fr0, the accent-dropping upper-case mapping, and that sort keys order the same way
 * as direct comparison.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dbase/codepage.h"
#include "dbase/collation.h"

using namespace dbase;

namespace {
std::string cp(const std::string& utf8) { return utf8ToCp850(utf8); }
}  // namespace

TEST(Collation, CheckValuesOfTheWeightTable) {
    EXPECT_EQ(db850Fr0Weight(0x20), 1);
    EXPECT_EQ(db850Fr0Weight('0'), 7);
    EXPECT_EQ(db850Fr0Weight('a'), 23);
    EXPECT_EQ(db850Fr0Weight('A'), 24);
    EXPECT_EQ(db850Fr0Weight(0xA0), 26);
    EXPECT_EQ(db850Fr0Weight(0x82), 52);
    EXPECT_EQ(db850Fr0Weight(0x90), 53);
    EXPECT_EQ(db850Fr0Weight('z'), 138);
    EXPECT_EQ(db850Fr0Weight('Z'), 139);
    // Passes only if every byte maps to its own weight and back, so no two bytes share a weight.
    for (int b = 0; b < 256; ++b) EXPECT_EQ(db850Fr0ByteOfWeight(db850Fr0Weight(static_cast<uint8_t>(b))), b);
}

TEST(Collation, AccentedLettersSortWithTheirBaseLetter) {
    std::vector<std::string> words = {cp("f"), cp("É"), cp("e"), cp("é"), cp("E"), cp("è"), cp("d"), cp("ê")};
    std::sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) { return compareDb850Fr0(a, b) < 0; });
    // Plain before accented and lower before upper within each base letter: e, E, é, É, then è, ê,
    // all between d and f.
    std::vector<std::string> want = {cp("d"), cp("e"), cp("E"), cp("é"), cp("É"), cp("è"), cp("ê"), cp("f")};
    EXPECT_EQ(words, want);
    EXPECT_LT(compareDb850Fr0(cp("Ça"), cp("D")), 0);   // Ç with C, before D
    EXPECT_GT(compareDb850Fr0(cp("Ça"), cp("Cz")), 0);  // first difference decides
}

TEST(Collation, SpaceFirstThenDigitsThenLetters) {
    // The trailing space weighs less than A, so the shorter name padded with a space sorts first.
    EXPECT_LT(compareDb850Fr0("DUP ", "DUPA"), 0);
    EXPECT_LT(compareDb850Fr0("9", "a"), 0);
    // Upper-case Z still sorts before the punctuation mark, so in this table punctuation weighs
    // more than letters.
    EXPECT_LT(compareDb850Fr0("Z", "!"), 0);
    EXPECT_LT(compareDb850Fr0("DUP", "DUPONT"), 0);
    EXPECT_EQ(compareDb850Fr0("DUPONT", "DUPONT"), 0);
}

TEST(Collation, FirstDifferingByteDecides) {
    // TDbf's rule: d < D at the first position, whatever follows.
    EXPECT_LT(compareDb850Fr0("dB", "Da"), 0);
}

TEST(Collation, UpperCaseMappingDropsFrenchAccents) {
    EXPECT_EQ(db850Fr0UpperString(cp("élève")), "ELEVE");
    EXPECT_EQ(db850Fr0UpperString(cp("ça")), "CA");
    // ü loses its accent, while ä, ö and ñ keep theirs when upper-cased.
    EXPECT_EQ(cp850ToUtf8(db850Fr0UpperString(cp("ä ö ü ñ"))), "Ä Ö U Ñ");
    EXPECT_EQ(db850Fr0UpperString("abc-XYZ 09"), "ABC-XYZ 09");
}

TEST(Collation, SortKeyOrdersLikeTheComparison) {
    std::string a = cp("Dupré"), b = cp("DUPONT");
    // Each sort key is as long as its input; plain byte comparison of the two keys must agree with
    // compareDb850Fr0.
    std::string ka(a.size(), '\0'), kb(b.size(), '\0');
    db850Fr0SortKey(a.data(), a.size(), ka.data());
    db850Fr0SortKey(b.data(), b.size(), kb.data());
    EXPECT_EQ(ka < kb, compareDb850Fr0(a, b) < 0);
}
