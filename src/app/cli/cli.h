#pragma once
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "dbase/table.h"
#include "dbase/value.h"

namespace cli {

// What every subcommand receives: the data root, today's date and its own arguments.
struct Context {
    std::filesystem::path root;
    dbase::Date today;
    std::vector<std::string> args;
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;
};

// Thrown for a wrong command line; main prints the text and the usage, exit code 2.
struct UsageError {
    std::string text;
};

using Command = int (*)(Context&);

struct CommandEntry {
    const char* name;
    const char* usage;
    Command run;
};

// Each command file defines its entries; main.cpp lists them in one table.
int dbfInfo(Context& ctx);
int dbfDump(Context& ctx);
int makeDemo(Context& ctx);  // demo_commands.cpp
// index_commands.cpp
int dbfDumpOrdered(Context& ctx);  // dbf-dump FILE [--tag TAG]
int dbfTags(Context& ctx);
int reindex(Context& ctx);
int berger(Context& ctx);  // tournament_commands.cpp
int send24L(Context& ctx);  // send_commands.cpp
int verifyResultsFile(Context& ctx);  // verify FILE (verify_commands.cpp)
int performances(Context& ctx);  // performances ID; rating-list MATRICULE (performance_commands.cpp)
int ratingList(Context& ctx);
int gridTotals(Context& ctx);  // grid-totals ID, send-grid ID [--name NAME] (grid_commands.cpp)
int sendGrid(Context& ctx);

// One dbf-dump line for a record: the record number (with '*' before it when deleted), then each
// field after a tab, as dbf-dump documents it.
std::string dumpLine(const dbase::Table& table, uint32_t recno);
// A file argument: absolute, or relative to the data root (backslashes accepted, case-insensitive).
std::filesystem::path fileArgument(const Context& ctx, const std::string& arg);

}  // namespace cli
