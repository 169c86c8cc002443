/*
 * Converts text between UTF-8 and two single-byte code pages, 850 and Windows-1252, with one table
 * per page for bytes 0x80-0xFF; bytes below 0x80 pass through unchanged both ways. Decoding a byte
 * string is one table lookup per byte. Encoding walks the UTF-8 input with nextCodePoint and looks
 * each code point up in a reverse map that is built on first use and kept for the life of the
 * process. isValidUtf8 uses the same decoder, so validation and conversion agree on which
 * sequences are valid.
 */
#include "codepage.h"

#include <array>
#include <unordered_map>

namespace dbase {
namespace {

// Unicode code points of bytes 0x80-0xFF.
constexpr std::array<char16_t, 128> kCp850High = {0x00C7,0x00FC,0x00E9,0x00E2,0x00E4,0x00E0,0x00E5,0x00E7,0x00EA,0x00EB,0x00E8,0x00EF,0x00EE,0x00EC,0x00C4,0x00C5,0x00C9,0x00E6,0x00C6,0x00F4,0x00F6,0x00F2,0x00FB,0x00F9,0x00FF,0x00D6,0x00DC,0x00F8,0x00A3,0x00D8,0x00D7,0x0192,0x00E1,0x00ED,0x00F3,0x00FA,0x00F1,0x00D1,0x00AA,0x00BA,0x00BF,0x00AE,0x00AC,0x00BD,0x00BC,0x00A1,0x00AB,0x00BB,0x2591,0x2592,0x2593,0x2502,0x2524,0x00C1,0x00C2,0x00C0,0x00A9,0x2563,0x2551,0x2557,0x255D,0x00A2,0x00A5,0x2510,0x2514,0x2534,0x252C,0x251C,0x2500,0x253C,0x00E3,0x00C3,0x255A,0x2554,0x2569,0x2566,0x2560,0x2550,0x256C,0x00A4,0x00F0,0x00D0,0x00CA,0x00CB,0x00C8,0x0131,0x00CD,0x00CE,0x00CF,0x2518,0x250C,0x2588,0x2584,0x00A6,0x00CC,0x2580,0x00D3,0x00DF,0x00D4,0x00D2,0x00F5,0x00D5,0x00B5,0x00FE,0x00DE,0x00DA,0x00DB,0x00D9,0x00FD,0x00DD,0x00AF,0x00B4,0x00AD,0x00B1,0x2017,0x00BE,0x00B6,0x00A7,0x00F7,0x00B8,0x00B0,0x00A8,0x00B7,0x00B9,0x00B3,0x00B2,0x25A0,0x00A0};
// Windows-1252; the five unassigned bytes map to the C1 control of the same value, as Windows does.
constexpr std::array<char16_t, 128> kCp1252High = {0x20AC,0x0081,0x201A,0x0192,0x201E,0x2026,0x2020,0x2021,0x02C6,0x2030,0x0160,0x2039,0x0152,0x008D,0x017D,0x008F,0x0090,0x2018,0x2019,0x201C,0x201D,0x2022,0x2013,0x2014,0x02DC,0x2122,0x0161,0x203A,0x0153,0x009D,0x017E,0x0178,0x00A0,0x00A1,0x00A2,0x00A3,0x00A4,0x00A5,0x00A6,0x00A7,0x00A8,0x00A9,0x00AA,0x00AB,0x00AC,0x00AD,0x00AE,0x00AF,0x00B0,0x00B1,0x00B2,0x00B3,0x00B4,0x00B5,0x00B6,0x00B7,0x00B8,0x00B9,0x00BA,0x00BB,0x00BC,0x00BD,0x00BE,0x00BF,0x00C0,0x00C1,0x00C2,0x00C3,0x00C4,0x00C5,0x00C6,0x00C7,0x00C8,0x00C9,0x00CA,0x00CB,0x00CC,0x00CD,0x00CE,0x00CF,0x00D0,0x00D1,0x00D2,0x00D3,0x00D4,0x00D5,0x00D6,0x00D7,0x00D8,0x00D9,0x00DA,0x00DB,0x00DC,0x00DD,0x00DE,0x00DF,0x00E0,0x00E1,0x00E2,0x00E3,0x00E4,0x00E5,0x00E6,0x00E7,0x00E8,0x00E9,0x00EA,0x00EB,0x00EC,0x00ED,0x00EE,0x00EF,0x00F0,0x00F1,0x00F2,0x00F3,0x00F4,0x00F5,0x00F6,0x00F7,0x00F8,0x00F9,0x00FA,0x00FB,0x00FC,0x00FD,0x00FE,0x00FF};

// Turns a high-half table into a code point to byte map. If a code point appeared twice, emplace
// would keep the first and lower byte.
struct Reverse {
    std::unordered_map<char32_t, uint8_t> map;
    explicit Reverse(const std::array<char16_t, 128>& high) {
        for (int i = 0; i < 128; ++i) map.emplace(high[static_cast<size_t>(i)], static_cast<uint8_t>(0x80 + i));
    }
};

// Function-local statics: each map is built once, on the first call, and C++11 makes that
// initialisation thread-safe.
const Reverse& reverse850() { static const Reverse r(kCp850High); return r; }
const Reverse& reverse1252() { static const Reverse r(kCp1252High); return r; }

// Chooses the length by range: below 0x80 one byte, below 0x800 two, below 0x10000 three,
// otherwise four. For example, code point 0x20AC gives the bytes 0xE2 0x82 0xAC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes one UTF-8 sequence at s[i]; an invalid byte is taken as Windows-1252 so that no input is lost.
char32_t nextCodePoint(std::string_view s, size_t& i) {
    auto b = static_cast<uint8_t>(s[i]);
    // cont(k) is true only when byte k after the lead exists and has the 10xxxxxx pattern, so a
    // sequence cut off at the end of the string is never read past its end.
    auto cont = [&](size_t k) { return i + k < s.size() && (static_cast<uint8_t>(s[i + k]) & 0xC0) == 0x80; };
    if (b < 0x80) { ++i; return b; }
    // 0xC0 and 0xC1 are refused as leads because they could only encode overlong forms of ASCII.
    if ((b & 0xE0) == 0xC0 && b >= 0xC2 && cont(1)) {
        char32_t cp = ((b & 0x1Fu) << 6) | (static_cast<uint8_t>(s[i + 1]) & 0x3Fu);
        i += 2;
        return cp;
    }
    if ((b & 0xF0) == 0xE0 && cont(1) && cont(2)) {
        char32_t cp = ((b & 0x0Fu) << 12) | ((static_cast<uint8_t>(s[i + 1]) & 0x3Fu) << 6) | (static_cast<uint8_t>(s[i + 2]) & 0x3Fu);
        // Refuses overlong three-byte forms (below 0x800) and the UTF-16 surrogate range. A
        // refusal falls through to the one-byte fallback below.
        if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) { i += 3; return cp; }
    }
    if ((b & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
        char32_t cp = ((b & 0x07u) << 18) | ((static_cast<uint8_t>(s[i + 1]) & 0x3Fu) << 12) |
                      ((static_cast<uint8_t>(s[i + 2]) & 0x3Fu) << 6) | (static_cast<uint8_t>(s[i + 3]) & 0x3Fu);
        // Refuses overlong four-byte forms and values above 0x10FFFF.
        if (cp >= 0x10000 && cp <= 0x10FFFF) { i += 4; return cp; }
    }
    // Only the lead byte is consumed, so the bytes after it are tried again as new sequences. b is
    // at least 0x80 here, so the index falls in 0..127.
    ++i;
    return kCp1252High[b - 0x80];
}

std::string toUtf8(std::string_view bytes, const std::array<char16_t, 128>& high) {
    std::string out;
    // The extra quarter allows for high bytes, which grow to two or three UTF-8 bytes.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes) {
        auto b = static_cast<uint8_t>(c);
        if (b < 0x80) out.push_back(c);
        else appendUtf8(out, high[b - 0x80]);
    }
    return out;
}

// Each unmappable code point gives a single '?', so a four-byte character outside the page becomes
// one byte. *lossy is only ever set to true, never cleared, so the caller must start it at false.
std::string fromUtf8(std::string_view utf8, const Reverse& rev, bool* lossy) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = nextCodePoint(utf8, i);
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        auto it = rev.map.find(cp);
        if (it != rev.map.end()) {
            out.push_back(static_cast<char>(it->second));
        } else {
            out.push_back('?');
            if (lossy) *lossy = true;
        }
    }
    return out;
}

}  // namespace

