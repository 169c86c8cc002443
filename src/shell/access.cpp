/*
 * Maps a club number and abbreviation to an access level from 0 to 5. The checks run from the
 * highest level down and the first match wins. Any club number other than the reserved one gives
 * 0, whatever the abbreviation.
 */
#include "shell/access.h"

#include <algorithm>

namespace shell {

const AccessSettings& AccessSettings::defaults() {
    // Built on first use and shared by every default argument.
    static const AccessSettings s;
    return s;
}

int accessLevelAtStart(int clubNumber, const std::string& abbr, const AccessSettings& s) {
    if (clubNumber != s.reservedClubNumber) return 0;
    if (abbr == s.level5) return 5;
    if (std::find(s.level4.begin(), s.level4.end(), abbr) != s.level4.end()) return 4;
    if (std::find(s.level3.begin(), s.level3.end(), abbr) != s.level3.end()) return 3;
    if (abbr == s.level2) return 2;
    if (abbr == s.level1) return 1;
    return 0;
}

int accessLevelOnClubClose(int clubNumber, const std::string& abbr, const AccessSettings& s) {
    if (clubNumber != s.reservedClubNumber) return 0;
    // With the defaults, "DTN" gives 3 at start but 5 here, and "TRE" gives 4 at start but 0 here.
    if (abbr == s.level5 || abbr == s.level3[0] || abbr == s.level3[1]) return 5;
    if (abbr == s.level4[0] || abbr == s.level4[1]) return 4;
    if (abbr == s.level2) return 2;
    if (abbr == s.level1) return 1;
    return 0;
}

}  // namespace shell
