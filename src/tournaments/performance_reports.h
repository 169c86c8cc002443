#pragma once
// The two reports printed from the tournament register's performance buttons:
// "ReportPerformJoueurs" (page "Page1"): the performance list of the club's players in a
// tournament, one row per player in PERFORM descending order;
// "ReportPartJr" (page "MainPage"): one player's games with the running rating values
// ("GainPrtJr", "GainTot", "EloNew") that the core computed for each row, and
// "NbrRecordsLstPrtJr".
// Both print at 12 characters and 5 lines per inch in the plain-text renderer.
#include <string>
#include <vector>

#include "reports/catalogue.h"
#include "reports/document.h"
#include "shell/club_record.h"
#include "tournaments/performance.h"

namespace tournaments {

inline constexpr const char* kReportPerformJoueurs = "ReportPerformJoueurs";
inline constexpr const char* kReportPartJr = "ReportPartJr";
inline constexpr double kPerformanceCharsPerInch = 12;
inline constexpr double kPerformanceLinesPerInch = 5;

reports::Document buildReportPerformJoueurs();
reports::Document buildReportPartJr();
// Registers both reports (those the catalogue does not hold yet).
void addPerformanceReports(reports::Catalogue& catalogue);

// The tournament the performance list is printed for (its title, division and series).
struct TournamentHeading {
    std::string title;
    std::string division;
    std::string series;
};

// Sets an opened "ReportPerformJoueurs": headers and titles in the current language, and the rows.
void setReportPerformJoueurs(reports::Document& document, const TournamentHeading& tournament,
                             const shell::ClubRecord& club, const std::vector<PerformanceRow>& rows);

// Sets an opened "ReportPartJr": `title` is the tournament title, or empty for the rating list
// (printed as "ELO "); the rows carry their computed running values.
void setReportPartJr(reports::Document& document, const std::string& title, int matricule,
                     const std::vector<PlayerGameRow>& rows);

// The title of a player's list: tournament title (or "ELO ") + " - Joueur " / " - Speler " + number.
std::string playerListTitle(const std::string& tournamentTitle, int matricule);

}  // namespace tournaments
