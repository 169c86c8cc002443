/*
 * Keeps the tournaments table behind a dataset ordered by the "ID" tag, and enforces its rules
 * through the dataset's post, delete and cancel hooks. append marks a row as new. beforePost
 * checks the fields and builds the identifier on the first post. afterPost then creates the grid
 * tables and the Berger schedule of a new "Grid" tournament. beforeDelete refuses or deletes the
 * tournament's games and grid tables. Imports check every source row before appending the accepted
 * ones through the same append and post path, so the same hooks run for them.
 */
#include "register.h"
#include "dbase/value.h"

#include <set>

#include "dbase/error.h"
#include "dbase/layouts.h"
#include "dbase/paths.h"
#include "identifiers.h"
#include "shell/texts.h"
#include "tournaments/berger.h"

namespace tournaments {
namespace fs = std::filesystem;
using dbase::Refusal;
using dbase::Value;
using shell::tx;

namespace {

// Trimmed of blanks, so padded field values compare equal to plain strings and count as empty when
// they hold only blanks.
std::string text(const dbase::Record& r, const char* field) { return dbase::trimBlanks(r.get(field).textOr()); }
// Falls back to 0, which checkFields and buildIdentifier then see as "no number".
int number(const dbase::Record& r, const char* field) { return static_cast<int>(r.get(field).integerOr(0)); }

// French and Dutch pair; tx picks the one for the current language.
const char* kDuplicate =
    "Un tournoi de même identificateur est déjà répertorié dans le fichier \"TOURNOIS\". Suppression de ce nouvel enregistrement!";
const char* kDuplicateNl = "1 tornooi is reeds meer opgeslagen in het bestand \"Toernooien\". Afschaffing recent registratie!";

}  // namespace

// The tables are created before the open so a first run finds them. The hooks capture this, which
// is sound because the dataset is owned by tournaments_ and dies with the register. Clearing the
// flag on cancel keeps a dropped insertion from creating grid tables on a later post.
TournamentRegister::TournamentRegister(fs::path root, shell::UserDialogs& dialogs) : root_(std::move(root)), dialogs_(dialogs) {
    ensureTables(root_);
    std::shared_ptr<dbase::Table> table = dbase::Table::open(rootPath(kTournamentsTable));
    tournaments_ = std::make_unique<dbase::Dataset>(table);
    tournaments_->setTag("ID");
    tournaments_->beforePost = [this](dbase::Dataset& ds) { beforePost(ds); };
    tournaments_->afterPost = [this](dbase::Dataset& ds) { afterPost(ds); };
    tournaments_->beforeDelete = [this](dbase::Dataset& ds) { beforeDelete(ds); };
    tournaments_->beforeCancel = [this](dbase::Dataset&) { newTournament_ = false; };
}

TournamentRegister::~TournamentRegister() = default;

fs::path TournamentRegister::rootPath(const std::string& relative) const { return dbase::resolvePath(root_, relative); }

// Each table is checked on its own; an existing one is left as it is, with its fields not compared
// to the layout.
void TournamentRegister::ensureTables(const fs::path& root) {
    for (const dbase::TableLayout* l : {&dbase::layouts::games(), &dbase::layouts::tournaments()}) {
        fs::path p = dbase::resolvePath(root, l->relativePath);
        if (dbase::Table::exists(p)) continue;
        fs::create_directories(p.parent_path());
        dbase::Table::create(p, l->fields, l->tags);
    }
}

// The flag is set after the dataset's append so that afterPost knows this row is new. The defaults
// are refilled by beforePost if a grid row is posted with them cleared.
void TournamentRegister::append() {
    tournaments_->append();
    newTournament_ = true;
    tournaments_->setField("TYPE", Value::text("Simple"));
    tournaments_->setField("APPARIEM", Value::text("Normal"));
    tournaments_->setField("DEPARTAG", Value::text("SonneBorn Berger"));
}

// Overwrites any FIN already entered. A start that is not a date leaves FIN and ABREV untouched.
void TournamentRegister::startDateEntered() {
    Value start = tournaments_->field("DEBUT");
    if (!start.isDate()) return;
    tournaments_->setField("FIN", start);
    tournaments_->setField("ABREV", Value::text(defaultAbbreviation(start.asDate())));
}

bool TournamentRegister::chooseFormType(const std::string& formType) {
    // A posted row keeps its form type; the choice is ignored but still reported as accepted.
    if (!text(tournaments_->record(), "ID").empty()) return true;  // fixed once posted
    if (formType == kFormInterclubs) {
        dialogs_.message(tx("Il est interdit de créer un tournoi dont le formulaire est \"Int Nat\"; seul le module \"Interclubs "
                            "Nationaux\" le fait lors de la génération des parties individuelles d'une série; ce bouton est "
                            "seulement là à titre informatif!",
                            "Het is niet toegelaten een toernooi te ontwerpen met als formulier \"IntNat\"; Enkel de module "
                            "\"Nationale Interclubs\" voert dit commando uit bij het genereren van de individuele partijen van "
                            "een serie; deze knop is uitsluitend als informatie bedoeld!"),
                         shell::MessageStyle::Warning);
        // The cancel also runs the beforeCancel hook, which clears the new-tournament flag.
        tournaments_->cancel();
        return false;
    }
    tournaments_->setField("FORMUL", Value::text(formType));
    return true;
}

int TournamentRegister::maxPlayers() const { return text(tournaments_->record(), "TYPE") == "Double" ? 16 : 32; }

void TournamentRegister::checkFields(const dbase::Record& r) const {
    // A field counts as missing when it is null or blank text; a number 0 or any date counts as
    // present.
    auto required = [&](const char* field, const char* fr, const char* nl) {
        Value v = r.get(field);
        if (v.isNull() || (v.isText() && dbase::trimBlanks(v.asText()).empty()))
            throw Refusal(tx(std::string("Le champ \"") + fr + "\" doit être complété.",
                             std::string("Het veld \"") + nl + "\" moet ingevuld worden."));
    };
    required("FORMUL", "Formulaire", "Formulier");
    required("INTITULE", "Intitulé", "Opsch.");
    required("ABREV", "Abrév.", "Afkor.");
    required("DEBUT", "Début", "Begin");
    required("FIN", "Fin", "Einde");
    required("TIMING", "Timing", "Timing");
    // Checks run in order and the first failure is the one reported, so a row missing INTITULE
    // never reaches the abbreviation check.
    if (!isValidAbbreviation(text(r, "ABREV")))
        throw Refusal(tx("L'abréviation doit compter 3 lettres ou chiffres (sans accents).",
                         "De afkorting moet uit 3 letters of cijfers bestaan (zonder accenten)."));
    if (r.get("FIN").asDate() < r.get("DEBUT").asDate())
        throw Refusal(tx("La date de fin du tournoi précède sa date de début.", "De einddatum van het toernooi ligt voor de begindatum."));
    const std::string form = text(r, "FORMUL");
    if (form != kForm24L && form != kFormGrid && form != kFormNone && form != kFormInterclubs)
        throw Refusal(tx("Formulaire inconnu: ", "Onbekend formulier: ") + form);
    const bool grid = form == kFormGrid;
    if (grid) {
        required("NBRJOU", "Nombre de joueurs", "AantSpelers");
        required("DIVISION", "Division", "Afdeling");
        required("SERIE", "Série", "Reeks");
        required("APPARIEM", "Appariement", "Paring");
        // For example, 20 players are refused for a "Double" grid (limit 16) but accepted for a
        // "Simple" one (limit 32).
        int max = text(r, "TYPE") == "Double" ? 16 : 32;
        int n = number(r, "NBRJOU");
        if (n < 2 || n > max)
            throw Refusal(tx("Le nombre de joueurs doit être compris entre 2 et ", "Het aantal spelers moet liggen tussen 2 en ") +
                          std::to_string(max) + ".");
        std::string pairing = text(r, "APPARIEM");
        if (pairing != "Normal" && pairing != "Inverse")
            throw Refusal(tx("Appariement: \"Normal\" ou \"Inverse\".", "Paring: \"Normal\" of \"Inverse\"."));
    }
    Value division = r.get("DIVISION");
    // A DIVISION of 0 passes for the other forms but is refused for a grid, where 1 to 9 is
    // required. A non-numeric DIVISION is not checked here.
    if (division.isNumber() && (division.asNumber() != 0 || grid) && (division.asNumber() < 1 || division.asNumber() > 9))
        throw Refusal(tx("Entrez un chiffre de 1 à 9", "Geef een cijfer van 1 tot 9"));
    std::string series = text(r, "SERIE");
    // Empty, or exactly one capital letter: "a" and "AB" are refused.
    if (!series.empty() && !(series.size() == 1 && series[0] >= 'A' && series[0] <= 'Z'))
        throw Refusal(tx("Entrez une lettre de A à Z", "Geef een letter van A tot Z"));
}

// Scans the raw table rather than the dataset, so the row being edited is not seen, and deleted
// rows are skipped. Record numbers start at 1, so an exceptRecno of 0 excludes nothing. One record
// buffer is reused for every read.
bool TournamentRegister::identifierExists(const std::string& id, uint32_t exceptRecno) const {
    dbase::Table& t = tournaments_->table();
    dbase::Record r = t.newRecord();
    const int f = t.fieldIndex("ID");
    for (uint32_t i = 1; i <= t.recordCount(); ++i) {
        if (i == exceptRecno) continue;
        t.readRaw(i, r.rawMutable());
        if (!r.deleted() && dbase::trimBlanks(r.get(f).textOr()) == id) return true;
    }
    return false;
}

void TournamentRegister::beforePost(dbase::Dataset& ds) {
    const dbase::Record& r = ds.record();
    // Validation comes first, so an invalid row is refused before any identifier is built.
    checkFields(r);
    // A posted row keeps its identifier even when DEBUT, ABREV, DIVISION or SERIE change later.
    if (!text(r, "ID").empty()) return;
    // A new tournament: its identifier is built now and never changes.
    std::string id = buildIdentifier(r.get("DEBUT").asDate(), text(r, "ABREV"), number(r, "DIVISION"), text(r, "SERIE"));
    // Throwing here refuses the post, so the row is not stored with a clashing identifier.
    if (identifierExists(id, 0)) throw Refusal(tx(kDuplicate, kDuplicateNl));
    ds.setField("ID", Value::text(id));
    // Restores the grid defaults that append set, when the user blanked them before posting.
    if (text(r, "FORMUL") == kFormGrid) {
        if (text(r, "DEPARTAG").empty()) ds.setField("DEPARTAG", Value::text("SonneBorn Berger"));
        if (text(r, "APPARIEM").empty()) ds.setField("APPARIEM", Value::text("Normal"));
        if (text(r, "TYPE").empty()) ds.setField("TYPE", Value::text("Simple"));
    }
}

void TournamentRegister::afterPost(dbase::Dataset& ds) {
    // Only a new grid tournament gets tables. When its schedule already exists, nothing is created
    // and the flag stays set.
    if (!newTournament_ || text(ds.record(), "FORMUL") != kFormGrid) return;
    if (schedulePath()) return;
    // The flag is cleared before creation, so a later post of the same row does not create the
    // tables again, even when creation throws.
    newTournament_ = false;
    createGridTables();
}

std::optional<fs::path> TournamentRegister::schedulePath() const {
    std::string id = text(tournaments_->record(), "ID");
    // An invalid identifier yields no path at all, so no path is ever built from arbitrary ID
    // text.
    if (!isValidIdentifier(id)) return std::nullopt;
    fs::path p = rootPath(dbase::layouts::pairingSchedulePath(id));
    if (!dbase::Table::exists(p)) return std::nullopt;
    return p;
}

void TournamentRegister::createGridTables() {
    const dbase::Record& r = tournaments_->record();
    const std::string id = text(r, "ID");
    if (!isValidIdentifier(id)) throw dbase::Error("invalid tournament identifier: " + id);
    const int n = number(r, "NBRJOU");
    const bool dbl = text(r, "TYPE") == "Double";
    fs::path gridPath = rootPath(dbase::layouts::gridPath(id));
    // An existing grid stops everything, including the sorted copy and the schedule.
    if (dbase::Table::exists(gridPath)) {
        dialogs_.message(tx("Le fichier GRILLE existe déjà!", "Het bestand ROOSTER bestaat reeds!"), shell::MessageStyle::Warning);
        return;
    }
    fs::create_directories(gridPath.parent_path());
    const auto& gl = dbase::layouts::grid();
    {
        auto grid = dbase::Table::create(gridPath, gl.fields, gl.tags);
        // One row per player. J<p> on its own row marks the player's own cell. For a double round
        // robin, J<n+p> marks the return leg as well: with n=4, row 2 gets J2 and J6.
        for (int p = 1; p <= n; ++p) {
            dbase::Record row = grid->newRecord();
            row.set("NUM", Value::number(p));
            row.set("FORFAIT", Value::text("N"));
            row.set("J" + std::to_string(p), Value::text("XX"));
            if (dbl) row.set("J" + std::to_string(n + p), Value::text("XX"));
            grid->append(row);
        }
    }
    fs::path sortedPath = rootPath(dbase::layouts::sortedGridPath(id));
    // The sorted copy uses the grid layout and is created empty, only when it is missing.
    if (!dbase::Table::exists(sortedPath)) dbase::Table::create(sortedPath, gl.fields, gl.tags);

    ScheduleOptions o;
    o.players = n;
    o.doubleRoundRobin = dbl;
    o.inverse = text(r, "APPARIEM") == "Inverse";
    if (r.get("DEBUT").isDate()) o.start = r.get("DEBUT").asDate();
    if (r.get("FIN").isDate()) o.end = r.get("FIN").asDate();
    const auto& sl = dbase::layouts::pairingSchedule();
    auto schedule = dbase::Table::create(rootPath(dbase::layouts::pairingSchedulePath(id)), sl.fields, sl.tags);
    // Each round becomes one row. DATERD is set only when the round has a date, and boards fill
    // T1, T2, … in order.
    for (const auto& round : bergerSchedule(o)) {
        dbase::Record row = schedule->newRecord();
        if (round.date) row.set("DATERD", Value::date(*round.date));
        row.set("RONDE", Value::text(std::to_string(round.round)));
        for (size_t b = 0; b < round.boards.size(); ++b) row.set("T" + std::to_string(b + 1), Value::text(boardText(round.boards[b])));
        schedule->append(row);
    }
}

void TournamentRegister::beforeDelete(dbase::Dataset& ds) {
    // The flag is cleared even when the deletion is then refused.
    newTournament_ = false;
    const dbase::Record& r = ds.record();
    // A null VERU counts as not sent.
    if (!r.get("VERU").logicalOr(false))
        throw Refusal(tx("L'enregistrement de ce tournoi ne peut être supprimé car il n'est pas coché comme \"envoyé à la VERU\"!",
                         "De registratie van dit toernooi kan niet gewist worden daar de partijen ervan nog niet opgestuurd zijn "
                         "naar de ZUVE!"));
    const std::string id = text(r, "ID");
    // For a "24 L" tournament only games marked SENDING may go; games of any other form are all
    // deleted.
    const bool form24 = text(r, "FORMUL") == kForm24L;
    // Count first: when any game would be kept, nothing at all is deleted.
    auto games = dbase::Table::open(rootPath(kGamesTable));
    const int fT = games->fieldIndex("TOURNOI"), fS = games->fieldIndex("SENDING");
    std::vector<uint32_t> toDelete;
    int kept = 0;
    dbase::Record g = games->newRecord();
    for (uint32_t i = 1; i <= games->recordCount(); ++i) {
        games->readRaw(i, g.rawMutable());
        if (g.deleted() || dbase::trimBlanks(g.get(fT).textOr()) != id) continue;
        // Example: a "24 L" tournament with 5 games, 2 of them unsent, is refused with the count
        // 2, and none of its games is marked deleted.
        if (g.get(fS).logicalOr(false) || !form24) toDelete.push_back(i);
        else ++kept;
    }
    if (kept > 0)
        throw Refusal(tx("0 partie(s) a ou ont été supprimée(s) de la table Datas\\Part24L.dbf ; " + std::to_string(kept) +
                             " partie(s) de ce tournoi n'a ou n'ont pas encore été transmise(s) à la fédération. "
                             "L'enregistrement de ce tournoi ne peut donc pas être supprimé!",
                         "0 partijen werden gewist uit de tabel Datas\\Part24L.dbf ; " + std::to_string(kept) +
                             " partijen van dit toernooi werden nog niet overgemaakt aan de federatie. De registratie van dit "
                             "toernooi kan dus niet gewist worden."));
    for (uint32_t i : toDelete) games->setDeleted(i, true);
    // The identifier check comes before any path is built from it.
    if (text(r, "FORMUL") == kFormGrid && isValidIdentifier(id)) {
        for (const std::string& rel :
             {dbase::layouts::gridPath(id), dbase::layouts::sortedGridPath(id), dbase::layouts::pairingSchedulePath(id)}) {
            fs::path p = rootPath(rel);
            if (dbase::Table::exists(p)) dbase::Table::remove(p);
        }
    }
}

// Goes through the dataset so that beforeDelete applies the deletion rules first.
void TournamentRegister::deleteCurrent() { tournaments_->deleteRecord(); }

ImportReport TournamentRegister::importTournaments() {
    const char* home = std::getenv("HOME");
    // The file dialog starts in HOME, or in "/" when HOME is unset.
    auto file = dialogs_.fileName(tx("Importer des tournois", "Toernooien importeren"), "Tournois.DBF|Tournois.DBF",
                                  home ? home : "/", false);
    // No file chosen: a report with both lists empty and cancelled set.
    if (!file) {
        ImportReport r;
        r.cancelled = true;
        return r;
    }
    return importTournaments(*file);
}

ImportReport TournamentRegister::importTournaments(const fs::path& source) {
    ImportReport report;
    auto src = dbase::Table::open(source, {dbase::OpenMode::Shared, true, false});
    static const char* kCopied[] = {"ID", "INTITULE", "VERU", "FORMUL", "TIMING", "ABREV", "NOTE", "DEBUT", "FIN",
                                    "ORGANIS", "ENDROIT", "SERIE", "APPARIEM", "TYPE", "DEPARTAG"};
    // A source lacking any copied field is rejected as a whole, before any row is read.
    for (const char* f : kCopied)
        if (src->fieldIndex(f) < 0) throw dbase::Error(src->displayName() + ": this is not a tournaments table (no field " + f + ")");
    // Check every source row first; then import the valid ones.
    std::vector<dbase::Record> accepted;
    std::set<std::string> seen;
    dbase::Table& ours = tournaments_->table();
    for (uint32_t i = 1; i <= src->recordCount(); ++i) {
        dbase::Record s = src->read(i);
        if (s.deleted()) continue;
        const std::string id = text(s, "ID");
        dbase::Record row = ours.newRecord();
        try {
            for (const char* f : kCopied) row.set(f, s.get(f));
            // NBRJOU and DIVISION are optional in the source. A player count under 2 is stored as
            // 0, and a division is written only when positive.
            int n = src->fieldIndex("NBRJOU") >= 0 ? number(s, "NBRJOU") : 0;
            row.set("NBRJOU", Value::number(n < 2 ? 0 : n));
            int division = src->fieldIndex("DIVISION") >= 0 ? number(s, "DIVISION") : 0;
            if (division > 0) row.set("DIVISION", Value::number(division));
        } catch (const dbase::Error& e) {
            report.skipped.push_back(id + ": " + e.what());
            continue;
        }
        if (!isValidIdentifier(id)) {
            report.skipped.push_back(id + ": " + tx("identificateur non valable", "ongeldige identificatie"));
            continue;
        }
        // The short-circuit means only identifiers absent from our table enter seen. A second row
        // with the same identifier in this file is skipped as a duplicate even when the first was
        // later refused by checkFields.
        if (identifierExists(id, 0) || !seen.insert(id).second) {
            report.skipped.push_back(id + ": " + tx("Un tournoi de même identificateur existe déjà et il sera conservé!",
                                                    "Een toernooi met dezelfde identificatie bestaat reeds en wordt behouden!"));
            continue;
        }
        try {
            checkFields(row);
        } catch (const Refusal& e) {
            report.skipped.push_back(id + ": " + e.what());
            continue;
        }
        accepted.push_back(std::move(row));
    }
    // append sets the new flag and the grid defaults. The copy then overwrites every field, and
    // post runs beforePost, which only checks the fields because ID is set. afterPost may then
    // create grid tables for grid rows.
    for (auto& row : accepted) {
        append();
        for (size_t f = 0; f < row.layout().fields.size(); ++f) tournaments_->setField(static_cast<int>(f), row.get(static_cast<int>(f)));
        tournaments_->post();
        report.imported.push_back(text(row, "ID"));
    }
    return report;
}

}  // namespace tournaments
