// The demo data root is dated from the day it is made: its tournaments are recent, its grid is
// partly played, and the results file of its unsent games passes the verifier.
#include <gtest/gtest.h>

#include <sstream>

#include "common/temp_dir.h"
#include "dbase/dataset.h"
#include "dbase/paths.h"
#include "games/grid_demo.h"
#include "games/grid_model.h"
#include "tournaments/register.h"

namespace {

std::vector<std::string> findingLines(const std::string& verifyOutput) {
    // The file's name, a blank line, one line per finding, a blank line, then the summary.
    std::vector<std::string> lines, findings;
    std::istringstream in(verifyOutput);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    for (size_t i = 2; i < lines.size() && !lines[i].empty() && lines[i][0] != '<'; ++i) findings.push_back(lines[i]);
    return findings;
}

TEST(DemoDataRoot, DatedFromTodayWithAPartlyPlayedGridAndAFileTheVerifierAccepts) {
    for (const dbase::Date today : {dbase::Date{2026, 12, 13}, dbase::Date{2027, 2, 1}}) {
        SCOPED_TRACE(today.toDbf());
        testutil::TempDir dir;
        const auto root = dir / "demo";
        const std::string todayArg = std::to_string(today.year) + "-" + today.toDbf().substr(4, 2) + "-" + today.toDbf().substr(6, 2);
        const std::string cli = std::string(GAMBETTO_CLI) + " --root " + testutil::quote(root) + " --today " + todayArg + " ";
        ASSERT_EQ(testutil::run(std::string(GAMBETTO_CLI) + " --today " + todayArg + " make-demo " + testutil::quote(root)).status, 0);

        {
            auto t = dbase::Table::open(dbase::resolvePath(root, tournaments::kTournamentsTable), {dbase::OpenMode::Shared, true});
            ASSERT_EQ(t->recordCount(), 2u);
            for (uint32_t r = 1; r <= 2; ++r) {
                const dbase::Date start = t->read(r).get("DEBUT").asDate();
                EXPECT_LE(start, today);
                EXPECT_LT(today.julianDay() - start.julianDay(), 120);
            }
        }
        {
            games::Grid grid(root, games::demoGridId(today));
            ASSERT_EQ(grid.players(), games::kDemoGridPlayers);
            EXPECT_TRUE(grid.playersComplete());
            games::GridMemory m = grid.rebuild(false);
            int cells = 0;
            double points = 0;
            for (int p = 1; p <= m.size(); ++p) {
                points += m.players[static_cast<size_t>(p - 1)].total;
                for (int c = 1; c <= m.columns; ++c)
                    if (c != p && !m.cell(p, c).empty()) ++cells;
            }
            EXPECT_EQ(cells, 2 * games::kDemoGridRoundsPlayed * games::kDemoGridPlayers / 2);
            EXPECT_DOUBLE_EQ(points, games::kDemoGridRoundsPlayed * games::kDemoGridPlayers / 2);
        }

        ASSERT_EQ(testutil::run(cli + "send-24l --name DEMO24L >/dev/null 2>&1").status, 0);
        const auto verify = testutil::run(cli + "verify " + testutil::quote(root / "Sending" / "DEMO24L.601"));
        ASSERT_EQ(verify.status, 0) << verify.out;
        // The one foreign player is reported as such; nothing else (no date out of range).
        const auto findings = findingLines(verify.out);
        ASSERT_EQ(findings.size(), 1u) << verify.out;
        EXPECT_NE(findings[0].find("VISITEUR Hans"), std::string::npos) << verify.out;
    }
}

}  // namespace
