// make-demo: a demo data root to try the program on.
#include <ostream>

#include "cli.h"
#include "shell/demo_data.h"

namespace cli {

int makeDemo(Context& ctx) {
    if (ctx.args.size() != 1) throw UsageError{"make-demo wants one folder"};
    shell::makeDemoDataRoot(ctx.args[0]);
    *ctx.out << "demo data root written to " << ctx.args[0] << "\n";
    return 0;
}

}  // namespace cli
