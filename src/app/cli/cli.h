#pragma once
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "dbase/table.h"
#include "dbase/value.h"
#include "shell/club_record.h"
#include "shell/rating_tables.h"

namespace cli {

// What every subcommand receives: the data root, today's date and its own arguments, and the data
// root's club record and the rating tables, loaded once when a command asks for them.
struct Context {
    std::filesystem::path root;
    dbase::Date today;
    std::vector<std::string> args;
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;

    // The club record of the data root (nullopt when there is none or it cannot be read); the
    // program's language is set from it, French without it.
    const std::optional<shell::ClubRecord>& club();
    // The score-to-difference and threshold tables.
    const shell::RatingTables& ratings();

private:
    std::optional<std::optional<shell::ClubRecord>> club_;
    std::optional<shell::RatingTables> ratings_;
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

// The one table of commands. Each command file registers its own entries with a static
// `CommandRegistration`; main looks a command up here and lists them all in its usage.
const std::vector<CommandEntry>& commands();
struct CommandRegistration {
    explicit CommandRegistration(CommandEntry entry);
};

int dbfDump(Context& ctx);  // table_commands.cpp, also behind dbf-dump --tag

// One dbf-dump line for a record: the record number (with '*' before it when deleted), then each
// field after a tab, as dbf-dump documents it.
std::string dumpLine(const dbase::Table& table, uint32_t recno);
// A file argument: absolute, or relative to the data root (backslashes accepted, case-insensitive).
std::filesystem::path fileArgument(const Context& ctx, const std::string& arg);

}  // namespace cli
