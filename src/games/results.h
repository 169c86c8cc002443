#pragma once
#include <optional>
#include <string>
#include <vector>

namespace games {

// The result texts of a game, in the order the result box offers them. "½" is U+00BD in memory
// (code page 850 byte 0xAB in the table, 0xBD in the Windows-1252 files).
const std::vector<std::string>& resultTexts();
// The result set by a key typed on the result box ('1' -> "1-0", '0' or '3' -> "0-1", '5' or '2' ->
// "½-½", '4' or '7' -> "0F-1F", '8' -> "0F-0F", '6' or '9' -> "1F-0F", '-' -> "-"); nullopt otherwise.
std::optional<std::string> resultForKey(char key);
// The hint of the result box.
const char* resultKeysHint();
// White's and Black's scores for a result text (forfeits count like the game they stand for);
// nullopt for "-", an empty or unknown text.
std::optional<std::pair<double, double>> scores(const std::string& result);

// The game code of a game of a tournament with this form type: "24 L" -> '2', "Grid" -> 'G',
// "-" -> '-', "ICN" -> 'I'; nullopt keeps the game's code.
std::optional<char> gameCodeForForm(const std::string& formType);

}  // namespace games
