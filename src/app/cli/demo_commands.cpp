// make-demo: a demo data root to try the program on.
#include <ostream>

#include "cli.h"
#include "dbase/paths.h"
#include "shell/club_record.h"
#include "shell/demo_data.h"
#include "tournaments/club_players_demo.h"

namespace cli {

int makeDemo(Context& ctx) {
    if (ctx.args.size() != 1) throw UsageError{"make-demo wants one folder"};
    shell::makeDemoDataRoot(ctx.args[0]);
    // The club's members and a championship with games, so that the lists and performances show something.
    auto club = shell::readClubFile(dbase::resolvePath(ctx.args[0], shell::kClubFileName));
    tournaments::addClubPlayersDemo(ctx.args[0], club ? club->number : 0);
    *ctx.out << "demo data root written to " << ctx.args[0] << "\n";
    return 0;
}

}  // namespace cli
