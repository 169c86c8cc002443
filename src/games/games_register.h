#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "dbase/dataset.h"
#include "games/games_filter.h"
#include "shell/user_dialogs.h"

namespace games {

// Which player of a game a look-up is for.
enum class Side { White, Black };

// What a look-up by matricule found, so the window can set its boxes.
enum class LookupOutcome {
    Empty,          // nothing typed: name cleared, club and rating null
    Found,          // name, club and rating copied from the player file
    NotFound,       // "Joueur absent de PLAYER": the name is to be searched by name
    ForeignRefused, // White with matricule 0: refused, the matricule cleared
    Foreign,        // Black with matricule 0: the user types the rating and the name
    Invalid,        // not a number
};

// The rules of the games register: the games table in DTDSRT order (default filter: games of code
// '2'), the look-ups in the federation player file, the remembered entry values, the validation of
// a game before it is posted, and the filter. The window binds its controls to `games()`.
class GamesRegister {
public:
    GamesRegister(std::filesystem::path root, shell::UserDialogs& dialogs);
    ~GamesRegister();

    dbase::Dataset& games() { return *games_; }
    // The federation player file (read-only) in MATRICULE order, or NOM_PRENOM for a name search;
    // null when VERU\PLAYER.DBF is missing.
    dbase::Dataset* players() { return players_.get(); }

    // A new game: remembered date, tournament, round and division (when above 0) and series; ELO set.
    void append();
    // The '+' key of the numeric pad on the date: post the current game and, when it was of code
    // '2' and a date is remembered, append the next one. Otherwise a message. Returns true when a
    // new game was appended.
    bool plusKey();

    // Look-ups when a matricule box is left (the text as typed).
    LookupOutcome lookupMatricule(Side side, const std::string& text);
    // The name search: positions the player file on the nearest name.
    bool searchName(const std::string& partialName);
    // A player chosen in the search list: matricule, club, rating and name copied to `side`.
    void choosePlayer(Side side);

    // The user's filter ("Filtre ON"); the default filter (code '2') is replaced by it.
    void applyFilter(const GamesFilter& filter);
    // "Filtre OFF": no filter at all.
    void filterOff();
    // "Reset filtre": the default filter again.
    void resetFilter();
    const GamesFilter& currentFilter() const { return filter_; }
    // The caption text of the current filter ("" when none).
    std::string filterText() const { return filterText_; }

    // Switches of the bulk operations (the FIDE report, the refresh from the player file).
    bool foreignCheckOff = false;

    // The validation run before every post of a game (also hooked on the dataset).
    void validate(dbase::Dataset& ds);

private:
    void afterPost(dbase::Dataset& ds);
    void onNewRecord(dbase::Dataset& ds);

    std::filesystem::path root_;
    shell::UserDialogs& dialogs_;
    std::unique_ptr<dbase::Dataset> games_;
    std::unique_ptr<dbase::Dataset> players_;
    std::shared_ptr<dbase::Table> tournaments_;
    GamesFilter filter_;
    std::string filterText_;
    struct Remembered {
        std::optional<dbase::Date> date;
        std::string tournament;
        int round = 0;
        int division = 0;
        std::string series;
        char gameCode = 0;
    } remembered_;
    std::string pendingTournament_;  // the tournament whose VERU flag is cleared once the post succeeded
};

}  // namespace games
