/*
 * Defines the three club member list reports and fills one for printing. Each builder lays out a
 * titled page holding one ruled band of columns. clubListQuery selects and orders the members for
 * each list. setClubListReport sets the chosen document's title, page titles and column headers in
 * the current language and attaches a connection over the query rows. That connection turns fields
 * into display text and supplies the three computed per-row values. The Alphabetical and Rating
 * lists share one layout, whose two middle columns are rebound per list.
 */
#include "tournaments/club_players_reports.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "shell/texts.h"
#include "tournaments/club_players.h"

namespace tournaments {

using dbase::Filter;
using dbase::Value;
using reports::Align;
using reports::Binding;
using reports::Column;
using reports::Font;
using shell::tx;

namespace {

std::string ddmmyyyy(const dbase::Date& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
    return buf;
}

// A field as a list prints it: texts without trailing blanks and on one line, dates dd/mm/yyyy.
std::string cellText(const Value& v) {
    // Null gives empty text and logicals give "T" or "F", so every cell is plain text.
    switch (v.kind()) {
        case Value::Kind::Null: return {};
        case Value::Kind::Text: {
            std::string s = v.asText();
            // Carriage returns, newlines and tabs become spaces so a memo-like text prints on its
            // single row.
            for (char& c : s)
                if (c == '\r' || c == '\n' || c == '\t') c = ' ';
            while (!s.empty() && s.back() == ' ') s.pop_back();
            return s;
        }
        case Value::Kind::Date: return ddmmyyyy(v.asDate());
        case Value::Kind::Number: {
            const double n = v.asNumber();
            // Whole numbers print without decimals, so 1850.0 gives "1850", while 12.5 goes
            // through toDisplay.
            if (std::nearbyint(n) == n) return std::to_string(static_cast<long long>(n));
            return v.toDisplay();
        }
        case Value::Kind::Logical: return v.asLogical() ? "T" : "F";
    }
    return {};
}

// The rows of a list, read when the report opens, each with its three per-row values.
class MemberListConnection : public reports::DataConnection {
public:
    MemberListConnection(std::shared_ptr<dbase::Table> members, ClubList list, int ownClub)
        : members_(std::move(members)), list_(list), ownClub_(ownClub) {}

