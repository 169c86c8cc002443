// berger: the pairing schedule rows that the tournament register writes for a round-robin.
#include <ostream>

#include "cli.h"
#include "tournaments/berger.h"

namespace cli {

// Parses the flags and a bare player count, checks them, then prints one tab-separated line per
// schedule row: the date or nothing, the round, and each board's text.
int berger(Context& ctx) {
    tournaments::ScheduleOptions o;
    bool haveCount = false;
    for (size_t i = 0; i < ctx.args.size(); ++i) {
        const std::string& a = ctx.args[i];
        // Uses up the next argument as the option's value. A missing value or one that is not an
        // ISO date is a usage error.
        auto dateArg = [&](std::optional<dbase::Date>& out) {
            if (i + 1 >= ctx.args.size()) throw UsageError{a + " wants a date"};
            out = dbase::Date::fromIso(ctx.args[++i]);
            if (!out) throw UsageError{a + " wants a date as YYYY-MM-DD"};
        };
        if (a == "--double") o.doubleRoundRobin = true;
        else if (a == "--inverse") o.inverse = true;
        else if (a == "--start") dateArg(o.start);
        else if (a == "--end") dateArg(o.end);
        else if (!haveCount && !a.empty() && a.find_first_not_of("0123456789") == std::string::npos && a.size() < 4) {
            o.players = std::stoi(a);
            haveCount = true;
        } else {
            throw UsageError{"unexpected argument '" + a + "'"};
        }
    }
    if (!haveCount) throw UsageError{"the number of players is missing"};
    // A double round-robin allows up to 16 players, a single one up to 32.
    const int max = o.doubleRoundRobin ? 16 : 32;
    if (o.players < 2 || o.players > max) throw UsageError{"the number of players must be 2 to " + std::to_string(max)};
    // The dates must come as a pair. The end may equal the start but not come before it.
    if (o.start.has_value() != o.end.has_value()) throw UsageError{"--start and --end go together"};
    if (o.start && *o.end < *o.start) throw UsageError{"--end is before --start"};
    for (const auto& r : tournaments::bergerSchedule(o)) {
        *ctx.out << (r.date ? r.date->toIso() : std::string()) << '\t' << r.round;
        for (const auto& b : r.boards) *ctx.out << '\t' << tournaments::boardText(b);
        *ctx.out << '\n';
    }
    return 0;
}

namespace {

const CommandRegistration kBerger{{"berger", "berger N [--double] [--inverse] [--start YYYY-MM-DD --end YYYY-MM-DD]", berger}};

}  // namespace

}  // namespace cli
