#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace shell {

// The club record of DATAS\Club.inf: which club uses the program, who its tournament director
// (DT) is, and the user-interface language. Texts are UTF-8 in memory.
struct ClubRecord {
    int number = 0;
    std::string abbreviation;
    std::string designation;
    std::string address;
    int postalCode = 0;
    std::string town;
    std::string telephone;
    std::string dtName;
    std::string dtAddress;
    int dtPostalCode = 0;
    std::string dtTown;
    std::string dtTelephone;
    std::string dtEmail;
    int language = 0;

    // The record the program works with: a club number above 99 (federation club numbers have three
    // digits), the club's designation and the DT's name. The club dialog's OK, the start check and
    // the command line all use this one rule.
    bool complete() const { return number > 99 && !designation.empty() && !dtName.empty(); }
    bool operator==(const ClubRecord&) const = default;
};

// Relative name of the club file under the data root.
inline constexpr const char* kClubFileName = "DATAS\\Club.inf";

// Reads the 14 lines (Windows-1252, CR LF or LF). A file of fewer lines leaves the missing values
// empty or 0; an integer line that is not a number reads as 0. nullopt when the file is missing.
// Throws std::runtime_error when the file exists but cannot be read.
std::optional<ClubRecord> readClubFile(const std::filesystem::path& file);

// The file's bytes for a record: 14 lines, Windows-1252, each ended by CR LF.
std::string formatClubFile(const ClubRecord& club);

// Writes the whole file through a temporary file in the same folder, renamed over the old one once
// complete, so that an interrupted write never leaves a short file. Creates the folder when
// missing. Throws std::runtime_error naming the file when it cannot be written.
void writeClubFile(const std::filesystem::path& file, const ClubRecord& club);

// Parses a decimal integer the way the club dialog and the club file do: optional blanks around an
// optional sign and digits. nullopt when the text is not a number.
std::optional<int> parseInteger(const std::string& text);

}  // namespace shell
