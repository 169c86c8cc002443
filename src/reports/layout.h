#pragma once
// Layout runs a report: it walks each page's data connection, calls its events, breaks the rows
// into sheets and places every text and line in millimetres. The text, HTML, printer and PDF
// renderers draw these sheets as they are.
#include <string>
#include <vector>

#include "reports/document.h"

namespace reports {

// A text or a line placed on a sheet, its text final (values and page numbers filled in).
struct Placed {
    Item::Kind kind = Item::Kind::Text;
    double left = 0, top = 0, width = 0, height = 0;
    std::string text;
    Font font;
    Align align = Align::Left;
};

struct Sheet {
    std::string pageName;  // the report page it comes from
    PageSetup setup;
    int number = 0;        // 1-based over the whole report
    std::vector<Placed> items;
};

// Lays the whole report out. The document's values are the starting values; the connections'
// events work on a copy, so the document can be laid out again with the same result. Throws
// ReportError when a band's rows cannot fit on its sheet.
std::vector<Sheet> layout(const Document& document);

// Height in millimetres of one line of text in the given font.
double lineHeightMm(const Font& font);

}  // namespace reports
