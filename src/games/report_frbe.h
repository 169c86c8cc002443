#pragma once
#include <string>
#include <vector>

#include "reports/catalogue.h"
#include "reports/document.h"
#include "shell/club_record.h"

namespace games {

inline constexpr const char* kReportPart24LFrbe = "ReportPart24LFRBE";

// The form that goes with a games-register results file: one line per game (matricules, names,
// clubs, the result code 1 / 5 / 0 and the date), the totals, the club and the director.
// Printed at 18 characters and 6.66 lines per inch in the plain-text renderer.
reports::Document buildPart24LFrbe();
void addPart24LFrbe(reports::Catalogue& catalogue);

struct FrbeGame {
    std::string matB, matN, nomB, nomN, clubB, clubN, result, date;  // result "1-0", "0-1" or "½-½"
};
// Fills the form's texts in the club's language and its rows.
void setPart24LFrbe(reports::Document& document, const shell::ClubRecord& club, const std::vector<FrbeGame>& games);

}  // namespace games
