// verify: one run of the ELO results file verifier, as the verifier's window makes it.
#include <ctime>
#include <ostream>

#include "cli.h"
#include "dbase/paths.h"
#include "shell/club_record.h"
#include "shell/texts.h"
#include "verification/results_file_verifier.h"

namespace cli {

namespace {

// Local wall-clock time as HH:MM:SS, using the reentrant localtime_r. The 16-byte buffer holds the
// eight characters and the terminator.
std::string timeNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
    return buf;
}

}  // namespace

// Sets today's date, the current time and the club's language, or French when there is no club,
// then runs the verifier once. A refusal prints nothing on standard output. A report error is
// printed after the screen lines. Both cases return 1.
int verifyResultsFile(Context& ctx) {
    if (ctx.args.size() != 1) throw UsageError{"verify wants one file"};
    verification::VerifyOptions options;
    options.today = ctx.today;
    options.time = timeNow();
    options.language = ctx.club() ? ctx.club()->language : shell::French;
    verification::ResultsFileVerifier verifier(ctx.root);
    const auto result = verifier.verifyFile(fileArgument(ctx, ctx.args[0]), options);
    if (result.refused) {
        *ctx.err << "gambetto-cli: " << result.refusal << "\n";
        return 1;
    }
    for (const auto& line : result.screen) *ctx.out << line << "\n";
    if (!result.reportError.empty()) {
        *ctx.err << "gambetto-cli: " << result.reportError << "\n";
        return 1;
    }
    return 0;
}

namespace {

const CommandRegistration kVerify{{"verify", "verify FILE", verifyResultsFile}};

}  // namespace

}  // namespace cli
