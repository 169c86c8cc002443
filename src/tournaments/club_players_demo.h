#pragma once
// Demo data for the club players register and the performance lists.
#include <filesystem>
#include <string>

#include "dbase/value.h"
#include "shell/demo_data.h"

namespace tournaments {

// The demo's club championship starts ten weeks before the demo's today; its identifier.
dbase::Date demoChampionshipStart(const dbase::Date& today);
std::string demoChampionshipId(const dbase::Date& today);

// Adds to a demo data root (its federation player file written) a club players table with the
// own club's first members and a few members of other clubs, a "24 L" tournament and rated games
// between them, enough to show a performance list: the first three rounds already sent, the others
// waiting for the results file. Deterministic; throws on failure (a club players table already
// there is an error).
void addClubPlayersDemo(const std::filesystem::path& root, const shell::DemoOptions& options);

}  // namespace tournaments
