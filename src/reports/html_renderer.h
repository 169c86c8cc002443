#pragma once
// The HTML renderer: one block per sheet, each text and line placed in millimetres. Every text
// from the report is escaped, so data can never become markup.
#include <string>
#include <string_view>
#include <vector>

#include "reports/document.h"
#include "reports/layout.h"

namespace reports {

std::string htmlEscape(std::string_view text);

std::string renderHtml(const Document& document);
std::string renderHtml(const std::string& title, const std::vector<Sheet>& sheets);

}  // namespace reports
