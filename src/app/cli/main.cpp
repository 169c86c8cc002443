// gambetto-cli: the non-interactive operations of Gambetto on a data root.
#include <chrono>
#include <cstring>
#include <ctime>
#include <exception>
#include <iostream>

#include "cli.h"
#include "dbase/error.h"

namespace {

// Lists every registered command's usage text in the registry's order, which is sorted by name.
void usage(std::ostream& os) {
    os << "usage: gambetto-cli [--root DIR] [--today YYYY-MM-DD] COMMAND [ARGS]\ncommands:\n";
    for (const auto& c : cli::commands()) os << "  " << c.usage << "\n";
}

// The local calendar day, as localtime_r (POSIX) gives it, is used rather than UTC; --today
// overrides it.
dbase::Date systemToday() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

}  // namespace

int main(int argc, char** argv) {
    cli::Context ctx;
    ctx.root = std::filesystem::current_path();
    ctx.today = systemToday();
    ctx.out = &std::cout;
    ctx.err = &std::cerr;
    int i = 1;
    // Global options are read only before the command name. The first other argument becomes the
    // command, and everything after it goes to the command, even --root.
    for (; i < argc; ++i) {
        std::string a = argv[i];
        // A --root or --today with no value after it breaks the loop and is then taken as the
        // command name, which is unknown.
        if (a == "--root" && i + 1 < argc) {
            ctx.root = argv[++i];
        } else if (a == "--today" && i + 1 < argc) {
            auto d = dbase::Date::fromIso(argv[++i]);
            if (!d) {
                std::cerr << "gambetto-cli: --today wants a date as YYYY-MM-DD\n";
                return 2;
            }
            ctx.today = *d;
        } else if (a == "--help" || a == "-h") {
            usage(std::cout);
            return 0;
        } else {
            break;
        }
    }
    // No command at all: the usage goes to standard error, with exit code 2.
    if (i >= argc) {
        usage(std::cerr);
        return 2;
    }
    std::string name = argv[i++];
    for (; i < argc; ++i) ctx.args.emplace_back(argv[i]);
    for (const auto& c : cli::commands()) {
        if (name != c.name) continue;
        // Exit codes are the command's own, 2 for a usage error (shown with that command's usage
        // line), and 1 for any other escaping std::exception.
        try {
            return c.run(ctx);
        } catch (const cli::UsageError& e) {
            std::cerr << "gambetto-cli: " << e.text << "\nusage: gambetto-cli " << c.usage << "\n";
            return 2;
        } catch (const std::exception& e) {
            std::cerr << "gambetto-cli: " << e.what() << "\n";
            return 1;
        }
    }
    std::cerr << "gambetto-cli: unknown command '" << name << "'\n";
    usage(std::cerr);
    return 2;
}
