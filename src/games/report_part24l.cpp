/*
 * Lays out and feeds the Part24L list of the games in the register. buildReportPart24L defines a
 * portrait page with a ruled band of game fields. setReportPart24L sets the title from the filter
 * text and connects the band to a Part24LConnection. That connection walks its own cursor over the
 * games, turns each field into text and numbers the rows in groups through FormNumbering. The
 * numbering resets each time the connection opens, so every printing starts again at group 1.
 */
#include "games/report_part24l.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "shell/texts.h"

namespace games {

using reports::Align;
using reports::Binding;
using reports::Column;
using reports::Font;
using shell::tx;

// inGroup runs from 1 to kGamesPerGroup, and the group number is set only on a group's first row,
// left empty otherwise. row_ restarts at the end of a sheet or after the last game, and group_
// wraps to 0 once it reaches kGamesPerGroup.
FormNumbering::Line FormNumbering::next(bool lastGame) {
    Line line{row_ % kGamesPerGroup + 1, {}};
    if (row_ % kGamesPerGroup == 0) line.group = std::to_string(++group_);
    if (++row_ == kGamesPerSheet || lastGame) row_ = 0;
    if (group_ == kGamesPerGroup) group_ = 0;
    return line;
}

namespace {

// Millimetres per printed line: 25.4 mm per inch over 6.667 lines, about 3.81 mm.
constexpr double kMmPerLine = 25.4 / 6.667;  // the list prints at 6.667 lines per inch

// Trailing blanks are trimmed from text, dates print as dd/mm/yyyy and logicals as + or -. Whole
// numbers print without decimals (12.0 gives "12"), others in %g form (2.5 gives "2.5").
std::string cellText(const dbase::Value& v) {
    switch (v.kind()) {
        case dbase::Value::Kind::Null: return {};
        case dbase::Value::Kind::Text: {
            std::string s = v.asText();
            while (!s.empty() && s.back() == ' ') s.pop_back();
            return s;
        }
        case dbase::Value::Kind::Date: {
            const dbase::Date d = v.asDate();
            char buf[16];
            std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
            return buf;
        }
        case dbase::Value::Kind::Logical: return v.asLogical() ? "+" : "-";
        case dbase::Value::Kind::Number: {
            const double n = v.asNumber();
            if (std::nearbyint(n) == n) return std::to_string(static_cast<long long>(n));
            char buf[32];
            std::snprintf(buf, sizeof buf, "%g", n);
            return buf;
        }
    }
    return {};
}

// The games of the register as the list prints them, with the form's line numbers.
class Part24LConnection : public reports::DataConnection {
public:
    // The connection opens a separate cursor on the dataset's shared table with the same tag and
    // filter, so rows come in the caller's order and filter without touching the caller's dataset
    // object.
    explicit Part24LConnection(const dbase::Dataset& games) : cursor_(games.sharedTable()) {
        cursor_.setTag(games.tag());
        cursor_.setFilter(games.filter());
    }
    // eof stays true unless open finds a first row, so an empty filtered set is at its end at
    // once.
    void open() override { atEnd_ = !cursor_.first(); }
    bool eof() const override { return atEnd_; }
    void next() override { atEnd_ = !cursor_.next(); }
    // Each table field is returned as text under its table name.
    reports::Row current() const override {
        std::vector<std::pair<std::string, std::string>> fields;
        const auto& defs = cursor_.table().fields();
        fields.reserve(defs.size());
        for (size_t i = 0; i < defs.size(); ++i) fields.emplace_back(defs[i].name, cellText(cursor_.field(static_cast<int>(i))));
        return reports::Row(std::move(fields));
    }
    void onOpen(reports::Values&) override { numbering_.reset(); }
    // row.last tells the numbering that this is the last game, so it restarts after it.
    void validateRow(reports::RowContext& row) override {
        const FormNumbering::Line line = numbering_.next(row.last);
        row.values.set("NumPart24L1_5", std::to_string(line.inGroup));
        row.values.set("NumPart24LGroupe", line.group);  // an empty text clears the value
    }

private:
    dbase::Dataset cursor_;
    bool atEnd_ = true;
    FormNumbering numbering_;
};

}  // namespace

std::shared_ptr<reports::DataConnection> part24LConnection(const dbase::Dataset& games) {
    return std::make_shared<Part24LConnection>(games);
}

reports::Document buildReportPart24L() {
    reports::Document doc(kReportPart24L);
    reports::Page& page = doc.addPage("MainPage");
    page.setup = reports::PageSetup{};  // A4 portrait
    page.addText("TitleText", 15, 15, 180, "Part24L - Filtre: ", Font{11, true, false}, Align::Left);
    page.addText("TextPage", 15, 282, 180, "%1 / %2", Font{7, false, false}, Align::Right).binding = Binding::pageNumber();

    reports::Band band;
    band.name = "BandPart24L";
    band.left = 15;
    band.top = 30;
    // Each row takes two printed lines, and a page holds kGamesPerSheet rows, the same sheet
    // length the numbering uses.
    band.rowHeight = 2 * kMmPerLine;
    band.maxRowsPerPage = kGamesPerSheet;
    band.ruled = true;
    band.font = Font{7, false, false};
    auto field = [&](const char* header, const char* headerName, const char* dataName, const char* name, double width,
                     Align align = Align::Left) {
        band.addColumn(Column{headerName, dataName, header, Binding::field(name), width, align, true});
    };
    // The first two columns are bound to the values validateRow sets, not to table fields.
    band.addColumn(Column{"TextNumGroupe", "DataTextNumGroupe", "Gr", Binding::value("NumPart24LGroupe"), 7, Align::Right, true});
    band.addColumn(Column{"TextNum1_5", "DataTextNum1_5", "N", Binding::value("NumPart24L1_5"), 5, Align::Right, true});
    field("Date", "TextDate", "DataTextDate", "DATE", 17);
    field(tx("Tournoi", "Toernooi"), "TextTournoi", "DataTextTournoi", "TOURNOI", 17);
    field("Rd", "TextRonde", "DataTextRonde", "RONDE", 6, Align::Right);
    field(tx("Div", "Afd"), "TextDivision", "DataTextDivision", "DIVISION", 6, Align::Right);
    field(tx("Sér", "Ser"), "TextSerie", "DataTextSerie", "SERIE", 6);
    field("Tb", "TextTableau", "DataTextTableau", "TABLEAU", 6, Align::Right);
    field(tx("Rés", "Res"), "TextRes", "DataTextRes", "RES", 11);
    field(tx("Matr.", "Stam"), "TextMatB", "DataTextMatB", "MAT_B", 11, Align::Right);
    field(tx("Blancs", "Wit"), "TextNomB", "DataTextNomB", "NOM_B", 30);
    field("ELO", "TextEloB", "DataTextEloB", "ELO_B", 8, Align::Right);
    field(tx("Matr.", "Stam"), "TextMatN", "DataTextMatN", "MAT_N", 11, Align::Right);
    field(tx("Noirs", "Zwart"), "TextNomN", "DataTextNomN", "NOM_N", 30);
    field("ELO", "TextEloN", "DataTextEloN", "ELO_N", 8, Align::Right);
    page.setBand(std::move(band));
    return doc;
}

void addReportPart24L(reports::Catalogue& catalogue) { catalogue.add(kReportPart24L, buildReportPart24L); }

void setReportPart24L(reports::Document& document, const dbase::Dataset& games, const std::string& filterText) {
    // Only the document built by buildReportPart24L is accepted; any other name throws
    // ReportError.
    if (document.name() != kReportPart24L)
        throw reports::ReportError("Le rapport \"" + document.name() + "\" n'est pas la liste des parties.");
    reports::Page& page = document.page("MainPage");
    // An empty filter text gives the all-games title.
    page.item("TitleText").text = filterText.empty() ? tx("Part24L - Toutes les parties (sans filtre)", "Part24L - Alle partijen (geen filter)")
                                                     : "Part24L - Filtre: " + filterText;
    document.setTitle(tx("Liste des parties", "Partijlijst"));
    page.band->column("TextDate").header = "Date";
    page.band->connection = part24LConnection(games);
}

}  // namespace games
