// grid-totals and send-grid: the round-robin grid's totals and its ELO results file, without dialogs.
#include <iostream>
#include <sstream>

#include "cli.h"
#include "cli_dialogs.h"
#include "dbase/paths.h"
#include "games/grid_model.h"
#include "games/grid_send.h"
#include "shell/club_record.h"
#include "shell/program_version.h"
#include "shell/rating_tables.h"
#include "shell/texts.h"

namespace cli {

namespace {


// Uses the stream's default format, so whole values print without a decimal point (3.0 prints as
// 3, 2.5 stays 2.5).
std::string plain(double v) {
    std::ostringstream os;
    os << v;
    return os.str();
}

}  // namespace

int gridTotals(Context& ctx) {
    if (ctx.args.size() != 1) throw UsageError{"grid-totals takes one tournament identifier"};
    ctx.club();  // the club's language
    try {
        games::Grid grid(ctx.root, ctx.args[0]);
        grid.recompute();
        // One tab-separated line per grid row, walked from first to next after recompute: NUM,
        // TOTAL and DEPARTAG, with a missing value printed as 0.
        for (bool ok = grid.rows().first(); ok; ok = grid.rows().next())
            *ctx.out << grid.rows().field("NUM").integerOr(0) << "\t" << plain(grid.rows().field("TOTAL").numberOr(0)) << "\t"
                     << plain(grid.rows().field("DEPARTAG").numberOr(0)) << "\n";
    } catch (const games::GridOpenError& e) {
        *ctx.err << "gambetto-cli: " << e.what() << "\n";
        // Only a GridOpenError is turned into exit code 1 here; any other std::exception reaches
        // main, which prints it and also returns 1.
        return 1;
    }
    return 0;
}

int sendGrid(Context& ctx) {
    if (ctx.args.empty()) throw UsageError{"send-grid takes a tournament identifier"};
    games::GridSendOptions o;
    const std::string id = ctx.args[0];
    // Options are read from index 1 because args[0] is the tournament identifier.
    o.name = nameOption(ctx.args, 1);
    auto club = clubRecordForFiles(ctx);
    // Checked before the grid is opened: without a complete club record, nothing is written and
    // the exit code is 1.
    if (!club) return 1;
    o.club = *club;
    o.programVersion = shell::GetProgramVersion();
    o.today = ctx.today;
    o.ratings = &ctx.ratings();
    CliDialogs dialogs(*ctx.err);
    try {
        games::Grid grid(ctx.root, id);
        // The dialogs answer every question no and accept the proposed file name. When r.written
        // is false, nothing goes to standard output and the exit code is 1.
        games::GridSendResult r = games::sendGrid(grid, o, dialogs);
        if (r.written) *ctx.out << r.file.string() << "\n";
        return r.written ? 0 : 1;
    } catch (const games::GridOpenError& e) {
        *ctx.err << "gambetto-cli: " << e.what() << "\n";
        return 1;
    }
}

namespace {

const CommandRegistration kGridTotals{{"grid-totals", "grid-totals ID", gridTotals}};
const CommandRegistration kSendGrid{{"send-grid", "send-grid ID [--name NAME]", sendGrid}};

}  // namespace

}  // namespace cli
