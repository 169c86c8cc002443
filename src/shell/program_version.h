#pragma once
#include <array>
#include <filesystem>
#include <string>

#include "shell/user_dialogs.h"

namespace shell {

// The program's version: four decimal numbers joined by "." (from the build's version).
std::string GetProgramVersion();
// Checks a version text has four numbers 0..65535; raises std::runtime_error with
// "Les informations de version de sont pas inclues" otherwise. Returns the four numbers.
std::array<int, 4> parseProgramVersion(const std::string& version);

// Reads bytes 16-19 of a dBase header as "a.b.c.d". Unless the path holds "GridsInt.DBF",
// "IntNatAp.DBF" or "LstForce.DBF" (their callers compare them), tells the user when the program's
// version text is greater than the stamp's (a text comparison, as the stamps always were).
// Throws std::runtime_error naming the file when it cannot be read.
std::string CheckVersionStamp(const std::filesystem::path& file, UserDialogs& dialogs,
                              const std::string& programVersion = GetProgramVersion());

// Writes the program version's four numbers (their low bytes) at offsets 16-19; returns the text.
std::string WriteVersionStamp(const std::filesystem::path& file,
                              const std::string& programVersion = GetProgramVersion());

}  // namespace shell
