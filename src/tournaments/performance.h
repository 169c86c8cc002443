#pragma once
// Performances and per-player game lists, computed from the games table.
//
// Every computation first turns the games of a scope (one tournament, or every rated game) into
// one row per player per game in the inverted games table Datas\PartInve.DBF. The performance
// list then aggregates those rows per player into the performance table Datas\Perform.DBF; the
// per-player list reads one player's rows in date order and runs the rating computation row by
// row. Both work tables exist only while a computation runs: they are deleted and created afresh
// when it starts and deleted when it ends, whatever the outcome.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dbase/value.h"
#include "shell/rating_tables.h"

namespace tournaments {

inline constexpr const char* kInvertedGamesTable = "Datas\\PartInve.DBF";
inline constexpr const char* kPerformanceTable = "Datas\\Perform.DBF";
inline constexpr const char* kClubPlayersTable = "Datas\\JrClub.DBF";
inline constexpr const char* kPlayerFile = "VERU\\PLAYER.DBF";

// The opponent rating that stands for an unrated opponent (0 or less).
inline constexpr int kUnratedOpponent = 1250;

// Which games a computation reads: one tournament's, or every game whose ELO flag is set.
struct GameScope {
    std::optional<std::string> tournament;  // nullopt: the rated games of every tournament

    static GameScope ofTournament(std::string id) { return GameScope{std::move(id)}; }
    static GameScope ratedGames() { return GameScope{}; }
    bool rated() const { return !tournament; }
};

// Holds the two work tables of a computation: deletes them and creates them empty when made,
// deletes them when it goes out of scope.
class WorkTables {
public:
    explicit WorkTables(std::filesystem::path root);
    ~WorkTables();
    WorkTables(const WorkTables&) = delete;
    WorkTables& operator=(const WorkTables&) = delete;

    std::filesystem::path invertedGames() const;
    std::filesystem::path performance() const;
    static void removeBoth(const std::filesystem::path& root);

private:
    std::filesystem::path root_;
};

// Fills the (empty) inverted games table from the games of the scope: two rows per decided game
// ("1-0", "0-1", "½-½"), White's then Black's, with the names, clubs and ratings of the players
// as the federation player file holds them today. The games table is opened exclusively; an
// engine error (another user holds it) stops the computation. Returns the number of rows written.
int fillInvertedGames(const std::filesystem::path& root, const GameScope& scope);

// The figures of one player's group of games.
struct PerformanceFigures {
    int games = 0;        // g
    float points = 0;     // P
    int opponentsSum = 0; // S (an unrated opponent counts 1250)
    int average = 0;      // A = Round(S / g)
    int percent = 0;      // q = Round(P * 100 / g)
    int difference = 0;   // dp at q
    int performance = 0;
    int gain = 0;
};

// One game of a group as the aggregation sees it: the player's score and the opponent's rating.
struct ScoredGame {
    double score = 0;
    int opponentRating = 0;
};

// The performance of a group of games (g >= 1): A + dp from five games on, A + Round(g * dp / 5)
// below. Round is to the nearest integer, halves to even.
PerformanceFigures computePerformance(const std::vector<ScoredGame>& games, const shell::RatingTables& tables);

// One row of the performance list (a row of the performance table).
struct PerformanceRow {
    int perform = 0;
    int matricule = 0;
    std::string name;
    int rating = 0;
    int opponentsSum = 0;
    int average = 0;
    double points = 0;
    int games = 0;
    int percent = 0;
    int gain = 0;
};

// A member for the performance list: in the club players table with COTISATION 1, 2 or 3.
bool isClubMember(const dbase::Value& cotisation);

// The performance list of a tournament: builds the work tables, aggregates per player the club
// members' games, and returns the performance table's rows in PERFORM descending order. The work
// tables are deleted before returning (and on any error). Throws dbase::Error when a table cannot
// be opened (the club players table included: the program opens it, never creates it).
std::vector<PerformanceRow> performanceList(const std::filesystem::path& root, const std::string& tournamentId,
                                            const shell::RatingTables& tables);

// The player chosen for a game list, with the counts the federation player file holds for the
// rating computation.
struct ChosenPlayer {
    int number = 0;
    int ratedGames = 0;        // PART_CALCU (n)
    double opponentsSum = 0;   // ADVERSAIRE
    float points = 0;          // PERFORMAN
};

// The typed number as a federation number: digits only (blanks around allowed), at most 7.
std::optional<int> parseMatricule(const std::string& text);
// Looks the number up in the federation player file (tag MATRICULE); nullopt when it is not there.
std::optional<ChosenPlayer> findPlayer(const std::filesystem::path& root, int number);

// The running rating computation of a player's list: reset when the list opens, then fed with
// the list's rows in order. It gives each row's report values.
class RatingRun {
public:
    struct RowValues {
        std::optional<double> gain;  // the game's gain, when one was computed for this row
        std::string gainPrtJr;       // "GainPrtJr": the gain in fixed notation, 2 decimals; empty when none
        std::string gainTot;         // "GainTot"
        std::string eloNew;          // "EloNew"
    };

    RatingRun(const shell::RatingTables& tables, const ChosenPlayer& player, int currentRating);
    RowValues row(double score, int opponentRating);

    int games() const { return n_; }
    int rating() const { return rating_; }
    int provisional() const { return provisional_; }
    double totalGain() const { return totalGain_; }

    // The K factor for a player with n games whose rating with the gains so far is `rating`.
    static int kFactor(int n, double rating);

private:
    const shell::RatingTables& tables_;
    int n_;
    int c_;
    double opponentsSum_;
    float basePoints_;
    double listedPoints_ = 0;
    double totalGain_ = 0;
    int provisional_ = 0;
    int rating_;
};

// One row of a player's game list, with the running values computed for it.
struct PlayerGameRow {
    std::optional<dbase::Date> date;
    bool sent = false;     // VERU
    bool rated = false;    // ELO
    std::string tournament;
    std::string colour;    // COULEUR
    double score = 0;      // RES
    int opponent = 0;      // MAT_A
    std::string opponentName;
    int opponentClub = 0;
    int opponentRating = 0;
    int playerRating = 0;  // ELO_J
    RatingRun::RowValues values;
};

// The list of a player's games in the scope, in date order, with the rating computation done row
// by row. Builds and deletes the work tables. An empty list means the player has no such game.
std::vector<PlayerGameRow> playerGameList(const std::filesystem::path& root, const GameScope& scope,
                                          const ChosenPlayer& player, const shell::RatingTables& tables);

// Fixed notation with two decimals ("-24.32"); a value that rounds to zero prints "0.00".
std::string fixed2(double value);

}  // namespace tournaments
