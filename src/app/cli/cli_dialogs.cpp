/*
 * Two helpers for commands that write results files: one fetches the data root's club record
 * through the context and refuses it unless complete, the other reads a trailing --name option and
 * requires a plain file name.
 */
#include "cli_dialogs.h"

#include "cli.h"
#include "dbase/paths.h"
#include "shell/texts.h"

namespace cli {

std::optional<shell::ClubRecord> clubRecordForFiles(Context& ctx) {
    const auto& club = ctx.club();
    if (!club || !club->complete()) {
        *ctx.err << "gambetto-cli: the club record DATAS\\Club.inf is missing or incomplete (it needs a club number above 99, "
                    "the club's designation and the DT's name)\n";
        return std::nullopt;
    }
    return club;
}

std::optional<std::string> nameOption(const std::vector<std::string>& args, size_t from) {
    std::optional<std::string> name;
    for (size_t i = from; i < args.size(); ++i) {
        // A --name with nothing after it falls to the usage error, and a repeated --name keeps the
        // last value.
        if (args[i] == "--name" && i + 1 < args.size()) name = args[++i];
        else throw UsageError{"unexpected argument '" + args[i] + "'"};
    }
    if (name && !dbase::isPlainFileName(*name)) throw UsageError{"--name takes a file name, not a path"};
    return name;
}

}  // namespace cli
