/*
 * Lays out and fills two reports: the players' performance list and one player's game list. Each
 * builder makes a page with centred titles, a page counter and a band of columns bound to fields
 * or report values, using an empty memory connection. The set functions look up the pages and
 * columns by the names the builders gave them, so those names must stay in step. They translate
 * the headers, set the title values and replace the band's connection with one filled from the
 * computed rows. For the game list, the running rating values come from RatingRun and are handed
 * to each row by index as it prints.
 */
#include "tournaments/performance_reports.h"

#include <cstdio>
#include <memory>

#include "shell/texts.h"

namespace tournaments {

using reports::Align;
using reports::Binding;
using reports::Column;
using reports::Font;
using shell::tx;

namespace {

// Points print with one decimal, so 2.5 gives "2.5".
std::string decimal1(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// A missing date gives an empty cell; 5 March 2004 gives "05/03/2004".
std::string ddmmyyyy(const std::optional<dbase::Date>& d) {
    if (!d) return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d->day, d->month, d->year);
    return buf;
}

reports::Band makeBand(const char* name, double top) {
    reports::Band band;
    band.name = name;
    band.left = 12;
    band.top = top;
    // 25.4 mm per inch divided by the lines per inch gives the row height in millimetres; at 6
    // lines per inch that is about 4.23.
    band.rowHeight = 25.4 / kPerformanceLinesPerInch;
    band.font = Font{9, false, false};
    return band;
}

}  // namespace

reports::Document buildReportPerformJoueurs() {
    reports::Document doc(kReportPerformJoueurs);
    reports::Page& page = doc.addPage("Page1");
    // Starting at 12 with the sheet width minus 24 leaves a 12-unit margin on each side, matching
    // the band's left edge.
    const double width = page.setup.sheetWidth() - 24;
    page.addValueText("Title1", 12, 10, width, "Title1", Font{14, true, false}, Align::Center);
    page.addValueText("Title2", 12, 18, width, "Title2", Font{11, true, false}, Align::Center);
    page.addValueText("Title3", 12, 24, width, "Title3", Font{10, false, false}, Align::Center);
    page.addValueText("Title4", 12, 30, width, "Title4", Font{10, false, false}, Align::Center);
    // The page number binding fills the two markers of "%1 / %2", printed 15 units above the
    // sheet's bottom edge.
    page.addText("TextPage", 12, page.setup.sheetHeight() - 15, width, "%1 / %2", Font{7, false, false}, Align::Right).binding = Binding::pageNumber();

    reports::Band band = makeBand("BandPerform", 40);
    // Columns align right unless told otherwise; only the name column passes Left.
    auto col = [&](const char* headerName, const char* dataName, const char* header, const char* field, double w,
                   Align a = Align::Right) { band.addColumn(Column{headerName, dataName, header, Binding::field(field), w, a, true}); };
    col("TextPerf", "DataTextPerf", "Perf.", "PERFORM", 14);
    col("TextMat", "DataTextMat", "Matricule", "MATRICULE", 24);
    col("TextNOM", "DataTextNOM", "NOM Prénom", "NOM_PRENOM", 54, Align::Left);
    col("TextElo", "DataTextElo", "ELO", "ELO", 12);
    col("TextAdv", "DataTextAdv", "Advers.", "SOMME_ADV", 18);
    col("TextMoy", "DataTextMoy", "Moy", "MOYEN_ADV", 12);
    col("TextPts", "DataTextPts", "Pts", "POINTS", 12);
    col("TextNbr", "DataTextNbr", "Part.", "NBR_PART", 12);
    col("TextPct", "DataTextPct", "%", "POURCENT", 10);
    col("TextGain", "DataTextGain", "Gain", "GAIN", 12);
    // This connection is a placeholder; setReportPerformJoueurs replaces it with one holding the
    // rows.
    band.connection = std::make_shared<reports::MemoryConnection>();
    page.setBand(std::move(band));
    return doc;
}

reports::Document buildReportPartJr() {
    reports::Document doc(kReportPartJr);
    reports::Page& page = doc.addPage("MainPage");
    // Landscape gives the eleven columns of the game list their room.
    page.setup.orientation = reports::Orientation::Landscape;
    const double width = page.setup.sheetWidth() - 24;
    page.addValueText("TitleLstPrtJr", 12, 10, width, "TitleLstPrtJr", Font{13, true, false}, Align::Center);
    page.addValueText("NbrRecordsLstPrtJr", 12, 18, width, "NbrRecordsLstPrtJr", Font{9, false, false}, Align::Right);
    page.addText("TextPage", 12, page.setup.sheetHeight() - 15, width, "%1 / %2", Font{7, false, false}, Align::Right).binding = Binding::pageNumber();

    reports::Band band = makeBand("BandPartJr", 26);
    band.font = Font{8, false, false};
    auto col = [&](const char* headerName, const char* dataName, const char* header, Binding b, double w, Align a) {
        band.addColumn(Column{headerName, dataName, header, std::move(b), w, a, true});
    };
    col("TextDt", "DataTextDt", "Date", Binding::field("DATE_PRT"), 24, Align::Left);
    col("TextCl", "DataTextCl", "Cl", Binding::field("COULEUR"), 7, Align::Center);
    col("TextMatA", "DataTextMatA", "Mat A", Binding::field("MAT_A"), 20, Align::Right);
    col("TextNomAdv", "DataTextNomAdv", "Adversaire", Binding::field("NOM_A"), 42, Align::Left);
    col("TextEloA", "DataTextEloA", "ELO", Binding::field("ELO_A"), 12, Align::Right);
    col("TextRes", "DataTextRes", "Rés", Binding::field("RES"), 12, Align::Center);
    col("TextTournoi", "DataTextTournoi", "Tournoi", Binding::field("TOURNOI"), 18, Align::Left);
    col("TextVERU", "DataTextVERU", "VERU", Binding::field("VERU"), 13, Align::Center);
    // The last three columns read report values instead of fields, and the row handler in
    // setReportPartJr fills them.
    col("TextGain", "DataTextGain", "Gain", Binding::value("GainPrtJr"), 18, Align::Right);
    col("TextGainTot", "DataTextGainTot", "", Binding::value("GainTot"), 46, Align::Right);
    col("TextEloNew", "DataTextEloNew", "", Binding::value("EloNew"), 38, Align::Right);
    band.connection = std::make_shared<reports::MemoryConnection>();
    page.setBand(std::move(band));
    return doc;
}

void addPerformanceReports(reports::Catalogue& catalogue) {
    // A report already in the catalogue is kept as it is.
    if (!catalogue.contains(kReportPerformJoueurs)) catalogue.add(kReportPerformJoueurs, buildReportPerformJoueurs);
    if (!catalogue.contains(kReportPartJr)) catalogue.add(kReportPartJr, buildReportPartJr);
}

void setReportPerformJoueurs(reports::Document& document, const TournamentHeading& t, const shell::ClubRecord& club,
                             const std::vector<PerformanceRow>& rows) {
    document.setTitle(reports::titleWithDetail(tx("Performances", "Prestaties"), t.title));
    reports::Page& page = document.page("Page1");
    reports::Band& band = *page.band;
    // These lookups need the column names given by buildReportPerformJoueurs; the headers are set
    // again each time in the current language.
    band.column("TextPerf").header = "Perf.";
    band.column("TextMat").header = tx("Matricule", "Stamnr");
    band.column("TextNOM").header = tx("NOM Prénom", "Naam Voornaam");
    band.column("TextAdv").header = tx("Advers.", "Tgs");
    band.column("TextMoy").header = tx("Moy", "Gem");
    band.column("TextPts").header = "Pts";
    band.column("TextNbr").header = tx("Part.", "Part.");
    band.column("TextGain").header = tx("Gain", "Winst");
    const std::string clubText = std::to_string(club.number) + " - " + club.designation;
    document.setValue("Title1", t.title);
    document.setValue("Title2", tx("Performance des joueurs ", "Prestatie der spelers ") + clubText);
    document.setValue("Title3", club.dtName);
    document.setValue("Title4", tx("Division: " + t.division + " - " + "Série: " + t.series,
                                   "Afdeling: " + t.division + " - " + "Serie: " + t.series));

    // The field names come in the same order as the cells of each row added below, and the
    // builder's columns bind to these names.
    auto data = std::make_shared<reports::MemoryConnection>(
        std::vector<std::string>{"PERFORM", "MATRICULE", "NOM_PRENOM", "ELO", "SOMME_ADV", "MOYEN_ADV", "POINTS", "NBR_PART",
                                 "POURCENT", "GAIN"},
        std::vector<std::vector<std::string>>{});
    // Every value is turned into text here: points with one decimal, numbers as integers.
    for (const PerformanceRow& r : rows)
        data->addRow({std::to_string(r.perform), std::to_string(r.matricule), r.name, std::to_string(r.rating),
                      std::to_string(r.opponentsSum), std::to_string(r.average), decimal1(r.points), std::to_string(r.games),
                      std::to_string(r.percent), std::to_string(r.gain)});
    band.connection = data;
}

std::string playerListTitle(const std::string& tournamentTitle, int matricule) {
    // An empty title, as with the rated-games scope, gives "ELO - Joueur 12345" in French.
    return (tournamentTitle.empty() ? std::string("ELO ") : tournamentTitle) + tx(" - Joueur ", " - Speler ") +
           std::to_string(matricule);
}

void setReportPartJr(reports::Document& document, const std::string& title, int matricule, const std::vector<PlayerGameRow>& rows) {
    document.setTitle(reports::titleWithDetail(tx("Parties du joueur", "Partijen van de speler"), title));
    reports::Page& page = document.page("MainPage");
    reports::Band& band = *page.band;
    band.column("TextDt").header = tx("Date", "Datum");
    band.column("TextCl").header = tx("Cl", "Kl");
    band.column("TextMatA").header = tx("Mat A", "Stam tgs");
    band.column("TextNomAdv").header = tx("Adversaire", "Tegenstander");
    band.column("TextRes").header = tx("Rés", "Res");
    band.column("TextTournoi").header = tx("Tournoi", "Toernooi");
    band.column("TextVERU").header = tx("VERU", "ZUVE");
    band.column("TextGain").header = tx("Gain", "Winst");
    document.setValue("TitleLstPrtJr", playerListTitle(title, matricule));

    auto data = std::make_shared<reports::MemoryConnection>(
        std::vector<std::string>{"DATE_PRT", "COULEUR", "MAT_A", "NOM_A", "ELO_A", "RES", "TOURNOI", "VERU"},
        std::vector<std::vector<std::string>>{});
    for (const PlayerGameRow& r : rows)
        data->addRow({ddmmyyyy(r.date), r.colour, std::to_string(r.opponent), r.opponentName, std::to_string(r.opponentRating),
                      decimal1(r.score), r.tournament, r.sent ? "+" : ""});
    // The running values were computed by the core, row by row; the connection hands each row's
    // values to the layout before the row prints.
    const std::string count = std::to_string(rows.size()) + " records";
    // When the connection opens, it sets the count and clears the three running values, so no row
    // starts with values left from an earlier pass.
    data->onOpenHandler = [count](reports::Values& values) {
        values.set("NbrRecordsLstPrtJr", count);
        values.clear("GainPrtJr");
        values.clear("GainTot");
        values.clear("EloNew");
    };
    // The values are copied into the vector the handler captures, so the handler does not depend
    // on rows outliving this call.
    std::vector<RatingRun::RowValues> computed;
    for (const PlayerGameRow& r : rows) computed.push_back(r.values);
    data->onValidateRowHandler = [computed](reports::RowContext& row) {
        // A row index beyond the computed values leaves that row's values as they stand.
        if (row.index >= computed.size()) return;
        const RatingRun::RowValues& v = computed[row.index];
        row.values.set("GainPrtJr", v.gainPrtJr);
        row.values.set("GainTot", v.gainTot);
        row.values.set("EloNew", v.eloNew);
    };
    band.connection = data;
}

}  // namespace tournaments
