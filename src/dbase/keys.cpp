/*
 * Encodes, decodes and orders the index keys of numeric and date tags. A numeric key is 12 bytes:
 * byte 0 holds a decimal exponent offset by 0x34, and byte 1 holds a sign bit (0x80) and the digit
 * count shifted left by 2. Bytes 2-11 hold up to 20 digits, two to a byte, read as 0.d1d2... times
 * ten to the exponent. A date key is a day number stored as a little-endian double. The sort-key
 * functions turn both kinds into bytes whose memcmp order is the value order.
 */
#include "keys.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dbase {
namespace {

// Builds a key from a sign, the significant digits (no leading zero) and E.
std::string packNumeric(bool negative, const std::string& digitsIn, int exponent) {
    // The key starts zero-filled, so unused digit nibbles read as 0.
    std::string key(kNumericKeyLength, '\0');
    // Only 20 digits fit in bytes 2-11. Trailing zeros are dropped so that the count in byte 1 is
    // of significant digits.
    std::string digits = digitsIn.substr(0, 20);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    // With no significant digit the value is zero. It is written with exponent byte 0x34 and count
    // 0 whatever the sign, so -0 and 0 give equal keys.
    if (digits.empty()) {
        key[0] = 0x34;
        key[1] = 0x01;
        return key;
    }
    key[0] = static_cast<char>(0x34 + exponent);
    // Example: -12.5 arrives as digits "125" with exponent 2. Byte 0 becomes 0x36, byte 1 becomes
    // 0x01|0x0C|0x80 = 0x8D, and the digits pack as 0x12 0x50.
    key[1] = static_cast<char>(0x01 | (static_cast<int>(digits.size()) << 2) | (negative ? 0x80 : 0));
    for (size_t i = 0; i < digits.size(); ++i) {
        const int d = digits[i] - '0';
        // Even positions fill the high nibble of a byte, and odd ones the low nibble of the same
        // byte.
        if (i % 2 == 0)
            key[2 + i / 2] = static_cast<char>(d << 4);
        else
            key[2 + i / 2] = static_cast<char>(static_cast<uint8_t>(key[2 + i / 2]) | d);
    }
    return key;
}

// Only the digit bytes are tested: with no digits the value is zero whatever bytes 0 and 1 hold.
bool isZeroKey(std::string_view k) {
    for (int i = 2; i < kNumericKeyLength; ++i)
        if (k[static_cast<size_t>(i)] != 0) return false;
    return true;
}

}  // namespace

// Example: "  -12.50" trims to "-12.50", splits into "12" and "50", and packs "1250" with exponent
// 2. Blank text, "." or a lone sign yield the zero key. A second point or any other character
// yields nullopt.
std::optional<std::string> numericKeyFromText(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\0')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\0')) --e;
    text = text.substr(b, e - b);
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
        while (!text.empty() && text[0] == ' ') text.remove_prefix(1);
    }
    std::string intPart, fracPart;
    bool point = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            (point ? fracPart : intPart) += c;
        } else {
            return std::nullopt;
        }
    }
    // Leading integer zeros are dropped so that the exponent counts only significant integer
    // digits: "007.5" packs "75" with exponent 1.
    size_t z = 0;
    while (z < intPart.size() && intPart[z] == '0') ++z;
    intPart.erase(0, z);
    if (!intPart.empty()) return packNumeric(negative, intPart + fracPart, static_cast<int>(intPart.size()));
    // With no integer part, zeros after the point lower the exponent instead. For example, ".005"
    // packs "5" with exponent -2, which reads back as 0.5e-2.
    size_t lead = 0;
    while (lead < fracPart.size() && fracPart[lead] == '0') ++lead;
    if (lead == fracPart.size()) return packNumeric(false, "", 0);
    return packNumeric(negative, fracPart.substr(lead), -static_cast<int>(lead));
}

std::string numericKeyFromDouble(double value) {
    if (!std::isfinite(value) || value == 0) return packNumeric(false, "", 0);
    char buf[64];
    // Fourteen decimals give 15 significant digits. The absolute value is formatted, and the sign
    // goes into the key separately.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));  // d.dddddddddddddde+XX
    std::string digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    const int exp10 = std::atoi(p + 1);
    // The key's mantissa is 0.ddd, one power above %e's d.ddd. For example, 1234.5 gives digits
    // 123450000000000 and exp10 3, so the exponent is 4.
    return packNumeric(value < 0, digits, exp10 + 1);
}

