/*
 * Builds and fills the form that goes with an ELO results file. buildPart24LFrbe lays out a
 * landscape page with titles, headings, totals and a ruled band of one row per game, and
 * addPart24LFrbe registers that builder in a catalogue. setPart24LFrbe then writes the texts in
 * the club's language and feeds the rows. The band starts with an empty memory connection, which
 * setPart24LFrbe replaces with the games; it finds every item by the names given at build time.
 */
#include "report_frbe.h"

#include <memory>

namespace games {
using namespace reports;

namespace {
// Language 1 selects the Dutch text; any other value selects French.
const char* pick(const shell::ClubRecord& c, const char* fr, const char* nl) { return c.language == 1 ? nl : fr; }
}  // namespace

Document buildPart24LFrbe() {
    Document doc(kReportPart24LFrbe);
    Page& p = doc.addPage("Page1");
    p.setup.orientation = Orientation::Landscape;
    const Font title{12, true, false}, small{8, false, false}, head{9, true, false};
    // The texts are placed with empty contents; setPart24LFrbe fills them by name.
    p.addText("Title1", 15, 10, 267, "", title, Align::Center);
    p.addText("Title2", 15, 17, 267, "", Font{10, false, false}, Align::Center);
    p.addText("Title3", 15, 23, 267, "", Font{10, false, false}, Align::Center);
    p.addText("TextMat", 25, 31, 40, "", head, Align::Center);
    p.addText("TextNoms", 70, 31, 120, "", head, Align::Center);
    p.addText("TextDate", 245, 31, 30, "", head, Align::Center);
    p.addText("TextTot", 15, 180, 30, "", head);
    p.addText("TextTotPrt", 50, 180, 30, "", head);
    p.addValueText("ValTotPrt", 80, 180, 20, "TotParties", head);
    p.addText("TextTotRes", 110, 180, 30, "", head);
    p.addValueText("ValTotRes", 140, 180, 60, "TotResultats", head);
    p.addText("TextNote1", 15, 187, 267, "", small);
    p.addText("TextNote2", 15, 192, 267, "", small);
    // The page-number binding fills %1 and %2.
    p.addText("TextPage", 15, 198, 267, "%1 / %2", small, Align::Right).binding = Binding::pageNumber();

    Band band;
    band.name = "DataBand1";
    band.left = 15;
    band.top = 37;
    band.rowHeight = 5.5;
    // At most 24 game rows fit on a page, each 5.5 units high, starting at 37.
    band.maxRowsPerPage = 24;
    band.ruled = true;
    band.font = Font{9, false, false};
    band.addColumn({"TextNum", "DataTextNum", "N°", Binding::field("NUM"), 10, Align::Right});
    band.addColumn({"TextMatBl", "DataTextMatB", "", Binding::field("MAT_B"), 20, Align::Right});
    band.addColumn({"TextMatNr", "DataTextMatN", "", Binding::field("MAT_N"), 20, Align::Right});
    band.addColumn({"TextNomsBl", "DataTextNomB", "", Binding::field("NOM_B"), 62, Align::Left});
    band.addColumn({"TextNomsNr", "DataTextNomN", "", Binding::field("NOM_N"), 62, Align::Left});
    band.addColumn({"TextClubsBl", "DataTextClubB", "", Binding::field("CLUB_B"), 15, Align::Right});
    band.addColumn({"TextClubsNr", "DataTextClubN", "", Binding::field("CLUB_N"), 15, Align::Right});
    band.addColumn({"TextRes", "DataTextRes", "", Binding::field("RES"), 15, Align::Center});
    band.addColumn({"TextDateCol", "DataTextDate", "", Binding::field("DATE"), 28, Align::Center});
    // The connection stays empty until setPart24LFrbe supplies the rows.
    band.connection = std::make_shared<MemoryConnection>();
    p.setBand(std::move(band));
    return doc;
}

void addPart24LFrbe(Catalogue& catalogue) { catalogue.add(kReportPart24LFrbe, buildPart24LFrbe); }

void setPart24LFrbe(Document& doc, const shell::ClubRecord& c, const std::vector<FrbeGame>& games) {
    // Items and columns are looked up by the names used in buildPart24LFrbe, so a renamed item
    // must change in both places.
    Page& p = doc.page("Page1");
    doc.setTitle(pick(c, "Bordereau d'envoi des résultats ELO", "Verzendformulier ELO-uitslagen"));
    p.item("Title1").text = "Club n° " + std::to_string(c.number) + " - " + c.designation;
    p.item("Title2").text = pick(c, "Fait par M. ", "Opgemaakt door ") + c.dtName;
    p.item("Title3").text = pick(c, "Cadence: 30 coups en 1h30, puis 1h KO", "Tempo: 30 zetten in 1u30, nadien 1h KO");
    p.item("TextNote1").text = pick(c, "(*) Indiquer 1 pour une victoire des Blancs, 5 pour une nulle et 0 pour une victoire des Noirs",
                                    "(*) Tijp 1 voor winst van wit, 5 voor een remise en 0 voor winst van zwart.");
    p.item("TextNote2").text = pick(c,
                                    "A envoyer en deux exemplaires au responsable ELO de la fédération, par la poste ou par "
                                    "e-mail avec le fichier ELO.",
                                    "A envoyer en deux exemplaires au responsable ELO de la ligue");
    p.item("TextMat").text = pick(c, "N° DE MATRICULE", "STAMNUMMER");
    p.item("TextNoms").text = pick(c, "NOMS PRENOMS", "NAMEN VOORNAMEN");
    p.item("TextDate").text = pick(c, "DATE", "DATUM");
    p.item("TextTot").text = pick(c, "TOTAUX", "TOTALEN");
    p.item("TextTotPrt").text = pick(c, "Parties", "Partijen");
    p.item("TextTotRes").text = pick(c, "Résultats", "Resultaten");
    Band& b = *p.band;
    b.column("TextMatBl").header = pick(c, "Blancs", "Wit");
    b.column("TextMatNr").header = pick(c, "Noirs", "Zwart");
    b.column("TextNomsBl").header = pick(c, "Blancs", "Wit");
    b.column("TextNomsNr").header = pick(c, "Noirs", "Zwart");
    b.column("TextClubsBl").header = pick(c, "Bl.", "Wit");
    b.column("TextClubsNr").header = pick(c, "Noirs", "Zwart");
    b.column("TextRes").header = pick(c, "Rés. (*)", "Res. (*)");
    b.column("TextDateCol").header = pick(c, "Date", "Datum");

    // The column names must match the field bindings of the band's columns.
    auto rows = std::make_shared<MemoryConnection>(
        std::vector<std::string>{"NUM", "MAT_B", "MAT_N", "NOM_B", "NOM_N", "CLUB_B", "CLUB_N", "RES", "DATE"},
        std::vector<std::vector<std::string>>{});
    int w = 0, d = 0, l = 0, n = 0;
    for (const auto& g : games) {
        // Any result other than "1-0" or "0-1", "½-½" included, becomes 5 and adds two to the draw
        // total. So 3 decided games and 1 draw give "+3 =2 -3".
        std::string code = g.result == "1-0" ? "1" : g.result == "0-1" ? "0" : "5";
        if (code == "5") d += 2;
        else {
            ++w;
            ++l;
        }
        // n numbers the rows from 1, and its final value is the game total.
        rows->addRow({std::to_string(++n), g.matB, g.matN, g.nomB, g.nomN, g.clubB, g.clubN, code, g.date});
    }
    b.connection = rows;
    doc.setValue("TotParties", std::to_string(n));
    doc.setValue("TotResultats", "+" + std::to_string(w) + " =" + std::to_string(d) + " -" + std::to_string(l));
}

}  // namespace games
