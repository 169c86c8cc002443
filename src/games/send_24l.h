#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "games/games_filter.h"
#include "shell/club_record.h"
#include "shell/user_dialogs.h"

namespace games {

// What the games-register writer did.
struct SendResult {
    bool written = false;
    std::vector<std::filesystem::path> files;
    int games = 0;
    std::vector<uint32_t> markedGames;          // record numbers now marked sent
    std::vector<std::string> markedTournaments; // identifiers now marked sent
};

struct SendOptions {
    std::filesystem::path root;
    shell::ClubRecord club;
    std::string programVersion;
    // The games register's filter when the user set one; the default selection otherwise.
    std::optional<GamesFilter> userFilter;
    // The file name without asking (the command line); otherwise the save dialog asks.
    std::optional<std::string> name;
    // Prints the accompanying form over the selection (the window shows it; the CLI does not).
    std::function<void(const std::vector<uint32_t>& games)> printForm;
};

// "Envoi VERU 24L": writes the unsent decided games of the selection into ELO results files in
// Sending (at most 499 games a file, letters A, B, ... when split), then marks the games and their
// tournaments as sent. Nothing is marked unless every file was written; no existing file is
// overwritten; a matricule or club number too long for its columns stops the writer before anything
// is written, with the games concerned listed.
SendResult sendGamesRegister(const SendOptions& options, shell::UserDialogs& dialogs);

// The proposed name: month code of the date + two-digit day + "24L" (25 November: "B2524L").
std::string proposedName24L(const dbase::Date& lastGame);

// The selection of the writer, in DTDSRT order.
dbase::Filter sendSelection(const std::optional<GamesFilter>& userFilter);

}  // namespace games
