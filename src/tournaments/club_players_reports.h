#pragma once
// The three lists of the club players register:
// "ReportJrClub" (page "Page1"): the paying members (COTISATION > 0), alphabetical or by rating;
// "ReportJrClbLstForce" (page "Page1"): the club's strength list (INTERCLUBS set);
// "ReportJrClbSuiviInt" (page "Page1"): the interclub follow-up list (INTERCLUBS set).
// Every row gets the report values "AdrJrZazoAdr1", "ClbJrClbLstForce" and "DiffEloLstForce".
#include <memory>
#include <string>

#include "dbase/dataset.h"
#include "dbase/value.h"
#include "reports/catalogue.h"
#include "reports/document.h"
#include "shell/club_record.h"

namespace tournaments {

inline constexpr const char* kReportJrClub = "ReportJrClub";
inline constexpr const char* kReportJrClbLstForce = "ReportJrClbLstForce";
inline constexpr const char* kReportJrClbSuiviInt = "ReportJrClbSuiviInt";

enum class ClubList { Alphabetical, Rating, Strength, FollowUp };

// The report of a list and the plain-text density its caller sets (characters / lines per inch).
const char* clubListReport(ClubList list);
double clubListCharsPerInch(ClubList list);
inline constexpr double kClubListLinesPerInch = 5;

reports::Document buildReportJrClub();
reports::Document buildReportJrClbLstForce();
reports::Document buildReportJrClbSuiviInt();
// Registers the three reports (those the catalogue does not hold yet).
void addClubPlayersReports(reports::Catalogue& catalogue);

// The rows of a list: the members the list selects, in its order, read through a query on the
// club players table (the window's own cursor does not move).
std::unique_ptr<dbase::Dataset> clubListQuery(std::shared_ptr<dbase::Table> members, ClubList list);

// Sets the opened report of a list: texts in the current language, titles from the club record
// and today's date, and the data connection with its per-row values.
void setClubListReport(reports::Document& document, ClubList list, std::shared_ptr<dbase::Table> members,
                       const shell::ClubRecord& club, const dbase::Date& today);

}  // namespace tournaments