    // Each open rereads every matching row into memory and rewinds, so later table edits show only
    // after the report is opened again.
    void open() override {
        rows_.clear();
        pos_ = 0;
        std::unique_ptr<dbase::Dataset> q = clubListQuery(members_, list_);
        const auto& defs = members_->fields();
        for (bool ok = q->first(); ok; ok = q->next()) {
            std::vector<std::pair<std::string, std::string>> fields;
            // Fields are read by position and named after the table's field definitions.
            for (size_t i = 0; i < defs.size(); ++i) fields.emplace_back(defs[i].name, cellText(q->field(static_cast<int>(i))));
            // The three computed values come from the full record and are stored beside its text
            // row.
            rows_.emplace_back(reports::Row(std::move(fields)), memberRowValues(q->record(), ownClub_));
        }
    }
    bool eof() const override { return pos_ >= rows_.size(); }
    void next() override { ++pos_; }
    reports::Row current() const override { return rows_[pos_].first; }
    void validateRow(reports::RowContext& row) override {
        // row.index selects the pair read in open, so the values set here belong to the same
        // member as the field cells.
        const MemberRowValues& v = rows_[row.index].second;
        row.values.set("AdrJrZazoAdr1", v.address);
        row.values.set("ClbJrClbLstForce", v.otherClub);
        row.values.set("DiffEloLstForce", v.difference);
    }

private:
    std::shared_ptr<dbase::Table> members_;
    ClubList list_;
    int ownClub_;
    std::vector<std::pair<reports::Row, MemberRowValues>> rows_;
    size_t pos_ = 0;
};

// Title1 and Title2 are centred across the printable width, while Title3 and Title5 share the
// third line left and right. The page number sits 12 units above the sheet's bottom edge. All
// title texts start empty and are filled by setClubTitles.
reports::Page& addTitledPage(reports::Document& doc, reports::Orientation orientation) {
    reports::Page& page = doc.addPage("Page1");
    page.setup.orientation = orientation;
    const double width = page.setup.sheetWidth() - page.setup.marginLeft - page.setup.marginRight;
    const double left = page.setup.marginLeft;
    page.addText("Title1", left, 10, width, "", Font{13, true, false}, Align::Center);
    page.addText("Title2", left, 17, width, "", Font{11, true, false}, Align::Center);
    page.addText("Title3", left, 23, width / 2, "", Font{9, false, false}, Align::Left);
    page.addText("Title5", left + width / 2, 23, width / 2, "", Font{9, false, false}, Align::Right);
    page.addText("TextPage", left, page.setup.sheetHeight() - 12, width, "%1 / %2", Font{7, false, false}, Align::Right).binding =
        Binding::pageNumber();
    return page;
}

reports::Band listBand(const char* name, double left) {
    reports::Band band;
    band.name = name;
    band.left = left;
    band.top = 32;
    // 25.4 converts inches to millimetres, so at n lines per inch each row is 25.4 / n high.
    band.rowHeight = 25.4 / kClubListLinesPerInch;
    band.ruled = true;
    band.font = Font{8, false, false};
    return band;
}

Column fieldColumn(const char* headerName, const char* dataName, const char* header, const char* field, double width,
                   Align align = Align::Left) {
    return Column{headerName, dataName, header, Binding::field(field), width, align, true};
}

Column valueColumn(const char* headerName, const char* dataName, const char* header, const char* value, double width,
                   Align align = Align::Left) {
    return Column{headerName, dataName, header, Binding::value(value), width, align, true};
}

void setClubTitles(reports::Page& page, const std::string& title1, const std::string& title2, const std::string& title3,
                   const dbase::Date& today) {
    page.item("Title1").text = title1;
    page.item("Title2").text = title2;
    page.item("Title3").text = title3;
    // Title5, the right half of the third title line, always shows today's date as dd/mm/yyyy.
    page.item("Title5").text = ddmmyyyy(today);
}

}  // namespace

// Alphabetical and Rating share one layout; setClubListReport rebinds two of its columns.
const char* clubListReport(ClubList list) {
    switch (list) {
        case ClubList::Alphabetical:
        case ClubList::Rating: return kReportJrClub;
        case ClubList::Strength: return kReportJrClbLstForce;
        case ClubList::FollowUp: return kReportJrClbSuiviInt;
    }
    return kReportJrClub;
}

// Only the strength list uses 12 characters per inch; the others use 18.
double clubListCharsPerInch(ClubList list) { return list == ClubList::Strength ? 12 : 18; }

reports::Document buildReportJrClub() {
    reports::Document doc(kReportJrClub);
    reports::Page& page = addTitledPage(doc, reports::Orientation::Landscape);
    reports::Band band = listBand("BandJrClub", page.setup.marginLeft);
    band.addColumn(fieldColumn("TextMat", "DataTextMat", "Matr.", "MATRICULE", 14, Align::Right));
    band.addColumn(fieldColumn("TextNom", "DataTextNom", "NOM Prénom", "NOM_PRENOM", 52));
    band.addColumn(fieldColumn("TextElo", "DataTextElo", "ELO", "ELO", 11, Align::Right));
    band.addColumn(valueColumn("TextAdr", "DataTextAdr", "Adresse", "AdrJrZazoAdr1", 78));
    band.addColumn(fieldColumn("TextTel", "DataTextTel", "Téléphone", "TELEPHONE", 26));
    // For the Rating list, setClubListReport rebinds this column to GAIN and the next one to
    // PARTIES.
    band.addColumn(fieldColumn("TextDtNaiss", "DataTextDtNaiss", "Naiss.", "DATE_NAISS", 20));
    band.addColumn(fieldColumn("TextAuto", "DataTextAuto", "Auto", "AUTO", 12));
    band.addColumn(fieldColumn("TextNote", "DataTextNote", "Note", "NOTE", 54));
    // The band starts with an empty memory connection; setClubListReport attaches the member rows.
    band.connection = std::make_shared<reports::MemoryConnection>();
    page.setBand(std::move(band));
    return doc;
}

reports::Document buildReportJrClbLstForce() {
    reports::Document doc(kReportJrClbLstForce);
    reports::Page& page = addTitledPage(doc, reports::Orientation::Portrait);
    reports::Band band = listBand("BandLstForce", page.setup.marginLeft);
    band.addColumn(fieldColumn("TextMat", "DataTextMat", "Matr.", "MATRICULE", 15, Align::Right));
    band.addColumn(fieldColumn("TextNom", "DataTextNom", "NOM Prénom", "NOM_PRENOM", 55));
    band.addColumn(fieldColumn("TextEloAdapt", "DataTextEloAdapt", "Adapt", "ELO_ADAPTE", 13, Align::Right));
    band.addColumn(fieldColumn("TextEloReel", "DataTextEloReel", "Réel", "ELO", 13, Align::Right));
    band.addColumn(valueColumn("TextDiff", "DataTextDiff", "A - R", "DiffEloLstForce", 14, Align::Right));
    band.addColumn(fieldColumn("TextEq", "DataTextEq", "Eq", "EQUIPE", 8, Align::Right));
    band.addColumn(valueColumn("TextClb", "DataTextClb", "", "ClbJrClbLstForce", 12, Align::Right));
    band.addColumn(fieldColumn("TextNote", "DataTextNote", "Note", "NOTE_INTER", 50));
    band.connection = std::make_shared<reports::MemoryConnection>();
    page.setBand(std::move(band));
    return doc;
}

reports::Document buildReportJrClbSuiviInt() {
    reports::Document doc(kReportJrClbSuiviInt);
    reports::Page& page = addTitledPage(doc, reports::Orientation::Landscape);
    reports::Band band = listBand("BandSuiviInt", page.setup.marginLeft);
    band.addColumn(fieldColumn("TextMat", "DataTextMat", "Matr.", "MATRICULE", 14, Align::Right));
    band.addColumn(fieldColumn("TextNom", "DataTextNom", "NOM Prénom", "NOM_PRENOM", 50));
    band.addColumn(fieldColumn("TextEloAdapt", "DataTextEloAdapt", "Adap", "ELO_ADAPTE", 11, Align::Right));
    band.addColumn(fieldColumn("TextEloReel", "DataTextEloReel", "Réel", "ELO", 11, Align::Right));
    band.addColumn(fieldColumn("TextEq", "DataTextEq", "Eq", "EQUIPE", 7, Align::Right));
    band.addColumn(valueColumn("TextClb", "DataTextClb", "", "ClbJrClbLstForce", 11, Align::Right));
    // One narrow centred column for each of R1 to R11, matching the round fields the demo fills.
    for (int r = 1; r <= 11; ++r) {
        static const std::string names[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
        const std::string& n = names[r - 1];
        band.addColumn(Column{"TextR" + n, "DataTextR" + n, "R" + n, Binding::field("R" + n), 8, Align::Center, true});
    }
    band.addColumn(fieldColumn("TextNote", "DataTextNote", "Note", "NOTE_INTER", 70));
    band.connection = std::make_shared<reports::MemoryConnection>();
    page.setBand(std::move(band));
    return doc;
}

// Only missing reports are added, so a report already in the catalogue is kept.
void addClubPlayersReports(reports::Catalogue& catalogue) {
    if (!catalogue.contains(kReportJrClub)) catalogue.add(kReportJrClub, buildReportJrClub);
    if (!catalogue.contains(kReportJrClbLstForce)) catalogue.add(kReportJrClbLstForce, buildReportJrClbLstForce);
    if (!catalogue.contains(kReportJrClbSuiviInt)) catalogue.add(kReportJrClbSuiviInt, buildReportJrClbSuiviInt);
}

std::unique_ptr<dbase::Dataset> clubListQuery(std::shared_ptr<dbase::Table> members, ClubList list) {
    switch (list) {
        case ClubList::Alphabetical:
            // Members with COTISATION above 0, ordered by COTISATION and then name; the Rating
            // list inserts ELO between them.
            return dbase::query(std::move(members), Filter::gt("COTISATION", Value::number(0)),
                                {{"COTISATION", false}, {"NOM_PRENOM", false}});
        case ClubList::Rating:
            return dbase::query(std::move(members), Filter::gt("COTISATION", Value::number(0)),
                                {{"COTISATION", false}, {"ELO", true}, {"NOM_PRENOM", false}});
        case ClubList::Strength:
        case ClubList::FollowUp:
            // Strength and follow-up select on INTERCLUBS alone, so COTISATION plays no part and
            // interclub members of other clubs appear.
            return dbase::query(std::move(members), Filter::isTrue("INTERCLUBS"), {{"ELO_ADAPTE", true}, {"ELO", true}});
    }
    // Reached only for a value outside the enumerators, leaving the caller a null dataset.
    return nullptr;
}

void setClubListReport(reports::Document& document, ClubList list, std::shared_ptr<dbase::Table> members,
                       const shell::ClubRecord& club, const dbase::Date& today) {
    // The document must come from the builder that clubListReport names for this list. The columns
    // looked up below exist only there; for example, TextAdr is only in the JrClub layout, and
    // TextDiff only in the strength layout.
    reports::Page& page = document.page("Page1");
    reports::Band& band = *page.band;
    const std::string clubText = std::to_string(club.number) + " - " + club.designation;
    switch (list) {
        case ClubList::Alphabetical: document.setTitle(tx("Joueurs du club", "Clubspelers")); break;
        case ClubList::Rating: document.setTitle(tx("Classement ELO du club", "ELO-klassement van de club")); break;
        case ClubList::Strength: document.setTitle(tx("Liste de force", "Lijst van sterkte")); break;
        case ClubList::FollowUp: document.setTitle(tx("Suivi des joueurs interclubs", "Follow-up interclubspelers")); break;
    }
    band.column("TextMat").header = tx("Matr.", "Stam");
    band.column("TextNom").header = tx("NOM Prénom", "Naam Voornaam");
    band.column("TextNote").header = tx("Note", "Nota");
    switch (list) {
        case ClubList::Alphabetical:
        case ClubList::Rating: {
            const bool alpha = list == ClubList::Alphabetical;
            setClubTitles(page, clubText, alpha ? tx("Informations joueurs", "Informatie Spelers") : tx("Classement ELO", "Klassement ELO"),
                          "Tel. local: " + club.telephone, today);
            band.column("TextAdr").header = tx("Adresse", "Adres");
            band.column("TextTel").header = tx("Téléphone", "Telefoon");
            Column& first = band.column("TextDtNaiss");
            Column& second = band.column("TextAuto");
            first.header = alpha ? tx("Naiss.", "Geboortedatum") : tx("Gain", "Winst");
            // The Rating list shows gain and games in place of birth date and the AUTO field,
            // right-aligned as numbers.
            first.data = Binding::field(alpha ? "DATE_NAISS" : "GAIN");
            first.align = alpha ? Align::Left : Align::Right;
            second.header = alpha ? "Auto" : "Part.";
            second.data = Binding::field(alpha ? "AUTO" : "PARTIES");
            second.align = alpha ? Align::Left : Align::Right;
            break;
        }
        case ClubList::Strength:
            setClubTitles(page,
                          tx("INTERCLUBS NATIONAUX - Liste de Force - ", "NATIONALE INTERCLUBS - Lijst van Sterkte - ") + club.abbreviation,
                          clubText, tx("Tél. local: ", "Tel. local: ") + club.telephone, today);
            band.column("TextEloAdapt").header = tx("Adapt", "Aang.");
            band.column("TextEloReel").header = tx("Réel", "Werk.");
            band.column("TextDiff").header = tx("A - R", "A - W");
            band.column("TextEq").header = tx("Eq", "Pl");
            break;
        case ClubList::FollowUp:
            setClubTitles(page,
                          tx("INTERCLUBS NATIONAUX - Suivi des joueurs - ", "NATIONALE INTERCLUBS - Follow-up spelers - ") +
                              club.abbreviation,
                          clubText, tx("Tél. local: ", "Tel. local: ") + club.telephone, today);
            band.column("TextEloAdapt").header = tx("Adap", "Aang");
            band.column("TextEloReel").header = tx("Réel", "Werk");
            band.column("TextEq").header = tx("Eq", "Pl");
            break;
    }
    // The club number serves as the own club, so memberRowValues marks members whose CLUB differs
    // from it.
    band.connection = std::make_shared<MemberListConnection>(std::move(members), list, club.number);
}

}  // namespace tournaments
