#pragma once
// The round-robin grid of a "Grid" tournament: the grid table GRIDS\<ID>G.DBF (one row per player,
// one result column per opponent, two in a double round-robin), its pairing schedule, the row
// validation, the entry of results and withdrawals, and the in-memory copy from which the totals,
// the Sonneborn-Berger scores, the printing and the ELO results file are computed.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbase/dataset.h"
#include "shell/user_dialogs.h"

namespace games {

// Result columns of the grid table (J1..J32): at most 32 players, 16 in a double round-robin.
inline constexpr int kGridResultColumns = 32;
// A player is rated with at least this many games counted by the federation.
inline constexpr int kRatedGames = 20;

struct GridPlayer {
    int num = 0;
    std::optional<int> matricule;   // null when not typed yet
    std::string name;
    std::optional<int> rating;
    int gamesCounted = 0;           // PART_CALCU of the federation player file, 0 when not found
    std::string forfait;            // "N", "O" or empty
    double total = 0;
    float sonnebornBerger = 0;
    dbase::Value storedDepartag;  // DEPARTAG as the grid table holds it
    // Rated player against unrated opponents: games, points, sum of the player's own rating.
    int a = 0;
    double b = 0;
    long c = 0;
    std::optional<int> provisionalRating;

    bool rated() const { return rating.value_or(0) > 0 && gamesCounted >= kRatedGames; }
    bool unratedOpponent() const { return gamesCounted < kRatedGames && matricule.value_or(-1) >= 0; }
};

// The grid in memory, players 1..P in the grid table's row order.
struct GridMemory {
    std::vector<GridPlayer> players;
    std::vector<std::vector<std::string>> cells;  // [player - 1][column - 1], columns 1..N
    std::vector<bool> withdrawnColumn;            // [column - 1]
    int columns = 0;                              // N: P, or 2P in a double round-robin
    bool doubleRoundRobin = false;
    bool complete = true;                         // no empty result cell
    bool ratingMode = false;                      // forfeits read as "-", withdrawn players take part
    // Players whose matricule or rating cannot be read from the grid table (a damaged row): "N name".
    std::vector<std::string> unreadable;

    int size() const { return static_cast<int>(players.size()); }
    // The opponent (1..P) of result column c (1..N).
    int opponentOf(int column) const { return column <= size() ? column : column - size(); }
    const std::string& cell(int player, int column) const { return cells[player - 1][column - 1]; }
};

// Totals of every player (and the a, b, c figures of rated players against unrated ones), in the
// memory's mode: in normal mode a withdrawn player scores nothing and results against a withdrawn
// player are ignored; in rating-file mode forfeits count nothing.
void computeTotals(GridMemory& memory);
// Sonneborn-Berger scores from the totals held in memory: each win adds the opponent's total, each
// half point half of it, summed in single precision; a withdrawn player ('O') gets 0.
void computeSonnebornBerger(GridMemory& memory);

// A grid that cannot be opened, with the text for the user.
class GridOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One entry of the scores menu, with the two cells it writes.
struct ScoreEntry {
    const char* text;
    const char* playerCell;
    const char* opponentCell;
};
// "- - -", "1-0", "0-1", "½-½", "1F-0F", "0F-1F", "0F-0F", then (under "---GSM---") "0-½", "½-0".
const std::vector<ScoreEntry>& scoreEntries();

class Grid {
public:
    // The grid identifier named by a grid file: its name without the extension and without the
    // last letter, in upper case ("04c312bG.dbf" -> "04C312B").
    static std::string idFromFileName(const std::filesystem::path& file);

    // Opens the grid of tournament `id` under `root`. The identifier must be well formed and name a
    // "Grid" tournament of the tournaments table; the grid table must hold at most 32 players
    // (16 in a double round-robin) numbered 1..n. Throws GridOpenError with the user's text.
    Grid(std::filesystem::path root, std::string id);
    ~Grid();

    const std::string& id() const { return id_; }
    const std::filesystem::path& root() const { return root_; }
    int players() const { return players_; }
    int columns() const { return doubleRoundRobin_ ? 2 * players_ : players_; }
    bool doubleRoundRobin() const { return doubleRoundRobin_; }

    // The grid rows in player order, as the window shows and edits them.
    dbase::Dataset& rows() { return *rows_; }
    std::shared_ptr<dbase::Table> gridTable() const { return gridTable_; }
    // The pairing schedule in date order; null when the file is missing.
    dbase::Dataset* schedule() { return schedule_.get(); }
    // The federation player file in name order; null when the file is missing.
    dbase::Dataset* federationPlayers() { return players_ds_.get(); }
    // The tournament row as it stands now (re-read).
    dbase::Record tournament() const;
    uint32_t tournamentRecNo() const { return tournamentRecNo_; }
    std::shared_ptr<dbase::Table> tournamentsTable() const { return tournamentsTable_; }
    // Player file look-up by matricule: the row, when found.
    std::optional<dbase::Record> lookUpPlayer(int matricule);

    // Checks of a grid row before it is posted (hooked on rows().beforePost): the federation
    // player file's name and rating for a matricule; a foreign player needs a name and a rating.
    void validateRow(dbase::Dataset& rows);
    // Copies the name, rating and matricule of a federation player into grid row `row` (0-based)
    // and posts it.
    void choosePlayer(int row, const dbase::Record& federationPlayer);

    // True when every player's matricule is typed and every foreign player has a name and a rating.
    bool playersComplete();
    static const char* incompletePlayersMessage();
    // The opponent of a click on result column `column` of player `player`; nullopt on the
    // player's own cell (or outside the grid).
    std::optional<int> opponentForClick(int player, int column) const;
    // Writes the entry's two cells: the player's in `column`, the opponent's own column for the
    // player (same cycle). Throws std::invalid_argument for an unknown entry.
    void enterResult(int player, int column, std::string_view entry);
    // Withdrawal of a player ("Oui" / "Non" of the "Ff" column).
    void setWithdrawn(int player, bool withdrawn);
    bool columnWithdrawn(int column) const { return withdrawn_[static_cast<size_t>(column - 1)]; }

    // The memory model rebuilt from the grid table.
    GridMemory rebuild(bool ratingMode);
    // Totals in the given mode, written into TOTAL; returns the memory with its figures.
    GridMemory computeTotals(bool ratingMode = false);
    // Sonneborn-Berger from the stored totals, written into DEPARTAG.
    GridMemory computeSonnebornBerger();
    // Totals then Sonneborn-Berger in normal mode ("Calculer les totaux et SB").
    void recompute();
    // Told the window caption while the totals and the scores are computed ("" when done).
    std::function<void(const std::string&)> onStatus;

    // Path of a file of this grid ("GRIDS\<ID>T.DBF"), resolved against the root.
    std::filesystem::path gridFile(char kind) const;

private:
    void writeCells(int player, const std::vector<std::pair<int, std::string>>& cells);
    void status(const std::string& text);
    std::string caption() const;

    std::filesystem::path root_;
    std::string id_;
    int players_ = 0;
    bool doubleRoundRobin_ = false;
    std::vector<bool> withdrawn_;
    std::vector<uint32_t> recnos_;  // grid table row of each player
    std::shared_ptr<dbase::Table> gridTable_;
    std::unique_ptr<dbase::Dataset> rows_;
    std::unique_ptr<dbase::Dataset> schedule_;
    std::unique_ptr<dbase::Dataset> players_ds_;
    std::unique_ptr<dbase::Dataset> playersByMatricule_;
    std::shared_ptr<dbase::Table> tournamentsTable_;
    uint32_t tournamentRecNo_ = 0;
};

}  // namespace games
