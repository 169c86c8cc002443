#pragma once
// "ReportClub": the club record printed as a sheet, for the club's own files and for the
// federation. Its page "ReportClub.Page1" has the title `Title1`, the club line `TextClub`
// (report value "ClubTitre"), a two-column band of labels and values, and the page number.
#include "reports/catalogue.h"
#include "reports/document.h"
#include "shell/club_record.h"

namespace reports {

inline constexpr const char* kClubSheetReport = "ReportClub";

// The report's design, as registered in the catalogue.
Document buildClubSheet();
void addClubSheet(Catalogue& catalogue);

// Fills an opened "ReportClub" with a club record: texts in the record's language, the club line
// and one row per value. Throws ReportError when the document is not a club sheet.
void setClubSheet(Document& document, const shell::ClubRecord& club);

}  // namespace reports
