// make-demo: a demo data root to try the program on.
#include <ostream>

#include "cli.h"
#include "games/grid_demo.h"
#include "shell/demo_data.h"
#include "tournaments/club_players_demo.h"

namespace cli {

namespace {

// The demo is built in steps, one per subsystem, in this order; a new subsystem adds its step here.
struct DemoStep {
    const char* what;
    void (*run)(const std::filesystem::path& root, const shell::DemoOptions& options);
};

const DemoStep kDemoSteps[] = {
    {"folders, club record, club directory, player file", shell::makeDemoDataRoot},
    {"club members and the club championship with its games", tournaments::addClubPlayersDemo},
    {"a six-player round-robin grid, three rounds played", games::addGridDemo},
};

}  // namespace

int makeDemo(Context& ctx) {
    if (ctx.args.size() != 1) throw UsageError{"make-demo wants one folder"};
    shell::DemoOptions options;
    options.today = ctx.today;
    for (const DemoStep& step : kDemoSteps) {
        step.run(ctx.args[0], options);
        *ctx.out << "  " << step.what << "\n";
    }
    *ctx.out << "demo data root written to " << ctx.args[0] << "\n";
    return 0;
}

namespace {

const CommandRegistration kMakeDemo{{"make-demo", "make-demo DIR", makeDemo}};

}  // namespace

}  // namespace cli
