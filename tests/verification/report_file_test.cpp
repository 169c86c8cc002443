// TestEMail.txt: what a run appends to it, and the command-line tool's verify.
#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "elo_file_builder.h"

namespace {

using namespace verification;
using namespace verification::testing;

// Every test gets a temporary root holding the federation player file and a sound results file
// named 315CC.601.
class ReportFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        createPlayerFile(dir.path());
        file = dir / "315CC.601";
        testutil::writeFile(file, EloFile().bytes());
    }

    // The date and the time are fixed, so the stamp line of the report is predictable; the third
    // field is the language, and 0 gives the French messages.
    VerifyResult run() const { return ResultsFileVerifier(dir.path()).verifyFile(file, {kToday, "10:11:12", 0}); }
    // The verifier keeps its report as TestEMail.txt under the root it was given.
    std::string report() const { return testutil::readFile(dir / "TestEMail.txt"); }

    testutil::TempDir dir;
    std::filesystem::path file;
};

TEST_F(ReportFileTest, RunAppendsItsLinesInWindows1252) {
    VerifyResult r = run();
    ASSERT_FALSE(r.refused);
    EXPECT_TRUE(r.reportError.empty());
    // The expected text is the stamp built from kToday and the time, the file path, a blank line,
    // the preamble and the header echoed as written, the summary, and a rule of 91 underscores.
    // Every line ends with CRLF, and the accented byte stays as a single byte.
    const std::string expected = "15/06/2024   -   10:11:12\r\n" + file.string() +
                                 "\r\n\r\n"
                                 "Tournoi(s) :\r\n"
                                 "   Championnat du club (CC2024)\r\n"
                                 "Club : 601 CREC - Cercle d'\xE9" "checs\r\n" +
                                 EloFile().header() +
                                 "\r\n"
                                 "\r\n"   // the heading line ends the echo
                                 "\r\n"   // after the round dates
                                 "< 6 parties comptabilis\xE9" "es >\r\n" +
                                 std::string(91, '_') + "\r\n";
    EXPECT_EQ(report(), expected);

    // A second run adds its lines after the first run's.
    run();
    // Each run appends to the report instead of replacing it.
    EXPECT_EQ(report(), expected + expected);

    // Clearing (the window does it when created) deletes the file.
    ResultsFileVerifier(dir.path()).clearReport();
    EXPECT_FALSE(std::filesystem::exists(dir / "TestEMail.txt"));
}

TEST_F(ReportFileTest, FailedWriteKeepsEarlierRuns) {
    run();
    const std::string before = report();
    ASSERT_FALSE(before.empty());
    // A directory sitting at the temporary name makes it impossible to create the temporary file.
    // The run is still not refused and still fills the screen, but reportError names the report,
    // and the earlier contents remain.
    std::filesystem::create_directory(dir / "TestEMail.txt.tmp~");  // the temporary file cannot be made
    VerifyResult r = run();
    EXPECT_FALSE(r.refused);
    EXPECT_NE(r.reportError.find("TestEMail.txt"), std::string::npos) << r.reportError;
    EXPECT_FALSE(r.screen.empty());
    EXPECT_EQ(report(), before);
}

TEST_F(ReportFileTest, RefusedRunsLeaveTheReportAlone) {
    run();
    const std::string before = report();

    std::string lfOnly = EloFile().bytes();
    // Removing the first CR leaves the first line ending with LF alone, which makes the verifier
    // refuse the file before anything is written.
    lfOnly.erase(lfOnly.find('\r'), 1);
    testutil::writeFile(file, lfOnly);
    VerifyResult r = run();
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(report(), before);

    r = ResultsFileVerifier(dir.path()).verifyFile(dir / "missing.601", {kToday, "", 0});
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(r.refusal, "Impossible de lire le fichier " + (dir / "missing.601").string());

    testutil::writeFile(file, EloFile().bytes());
    // Deleting VERU also deletes PLAYER.DBF, so the run is refused and the refusal names the
    // player file.
    std::filesystem::remove_all(dir / "VERU");
    r = run();
    EXPECT_TRUE(r.refused);
    EXPECT_NE(r.refusal.find("PLAYER"), std::string::npos) << r.refusal;
    EXPECT_EQ(report(), before);
}

TEST_F(ReportFileTest, CommandLineVerify) {
    // The tool's path comes from the GAMBETTO_CLI macro; the root and the "today" date are passed
    // explicitly so the run does not depend on the clock.
    const std::string cli = std::string(GAMBETTO_CLI) + " --root " + testutil::quote(dir.path()) + " --today ";
    // With today set to 10 March 2024, both the header's end date (15 March) and the third round
    // date (240315) lie after today, which produces the two findings. Standard output uses LF,
    // while the report file keeps CRLF.
    auto res = testutil::run(cli + "2024-03-10 verify " + testutil::quote(file));
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(res.out, file.string() +
                           "\n\n"
                           "Date fin de tournoi ???\n"
                           "Date partie > date traitement: colonne 3\n"
                           "\n"
                           "< 6 parties comptabilisées >\n" +
                           std::string(91, '_') + "\n");
    EXPECT_NE(report().find("Date fin de tournoi ???\r\n"), std::string::npos);

    std::string lfOnly = EloFile().bytes();
    lfOnly.erase(lfOnly.find('\r'), 1);
    testutil::writeFile(file, lfOnly);
    const std::string before = report();
    // Stderr is merged into res.out so the refusal text can be searched; a refused file exits with
    // status 1.
    res = testutil::run(cli + "2024-06-15 verify " + testutil::quote(file) + " 2>&1");
    EXPECT_EQ(res.status, 1);
    EXPECT_NE(res.out.find("Fin de ligne <> \"0D0A\""), std::string::npos) << res.out;
    EXPECT_EQ(report(), before);

    // Without a file argument, the tool exits with status 2.
    res = testutil::run(cli + "2024-06-15 verify 2>&1");
    EXPECT_EQ(res.status, 2);
}

}  // namespace
