/*
 * Builds a demo round-robin tournament on a data root. It first enters the tournament through the
 * tournaments register exactly as a user would, with a start four weeks before the demo's today
 * and the Grid form type. It then opens the grid by its identifier, puts six players from the
 * player file into the rows, and plays the first three rounds of the Berger schedule with results
 * derived from the rating difference. Finally it computes the totals and the tie-break. Every step
 * throws on failure, and nothing depends on randomness, so the same today and club give the same
 * data.
 */
#include "games/grid_demo.h"

#include <stdexcept>
#include <vector>

#include "dbase/dataset.h"
#include "dbase/paths.h"
#include "games/grid_model.h"
#include "shell/user_dialogs.h"
#include "tournaments/berger.h"
#include "tournaments/identifiers.h"
#include "tournaments/performance.h"
#include "tournaments/register.h"

namespace games {

namespace fs = std::filesystem;
using dbase::Value;

namespace {

// The demo tournament starts 28 days before today, so demoGridId and addGridDemo agree on it.
dbase::Date gridStart(const dbase::Date& today) { return today.addDays(-28); }

// Matricules of the grid's players: members of the own club after the first ten (those play the
// club championship), completed with players of other clubs when the club has too few.
std::vector<int> chooseMatricules(const fs::path& root, int ownClub) {
    dbase::Dataset players(std::shared_ptr<dbase::Table>(
        dbase::Table::open(dbase::resolvePath(root, tournaments::kPlayerFile), {dbase::OpenMode::Shared, true})));
    players.setTag("MATRICULE");
    std::vector<int> own, others;
    int ownSeen = 0;
    // The walk is in MATRICULE order, so the same file always gives the same players.
    for (bool ok = players.first(); ok; ok = players.next()) {
        const int matricule = static_cast<int>(players.field("MATRICULE").integerOr(0));
        if (players.field("CLUB").integerOr(0) == ownClub) {
            // ownSeen counts every own-club member, so the first ten are skipped. Example: with 13
            // own members, the 11th to 13th are kept and three players of other clubs complete the
            // six.
            if (++ownSeen > 10 && static_cast<int>(own.size()) < kDemoGridPlayers) own.push_back(matricule);
        } else if (static_cast<int>(others.size()) < kDemoGridPlayers) {
            others.push_back(matricule);
        }
    }
    for (size_t i = 0; own.size() < static_cast<size_t>(kDemoGridPlayers) && i < others.size(); ++i) own.push_back(others[i]);
    // Fewer than six players in all means no grid can be filled.
    if (own.size() < static_cast<size_t>(kDemoGridPlayers)) throw std::runtime_error("the player file holds too few players for the demo grid");
    return own;
}

}  // namespace

std::string demoGridId(const dbase::Date& today) {
    const dbase::Date start = gridStart(today);
    return tournaments::buildIdentifier(start, tournaments::defaultAbbreviation(start), 1, "A");
}

void addGridDemo(const fs::path& root, const shell::DemoOptions& options) {
    const dbase::Date start = gridStart(options.today);
    // Used to build the register, which needs a dialogs object.
    shell::ScriptedDialogs dialogs;  // the register asks nothing on this path
    {
        // The register lives only in this block; the grid is opened after the register has gone
        // out of scope.
        tournaments::TournamentRegister reg(root, dialogs);
        dbase::Dataset& t = reg.tournaments();
        reg.append();
        t.setField("DEBUT", Value::date(start));
        // Called after DEBUT is set and before FIN, in the order a user enters them.
        reg.startDateEntered();
        t.setField("FIN", Value::date(start.addDays(42)));
        if (!reg.chooseFormType(tournaments::kFormGrid)) throw std::runtime_error("the demo grid tournament was refused");
        t.setField("INTITULE", Value::text("Tournoi fermé " + std::to_string(start.year)));
        t.setField("NBRJOU", Value::number(kDemoGridPlayers));
        t.setField("DIVISION", Value::number(1));
        t.setField("SERIE", Value::text("A"));
        t.setField("TIMING", Value::text("60 min + 30 s par coup"));
        t.setField("ENDROIT", Value::text("Local du club"));
        t.post();  // builds the grid table, its sorted copy and the pairing schedule
    }

    // Opened by the same identifier rule as demoGridId; Grid throws GridOpenError when no Grid
    // tournament has it.
    Grid grid(root, demoGridId(options.today));
    const std::vector<int> matricules = chooseMatricules(root, options.clubNumber);
    std::vector<int> ratings;
    // ratings[i] holds the rating of the player put in row i; schedule player n is read at n-1.
    for (int row = 0; row < kDemoGridPlayers; ++row) {
        auto player = grid.lookUpPlayer(matricules[static_cast<size_t>(row)]);
        if (!player) throw std::runtime_error("demo grid player missing from the player file");
        ratings.push_back(static_cast<int>(player->get("ELO_CALCUL").integerOr(0)));
        grid.choosePlayer(row, *player);
    }

    // The first rounds of the schedule are played: the stronger player mostly wins.
    tournaments::ScheduleOptions schedule;
    schedule.players = kDemoGridPlayers;
    for (const auto& round : tournaments::bergerSchedule(schedule)) {
        // Rounds are walked as the schedule gives them, stopping at the first round past the
        // third.
        if (round.round > kDemoGridRoundsPlayed) break;
        int board = 0;
        for (const auto& [white, black] : round.boards) {
            // The rating difference plus an offset from -150 to 149 fixed by round and board.
            // Example: round 1, board 1 gives (37 + 11) % 300 - 150 = -102, so White needs 162
            // more points to win (d > 60).
            const int d = ratings[static_cast<size_t>(white - 1)] - ratings[static_cast<size_t>(black - 1)] +
                          ((round.round * 37 + ++board * 11) % 300) - 150;
            // Between -60 and 60 the game is a draw.
            grid.enterResult(white, black, d > 60 ? "1-0" : d < -60 ? "0-1" : "½-½");
        }
    }
    // Totals first, then the tie-break, which reads them.
    grid.recompute();
}

}  // namespace games
