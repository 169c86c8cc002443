/*
 * Turns laid-out sheets into one standalone HTML page. Each sheet becomes a relatively positioned
 * div of the sheet's size, and each placed item becomes an absolutely positioned div inside it.
 * Texts carry their font and alignment; lines show only a 0.2 mm top or left border. Every length
 * goes through number() and every text through htmlEscape.
 */
#include "reports/html_renderer.h"

#include <charconv>

namespace reports {

namespace {

// Numbers for CSS always take a full stop, whatever the user's locale.
std::string number(double v, int decimals, const char* unit)
{
    char buf[32];
    // With two decimals 12.5 gives "12.50mm"; if the 32-byte buffer cannot hold the value, the
    // result falls back to "0" plus the unit.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return ec == std::errc() ? std::string(buf, end) + unit : std::string("0") + unit;
}

std::string mm(double v) { return number(v, 2, "mm"); }
std::string pt(double v) { return number(v, 1, "pt"); }

const char* alignName(Align a)
{
    return a == Align::Right ? "right" : a == Align::Center ? "center" : "left";
}

}  // namespace

std::string htmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Escapes the five HTML-special characters and turns '\n' into <br>, so multi-line item texts
    // keep their breaks; all other bytes, UTF-8 included, pass through unchanged.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        case '\n': out += "<br>"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

std::string renderHtml(const Document& document)
{
    // The page title is the document's name, not its title().
    return renderHtml(document.name(), layout(document));
}

std::string renderHtml(const std::string& title, const std::vector<Sheet>& sheets)
{
    std::string out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + htmlEscape(title) +
                      "</title>\n<style>\n"
                      ".sheet{position:relative;overflow:hidden;margin:0 auto 8mm auto;background:#fff;"
                      "font-family:'DejaVu Sans',sans-serif;page-break-after:always}\n"
                      ".t{position:absolute;white-space:pre;overflow:hidden}\n"
                      ".l{position:absolute;border:0 solid #000}\n"
                      "</style>\n</head>\n<body>\n";
    for (const Sheet& sheet : sheets) {
        out += "<div class=\"sheet\" style=\"width:" + mm(sheet.setup.sheetWidth()) + ";height:" +
               mm(sheet.setup.sheetHeight()) + "\">\n";
        for (const Placed& p : sheet.items) {
            switch (p.kind) {
            case Item::Kind::Text: {
                out += "<div class=\"t\" style=\"left:" + mm(p.left) + ";top:" + mm(p.top);
                // Only a positive width sets width and alignment; with width 0 the div sizes to
                // its text, so nothing is clipped.
                if (p.width > 0)
                    out += std::string(";width:") + mm(p.width) + ";text-align:" + alignName(p.align);
                out += ";font-size:" + pt(p.font.sizePt);
                if (p.font.bold)
                    out += ";font-weight:bold";
                if (p.font.italic)
                    out += ";font-style:italic";
                out += "\">" + htmlEscape(p.text) + "</div>\n";
                break;
            }
            case Item::Kind::HLine:
                out += "<div class=\"l\" style=\"left:" + mm(p.left) + ";top:" + mm(p.top) + ";width:" + mm(p.width) +
                       ";border-top-width:0.2mm\"></div>\n";
                break;
            case Item::Kind::VLine:
                out += "<div class=\"l\" style=\"left:" + mm(p.left) + ";top:" + mm(p.top) + ";height:" + mm(p.height) +
                       ";border-left-width:0.2mm\"></div>\n";
                break;
            }
        }
        // The .sheet style's page-break-after makes each sheet start a new printed page.
        out += "</div>\n";
    }
    out += "</body>\n</html>\n";
    return out;
}

}  // namespace reports
