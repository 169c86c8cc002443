/*
 * Runs the games register over the games table. The constructor opens the table in DTDSRT order
 * with the code '2' filter and hooks validate, afterPost and onNewRecord onto the dataset, so
 * every post passes the checks and every new record starts from the last posted game's values.
 * validate refuses a game by throwing a Refusal, and asks the user only about a date outside the
 * tournament. afterPost then clears the tournament's VERU flag and stores the remembered values.
 * The matricule look-up, the name search and choosePlayer fill one side's matricule, name, club
 * and rating from the optional player file, which switches between MATRICULE and NOM_PRENOM order.
 */
#include "games_register.h"

#include <cstdio>

#include "dbase/value.h"

#include "dbase/error.h"
#include "dbase/paths.h"
#include "games/results.h"
#include "shell/texts.h"
#include "tournaments/register.h"

namespace games {
namespace fs = std::filesystem;
using dbase::Refusal;
using dbase::Value;
using shell::tx;

namespace {
// A null value or text made only of blanks is blank; a number, even 0, never is.
bool blank(const Value& v) { return v.isNull() || (v.isText() && dbase::trimBlanks(v.asText()).empty()); }
// The register's starting and reset filter: only games whose FORMULAIRE is "2".
dbase::Filter defaultFilter() { return dbase::Filter::eq("FORMULAIRE", Value::text("2")); }
}  // namespace

GamesRegister::GamesRegister(fs::path root, shell::UserDialogs& dialogs) : root_(std::move(root)), dialogs_(dialogs) {
    // The tables are made first if needed, so the opens below find their files.
    tournaments::TournamentRegister::ensureTables(root_);
    std::shared_ptr<dbase::Table> games = dbase::Table::open(dbase::resolvePath(root_, tournaments::kGamesTable));
    games_ = std::make_unique<dbase::Dataset>(games);
    games_->setTag("DTDSRT");
    games_->setFilter(defaultFilter());
    // The hooks capture this, so the dataset must not outlive the register; games_ is owned here
    // and goes with it.
    games_->beforePost = [this](dbase::Dataset& ds) { validate(ds); };
    games_->afterPost = [this](dbase::Dataset& ds) { afterPost(ds); };
    games_->onNewRecord = [this](dbase::Dataset& ds) { onNewRecord(ds); };
    tournaments_ = dbase::Table::open(dbase::resolvePath(root_, tournaments::kTournamentsTable));
    fs::path player = dbase::resolvePath(root_, "VERU\\PLAYER.DBF");
    // Without the player file players_ stays null, and the look-ups fall back to NotFound or
    // false.
    if (dbase::Table::exists(player)) {
        players_ = std::make_unique<dbase::Dataset>(dbase::Table::open(player, {dbase::OpenMode::Shared, true}));
        players_->setTag("MATRICULE");
    }
}

GamesRegister::~GamesRegister() = default;

void GamesRegister::append() { games_->append(); }

void GamesRegister::onNewRecord(dbase::Dataset& ds) {
    // Each field is copied only when a game was remembered with it: no date, an empty text or a
    // number of 0 leaves the new record's field alone. ELO is always set to true.
    if (remembered_.date) ds.setField("DATE", Value::date(*remembered_.date));
    if (!remembered_.tournament.empty()) ds.setField("TOURNOI", Value::text(remembered_.tournament));
    if (remembered_.round > 0) ds.setField("RONDE", Value::number(remembered_.round));
    if (remembered_.division > 0) ds.setField("DIVISION", Value::number(remembered_.division));
    if (!remembered_.series.empty()) ds.setField("SERIE", Value::text(remembered_.series));
    ds.setField("ELO", Value::logical(true));
}

bool GamesRegister::plusKey() {
    // A current record is put into edit, so the post below runs the validation even when nothing
    // was changed.
    if (games_->state() == dbase::Dataset::State::Browse && games_->recNo()) games_->edit();
    if (games_->state() != dbase::Dataset::State::Browse) games_->post();  // a Refusal goes to the caller
    // remembered_ was just refreshed by afterPost on that post, so the test reads the code of the
    // game just saved, not an older one.
    if (remembered_.gameCode == '2' && remembered_.date) {
        games_->append();
        return true;
    }
    dialogs_.message(
        "Le \"+\" du pavé numérique ne permet d'ajouter\nun nouvel enregistrement que s'il fait suite à un\nprécent encodage "
        "du type Formulaire 24 lignes!");
    return false;
}

void GamesRegister::validate(dbase::Dataset& ds) {
    const dbase::Record& g = ds.record();
    // 1. The tournament must exist.
    const std::string id = dbase::trimBlanks(g.get("TOURNOI").textOr());
    // A fresh dataset on the shared tournaments table, so the seek does not move any other view of
    // it.
    dbase::Dataset tournaments(tournaments_);
    tournaments.setTag("ID");
    if (id.empty() || !tournaments.seekExact(Value::text(id)))
        throw Refusal("Identificateur de tournoi pas trouvé dans la table \"TOURNOIS\"");
    // 2. A game has a date (it names the results file and dates its header). One outside its
    // tournament's dates is kept only when the user confirms it.
    const Value date = g.get("DATE");
    if (!date.isDate())
        throw Refusal(tx("Erreur! Date manquante! Tapez la date de la partie (jj/mm/aaaa).",
                         "Fout! Datum ontbreekt! Typ de datum van de partij (dd/mm/jjjj)."));
    {
        // A missing DEBUT or FIN disables its side of the check. For example, with DEBUT 01/03 and
        // no FIN, a game of 05/02 is before and one of 10/09 passes.
        const Value debut = tournaments.field("DEBUT"), fin = tournaments.field("FIN");
        const dbase::Date d = date.asDate();
        const bool before = debut.isDate() && d < debut.asDate();
        const bool after = fin.isDate() && fin.asDate() < d;
        if (before || after) {
            auto text = [](const Value& v) {
                if (!v.isDate()) return std::string("?");
                char buf[16];
                const dbase::Date x = v.asDate();
                std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", x.day, x.month, x.year);
                return std::string(buf);
            };
            // An empty Refusal refuses the post without a second message, since the user has just
            // answered the question.
            if (!dialogs_.confirm(tx("La date de la partie (" + text(date) + ") est en dehors des dates du tournoi " + id + " (" +
                                         text(debut) + " - " + text(fin) + ").\nEnregistrer la partie à cette date ?",
                                     "De datum van de partij (" + text(date) + ") ligt buiten de data van het toernooi " + id +
                                         " (" + text(debut) + " - " + text(fin) + ").\nDe partij op deze datum bewaren?")))
                throw Refusal("");  // the user keeps the game to correct its date
        }
    }
    // 3. The game code follows the tournament's form type.
    if (auto code = gameCodeForForm(dbase::trimBlanks(tournaments.field("FORMUL").textOr()))) {
        ds.setField("FORMULAIRE", Value::text(std::string(1, *code)));
        if (*code == 'G') ds.setField("SENDING", Value::logical(true));
    }
    const std::string code = dbase::trimBlanks(g.get("FORMULAIRE").textOr());
    const std::string res = dbase::trimBlanks(g.get("RES").textOr());
    // "-" counts as no result, like an empty RES.
    const bool noResult = res.empty() || res == "-";
    // 4, 5.
    if (noResult && g.get("ELO_B").isNull() && g.get("ELO_N").isNull() && code != "I")
        throw Refusal("Erreur!\n\nDonnées incomplètes!\nRésultat, ELO B ou N null");
    if (id.empty()) throw Refusal("Erreur! Tournoi manquant!");
    // 6. Games other than interclub ones.
    if (code != "I") {
        if (noResult) throw Refusal("Erreur! Résultat manquant!");
        const Value matB = g.get("MAT_B"), matN = g.get("MAT_N");
        // foreignCheckOff lets the bulk operations post games with a White matricule of 0;
        // interactive posts refuse them.
        if (!foreignCheckOff && matB.isNumber() && matB.asNumber() == 0)
            throw Refusal(tx("Erreur! Un joueur \"ETRANGER\" doit avoir les Noirs!", "Error! \"Een BUITENLANDSE\" speler moet Zwart hebben!"));
        // A foreign Black player (matricule 0) needs both a rating and a name.
        if (matN.isNumber() && matN.asNumber() == 0 && (g.get("ELO_N").isNull() || blank(g.get("NOM_N"))))
            throw Refusal(tx("Erreur! ELO et Nom obligatoires!", "Error! ELO en Name verplicht!"));
        // Only positive matricules are compared, so two foreign players (0 and 0) are accepted
        // here.
        if (matB.isNumber() && matB.asNumber() > 0 && matN.isNumber() && matN.asNumber() == matB.asNumber())
            throw Refusal(tx("Matricules Blancs et Noirs identiques! Annulation des modifications de l'enregistrement",
                             "Stamnummer Wit en Zwart identiek! Wij annuleren de wijzigingen in de registratie."));
        // A warning only, never a refusal: the loop stops at the first blank field, so the message
        // appears at most once per post.
        for (const char* f : {"MAT_B", "MAT_N", "ELO_B", "ELO_N", "NOM_B", "NOM_N"}) {
            if (blank(g.get(f))) {
                dialogs_.message(tx("Pas de données dans\n\nMATRICULE et/ou\nELO et/ou\nNOM", "Geen gegevens in\n\nSTAMNUMMER en/dan\nELO en/dan\nNAME"),
                                 shell::MessageStyle::Warning);
                break;
            }
        }
    }
    // Set only after every check passed; afterPost uses it once the post has succeeded.
    pendingTournament_ = id;
}

void GamesRegister::afterPost(dbase::Dataset& ds) {
    // Only now that the game is written does its tournament have unsent games again.
    if (!pendingTournament_.empty()) {
        dbase::Dataset t(tournaments_);
        t.setTag("ID");
        // Only a tournament whose VERU is true is edited; one already false is left untouched.
        if (t.seekExact(Value::text(pendingTournament_)) && t.field("VERU").logicalOr(false)) {
            t.edit();
            t.setField("VERU", Value::logical(false));
            t.post();
        }
        // Cleared so a later post with no tournament change does not touch the flag again.
        pendingTournament_.clear();
    }
    const dbase::Record& g = ds.record();
    remembered_.date = g.get("DATE").isDate() ? std::optional(g.get("DATE").asDate()) : std::nullopt;
    remembered_.tournament = dbase::trimBlanks(g.get("TOURNOI").textOr());
    remembered_.round = static_cast<int>(g.get("RONDE").integerOr(0));
    remembered_.division = static_cast<int>(g.get("DIVISION").integerOr(0));
    remembered_.series = dbase::trimBlanks(g.get("SERIE").textOr());
    std::string code = dbase::trimBlanks(g.get("FORMULAIRE").textOr());
    // An empty code is remembered as 0, which never matches '2' in plusKey.
    remembered_.gameCode = code.empty() ? 0 : code[0];
}

LookupOutcome GamesRegister::lookupMatricule(Side side, const std::string& typed) {
    if (games_->state() == dbase::Dataset::State::Browse) {
        // With no current record there is nothing to fill: nothing is changed.
        if (!games_->recNo()) return LookupOutcome::Empty;
        games_->edit();
    }
    const bool white = side == Side::White;
    const char* mat = white ? "MAT_B" : "MAT_N";
    const char* nom = white ? "NOM_B" : "NOM_N";
    const char* club = white ? "CLUB_B" : "CLUB_N";
    const char* elo = white ? "ELO_B" : "ELO_N";
    const std::string text = dbase::trimBlanks(typed);
    if (text.empty()) {
        games_->setField(mat, Value::null());
        games_->setField(nom, Value::text(""));
        games_->setField(club, Value::null());
        games_->setField(elo, Value::null());
        return LookupOutcome::Empty;
    }
    // Digits only, at most six, so stod below always gets a plain number of up to 999999. Example:
    // "  001234 " is trimmed to "001234" and stored as 1234.
    if (text.find_first_not_of("0123456789") != std::string::npos || text.size() > 6) return LookupOutcome::Invalid;
    const double number = std::stod(text);
    // Any run of zeros, like "000", means a foreign player.
    if (number == 0) {
        if (white) {
            dialogs_.message(tx("Un joueur \"ETRANGER\" doit avoir les Noirs!", "\"Een BUITENLANDSE\" speler moet Zwart hebben!"),
                             shell::MessageStyle::Warning);
            games_->setField(mat, Value::null());
            // The matricule is cleared, but the name, club and rating already there are left as
            // they were.
            return LookupOutcome::ForeignRefused;
        }
        games_->setField(mat, Value::number(0));
        dialogs_.message(tx("Joueur étranger - ELO=>0 et Nom?", "Speler vreemdeling - ELO=>0 en Name?"));
        return LookupOutcome::Foreign;
    }
    games_->setField(mat, Value::number(number));
    if (players_) {
        // Set again because a previous miss or a name search may have left the file in NOM_PRENOM
        // order.
        players_->setTag("MATRICULE");
        if (players_->seekExact(Value::number(number))) {
            games_->setField(nom, Value::text(players_->field("NOM_PRENOM").textOr()));
            games_->setField(club, players_->field("CLUB"));
            games_->setField(elo, players_->field("ELO_CALCUL"));
            return LookupOutcome::Found;
        }
    }
    dialogs_.message(tx("Joueur absent de PLAYER", "Speler afwezig uit PLAYER"), shell::MessageStyle::Warning);
    games_->setField(nom, Value::text(""));
    games_->setField(club, Value::null());
    games_->setField(elo, Value::null());
    // The file is left in name order, ready for the name search the window starts next.
    if (players_) players_->setTag("NOM_PRENOM");
    return LookupOutcome::NotFound;
}

bool GamesRegister::searchName(const std::string& partialName) {
    if (!players_) return false;
    // The order is changed only when needed, so the current position is not disturbed by a
    // needless re-tag.
    if (players_->tag() != "NOM_PRENOM") players_->setTag("NOM_PRENOM");
    // Returns the result of seekNearest; the window reads the chosen player through players().
    return players_->seekNearest(Value::text(partialName));
}

void GamesRegister::choosePlayer(Side side) {
    // Needs a current player record; otherwise the game is left as it is.
    if (!players_ || !players_->recNo()) return;
    if (games_->state() == dbase::Dataset::State::Browse) games_->edit();
    const bool white = side == Side::White;
    games_->setField(white ? "MAT_B" : "MAT_N", players_->field("MATRICULE"));
    games_->setField(white ? "CLUB_B" : "CLUB_N", players_->field("CLUB"));
    games_->setField(white ? "ELO_B" : "ELO_N", players_->field("ELO_CALCUL"));
    games_->setField(white ? "NOM_B" : "NOM_N", Value::text(players_->field("NOM_PRENOM").textOr()));
}

void GamesRegister::applyFilter(const GamesFilter& filter) {
    filter_ = filter;
    // The caption is built once here, so filterText() matches the filter in force.
    filterText_ = filter.text();
    games_->setFilter(filter.toFilter());
}

void GamesRegister::filterOff() {
    filter_ = {};
    filterText_.clear();
    // Filter::all shows every game, including those of codes other than '2'.
    games_->setFilter(dbase::Filter::all());
}

void GamesRegister::resetFilter() {
    filter_ = {};
    filterText_.clear();
    games_->setFilter(defaultFilter());
}

}  // namespace games
