#pragma once
// The club players register: the club's own list of members in Datas\JrClub.DBF, opened
// exclusively in MATRICULE order, with the copies of each member's name, rating, games, gain,
// birth date and club taken from the federation player file VERU\PLAYER.DBF.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "dbase/dataset.h"

namespace tournaments {

// The four sort orders of the register, in the order of the sort choice.
enum class ClubSort { Alpha = 0, Elo = 1, EloAdapted = 2, Matricule = 3 };

// The tag of a sort order and the window title it gives, in the current language.
const char* clubSortTag(ClubSort sort);
std::string clubSortTitle(ClubSort sort);

// What a refresh from the player file changed.
struct RefreshReport {
    int updated = 0;   // rows whose copied values changed
    int unknown = 0;   // members whose number the player file does not hold (left as they were)
};

class ClubPlayersRegister {
public:
    // Opens the club players table exclusively (tag MATRICULE) and the federation player file.
    // The club players table is never created here: a missing table is the engine's error. A
    // missing player file leaves nothing to copy.
    ClubPlayersRegister(std::filesystem::path root, int ownClubNumber);
    ~ClubPlayersRegister();

    dbase::Dataset& members() { return *members_; }
    std::shared_ptr<dbase::Table> membersTable() const { return membersTable_; }
    int ownClub() const { return ownClub_; }
    void setOwnClub(int club) { ownClub_ = club; }

    // The player file's row for a number (its current values), when it holds it.
    std::optional<dbase::Record> player(double matricule) const;
    // The player file's row of the current member.
    std::optional<dbase::Record> currentPlayer() const;

    // Copies ELO_CALCUL, GAIN, CLUB, PART_CALCU, DATE_NAISS and NOM_PRENOM into every member's row.
    // Rows are updated directly, and only when a copied value changed; a member whose number the
    // player file does not hold is left untouched. The cursor goes back to the first member.
    RefreshReport refreshFromPlayerFile();

    // The number of the row being edited or inserted was entered: copies CLUB, ELO_CALCUL (into
    // ELO and ELO_ADAPTE), GAIN, PART_CALCU, DATE_NAISS and NOM_PRENOM (empty values when the
    // player file does not hold the number); a player of the own club also gets INTERCLUBS set
    // and COTISATION 1. The row is put in edit mode when browsing, and posted.
    void numberEntered();

    // Sort order: selects the tag and goes to the first row.
    void setSort(ClubSort sort);
    ClubSort sort() const { return sort_; }

    // Moves to the first name at or after `text` in NOM_PRENOM order (the tag must be NOM_PRENOM).
    bool searchName(const std::string& text);

    // Removes the deleted rows and rebuilds the indexes; the table stays open exclusively.
    void pack();

private:
    void copyFromPlayer(const std::optional<dbase::Record>& p, bool alsoAdapted);

    std::filesystem::path root_;
    int ownClub_;
    std::shared_ptr<dbase::Table> membersTable_;
    std::unique_ptr<dbase::Dataset> members_;
    std::unique_ptr<dbase::Dataset> players_;
    ClubSort sort_ = ClubSort::Matricule;
};

// The per-row values of the member lists.
struct MemberRowValues {
    std::string address;    // "AdrJrZazoAdr1": NUM, ADRESSE, CODE_POST LOCALITE
    std::string otherClub;  // "ClbJrClbLstForce": the member's club when not the own club
    std::string difference; // "DiffEloLstForce": ELO_ADAPTE - ELO, empty when equal
};
MemberRowValues memberRowValues(const dbase::Record& member, int ownClub);

}  // namespace tournaments
