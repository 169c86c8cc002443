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

namespace {
}  // namespace

int send24L(Context& ctx) {
    games::SendOptions o;
    for (size_t i = 0; i < ctx.args.size(); ++i) {
        if (ctx.args[i] == "--name" && i + 1 < ctx.args.size()) o.name = ctx.args[++i];
        else throw UsageError{"unexpected argument '" + ctx.args[i] + "'"};
    }
    if (o.name && !dbase::isPlainFileName(*o.name)) throw UsageError{"--name takes a file name, not a path"};
    auto club = shell::readClubFile(dbase::resolvePath(ctx.root, shell::kClubFileName));
    if (!club || club->number == 0) {
        *ctx.err << "gambetto-cli: the club record DATAS\\Club.inf is missing or has no club number\n";
        return 1;
    }
    shell::Texts::setLanguage(club->language);
    o.root = ctx.root;
    o.club = *club;
    o.programVersion = shell::GetProgramVersion();
    CliDialogs dialogs(*ctx.err);
    games::SendResult r = games::sendGamesRegister(o, dialogs);
    for (const auto& f : r.files) *ctx.out << f.string() << "\n";
    return r.written ? 0 : 1;
}

}  // namespace cli
