#pragma once
// Demo data for the round-robin grid: a six-player "Grid" tournament of the club, its grid tables
// and pairing schedule, the players chosen from the federation player file and the first rounds'
// results entered, so that a newcomer can finish the crosstable, compute the totals and send it.
#include <filesystem>
#include <string>

#include "shell/demo_data.h"

namespace games {

inline constexpr int kDemoGridPlayers = 6;
inline constexpr int kDemoGridRoundsPlayed = 3;

// The identifier of the demo's grid tournament (it started four weeks before the demo's today).
std::string demoGridId(const dbase::Date& today);

// Adds the grid tournament to a demo data root whose player file and tournament tables exist.
// Deterministic; throws on failure (the tournament already there is an error).
void addGridDemo(const std::filesystem::path& root, const shell::DemoOptions& options);

}  // namespace games
