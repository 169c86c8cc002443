// send-24l: the games register's ELO results file, without dialogs.
#include <iostream>

#include "cli.h"
#include "cli_dialogs.h"
#include "dbase/paths.h"
#include "games/send_24l.h"
#include "shell/club_record.h"
#include "shell/program_version.h"
#include "shell/texts.h"

namespace cli {

// Fills the send options with the name option, the club record and the program version, sends with
// dialogs on the error stream, and prints each file path reported. Returns 0 only when something
// was written.
int send24L(Context& ctx) {
    games::SendOptions o;
    o.name = nameOption(ctx.args, 0);
    auto club = clubRecordForFiles(ctx);
    // Without a club record nothing is sent.
    if (!club) return 1;
    o.root = ctx.root;
    o.club = *club;
    o.programVersion = shell::GetProgramVersion();
    CliDialogs dialogs(*ctx.err);
    games::SendResult r = games::sendGamesRegister(o, dialogs);
    for (const auto& f : r.files) *ctx.out << f.string() << "\n";
    return r.written ? 0 : 1;
}

namespace {

const CommandRegistration kSend24L{{"send-24l", "send-24l [--name NAME]", send24L}};

}  // namespace

}  // namespace cli
