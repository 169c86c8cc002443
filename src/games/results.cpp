/*
 * Maps the result texts of a game to the keys typed on the result box, to the players' scores and
 * to a game code by form type. Each function is a fixed table, and none keeps state. The texts
 * compared here are the UTF-8 strings of resultTexts(), so "½" must match that encoding.
 */
#include "results.h"

namespace games {

const std::vector<std::string>& resultTexts() {
    static const std::vector<std::string> r = {"1-0", "½-½", "0-1", "1F-0F", "0F-1F", "0F-0F", "-", "½-0", "0-½"};
    return r;
}

// Two keys give each draw or loss result; any key not listed, including letters and blanks, gives
// nullopt so the caller leaves the result unchanged.
std::optional<std::string> resultForKey(char key) {
    switch (key) {
        case '1': return "1-0";
        case '0': case '3': return "0-1";
        case '5': case '2': return "½-½";
        case '4': case '7': return "0F-1F";
        case '8': return "0F-0F";
        case '6': case '9': return "1F-0F";
        case '-': return "-";
        default: return std::nullopt;
    }
}

const char* resultKeysHint() {
    return "0, 3 -> 0-1\n1     -> 1-0\n2, 5 -> ½-½\n4, 7 -> 0F-1F\n8     -> 0F-0F\n6, 9 -> 1F-0F\n-     -> -";
}

// A forfeit scores like the win it stands for, so "1F-0F" gives 1 to 0. "0F-0F" gives nothing to
// either side. "-" and any unlisted text give nullopt.
std::optional<std::pair<double, double>> scores(const std::string& r) {
    if (r == "1-0" || r == "1F-0F") return std::make_pair(1.0, 0.0);
    if (r == "0-1" || r == "0F-1F") return std::make_pair(0.0, 1.0);
    if (r == "½-½") return std::make_pair(0.5, 0.5);
    if (r == "0F-0F") return std::make_pair(0.0, 0.0);
    if (r == "½-0") return std::make_pair(0.5, 0.0);
    if (r == "0-½") return std::make_pair(0.0, 0.5);
    return std::nullopt;
}

std::optional<char> gameCodeForForm(const std::string& f) {
    if (f == "24 L") return '2';
    if (f == "Grid") return 'G';
    if (f == "-") return '-';
    if (f == "ICN") return 'I';
    return std::nullopt;
}

}  // namespace games
