// Report documents, the catalogue and the opened project: names that exist, names that do not,
// values, and the club sheet as a real report.
#include <gtest/gtest.h>

#include <string>

#include "reports/catalogue.h"
#include "shell/club_sheet.h"
#include "reports/document.h"
#include "reports/html_renderer.h"
#include "reports/text_renderer.h"

using namespace reports;

namespace {

// Factory for a one-page document: a fixed title, plus a value text that prints whatever the
// document holds under the key NoteTournoi.
Document smallReport()
{
    Document doc("ReportSmall");
    Page& page = doc.addPage("MainPage");
    page.addText("Title1", 20, 20, 100, "Titre");
    page.addValueText("TextNote", 20, 30, 100, "NoteTournoi");
    return doc;
}

// dtPostalCode is 0 to exercise the rule that a zero postal code prints as blank. The accented
// names check that such text passes through unchanged.
shell::ClubRecord sampleClub(int language)
{
    shell::ClubRecord club;
    club.number = 601;
    club.abbreviation = "CREC";
    club.designation = "Cercle Royal des Échecs de Liège";
    club.address = "Rue du Pont, 12";
    club.postalCode = 4000;
    club.town = "Liège";
    club.telephone = "04/123.45.67";
    club.dtName = "Dupont Zoé";
    club.dtAddress = "Quai de la Boverie 3";
    club.dtPostalCode = 0;
    club.dtTown = "Liège";
    club.dtTelephone = "0475/11.22.33";
    club.dtEmail = "zoe@example.be";
    club.language = language;
    return club;
}

}  // namespace

TEST(ReportsDocument, ComponentsAndPagesByNameAndClearErrors)
{
    Document doc = smallReport();
    Page& page = doc.page("MainPage");
    Item& title = page.item("Title1");
    // The font's first two fields are the size in points and bold, as the HTML test shows with 14
    // giving 14.0pt and bold.
    page.addText("TextT2", 40, 20, 10, "T 2", Font{10, true, false});  // added at run time
    EXPECT_EQ(&title, &page.item("Title1"));  // references stay valid as items are added
    EXPECT_TRUE(page.hasItem("TextT2"));

    // A missing item throws ReportError, and the message must name the item that was looked up.
    try {
        page.item("TextT9");
        FAIL() << "a missing component must throw";
    } catch (const ReportError& e) {
        EXPECT_NE(std::string(e.what()).find("TextT9"), std::string::npos);
    }
    EXPECT_THROW(doc.page("Page1"), ReportError);
    // A page name can be added only once.
    EXPECT_THROW(doc.addPage("MainPage"), ReportError);
}

TEST(ReportsDocument, ValuesSetReadAndClearedByAnEmptyText)
{
    Document doc = smallReport();
    // The document stores the raw text. Escaping happens only when rendering HTML, so no raw
    // "<rapide>" may appear in the output.
    doc.setValue("NoteTournoi", "Note: <rapide> & \"blitz\"");
    EXPECT_EQ(doc.value("NoteTournoi"), "Note: <rapide> & \"blitz\"");
    const std::string html = renderHtml(doc);
    EXPECT_NE(html.find("Note: &lt;rapide&gt; &amp; &quot;blitz&quot;"), std::string::npos);
    EXPECT_EQ(html.find("<rapide>"), std::string::npos);

    // An empty text removes the key instead of storing an empty value, and the value text then
    // prints nothing.
    doc.setValue("NoteTournoi", "");
    EXPECT_FALSE(doc.values().has("NoteTournoi"));
    EXPECT_EQ(renderText(doc).find("Note"), std::string::npos);
}

