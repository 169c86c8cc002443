#pragma once
// Demo data for the club players register and the performance lists.
#include <filesystem>
#include <string>

namespace tournaments {

// The tournament whose games the demo adds ("Championnat du club", started 2 September 2024).
inline constexpr const char* kDemoTournamentId = "24902$$";

// Adds to a demo data root (its federation player file written) a club players table with the
// own club's first members and a few members of other clubs, a "24 L" tournament and rated games
// between them, enough to show a performance list. Deterministic; throws on failure (a club
// players table already there is an error).
void addClubPlayersDemo(const std::filesystem::path& root, int ownClub);

}  // namespace tournaments
