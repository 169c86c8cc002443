#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace shell {

// Folds accented letters of the Windows-1252 set (Ä -> Ae, é -> e, ` and ´ -> ', ...) and trims
// leading and trailing blanks. Æ, Ñ, Ø, ß, å, æ, ø and every other character stay as they are.
// The whole text is folded; a caller cuts the result to its field's width.
std::string FoldAccents(const std::string& text);

// Upper-cases (ASCII letters only) the first character and every character that follows an
// apostrophe, a back-quote, a blank, a hyphen or a full stop; back-quotes become apostrophes.
// Nothing is lower-cased: "d'hondt-van eyck" -> "D'Hondt-Van Eyck".
std::string CapitalizeName(const std::string& text);

// The two texts the club record sheet prints for a club, from the federation's club directory.
struct ClubDirectoryEntry {
    std::string title;    // name, then " - (" abbreviation ")" when there is one
    std::string address;  // "Local: ..." with the optional parts
};

// Reads VERU\p_clubs.csv under the data root and, when the file can be read, clears both texts of
// `entry` and fills them from every line whose first column equals `clubNumber` (the last such
// line wins). A missing or unreadable directory leaves `entry` as it was and returns false.
bool LoadClubDirectory(const std::filesystem::path& dataRoot, const std::string& clubNumber,
                       ClubDirectoryEntry& entry);

// The columns of one directory line: a column is taken only when a ";" follows it, and cut to its
// width (column 11's "#" become blanks).
std::vector<std::string> splitClubDirectoryLine(const std::string& line);

}  // namespace shell
