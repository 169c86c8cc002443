/*
 * Provides text helpers for names and for the federation's club directory. A private UTF-8 decoder
 * and encoder turn text into code points and back. With them, accent folding maps characters one
 * by one, and column cutting counts characters rather than bytes. The club directory is read as
 * lines, split on ";" into width-limited columns, and assembled into the title and address texts.
 */
#include "shell/text_procs.h"

#include "shell/paths.h"
#include "shell/text_files.h"

namespace shell {

namespace {

// UTF-8 <-> code points. Invalid bytes are kept as U+FFFD.
std::u32string decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte sets the sequence length: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3,
        // 11110xxx 4; a stray continuation byte or 0xF8 and above gives 0.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        // For é, C3 A9: len 2, cp = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Only the lead byte is consumed, so the bytes after it are examined again as possible
        // lead bytes.
        if (!ok) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        out += cp;
        i += static_cast<size_t>(len);
    }
    return out;
}

std::string encode(const std::u32string& s) {
    std::string out;
    for (char32_t cp : s) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // 0x20AC encodes as E2 82 AC.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Returns nullptr for a character that stays unchanged; otherwise a zero-terminated replacement of
// one or two letters.
const char32_t* fold(char32_t c) {
    switch (c) {
        case U'`': case U'\u00B4': return U"'";
        case U'\u0178': case U'\u00DD': return U"Y";
        case U'\u00C0': case U'\u00C1': case U'\u00C2': case U'\u00C3': case U'\u00C5': return U"A";
        case U'\u00C4': return U"Ae";
        case U'\u00C7': return U"C";
        case U'\u00C8': case U'\u00C9': case U'\u00CA': case U'\u00CB': return U"E";
        case U'\u00CC': case U'\u00CD': case U'\u00CE': case U'\u00CF': return U"I";
        case U'\u00D2': case U'\u00D3': case U'\u00D4': case U'\u00D5': return U"O";
        case U'\u00D6': return U"Oe";
        case U'\u00D9': case U'\u00DA': case U'\u00DB': return U"U";
        case U'\u00DC': return U"Ue";
        case U'\u00E0': case U'\u00E1': case U'\u00E2': case U'\u00E3': return U"a";
        case U'\u00E4': return U"ae";
        case U'\u00E7': return U"c";
        case U'\u00E8': case U'\u00E9': case U'\u00EA': case U'\u00EB': return U"e";
        case U'\u00EC': case U'\u00ED': case U'\u00EE': case U'\u00EF': return U"i";
        case U'\u00F1': return U"n";
        case U'\u00F2': case U'\u00F3': case U'\u00F4': case U'\u00F5': return U"o";
        case U'\u00F6': return U"oe";
        case U'\u00F9': case U'\u00FA': case U'\u00FB': return U"u";
        case U'\u00FC': return U"ue";
        case U'\u00FD': case U'\u00FF': return U"y";
        default: return nullptr;
    }
}

// Space and every control character below it count as blanks.
bool isBlank(char32_t c) { return c <= U' '; }

// Length of a column as the directory gives it (columns past the last listed one are not kept).
int columnWidth(size_t column) {
    static const int w[] = {3, 1, 6, 100, 20, 100, 100, 10, 50, 20, 250, 220, 100, 50, 100, 60, 11};
    if (column < std::size(w)) return w[column];
    // Columns 17..29 alternate: odd ones such as 17 get 250, even ones such as 18 get 11.
    if (column <= 29) return column % 2 == 1 ? 250 : 11;
    if (column == 30) return 80;
    if (column == 31) return 20;
    return 250;
}

std::string cut(const std::string& s, int width) {
    auto u = decode(s);
    // The width counts code points, so "éàü" cut to 3 keeps all 6 bytes.
    if (u.size() > static_cast<size_t>(width)) u.resize(static_cast<size_t>(width));
    return encode(u);
}

}  // namespace

std::string FoldAccents(const std::string& text) {
    std::u32string out;
    for (char32_t c : decode(text)) {
        if (const char32_t* r = fold(c))
            out += r;
        else
            out += c;
    }
    // Trimming runs after folding, on the folded code points.
    size_t b = 0, e = out.size();
    while (b < e && isBlank(out[b])) ++b;
    while (e > b && isBlank(out[e - 1])) --e;
    return encode(out.substr(b, e - b));
}

std::string CapitalizeName(const std::string& text) {
    std::string s = text;
    // Only ASCII bytes change; the bytes of a UTF-8 multi-byte character are all 0x80 or above, so
    // they are never touched.
    auto upper = [](char& c) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    };
    if (!s.empty()) upper(s[0]);
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        char c = s[i];
        // The back-quote is still in place here, so it triggers capitalization before it becomes
        // an apostrophe.
        if (c == '\'' || c == '`' || c == ' ' || c == '-' || c == '.') upper(s[i + 1]);
    }
    for (char& c : s)
        if (c == '`') c = '\'';
    return s;
}

std::vector<std::string> splitClubDirectoryLine(const std::string& line) {
    std::vector<std::string> cols;
    size_t start = 0;
    // Text after the last ";" is never taken; each column's width is chosen by its index before it
    // is added.
    for (size_t semi; (semi = line.find(';', start)) != std::string::npos; start = semi + 1) {
        std::string col = cut(line.substr(start, semi - start), columnWidth(cols.size()));
        if (cols.size() == 11)
            for (char& c : col)
                if (c == '#') c = ' ';
        cols.push_back(std::move(col));
    }
    return cols;
}

bool LoadClubDirectory(const std::filesystem::path& dataRoot, const std::string& clubNumber,
                       ClubDirectoryEntry& entry) {
    auto file = findIn(dataRoot, "VERU\\p_clubs.csv");
    if (!file) return false;
    auto lines = readTextLines(*file);
    if (!lines) return false;
    // Cleared only after the file was read, so a failed read keeps the caller's previous texts.
    entry = {};
    for (const auto& line : *lines) {
        auto cols = splitClubDirectoryLine(line);
        // Columns missing from a short line read as empty text.
        auto col = [&](size_t i) { return i < cols.size() ? cols[i] : std::string(); };
        if (cols.empty() || cols[0] != clubNumber) continue;
        entry.title = col(3);
        if (!col(4).empty()) entry.title += " - (" + col(4) + ")";
        std::string a = "Local: " + col(5) + ", " + col(6) + ", " + col(7) + " " + col(8);
        if (!col(9).empty()) a += " - " + col(9);
        if (!col(10).empty()) a += " - Siège social: " + col(10);
        // Appended even when column 11 is empty; the other optional parts appear only when filled.
        a += " - Jour de jeu: " + col(11);
        // The account number is column 31 and the holder's name column 30.
        if (!col(31).empty()) a += " - Compte n° " + col(31) + " au nom de  " + col(30);
        if (!col(12).empty()) a += " - Site Internet: " + col(12);
        if (!col(13).empty()) a += " - WebMaster: " + col(13);
        if (!col(14).empty()) a += " - Forum: " + col(14);
        if (!col(15).empty()) a += " - email: " + col(15);
        entry.address = std::move(a);
    }
    return true;
}

}  // namespace shell