double numericKeyToDouble(std::string_view key) {
    // A short key or a zero key reads as 0. Otherwise all 20 nibbles are rebuilt as
    // "0.ddd...e<exponent>" text and handed to strtod, so the conversion stays decimal.
    if (key.size() < static_cast<size_t>(kNumericKeyLength) || isZeroKey(key)) return 0;
    const int exponent = static_cast<uint8_t>(key[0]) - 0x34;
    std::string text = (static_cast<uint8_t>(key[1]) & 0x80) ? "-0." : "0.";
    for (int i = 0; i < 20; ++i) {
        const uint8_t byte = static_cast<uint8_t>(key[static_cast<size_t>(2 + i / 2)]);
        text += static_cast<char>('0' + ((i % 2 == 0) ? (byte >> 4) : (byte & 0x0F)));
    }
    text += "e" + std::to_string(exponent);
    return std::strtod(text.c_str(), nullptr);
}

int compareNumericKeys(std::string_view a, std::string_view b) {
    char x[kNumericKeyLength], y[kNumericKeyLength];
    numericSortKey(a.data(), x);
    numericSortKey(b.data(), y);
    const int c = std::memcmp(x, y, kNumericKeyLength);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void numericSortKey(const char* key, char* out) {
    std::string_view k(key, kNumericKeyLength);
    // Zero sorts between the negatives (first byte 0) and the positives (first byte 2), whatever
    // sign it was stored with.
    if (isZeroKey(k)) {
        std::memset(out, 0, kNumericKeyLength);
        out[0] = 1;
        return;
    }
    const bool negative = static_cast<uint8_t>(key[1]) & 0x80;
    out[0] = negative ? 0 : 2;
    // Byte 1 is skipped: the exponent goes to out[1] and the digits follow it. Negative values are
    // complemented byte by byte, so a larger magnitude sorts lower.
    out[1] = negative ? static_cast<char>(255 - static_cast<uint8_t>(key[0])) : key[0];
    for (int i = 2; i < kNumericKeyLength; ++i)
        out[i] = negative ? static_cast<char>(255 - static_cast<uint8_t>(key[i])) : key[i];
}

int64_t civilToJulianDay(int y, int m, int d) {
    // Fliegel and Van Flandern's formula for the Gregorian calendar.
    const int64_t a = (14 - m) / 12;
    // Months are shifted so that March is month 0 and a leap day ends the shifted year. For
    // January 2000, a is 1, yy is 6799 and mm is 10.
    const int64_t yy = y + 4800 - a;
    const int64_t mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

std::optional<int64_t> julianDayFromDbf(std::string_view text) {
    if (text.size() < 8) return std::nullopt;
    int v[8];
    for (int i = 0; i < 8; ++i) {
        const char c = text[static_cast<size_t>(i)];
        if (c < '0' || c > '9') return std::nullopt;
        v[i] = c - '0';
    }
    const int y = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
    const int m = v[4] * 10 + v[5];
    const int d = v[6] * 10 + v[7];
    // Year 0 and a month or day out of range are rejected. A year divisible by 100 but not by 400,
    // such as 1900, is not a leap year, so day 29 of month 2 fails the check below.
    if (y == 0 || m < 1 || m > 12 || d < 1) return std::nullopt;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const int dim = (m == 2 && leap) ? 29 : kDays[m - 1];
    if (d > dim) return std::nullopt;
    return civilToJulianDay(y, m, d);
}

std::string dateKeyFromJulianDay(std::optional<int64_t> jdn) {
    // A blank date is written as 0.0, which sorts before every positive day number.
    const double v = jdn ? static_cast<double>(*jdn) : 0.0;
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    std::string key(kDateKeyLength, '\0');
    // Bytes are extracted by shifting, so the stored order is little-endian whatever the host's
    // byte order.
    for (int i = 0; i < 8; ++i) key[static_cast<size_t>(i)] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    return key;
}

double dateKeyToDouble(std::string_view key) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(static_cast<uint8_t>(key[static_cast<size_t>(i)])) << (8 * i);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

int compareDateKeys(std::string_view a, std::string_view b) {
    const double x = dateKeyToDouble(a), y = dateKeyToDouble(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

void dateSortKey(const char* key, char* out) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(static_cast<uint8_t>(key[i])) << (8 * i);
    // Ordering IEEE doubles by memcmp: negatives are inverted entirely, non-negatives get the sign
    // bit set, and the result is written most significant byte first.
    if (bits & (uint64_t{1} << 63))
        bits = ~bits;
    else
        bits |= uint64_t{1} << 63;
    for (int i = 0; i < 8; ++i) out[i] = static_cast<char>((bits >> (8 * (7 - i))) & 0xFF);
}

}  // namespace dbase