TEST(ReportsHtml, EscapesEveryMarkupCharacter)
{
    // Each of < > & " ' is escaped. An existing entity gets its & escaped again, a newline becomes
    // <br>, and non-ASCII text is left unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"a < b > c", "a &lt; b &gt; c"},
        {"Tom & Jerry", "Tom &amp; Jerry"},
        {"\"quoted\" 'single'", "&quot;quoted&quot; &#39;single&#39;"},
        {"&amp;", "&amp;amp;"},
        {"ligne 1\nligne 2", "ligne 1<br>ligne 2"},
        {"½-½ é", "½-½ é"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(htmlEscape(in), out) << in;
}

// Coordinates are millimetres with two decimals, for example 20, 20, 100 giving left 20.00, top
// 20.00, width 100.00. The page is 210 by 297 mm, and the font size is shown with one decimal in
// points.
TEST(ReportsHtml, PlacesItemsInMillimetresWithTheirStyle)
{
    Document doc = smallReport();
    doc.page("MainPage").item("Title1").font = Font{14, true, false};
    doc.page("MainPage").item("Title1").align = Align::Center;
    const std::string html = renderHtml(doc);
    EXPECT_NE(html.find("width:210.00mm;height:297.00mm"), std::string::npos);
    EXPECT_NE(html.find("left:20.00mm;top:20.00mm;width:100.00mm;text-align:center;font-size:14.0pt;font-weight:bold\">Titre<"),
              std::string::npos)
        << html;
}

TEST(ReportsCatalogue, BuildsNamedReportsAndRefusesUnknownOnes)
{
    Catalogue catalogue;
    catalogue.add("ReportSmall", smallReport);
    EXPECT_THROW(catalogue.add("ReportSmall", smallReport), ReportError);
    EXPECT_THROW(catalogue.build("ReportNope"), ReportError);
    // Registration succeeds here; the name mismatch is detected only when building.
    catalogue.add("ReportMisnamed", smallReport);  // builds a document under another name
    EXPECT_THROW(catalogue.build("ReportMisnamed"), ReportError);

    // The project already holds built reports, since page lookup works before open. Pages are
    // named "Report.Page".
    Project project(catalogue);
    project.page("ReportSmall.MainPage").item("Title1").text = "Changé";
    EXPECT_EQ(project.report("ReportSmall").page("MainPage").item("Title1").text, "Changé");
    // The rejected paths are an unknown page, an unknown report, no dot, an empty page part and an
    // empty report part.
    for (const char* bad : {"ReportSmall.Page1", "ReportNope.MainPage", "ReportSmall", "ReportSmall.", ".MainPage"})
        EXPECT_THROW(project.page(bad), ReportError) << bad;

    project.open();  // a new opening returns every report to its design
    EXPECT_EQ(project.page("ReportSmall.MainPage").item("Title1").text, "Titre");
}

TEST(ReportsClubSheet, PrintsTheClubRecordInItsLanguage)
{
    Catalogue catalogue;
    addClubSheet(catalogue);
    Project project(catalogue);

    struct Case {
        int language;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, {"Informations Club", "601 (CREC) - Cercle Royal des Échecs de Liège", "Désignation:", "Localité:",
             "Directeur de Tournois", "Dupont Zoé", "zoe@example.be", "Français", "1 / 1"}},
        {1, {"Onderzoek Club", "Aanduiding:", "Plaats:", "Toernooi Directeur", "TD", "Nederlands"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Reopening before each case rebuilds the sheet, so values from the previous language do
        // not stay.
        project.open();
        setClubSheet(project.report(kClubSheetReport), sampleClub(c.language));
        const std::string text = renderText(project.report(kClubSheetReport), {{12, 6}, false});
        for (const std::string& e : c.expected)
            EXPECT_NE(text.find(e), std::string::npos) << e << "\n" << text;
    }

    // A blank postal code prints nothing rather than 0; the club's own prints as a number.
    project.open();
    setClubSheet(project.report(kClubSheetReport), sampleClub(0));
    const std::string text = renderText(project.report(kClubSheetReport), {{12, 6}, false});
    std::size_t codes = 0;
    for (std::size_t pos = text.find("Code postal:"); pos != std::string::npos; pos = text.find("Code postal:", pos + 1)) {
        // If no newline follows, npos minus pos makes substr take the rest of the text.
        const std::string line = text.substr(pos, text.find('\n', pos) - pos);
        EXPECT_EQ(line.find(" 0"), std::string::npos) << line;
        ++codes;
    }
    EXPECT_EQ(codes, 2u);
    EXPECT_NE(text.find("4000"), std::string::npos);

    Document other = smallReport();
    // Filling a document that is not the club sheet throws.
    EXPECT_THROW(setClubSheet(other, sampleClub(0)), ReportError);
}
