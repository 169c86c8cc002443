/*
 * Computes performances and per-player game lists. The call order is fixed: a WorkTables object
 * creates both work tables empty, then fillInvertedGames writes two mirrored rows per decided
 * game, then one reader runs, and the WorkTables destructor deletes the files. performanceList
 * groups the rows by player number, keeps paying club members, computes each group's figures and
 * writes them to the performance table. It then reads that table back with PERFORM descending.
 * playerGameList reads one player's rows in date order and feeds each to a RatingRun, which
 * carries counts from row to row, so the rows must arrive in that order.
 */
#include "tournaments/performance.h"
#include "dbase/value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "dbase/dataset.h"
#include "dbase/layouts.h"
#include "dbase/paths.h"
#include "tournaments/register.h"

namespace tournaments {

namespace fs = std::filesystem;
using dbase::Dataset;
using dbase::Filter;
using dbase::Table;
using dbase::Value;

namespace {

int roundHalfEven(double x) { return static_cast<int>(std::nearbyint(x)); }

// The clamp keeps the result within 0 to 100, so it can always index scoreToDifference.
int percentIndex(double x) { return std::clamp(roundHalfEven(x), 0, 100); }

// A value with no integer reads as 0.
int intOf(const Value& v) { return static_cast<int>(v.integerOr(0)); }

// A player of a game as the federation player file describes them today.
struct PlayerInfo {
    std::string name;
    int club = 0;
    int rating = 0;
};

PlayerInfo lookUp(Dataset& players, int number) {
    PlayerInfo p;
    if (!players.seekExact(Value::number(number))) return p;  // a player from abroad: empty name, zeros
    p.name = dbase::trimBlanks(players.field("NOM_PRENOM").textOr());
    p.club = intOf(players.field("CLUB"));
    p.rating = intOf(players.field("ELO_CALCUL"));
    return p;
}

// The MATRICULE tag is what lets lookUp and findPlayer seek by federation number.
std::unique_ptr<Dataset> openPlayerFile(const fs::path& root) {
    auto players = std::make_unique<Dataset>(
        std::shared_ptr<Table>(Table::open(dbase::resolvePath(root, kPlayerFile), {dbase::OpenMode::Shared, true})));
    players->setTag("MATRICULE");
    return players;
}

// The form type records no colours: a grid, or a tournament without form whose identifier has
// its first "E" in 8th place.
bool colourless(const std::string& formType, const std::string& id) {
    if (formType == kFormGrid) return true;
    // find returns the first 'E' only, so "04E312BE" keeps its colours because its first 'E' is at
    // index 2.
    return formType == kFormNone && id.find('E') == 7;
}

}  // namespace

WorkTables::WorkTables(fs::path root) : root_(std::move(root)) {
    // Leftovers from an earlier run that could not delete its tables are removed here, so both
    // tables start empty.
    removeBoth(root_);
    // The Datas folder must exist before the tables can be created inside it.
    fs::create_directories(dbase::resolvePath(root_, "Datas"));
    const auto& inv = dbase::layouts::invertedGames();
    const auto& perf = dbase::layouts::performance();
    Table::create(invertedGames(), inv.fields, inv.tags);
    Table::create(performance(), perf.fields, perf.tags);
}

// The destructor catches every exception, because a destructor that throws while the stack is
// unwinding from another error ends the program.
WorkTables::~WorkTables() {
    try {
        removeBoth(root_);
    } catch (...) {
        // Leftover work tables are deleted by the next computation.
    }
}

fs::path WorkTables::invertedGames() const { return dbase::resolvePath(root_, kInvertedGamesTable); }
fs::path WorkTables::performance() const { return dbase::resolvePath(root_, kPerformanceTable); }

void WorkTables::removeBoth(const fs::path& root) {
    for (const char* name : {kPerformanceTable, kInvertedGamesTable}) {
        const fs::path p = dbase::resolvePath(root, name);
        if (Table::exists(p)) Table::remove(p);
    }
}

int fillInvertedGames(const fs::path& root, const GameScope& scope) {
    std::shared_ptr<Table> gamesTable = Table::open(dbase::resolvePath(root, kGamesTable), {dbase::OpenMode::Exclusive, true});
    Dataset games(gamesTable);  // physical order
    // Any other RES value, an empty one included, leaves the game out of both rows.
    Filter decided = Filter::eq("RES", Value::text("1-0")) || Filter::eq("RES", Value::text("0-1")) ||
                     Filter::eq("RES", Value::text("½-½"));
    // For the rated scope, the ELO flag and a decided result select games across all tournaments.
    // Otherwise only the scope's tournament identifier is matched.
    games.setFilter(scope.rated() ? (Filter::isTrue("ELO") && decided) : (Filter::eq("TOURNOI", Value::text(*scope.tournament)) && decided));

    Dataset tourn(std::shared_ptr<Table>(Table::open(dbase::resolvePath(root, kTournamentsTable), {dbase::OpenMode::Shared, true})));
    tourn.setTag("ID");
    std::unique_ptr<Dataset> players = openPlayerFile(root);
    std::unique_ptr<Table> out = Table::open(dbase::resolvePath(root, kInvertedGamesTable), {dbase::OpenMode::Exclusive, false});
    // Writes are not synchronised one by one; the flush at the end is what completes the table
    // before a reader opens it.
    out->setSyncWrites(false);

    int written = 0;
    for (bool ok = games.first(); ok; ok = games.next()) {
        const dbase::Record& g = games.record();
        const std::string res = dbase::trimBlanks(g.get("RES").textOr());
        const std::string id = dbase::trimBlanks(g.get("TOURNOI").textOr());
        // The game's own tournament; a game whose tournament is gone keeps its colours.
        const std::string form = tourn.seekExact(Value::text(id)) ? dbase::trimBlanks(tourn.field("FORMUL").textOr()) : std::string();
        const bool noColours = colourless(form, id);
        // RES is trimmed first, so padded text still matches. "1-0" gives White 1, "0-1" gives 0,
        // and the remaining decided result, "½-½", gives 0.5.
        const double whiteScore = res == "1-0" ? 1 : res == "0-1" ? 0 : 0.5;

        const int matB = intOf(g.get("MAT_B"));
        const int matN = intOf(g.get("MAT_N"));
        const PlayerInfo white = lookUp(*players, matB);
        const PlayerInfo black = lookUp(*players, matN);
        struct Side {
            int mat;
            const PlayerInfo* info;
            Value team;
        };
        // Each game yields a row for each side, with player and opponent swapped. For "1-0",
        // White's row scores 1 and Black's row scores 0.
        const Side sides[2] = {{matB, &white, g.get("EQUIPE_B")}, {matN, &black, g.get("EQUIPE_N")}};
        for (int s = 0; s < 2; ++s) {
            const Side& me = sides[s];
            const Side& them = sides[1 - s];
            dbase::Record r = out->newRecord();
            r.set("DATE_PRT", g.get("DATE"));
            r.set("VERU", Value::logical(g.get("SENDING").logicalOr(false)));
            r.set("ELO", Value::logical(g.get("ELO").logicalOr(false)));
            r.set("TOURNOI", Value::text(id));
            r.set("DIVISION", g.get("DIVISION"));
            r.set("SERIE", g.get("SERIE"));
            r.set("RONDE", g.get("RONDE"));
            r.set("TABLEAU", g.get("TABLEAU"));
            // COULEUR is empty for colourless games, and "B" or "N" otherwise.
            r.set("COULEUR", Value::text(noColours ? "" : s == 0 ? "B" : "N"));
            r.set("RES", Value::number(s == 0 ? whiteScore : 1 - whiteScore));
            r.set("MAT_J", Value::number(me.mat));
            r.set("NOM_J", Value::text(me.info->name));
            r.set("CLUB_J", Value::number(me.info->club));
            r.set("ELO_J", Value::number(me.info->rating));
            r.set("EQUIPE_J", me.team);
            r.set("MAT_A", Value::number(them.mat));
            r.set("NOM_A", Value::text(them.info->name));
            r.set("CLUB_A", Value::number(them.info->club));
            r.set("ELO_A", Value::number(them.info->rating));
            r.set("EQUIPE_A", them.team);
            out->append(r);
            ++written;
        }
    }
    out->flush();
    // The count is twice the number of games that passed the filter.
    return written;
}

PerformanceFigures computePerformance(const std::vector<ScoredGame>& games, const shell::RatingTables& tables) {
    PerformanceFigures f;
    f.games = static_cast<int>(games.size());
    // An empty group returns all zeros, which avoids the divisions by zero below.
    if (f.games == 0) return f;
    for (const ScoredGame& g : games) {
        f.points += static_cast<float>(g.score);
        // Example: 3 games scoring 2 points against 1500, 0 and 1600 give S = 1500 + 1250 + 1600 =
        // 4350, A = 1450 and q = Round(66.67) = 67. If dp at 67 were 120, the gain would be
        // Round(3 × 120 / 5) = 72 and the performance 1522.
        f.opponentsSum += g.opponentRating > 0 ? g.opponentRating : kUnratedOpponent;
    }
    f.percent = percentIndex(static_cast<double>(f.points) * 100 / f.games);
    f.average = roundHalfEven(static_cast<double>(f.opponentsSum) / f.games);
    f.difference = tables.scoreToDifference[static_cast<size_t>(f.percent)];
    // From five games on, the full dp counts; below five, dp is scaled by g/5.
    f.gain = f.games >= 5 ? f.difference : roundHalfEven(static_cast<double>(f.games) * f.difference / 5);
    f.performance = f.average + f.gain;
    return f;
}

bool isClubMember(const Value& cotisation) {
    // An empty or non-numeric COTISATION is not membership. Only the exact values 1, 2 and 3
    // count, so 4 or 1.5 fail.
    if (!cotisation.isNumber()) return false;
    const double c = cotisation.asNumber();
    return c == 1 || c == 2 || c == 3;
}

std::vector<PerformanceRow> performanceList(const fs::path& root, const std::string& tournamentId,
                                            const shell::RatingTables& tables) {
    // Made first, so both tables exist for the fill and are deleted on return or on a throw.
    WorkTables work(root);
    fillInvertedGames(root, GameScope::ofTournament(tournamentId));
    std::vector<PerformanceRow> result;
    {
        Dataset members(std::shared_ptr<Table>(Table::open(dbase::resolvePath(root, kClubPlayersTable), {dbase::OpenMode::Shared, true})));
        members.setTag("MATRICULE");
        std::shared_ptr<Table> invTable = Table::open(work.invertedGames(), {dbase::OpenMode::Exclusive, true});
        // Sorting by MAT_J ascending makes each player's rows contiguous, which the grouping loop
        // below relies on.
        std::unique_ptr<Dataset> inv = dbase::query(invTable, Filter::all(), {{"MAT_J", false}});
        std::shared_ptr<Table> perfTable = Table::open(work.performance(), {dbase::OpenMode::Exclusive, false});

        bool more = inv->first();
        while (more) {
            const int mat = intOf(inv->field("MAT_J"));
            const std::string name = dbase::trimBlanks(inv->field("NOM_J").textOr());
            const int rating = intOf(inv->field("ELO_J"));
            std::vector<ScoredGame> group;
            // The loop consumes rows until MAT_J changes, leaving the cursor on the next player's
            // first row, or with more false at the end.
            do {
                group.push_back({inv->field("RES").numberOr(0), intOf(inv->field("ELO_A"))});
                more = inv->next();
            } while (more && intOf(inv->field("MAT_J")) == mat);

            // Players from abroad all have number 0: they are nobody's member, never one group.
            if (mat == 0 || !members.seekExact(Value::number(mat)) || !isClubMember(members.field("COTISATION"))) continue;
            const PerformanceFigures f = computePerformance(group, tables);
            dbase::Record r = perfTable->newRecord();
            r.set("PERFORM", Value::number(f.performance));
            r.set("MATRICULE", Value::number(mat));
            r.set("NOM_PRENOM", Value::text(name));
            r.set("ELO", Value::number(rating));
            r.set("SOMME_ADV", Value::number(f.opponentsSum));
            r.set("MOYEN_ADV", Value::number(f.average));
            r.set("POINTS", Value::number(f.points));
            r.set("NBR_PART", Value::number(f.games));
            r.set("POURCENT", Value::number(f.percent));
            r.set("GAIN", Value::number(f.gain));
            perfTable->append(r);
        }

        std::unique_ptr<Dataset> sorted = dbase::query(perfTable, Filter::all(), {{"PERFORM", true}});
        for (bool ok = sorted->first(); ok; ok = sorted->next()) {
            PerformanceRow row;
            row.perform = intOf(sorted->field("PERFORM"));
            row.matricule = intOf(sorted->field("MATRICULE"));
            row.name = dbase::trimBlanks(sorted->field("NOM_PRENOM").textOr());
            row.rating = intOf(sorted->field("ELO"));
            row.opponentsSum = intOf(sorted->field("SOMME_ADV"));
            row.average = intOf(sorted->field("MOYEN_ADV"));
            row.points = sorted->field("POINTS").numberOr(0);
            row.games = intOf(sorted->field("NBR_PART"));
            row.percent = intOf(sorted->field("POURCENT"));
            row.gain = intOf(sorted->field("GAIN"));
            result.push_back(std::move(row));
        }
    }
    return result;
}

std::optional<int> parseMatricule(const std::string& text) {
    const std::string t = dbase::trimBlanks(text);
    // At most 7 digits stays far below the int limit, so stoi cannot overflow. " 1234567 " is
    // accepted.
    if (t.empty() || t.size() > 7) return std::nullopt;
    if (!std::all_of(t.begin(), t.end(), [](unsigned char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    return std::stoi(t);
}

std::optional<ChosenPlayer> findPlayer(const fs::path& root, int number) {
    std::unique_ptr<Dataset> players = openPlayerFile(root);
    if (!players->seekExact(Value::number(number))) return std::nullopt;
    ChosenPlayer p;
    p.number = number;
    p.ratedGames = intOf(players->field("PART_CALCU"));
    p.opponentsSum = players->field("ADVERSAIRE").numberOr(0);
    p.points = static_cast<float>(players->field("PERFORMAN").numberOr(0));
    return p;
}

// n_ and c_ both start at the player file's count. c_ stays fixed, so n_ - c_ counts the games
// this list has added.
RatingRun::RatingRun(const shell::RatingTables& tables, const ChosenPlayer& player, int currentRating)
    : tables_(tables),
      n_(player.ratedGames),
      c_(player.ratedGames),
      opponentsSum_(player.opponentsSum),
      basePoints_(player.points),
      rating_(currentRating) {}

// Example: 150 games give 24. 400 games with 2100 give 12, and 400 games with 1900 give 16.
int RatingRun::kFactor(int n, double rating) {
    if (n <= 100) return 32;
    if (n <= 300) return 24;
    if (rating > 2200) return 10;
    if (rating > 2000) return 12;
    return 16;
}

RatingRun::RowValues RatingRun::row(double score, int opponentRating) {
    RowValues v;
    int o = opponentRating;
    // A negative opponent rating adds nothing to the counts; the row only gets the status values
    // computed from the current totals.
    if (o >= 0) {
        if (o == 0) o = kUnratedOpponent;
        ++n_;
        opponentsSum_ += o;
        listedPoints_ += score;
        // The percentage includes the player file's points. Base points 20 plus list points 1.5
        // over 40 games give 21.5 × 100 / 40 = 53.75, rounded to 54.
        const int q = percentIndex((listedPoints_ + static_cast<double>(basePoints_)) * 100 / n_);
        provisional_ = roundHalfEven(roundHalfEven(opponentsSum_ / n_) + tables_.scoreToDifference[static_cast<size_t>(q)]);
        // For the first 20 games, the rating simply becomes the provisional one. After that, each
        // game adds an expectation-based gain weighted by K.
        if (n_ <= 20) {
            rating_ = provisional_;
        } else {
            // K looks at the rating including the gains so far, while d below uses rating_, which
            // the gains never change.
            const int k = kFactor(n_, rating_ + totalGain_);
            // Example: 1800 against 1500 gives d = 300, while 1800 against 2300 gives -500,
            // clamped to -345.
            const int d = std::clamp(rating_ - o, -345, 345);
            const int p = tables_.expectedPercentage(d);
            // Example: a win with p = 70 and K = 16 gives (1 - 0.70) × 16 = 4.8.
            const double gain = (score - p / 100.0) * k;
            totalGain_ += gain;
            v.gain = gain;
            v.gainPrtJr = fixed2(gain);
        }
    }
    // With 10 to 20 games only the provisional rating shows. Past that, a total gain beyond 150
    // with more than 25 listed games shows rating_ alone; otherwise both the total gain and the
    // new rating show.
    if (n_ >= 10 && n_ <= 20) {
        v.eloNew = std::to_string(provisional_);
    } else if (std::fabs(totalGain_) > 150 && n_ - c_ > 25) {
        v.eloNew = std::to_string(rating_);
    } else {
        v.gainTot = "Gain Tot : " + fixed2(totalGain_);
        v.eloNew = "ELO New : " + std::to_string(roundHalfEven(rating_ + totalGain_));
    }
    return v;
}

std::vector<PlayerGameRow> playerGameList(const fs::path& root, const GameScope& scope, const ChosenPlayer& player,
                                          const shell::RatingTables& tables) {
    WorkTables work(root);
    fillInvertedGames(root, scope);
    std::vector<PlayerGameRow> rows;
    {
        std::shared_ptr<Table> invTable = Table::open(work.invertedGames(), {dbase::OpenMode::Exclusive, true});
        // Only the chosen player's rows are read, in ascending DATE_PRT order, and RatingRun
        // depends on that order.
        std::unique_ptr<Dataset> q = dbase::query(invTable, Filter::eq("MAT_J", Value::number(player.number)), {{"DATE_PRT", false}});
        for (bool ok = q->first(); ok; ok = q->next()) {
            PlayerGameRow r;
            const Value date = q->field("DATE_PRT");
            if (date.isDate()) r.date = date.asDate();
            r.sent = q->field("VERU").logicalOr(false);
            r.rated = q->field("ELO").logicalOr(false);
            r.tournament = dbase::trimBlanks(q->field("TOURNOI").textOr());
            r.colour = dbase::trimBlanks(q->field("COULEUR").textOr());
            r.score = q->field("RES").numberOr(0);
            r.opponent = intOf(q->field("MAT_A"));
            r.opponentName = dbase::trimBlanks(q->field("NOM_A").textOr());
            r.opponentClub = intOf(q->field("CLUB_A"));
            r.opponentRating = intOf(q->field("ELO_A"));
            r.playerRating = intOf(q->field("ELO_J"));
            rows.push_back(std::move(r));
        }
    }
    if (rows.empty()) return rows;
    // The run starts from the first row's ELO_J. The early return above guarantees that a first
    // row exists.
    RatingRun run(tables, player, rows.front().playerRating);
    for (PlayerGameRow& r : rows) r.values = run.row(r.score, r.opponentRating);
    return rows;
}

std::string fixed2(double value) {
    // Rounds to cents. -0.004 becomes -0.0, which compares equal to 0, and assigning the literal 0
    // then prints "0.00" rather than "-0.00".
    double cents = std::nearbyint(value * 100) / 100;
    if (cents == 0) cents = 0;  // no "-0.00"
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", cents);
    return buf;
}

}  // namespace tournaments
