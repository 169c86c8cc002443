#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dbase/value.h"

namespace verification {

// The 4-character Soundex code of a name given in Windows-1252 bytes: the first character
// upper-cased (a to z only), then the digits of the following characters (B F P V 1, C G J K Q S X Z 2,
// D T 3, L 4, M N 5, R 6), a digit appended when above 0 and different from the one before; H and W
// keep the digit before, every other character has digit 0 and breaks a run; at most 4 characters,
// padded with "0". An empty name has an empty code.
std::string soundex(std::string_view name);
// Two names resemble each other when their Soundex codes are equal.
inline bool namesResemble(std::string_view a, std::string_view b) { return soundex(a) == soundex(b); }

// What a verification run needs from outside: today's date (the rules never read the clock), the
// time written at the top of the run's report, and the language of the messages (0 French, 1 Dutch).
struct VerifyOptions {
    dbase::Date today;
    std::string time;
    int language = 0;
};

// The outcome of one verification run. Texts are UTF-8.
struct VerifyResult {
    // The run was refused before anything was reported (a first line not ended by CR LF, a file or
    // federation player file that cannot be read): `refusal` is the message for the user, and the
    // report file is not touched.
    bool refused = false;
    std::string refusal;
    // The lines the run adds to the on-screen report, and those it appends to TestEMail.txt.
    std::vector<std::string> screen;
    std::vector<std::string> report;
    // The results counted over the player lines checked.
    int wins = 0;
    int draws = 0;
    int losses = 0;
    int games() const { return (wins + draws + losses) / 2; }
    // Set by verifyFile when the report file could not be appended to (its earlier content is kept).
    std::string reportError;
};

// Checks ELO results files (the program's own "GT" files, PairTwo "PT" files and the converted
// ones) against their fixed-column layout and the federation player file VERU\PLAYER.DBF of the
// data root, and keeps the report file TestEMail.txt of the data root.
class ResultsFileVerifier {
public:
    explicit ResultsFileVerifier(std::filesystem::path dataRoot);

    // Checks a file given as its bytes; `fileName` is the name shown in the report. Writes nothing.
    VerifyResult verify(std::string_view bytes, const std::string& fileName, const VerifyOptions& options) const;
    // Reads the file, checks it and appends the run's report lines to TestEMail.txt.
    VerifyResult verifyFile(const std::filesystem::path& file, const VerifyOptions& options) const;

    // TestEMail.txt in the data root.
    std::filesystem::path reportPath() const;
    // Deletes the report file (done when the verifier's window is created).
    void clearReport() const;
    // Appends lines to the report file (Windows-1252, CR LF), creating it when absent. The file is
    // rewritten through a temporary file, so a failed write leaves the earlier runs' lines in place.
    // Throws std::runtime_error naming the file on failure.
    void appendReport(const std::vector<std::string>& lines) const;

private:
    std::filesystem::path root_;
};

}  // namespace verification
