// The form printed with a games-register results file.
#include <gtest/gtest.h>

#include "games/report_frbe.h"
#include "reports/text_renderer.h"

using namespace games;

namespace {
// Counts every match of needle, overlapping ones included, because each search restarts one
// character past the previous match.
size_t count(const std::string& hay, const std::string& needle) {
    size_t n = 0;
    for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
    return n;
}
}  // namespace

TEST(ReportPart24LFrbe, FormInBothLanguagesWithCodesAndTotals) {
    shell::ClubRecord club;
    club.number = 601;
    club.designation = "Cercle Royal";
    club.dtName = "Jean Dupont";
    std::vector<FrbeGame> games;
    // The results cycle draw, White win, Black win, so the thirty games hold ten of each.
    for (int i = 0; i < 30; ++i)
        games.push_back({"12345", "23456", "DUPONT Jean", "MARTIN Luc", "601", "601", i % 3 == 0 ? "½-½" : (i % 3 == 1 ? "1-0" : "0-1"),
                         "15/01/2005"});
    // Language 0 prints the French wording and 1 the Dutch; the same club record is reused with
    // only its language changed.
    for (int language : {0, 1}) {
        club.language = language;
        reports::Document doc = buildPart24LFrbe();
        setPart24LFrbe(doc, club, games);
        // The text is rendered at 18 characters and 6.66 lines per inch with form feeds on, so
        // counting form feeds counts sheets.
        std::string text = reports::renderText(doc, {{18, 6.66}, true});
        SCOPED_TRACE(language);
        EXPECT_NE(text.find("Club n° 601 - Cercle Royal"), std::string::npos);
        EXPECT_NE(text.find(language ? "Opgemaakt door Jean Dupont" : "Fait par M. Jean Dupont"), std::string::npos);
        EXPECT_NE(text.find(language ? "TOTALEN" : "TOTAUX"), std::string::npos);
        EXPECT_NE(text.find("+20 =20 -20"), std::string::npos);  // 20 decided games, 10 draws counted twice
        EXPECT_EQ(count(text, "\f"), 2u);                          // 24 games on the first sheet, 6 on the second
        EXPECT_NE(text.find(" 30 "), std::string::npos);
    }
}