std::string cp850ToUtf8(std::string_view bytes) { return toUtf8(bytes, kCp850High); }
std::string utf8ToCp850(std::string_view utf8, bool* lossy) { return fromUtf8(utf8, reverse850(), lossy); }
std::string cp1252ToUtf8(std::string_view bytes) { return toUtf8(bytes, kCp1252High); }
std::string utf8ToCp1252(std::string_view utf8, bool* lossy) { return fromUtf8(utf8, reverse1252(), lossy); }

// Looks up a single byte in the table, with no string decoding.
char32_t cp850ToUnicode(uint8_t byte) { return byte < 0x80 ? byte : kCp850High[byte - 0x80]; }

// The return type is int so that -1 can mean the code point is not in the page, apart from every
// byte value 0..255.
int unicodeToCp850(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    auto it = reverse850().map.find(cp);
    return it == reverse850().map.end() ? -1 : it->second;
}

// An empty string is valid. Overlong forms, surrogates, values above 0x10FFFF and truncated
// sequences all make it false.
bool isValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<uint8_t>(s[i]);
        if (b < 0x80) { ++i; continue; }
        size_t before = i;
        char32_t cp = nextCodePoint(s, i);
        // nextCodePoint consumes one byte for an invalid sequence: a valid multi-byte one moves further.
        if (i - before == 1) return false;
        (void)cp;
    }
    return true;
}

}  // namespace dbase
