// performances ID and rating-list MATRICULE: the performance list of a tournament and the running
// rating values of a player's rated games, computed from the games table.
#include <cstdio>
#include <ostream>

#include "cli.h"
#include "dbase/paths.h"
#include "shell/club_record.h"
#include "shell/rating_tables.h"
#include "shell/texts.h"
#include "tournaments/identifiers.h"
#include "tournaments/performance.h"

namespace cli {

namespace {

// Day first and zero-padded, so 2024-03-05 prints as 05/03/2024. A missing date prints as nothing,
// which leaves the field empty between its tabs.
std::string ddmmyyyy(const std::optional<dbase::Date>& d) {
    if (!d) return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d->day, d->month, d->year);
    return buf;
}

// One decimal for scores and points, so 3 prints as 3.0 and 2.5 as 2.5.
std::string decimal1(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

}  // namespace

int performances(Context& ctx) {
    if (ctx.args.size() != 1) throw UsageError{"performances wants one tournament identifier"};
    const std::string& id = ctx.args[0];
    // The identifier is checked before anything is read, so a malformed one is a usage error (exit
    // 2) rather than a data error.
    if (!tournaments::isValidIdentifier(id)) throw UsageError{"'" + id + "' is not a tournament identifier"};
    // One tab-separated line per entry, in the order performanceList returns. Points have one
    // decimal and the other values print as the stream formats them.
    for (const auto& r : tournaments::performanceList(ctx.root, id, ctx.ratings()))
        *ctx.out << r.perform << '\t' << r.matricule << '\t' << r.name << '\t' << r.rating << '\t' << r.opponentsSum << '\t'
                 << r.average << '\t' << decimal1(r.points) << '\t' << r.games << '\t' << r.percent << '\t' << r.gain << '\n';
    return 0;
}

int ratingList(Context& ctx) {
    if (ctx.args.size() != 1) throw UsageError{"rating-list wants one federation number"};
    ctx.club();  // the club's language
    const std::optional<int> number = tournaments::parseMatricule(ctx.args[0]);
    const std::optional<tournaments::ChosenPlayer> player = number ? tournaments::findPlayer(ctx.root, *number) : std::nullopt;
    // An unparsable number and a number with no player both get this same message and exit code 1.
    if (!player) {
        *ctx.err << "C'est quoi pour un matricule cà!\n";
        return 1;
    }
    // Only rated games are listed, with rating values computed through the context's rating
    // tables.
    const auto rows = tournaments::playerGameList(ctx.root, tournaments::GameScope::ratedGames(), *player, ctx.ratings());
    // An empty list is not an error: the message goes to standard error in the club's language and
    // the exit code is 0.
    if (rows.empty()) {
        *ctx.err << shell::tx("Aucune parties répertoriées!", "Geen enkele partij opgeslagen!") << "\n";
        return 0;
    }
    for (const auto& r : rows)
        *ctx.out << ddmmyyyy(r.date) << '\t' << r.tournament << '\t' << r.colour << '\t' << r.opponent << '\t' << r.opponentName << '\t'
                 << r.opponentRating << '\t' << decimal1(r.score) << '\t' << r.values.gainPrtJr << '\t' << r.values.gainTot << '\t'
                 << r.values.eloNew << '\n';
    return 0;
}

namespace {

const CommandRegistration kPerformances{{"performances", "performances ID", performances}};
const CommandRegistration kRatingList{{"rating-list", "rating-list MATRICULE", ratingList}};

}  // namespace

}  // namespace cli
