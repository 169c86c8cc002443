/*
 * Defines the club sheet report. buildClubSheet makes the fixed layout: a title, a value-bound
 * subtitle, a rule, a page-number footer and a two-column band with an empty in-memory connection.
 * setClubSheet fills a document of that name from a club record: it sets the titles and the
 * ClubTitre value and replaces the connection with label/value rows. The columns read LIBELLE and
 * VALEUR, so each row added must keep that field order.
 */
#include "shell/club_sheet.h"
#include "shell/texts.h"

#include <memory>
#include <string>

namespace reports {

namespace {

const char* pick(const shell::ClubRecord& club, const char* fr, const char* nl)
{
    // Language 1 picks the second text; every other value, unknown ones included, picks the first.
    return club.language == 1 ? nl : fr;
}

std::string postalCode(int code)
{
    // A code of 0 prints nothing rather than "0".
    return code == 0 ? std::string() : std::to_string(code);
}

}  // namespace

Document buildClubSheet()
{
    Document doc(kClubSheetReport);
    Page& page = doc.addPage("Page1");
    page.setup = PageSetup{};  // A4 portrait, 15 mm margins
    page.addText("Title1", 15, 15, 180, "Informations Club", Font{16, true, false}, Align::Center);
    page.addValueText("TextClub", 15, 25, 180, "ClubTitre", Font{12, true, false}, Align::Center);
    page.addHLine("HLine1", 15, 33, 180);
    // Layout fills %1 with the sheet's number and %2 with the sheet count.
    page.addText("TextPage", 15, 275, 180, "%1 / %2", Font{8, false, false}, Align::Right).binding =
        Binding::pageNumber();

    Band band;
    band.name = "BandClub";
    band.left = 25;
    band.top = 40;
    band.rowHeight = 7;
    band.font = Font{11, false, false};
    band.addColumn(Column{"TextLabel", "DataTextLabel", {}, Binding::field("LIBELLE"), 55, Align::Left, true});
    band.addColumn(Column{"TextValue", "DataTextValue", {}, Binding::field("VALEUR"), 105, Align::Left, true});
    // A sheet built but never filled by setClubSheet lays out with no data rows.
    band.connection = std::make_shared<MemoryConnection>(std::vector<std::string>{"LIBELLE", "VALEUR"},
                                                         std::vector<std::vector<std::string>>{});
    page.setBand(std::move(band));
    return doc;
}

void addClubSheet(Catalogue& catalogue)
{
    catalogue.add(kClubSheetReport, buildClubSheet);
}

void setClubSheet(Document& document, const shell::ClubRecord& club)
{
    // Only a document of this report's name has the page and items looked up below.
    if (document.name() != kClubSheetReport)
        throw ReportError("Le rapport \"" + document.name() + "\" n'est pas la fiche du club.");
    document.setTitle(club.language == shell::Dutch ? "Clubfiche" : "Fiche du club");
    Page& page = document.page("Page1");
    page.item("Title1").text = pick(club, "Informations Club", "Onderzoek Club");

    // Number 142, abbreviation "ABC" and designation "X" give "142 (ABC) - X"; number 0 with only
    // a designation gives "X".
    std::string title = club.number == 0 ? std::string() : std::to_string(club.number);
    if (!club.abbreviation.empty())
        title += (title.empty() ? "" : " ") + std::string("(") + club.abbreviation + ")";
    if (!club.designation.empty())
        title += (title.empty() ? "" : " - ") + club.designation;
    document.setValue("ClubTitre", title);

    // A new connection replaces the band's, so calling setClubSheet again does not add to earlier
    // rows.
    auto rows = std::make_shared<MemoryConnection>(std::vector<std::string>{"LIBELLE", "VALEUR"},
                                                   std::vector<std::vector<std::string>>{});
    auto add = [&](const char* fr, const char* nl, const std::string& value) {
        rows->addRow({pick(club, fr, nl), value});
    };
    add("N° club:", "Clubnummer:", club.number == 0 ? std::string() : std::to_string(club.number));
    add("Abréviation:", "Afkorting:", club.abbreviation);
    add("Désignation:", "Aanduiding:", club.designation);
    add("Adresse:", "Adres:", club.address);
    add("Code postal:", "Postcode:", postalCode(club.postalCode));
    add("Localité:", "Plaats:", club.town);
    add("Tél.:", "Tel.:", club.telephone);
    // Empty rows print as blank separator lines between the club and DT parts.
    add("", "", "");
    add("Directeur de Tournois", "Toernooi Directeur", "");
    add("DT", "TD", club.dtName);
    add("Adresse:", "Adres:", club.dtAddress);
    add("Code postal:", "Postcode:", postalCode(club.dtPostalCode));
    add("Localité:", "Plaats:", club.dtTown);
    add("Tél.:", "Tel.:", club.dtTelephone);
    add("E-mail:", "E-mail:", club.dtEmail);
    add("", "", "");
    // Language 1 shows "Nederlands"; any other value shows "Français".
    add("Langue", "Taal", club.language == 1 ? pick(club, "Néerlandais", "Nederlands") : pick(club, "Français", "Frans"));
    page.band->connection = std::move(rows);
}

}  // namespace reports
