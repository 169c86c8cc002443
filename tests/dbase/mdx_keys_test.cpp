/*
 * Tests the byte layout and the ordering of numeric and date index keys. Numeric keys are built
 * from text with numericKeyFromText (through the helper n) and from doubles with
 * numericKeyFromDouble, and both must give the same bytes for the same value. compareNumericKeys
 * and compareDateKeys must order keys by value, and dateSortKey must turn a date key into 8 bytes
 * whose plain byte order follows the dates.
 */
#include <gtest/gtest.h>

#include <string>

#include "dbase/keys.h"

using namespace dbase;

namespace {
// Writes two lower-case hex digits per byte, so key bytes can be compared as readable text.
std::string hex(const std::string& s) {
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}
// Dereferences the optional result without checking it, so it must only be given text that parses.
std::string n(const char* text) { return *numericKeyFromText(text); }
}  // namespace

TEST(NumericKeys, WorkedExamplesOfTheFormatNote) {
    EXPECT_EQ(hex(n("0")), "340100000000000000000000");
    EXPECT_EQ(hex(n("   ")), "340100000000000000000000");
    // Blank text, with or without a decimal point, gives the same key as 0.
    EXPECT_EQ(hex(n("   .  ")), "340100000000000000000000");
    EXPECT_EQ(hex(n("1")), "350510000000000000000000");
    EXPECT_EQ(hex(n("10")), "360510000000000000000000");
    EXPECT_EQ(hex(n("12")), "360912000000000000000000");
    EXPECT_EQ(hex(n("601")), "370d60100000000000000000");
    EXPECT_EQ(hex(n("1850")), "380d18500000000000000000");
    EXPECT_EQ(hex(n("  -3")), "358530000000000000000000");
    EXPECT_EQ(hex(n("12.5")), "360d12500000000000000000");
    EXPECT_EQ(hex(n("0.05")).substr(0, 6), "330550");
    // Text with a non-numeric character yields no key at all, not a partial one.
    EXPECT_FALSE(numericKeyFromText("12a").has_value());
}

TEST(NumericKeys, ComputedNumbersGiveTheSameKeys) {
    EXPECT_EQ(numericKeyFromDouble(1850), n("1850"));
    EXPECT_EQ(numericKeyFromDouble(-3), n("-3"));
    EXPECT_EQ(numericKeyFromDouble(12.5), n("12.5"));
    // 0.1 + 0.2 is not exactly 0.3 as a double, yet the key must equal the one parsed from "0.3".
    EXPECT_EQ(numericKeyFromDouble(0.1 + 0.2), n("0.3"));
    EXPECT_EQ(numericKeyFromDouble(0), n("0"));
    EXPECT_DOUBLE_EQ(numericKeyToDouble(n("-12.25")), -12.25);
    EXPECT_DOUBLE_EQ(numericKeyToDouble(n("20040305")), 20040305);
}

TEST(NumericKeys, CompareByValueNotByBytes) {
    const char* ordered[] = {"-1850", "-12.5", "-3", "-0.05", "0", "0.05", "1", "10", "12", "12.5", "601", "1850", "99999999"};
    const int count = sizeof ordered / sizeof *ordered;
    // Every ordered pair in both directions, including each entry with itself, checks both the
    // sign and the equality of the result.
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j) {
            const int c = compareNumericKeys(n(ordered[i]), n(ordered[j]));
            EXPECT_EQ(c < 0, i < j) << ordered[i] << " vs " << ordered[j];
            EXPECT_EQ(c == 0, i == j) << ordered[i] << " vs " << ordered[j];
        }
    // Other writers put another digit count in byte 1: the value decides.
    std::string xbase10 = n("10");
    xbase10[1] = 0x29;
    // The keys differ in byte 1 but hold the same value, so they must compare equal.
    EXPECT_EQ(compareNumericKeys(xbase10, n("10")), 0);
    std::string zeroOther(12, '\0');
    zeroOther[0] = 0x34;
    zeroOther[1] = 0x10;
    // A 12-byte key with other byte values must still compare equal to the key of "0".
    EXPECT_EQ(compareNumericKeys(zeroOther, n("0")), 0);
}

TEST(DateKeys, JulianDayDoubles) {
    EXPECT_EQ(civilToJulianDay(2000, 1, 1), 2451545);
    EXPECT_EQ(hex(dateKeyFromJulianDay(julianDayFromDbf("18500101"))), "00000080" "2b494241");
    EXPECT_EQ(hex(dateKeyFromJulianDay(julianDayFromDbf("19700101"))), "00000000c69e4241");
    EXPECT_EQ(hex(dateKeyFromJulianDay(julianDayFromDbf("20000101"))), "000000802cb44241");
    EXPECT_EQ(hex(dateKeyFromJulianDay(julianDayFromDbf("20240728"))), "00000000b4c54241");
    EXPECT_EQ(hex(dateKeyFromJulianDay(julianDayFromDbf("        "))), "0000000000000000");
    // 2023 is not a leap year, so February 29 gives no Julian day.
    EXPECT_FALSE(julianDayFromDbf("20230229").has_value());
    const std::string blank = dateKeyFromJulianDay(std::nullopt);
    const std::string d1 = dateKeyFromJulianDay(civilToJulianDay(2004, 3, 5));
    const std::string d2 = dateKeyFromJulianDay(civilToJulianDay(2004, 3, 12));
    // The blank date key sorts before any real date.
    EXPECT_LT(compareDateKeys(blank, d1), 0);
    EXPECT_LT(compareDateKeys(d1, d2), 0);
    char s1[8], s2[8];
    dateSortKey(d1.data(), s1);
    dateSortKey(d2.data(), s2);
    // The 8 bytes from dateSortKey, compared as plain strings, keep the same order as
    // compareDateKeys.
    EXPECT_LT(std::string(s1, 8), std::string(s2, 8));
}
