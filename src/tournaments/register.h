#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dbase/dataset.h"
#include "shell/user_dialogs.h"

namespace tournaments {

// Form types stored in FORMUL.
inline constexpr const char* kForm24L = "24 L";
inline constexpr const char* kFormGrid = "Grid";
inline constexpr const char* kFormNone = "-";
inline constexpr const char* kFormInterclubs = "I";

// The outcome of an import: what came in and what was left out, with the reason.
struct ImportReport {
    bool cancelled = false;
    std::vector<std::string> imported;  // identifiers
    std::vector<std::string> skipped;   // "identifier: reason" lines
};

// The rules of the tournament register: the tournaments table ordered by ID, the identifier built
// on the first post, the field rules, the creation of a grid tournament's tables with its Berger
// schedule, the deletion rules and the import. The window binds its controls to `tournaments()`.
class TournamentRegister {
public:
    TournamentRegister(std::filesystem::path root, shell::UserDialogs& dialogs);
    ~TournamentRegister();

    // Creates the games table and the tournaments table when they are missing.
    static void ensureTables(const std::filesystem::path& root);

    dbase::Dataset& tournaments() { return *tournaments_; }
    const std::filesystem::path& root() const { return root_; }

    // The window is shown again: the new-tournament flag is cleared.
    void activate() { newTournament_ = false; }
    bool newTournament() const { return newTournament_; }

    // A new row, with the grid defaults (Simple, Normal, SonneBorn Berger).
    void append();
    // The user left the start-date field: FIN takes DEBUT and ABREV the default abbreviation.
    void startDateEntered();
    // The user picked a form type (only for a new row). "I" is refused with its message and the
    // insertion cancelled; returns false then.
    bool chooseFormType(const std::string& formType);
    // Largest player count for the current TYPE: 16 for "Double", 32 otherwise.
    int maxPlayers() const;

    // The pairing schedule of the current grid tournament, when it exists.
    std::optional<std::filesystem::path> schedulePath() const;
    // Creates the grid tables of the current row (grid, sorted copy, schedule filled with the
    // Berger schedule). Warns and does nothing when the grid table exists.
    void createGridTables();

    // Deletes the current tournament under the deletion rules (throws dbase::Refusal with the
    // message when it may not be deleted; nothing is changed then).
    void deleteCurrent();

    // Imports the tournaments of another tournaments table (asks for the file).
    ImportReport importTournaments();
    ImportReport importTournaments(const std::filesystem::path& source);

    // The field rules checked on post; throws dbase::Refusal with the message.
    void checkFields(const dbase::Record& row) const;

private:
    void beforePost(dbase::Dataset& ds);
    void afterPost(dbase::Dataset& ds);
    void beforeDelete(dbase::Dataset& ds);
    std::filesystem::path rootPath(const std::string& relative) const;
    bool identifierExists(const std::string& id, uint32_t exceptRecno) const;

    std::filesystem::path root_;
    shell::UserDialogs& dialogs_;
    std::unique_ptr<dbase::Dataset> tournaments_;
    bool newTournament_ = false;
};

// Relative names of the shared tables.
inline constexpr const char* kTournamentsTable = "Datas\\Tournois.DBF";
inline constexpr const char* kGamesTable = "Datas\\Part24L.DBF";

}  // namespace tournaments
