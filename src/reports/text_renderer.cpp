/*
 * Renders laid-out sheets as plain text: each sheet gets a fresh Grid sized from its millimetre
 * dimensions and the density. Every text item is split at line breaks and written into the grid
 * one character at a time, and the grid is then appended to the output line by line. Texts are
 * handled as decoded code points, so cutting and alignment count characters rather than bytes.
 * Each line goes back to UTF-8 as it is appended.
 */
#include "reports/text_renderer.h"

#include <cmath>

namespace reports {

namespace {

constexpr double kMmPerInch = 25.4;

// A bad lead byte, a sequence cut off by the end, or a missing continuation byte yields one
// U+FFFD, and decoding resumes at the next byte. So C3 A9 gives U+00E9, while C3 followed by "A"
// gives U+FFFD then "A".
std::u32string decodeUtf8(std::string_view s)
{
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        // All `extra` continuation bytes must lie inside the string.
        bool ok = extra >= 0 && i + std::size_t(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += std::size_t(extra) + 1;
    }
    return out;
}

// Encodes by range into 1 to 4 bytes: U+00E9 gives C3 A9.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

class Grid {
public:
    Grid(const PageSetup& setup, const TextDensity& d) : d_(d)
    {
        // A 210 mm width at 10 characters per inch is 82.68 inches' worth, so 82 columns. The 1e-9
        // keeps an exact fit such as 254 mm from dropping to 99 columns, and the grid always has
        // at least one column and one line.
        cols_ = std::max(1, int(std::floor(setup.sheetWidth() / kMmPerInch * d.charsPerInch + 1e-9)));
        lines_.assign(std::size_t(std::max(1, int(std::floor(setup.sheetHeight() / kMmPerInch * d.linesPerInch + 1e-9)))),
                      std::u32string(std::size_t(cols_), U' '));
    }

    // Positions round to the nearest cell: 15 mm at 10 per inch is 5.9, so column 6.
    int col(double mm) const { return int(std::lround(mm / kMmPerInch * d_.charsPerInch)); }
    int line(double mm) const { return int(std::lround(mm / kMmPerInch * d_.linesPerInch)); }

    void put(int line, int col, char32_t ch)
    {
        // Writes outside the grid are dropped, which cuts texts that run past the sheet's edge.
        if (line < 0 || col < 0 || line >= int(lines_.size()) || col >= cols_)
            return;
        lines_[std::size_t(line)][std::size_t(col)] = ch;
    }

    void draw(const Placed& p)
    {
        if (p.kind != Item::Kind::Text)
            return;  // lines are graphics: a text page shows the texts only
        // Each text line goes on the next grid line down from the item's top.
        int l = line(p.top);
        std::size_t start = 0;
        for (;;) {
            const std::size_t nl = p.text.find('\n', start);
            drawLine(p, l++, std::string_view(p.text).substr(start, nl == std::string::npos ? std::string::npos : nl - start));
            if (nl == std::string::npos)
                break;
            start = nl + 1;
        }
    }

    // Trailing blanks are dropped from every line. When full is false, trailing blank lines are
    // dropped too; when true, every grid line is written, padding the sheet to its full height.
    void appendTo(std::string& out, bool full) const
    {
        std::size_t used = lines_.size();
        if (!full)
            while (used > 0 && lines_[used - 1].find_last_not_of(U' ') == std::u32string::npos)
                --used;
        for (std::size_t i = 0; i < used; ++i) {
            const std::u32string& l = lines_[i];
            const std::size_t end = l.find_last_not_of(U' ');
            if (end != std::u32string::npos)
                for (std::size_t k = 0; k <= end; ++k)
                    appendUtf8(out, l[k]);
            out.push_back('\n');
        }
    }

private:
    // With a width, the text is cut to the columns between its edges, at least 1, and the spare
    // columns shift it for right or centre alignment. With room 10 and 4 characters, centred text
    // starts 3 columns in. Without a width, left is the anchor: right-aligned text ends there and
    // centred text straddles it.
    void drawLine(const Placed& p, int l, std::string_view text)
    {
        std::u32string chars = decodeUtf8(text);
        int c0 = col(p.left);
        if (p.width > 0) {
            const int room = std::max(1, col(p.left + p.width) - c0);
            if (int(chars.size()) > room)
                chars.resize(std::size_t(room));
            const int spare = room - int(chars.size());
            if (p.align == Align::Right)
                c0 += spare;
            else if (p.align == Align::Center)
                c0 += spare / 2;
        } else if (p.align == Align::Right) {
            c0 -= int(chars.size());
        } else if (p.align == Align::Center) {
            c0 -= int(chars.size()) / 2;
        }
        for (std::size_t k = 0; k < chars.size(); ++k)
            put(l, c0 + int(k), chars[k] < 0x20 ? U' ' : chars[k]);
    }

    TextDensity d_;
    int cols_ = 0;
    std::vector<std::u32string> lines_;
};

}  // namespace

std::string renderText(const Document& document, const TextOptions& options)
{
    // Density is checked before layout, so a bad density throws without running any connection.
    if (!(options.density.charsPerInch > 0) || !(options.density.linesPerInch > 0))
        throw ReportError("Densité du texte invalide.");
    return renderText(layout(document), options);
}

std::string renderText(const std::vector<Sheet>& sheets, const TextOptions& options)
{
    if (!(options.density.charsPerInch > 0) || !(options.density.linesPerInch > 0))
        throw ReportError("Densité du texte invalide.");
    std::string out;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        Grid grid(sheets[i].setup, options.density);
        for (const Placed& p : sheets[i].items)
            grid.draw(p);
        const bool last = i + 1 == sheets.size();
        // Without form feeds, every sheet but the last is padded to full height. With them, each
        // sheet is trimmed and followed by "\f".
        grid.appendTo(out, !options.formFeed && !last);
        if (options.formFeed)
            out.push_back('\f');
    }
    return out;
}

}  // namespace reports
