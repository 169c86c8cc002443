#pragma once
// The plain-text renderer: each sheet becomes a grid of characters whose size follows the
// characters and lines per inch set by the report's caller (10 and 10 by default). Items keep
// their place in millimetres, rounded to the nearest column and line; fonts and lines are not
// rendered, and a text that runs past the sheet's edge is cut there.
#include <string>
#include <vector>

#include "reports/document.h"
#include "reports/layout.h"

namespace reports {

struct TextDensity {
    double charsPerInch = 10;
    double linesPerInch = 10;
};

struct TextOptions {
    TextDensity density;
    // Without form feeds every sheet but the last is filled with blank lines to its full height,
    // so the sheets keep their place on continuous paper; with them each sheet ends with "\f".
    bool formFeed = false;
};

// UTF-8 text with "\n" line ends; the caller converts it to the file's code page and line ends.
// Throws ReportError when a density is not above zero.
std::string renderText(const Document& document, const TextOptions& options = {});
std::string renderText(const std::vector<Sheet>& sheets, const TextOptions& options = {});

}  // namespace reports
