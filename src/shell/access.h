#pragma once
#include <array>
#include <string>

namespace shell {

// The access levels shape the user interface (which tools a club secretary or a federation
// officer sees). They are not a security boundary: anyone can write any club record.
//
// Every level above 0 needs the reserved club number; the abbreviation then selects the level.
// These are the one place where the reserved values live.
struct AccessSettings {
    int reservedClubNumber = 999;
    std::string level5 = "ADM";                            // federation administrator
    std::array<std::string, 3> level4 = {"ELO", "SEC", "TRE"};   // rating office, secretariat, treasurer
    std::array<std::string, 2> level3 = {"DTN", "ICN"};          // national tournament director, interclubs
    std::string level2 = "PRV";                             // provincial officer
    std::string level1 = "CRC";                             // circle officer

    static const AccessSettings& defaults();
};

// Level derived at program start from the club number and abbreviation (exact, case-sensitive).
int accessLevelAtStart(int clubNumber, const std::string& abbreviation,
                       const AccessSettings& settings = AccessSettings::defaults());

// Level recomputed when the club dialog closes: the two level-3 abbreviations give level 5 there,
// and only the first two level-4 abbreviations give level 4.
int accessLevelOnClubClose(int clubNumber, const std::string& abbreviation,
                           const AccessSettings& settings = AccessSettings::defaults());

}  // namespace shell
