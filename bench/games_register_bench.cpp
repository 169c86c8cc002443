// Opening the games register on a large games table: the rules' datasets, the row count of the grid
// and a jump to the last row, as the games register window does when it opens.
// Usage: bench_games_register_bench DIR [GAMES]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "dbase/layouts.h"
#include "dbase/paths.h"
#include "games/games_register.h"
#include "shell/user_dialogs.h"
#include "tournaments/register.h"

using Clock = std::chrono::steady_clock;
using dbase::Value;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR [GAMES]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // GAMES defaults to 100000; std::stoi throws on text that is not a number, ending the run.
    const int games = argc > 2 ? std::stoi(argv[2]) : 100000;
    // Everything under DIR is deleted here and again at the end, so DIR must be a throwaway
    // folder.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    tournaments::TournamentRegister::ensureTables(root);
    {
        const auto path = dbase::resolvePath(root, tournaments::kGamesTable);
        // Any games table already at this path, such as one ensureTables made, is removed and
        // recreated with the games layout's fields and tags, so the bulk rows go into an empty
        // table.
        dbase::Table::remove(path);
        const auto& layout = dbase::layouts::games();
        dbase::CreateOptions bulk;
        bulk.syncWrites = false;
        auto t = dbase::Table::create(path, layout.fields, layout.tags, bulk);
        dbase::Record r = t->newRecord();
        for (int i = 0; i < games; ++i) {
            // Dates cycle over 2000 days from 2020-01-01: row 2000 gets 2020-01-01 again.
            r.set("DATE", Value::date(dbase::Date{2020, 1, 1}.addDays(i % 2000)));
            r.set("TOURNOI", Value::text("26101$$"));
            r.set("MAT_B", Value::number(1000 + i % 5000));
            r.set("RONDE", Value::number(1 + i % 9));
            r.set("TABLEAU", Value::number(1 + i % 30));
            r.set("FORMULAIRE", Value::text("2"));
            t->append(r);
        }
        t->flush();
    }
    shell::ScriptedDialogs dialogs;
    // Timing starts after the load, so it covers only opening the register, counting its rows and
    // moving to the last one.
    auto t0 = Clock::now();
    games::GamesRegister reg(root, dialogs);
    const size_t rows = reg.games().rowCount();
    reg.games().gotoRow(rows - 1);
    auto t1 = Clock::now();
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    // ru_maxrss is in kibibytes on Linux, hence the division by 1024 to print MiB.
    std::printf("games\t%d\nrows\t%zu\nopen_s\t%.3f\npeak_rss_mib\t%.1f\n", games, rows,
                std::chrono::duration<double>(t1 - t0).count(), ru.ru_maxrss / 1024.0);
    std::filesystem::remove_all(root);
    return 0;
}
