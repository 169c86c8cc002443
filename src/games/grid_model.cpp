/*
 * Keeps a round-robin tournament's grid table, one row per player with result cells J1..Jn, and
 * computes its totals and Sonneborn-Berger tie-break. Grid opens and checks the tournament and its
 * table, records each row's record number by player order, and marks withdrawn players' columns.
 * Results go through enterResult, which writes the player's cell and the mirrored opponent cell
 * straight into the table, bypassing the row validation that guards user edits. For computation,
 * rebuild reads the table into a GridMemory; the free functions compute on it; and the Grid
 * methods write TOTAL or DEPARTAG back. The tie-break reads stored totals, so recompute runs
 * totals first.
 */
#include "grid_model.h"
#include "dbase/value.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <stdexcept>

#include "dbase/error.h"
#include "dbase/layouts.h"
#include "dbase/paths.h"
#include "shell/texts.h"
#include "tournaments/identifiers.h"
#include "tournaments/register.h"

namespace games {
namespace fs = std::filesystem;
using dbase::Value;
using shell::tx;

namespace {

const std::string kHalf = "\xC2\xBD";  // ½

// A null or text value gives nullopt, so a missing matricule stays distinct from the foreign
// matricule 0.
std::optional<int> optionalInt(const Value& v) {
    if (!v.isNumber()) return std::nullopt;
    return static_cast<int>(v.integerOr(0));
}

// Result column field name: column 3 is "J3".
std::string column(int c) { return "J" + std::to_string(c); }

}  // namespace

const std::vector<ScoreEntry>& scoreEntries() {
    // Each entry is the text offered to the user, the cell written for the player and the cell
    // written for the opponent. The first one blanks both cells.
    static const std::vector<ScoreEntry> entries{
        {"- - -", "", ""},         {"1-0", "1", "0"},         {"0-1", "0", "1"},
        {"½-½", "½", "½"},         {"1F-0F", "1F", "0F"},     {"0F-1F", "0F", "1F"},
        {"0F-0F", "0F", "0F"},     {"0-½", "0", "½"},         {"½-0", "½", "0"}};
    return entries;
}

void computeTotals(GridMemory& m) {
    for (int k = 1; k <= m.size(); ++k) {
        GridPlayer& p = m.players[static_cast<size_t>(k - 1)];
        p.a = 0;
        p.b = 0;
        p.c = 0;
        p.total = 0;
        // Players whose FORFAIT is not "N" keep all zeros, except in rating mode, where everyone
        // is counted.
        if (p.forfait != "N" && !m.ratingMode) continue;
        const bool rated = p.rated();
        for (int col = 1; col <= m.columns; ++col) {
            // Outside rating mode, games against a withdrawn player do not count.
            if (!m.ratingMode && m.withdrawnColumn[static_cast<size_t>(col - 1)]) continue;
            const GridPlayer& opponent = m.players[static_cast<size_t>(m.opponentOf(col) - 1)];
            // The rating counters a, b and c move only when p.rated() and the opponent's
            // unratedOpponent() both hold.
            const bool counts = rated && opponent.unratedOpponent();
            const std::string& cell = m.cell(k, col);
            // A forfeit win counts only outside rating mode; rebuild has already turned forfeits
            // into "-" in that mode. Example: cells "1", "½", "0" give a total of 1.5, and, when
            // all three count, a = 3 and b = 1.5.
            if (cell == "1" || (cell == "1F" && !m.ratingMode)) {
                p.total += 1;
                if (counts) {
                    p.a += 1;
                    p.b += 1;
                    p.c += p.rating.value_or(0);
                }
            } else if (cell == kHalf) {
                p.total += 0.5;
                if (counts) {
                    p.a += 1;
                    p.b += 0.5;
                    p.c += p.rating.value_or(0);
                }
            } else if (cell == "0") {
                if (counts) {
                    p.a += 1;
                    p.c += p.rating.value_or(0);
                }
            }
        }
    }
}

void computeSonnebornBerger(GridMemory& m) {
    for (int k = 1; k <= m.size(); ++k) {
        GridPlayer& p = m.players[static_cast<size_t>(k - 1)];
        float score = 0;
        for (int col = 1; col <= m.columns; ++col) {
            const std::string& cell = m.cell(k, col);
            // Uses the opponents' totals held in m, which rebuild read from the TOTAL fields; they
            // must be computed first.
            const float opponentTotal = static_cast<float>(m.players[static_cast<size_t>(m.opponentOf(col) - 1)].total);
            if (cell == "1" || cell == "1F") score += opponentTotal;
            else if (cell == kHalf) score += opponentTotal / 2;
        }
        // Example: a win against a player with 3 points and a draw against one with 2 give 3 + 1 =
        // 4. A withdrawn player ("O") gets 0.
        p.sonnebornBerger = p.forfait == "O" ? 0.0f : score;
    }
}

std::string Grid::idFromFileName(const fs::path& file) {
    // The stem without its last character, upper-cased. Example: stem "abcx" gives "ABC"; an empty
    // stem gives "".
    std::string stem = file.stem().string();
    if (!stem.empty()) stem.pop_back();
    std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    return stem;
}

Grid::Grid(fs::path root, std::string id) : root_(std::move(root)), id_(std::move(id)) {
    const std::string notListed = tx("Ce tournoi n'est plus répertorié dans le fichier \"TOURNOIS\".",
                                     "Dit tornooi is niet meer opgeslagen in het bestand \"Toernooien\".");
    // The identifier names every file of the grid: it must be one the register could have made.
    if (!tournaments::isValidIdentifier(id_)) throw GridOpenError(notListed);
    tournamentsTable_ = dbase::Table::open(dbase::resolvePath(root_, tournaments::kTournamentsTable));
    {
        dbase::Dataset t(tournamentsTable_);
        t.setTag("ID");
        if (!t.seekExact(Value::text(id_))) throw GridOpenError(notListed);
        if (dbase::trimBlanks(t.field("FORMUL").textOr()) != tournaments::kFormGrid)
            throw GridOpenError(tx("Ce tournoi n'est pas un tournoi de type \"Grid\": il n'a pas de grille.",
                                   "Dit toernooi is geen toernooi van het type \"Grid\": het heeft geen rooster."));
        // Kept so tournament() can reread the record without another seek.
        tournamentRecNo_ = t.recNo();
        doubleRoundRobin_ = dbase::trimBlanks(t.field("TYPE").textOr()) == "Double";
    }
    const fs::path gridPath = gridFile('G');
    if (!dbase::Table::exists(gridPath))
        throw GridOpenError(tx("Le fichier GRILLE de ce tournoi n'existe pas: ", "Het bestand ROOSTER van dit toernooi bestaat niet: ") +
                            gridPath.filename().string());
    gridTable_ = dbase::Table::open(gridPath);
    rows_ = std::make_unique<dbase::Dataset>(gridTable_);

    // The grid in memory holds 32 result columns: a larger grid, or one whose numbers do not run
    // 1..n, cannot be read back into its own columns.
    std::set<int> numbers;
    for (bool ok = rows_->first(); ok; ok = rows_->next()) {
        recnos_.push_back(rows_->recNo());
        numbers.insert(static_cast<int>(rows_->field("NUM").integerOr(0)));
    }
    players_ = static_cast<int>(recnos_.size());
    // A double round robin uses two columns per player, so it fits half as many players.
    const int maxPlayers = doubleRoundRobin_ ? kGridResultColumns / 2 : kGridResultColumns;
    if (players_ > maxPlayers)
        throw GridOpenError(tx("Cette grille compte " + std::to_string(players_) + " joueurs; elle ne peut en compter plus de " +
                                   std::to_string(maxPlayers) + ".",
                               "Dit rooster telt " + std::to_string(players_) + " spelers; het mag er niet meer dan " +
                                   std::to_string(maxPlayers) + " tellen."));
    // Numbers must be 1..n without gaps or repeats. Example: six rows numbered 1, 2, 3, 3, 5, 6
    // give a set of five and are refused.
    if (players_ < 2 || static_cast<int>(numbers.size()) != players_ || *numbers.begin() != 1 || *numbers.rbegin() != players_)
        throw GridOpenError(tx("Les joueurs de cette grille ne sont pas numérotés de 1 à " + std::to_string(players_) + ".",
                               "De spelers van dit rooster zijn niet genummerd van 1 tot " + std::to_string(players_) + "."));
    // Back to the first row after the scan, then the user edits are guarded.
    rows_->first();
    rows_->beforePost = [this](dbase::Dataset& ds) { validateRow(ds); };

    withdrawn_.assign(kGridResultColumns, false);
    for (int p = 1; p <= players_; ++p) {
        const dbase::Record r = gridTable_->read(recnos_[static_cast<size_t>(p - 1)]);
        if (dbase::trimBlanks(r.get("FORFAIT").textOr()) == "O") {
            withdrawn_[static_cast<size_t>(p - 1)] = true;
            // In a double round robin player p also owns column n + p, so that column is flagged
            // too.
            if (doubleRoundRobin_) withdrawn_[static_cast<size_t>(players_ + p - 1)] = true;
        }
    }

    const fs::path schedulePath = gridFile('A');
    if (dbase::Table::exists(schedulePath)) {
        // The schedule is optional; a grid opens without it.
        schedule_ = std::make_unique<dbase::Dataset>(dbase::Table::open(schedulePath, {dbase::OpenMode::Shared, true}));
        schedule_->setTag("DATERD");
    }
    const fs::path playerPath = dbase::resolvePath(root_, "VERU\\PLAYER.DBF");
    if (dbase::Table::exists(playerPath)) {
        auto table = std::shared_ptr<dbase::Table>(dbase::Table::open(playerPath, {dbase::OpenMode::Shared, true}));
        // Two datasets share one table: the name-ordered one backs the search list, and the
        // matricule one serves look-ups without moving the list.
        players_ds_ = std::make_unique<dbase::Dataset>(table);
        players_ds_->setTag("NOM_PRENOM");
        players_ds_->first();
        playersByMatricule_ = std::make_unique<dbase::Dataset>(table);
        playersByMatricule_->setTag("MATRICULE");
    }
}

Grid::~Grid() = default;

fs::path Grid::gridFile(char kind) const {
    switch (kind) {
        case 'G': return dbase::resolvePath(root_, dbase::layouts::gridPath(id_));
        case 'T': return dbase::resolvePath(root_, dbase::layouts::sortedGridPath(id_));
        // Any kind other than 'G' or 'T' gives the pairing schedule's path.
        default: return dbase::resolvePath(root_, dbase::layouts::pairingSchedulePath(id_));
    }
}

dbase::Record Grid::tournament() const { return tournamentsTable_->read(tournamentRecNo_); }

std::optional<dbase::Record> Grid::lookUpPlayer(int matricule) {
    if (!playersByMatricule_) return std::nullopt;
    if (!playersByMatricule_->seekExact(Value::number(matricule))) return std::nullopt;
    return playersByMatricule_->record();
}

void Grid::validateRow(dbase::Dataset& ds) {
    // The empty message refuses silently.
    if (ds.state() == dbase::Dataset::State::Insert) throw dbase::Refusal("");  // players are never added here
    const std::string n = std::to_string(ds.field("NUM").integerOr(0));
    const Value mat = ds.field("MATRICULE");
    if (mat.isNumber() && mat.asNumber() > 0) {
        if (auto p = lookUpPlayer(static_cast<int>(mat.integerOr(0)))) {
            std::string name = p->get("NOM_PRENOM").textOr();
            // The grid's name field is shorter than the player file's: the name is cut to fit.
            std::string cut;
            size_t chars = 0;
            for (size_t i = 0; i < name.size() && chars < 25;) {
                size_t len = 1;
                auto b = static_cast<unsigned char>(name[i]);
                if (b >= 0xF0) len = 4;
                else if (b >= 0xE0) len = 3;
                else if (b >= 0xC0) len = 2;
                cut.append(name, i, len);
                i += len;
                ++chars;
            }
            ds.setField("NOM_PRENOM", Value::text(dbase::trimBlanks(cut)));
            ds.setField("ELO_CALCUL", p->get("ELO_CALCUL"));
            // A known matricule takes its name and rating from the player file; what was typed is
            // replaced.
            return;
        }
        ds.setField("NOM_PRENOM", Value::text(""));
        ds.setField("ELO_CALCUL", Value::null());
        throw dbase::Refusal(tx("Matricule joueur n° " + n + "\n" + "NON ATTRIBUE dans \"PLAYER\"",
                                "Stamnummer speler n° " + n + "\n" + "NIET TOEGEKEND in \"PLAYER\""));
    }
    if (mat.isNull())
        throw dbase::Refusal(tx("Joueur \"inconnu\" au n° " + n, "Speler \"onbekende\" in n° " + n));
    // Matricule 0 is a foreign player, so the row itself must hold a name and a rating of 0 or
    // more.
    if (mat.asNumber() == 0) {
        const Value elo = ds.field("ELO_CALCUL");
        if (dbase::trimBlanks(ds.field("NOM_PRENOM").textOr()).empty() || !elo.isNumber() || elo.asNumber() < 0)
            throw dbase::Refusal(tx("Joueur \"étranger\" au n° " + n + "\n" + "Matricule 0" + "\n" + "Attention! ELO et Nom obligatoires!",
                                    "Speler \"vreemdeling\" in n° " + n + "\n" + "Stamnummer 0" + "\n" +
                                        "Pas op! ELO en Name verplicht!"));
    }
}

void Grid::choosePlayer(int row, const dbase::Record& federationPlayer) {
    // A row beyond the table is ignored.
    if (!rows_->gotoRow(static_cast<size_t>(row))) return;
    rows_->edit();
    rows_->setField("MATRICULE", federationPlayer.get("MATRICULE"));
    rows_->setField("ELO_CALCUL", federationPlayer.get("ELO_CALCUL"));
    // A Refusal from the validation propagates to the caller.
    rows_->post();  // the validation takes the name (cut to the field) from the player file
}

const char* Grid::incompletePlayersMessage() {
    return "IMPORTANT !!! Compléter d'abord les informations joueurs\n\nSi le matricule n'est pas connu, double cliquer sur la case "
           "\"Nom Prénom\"\nde ce joueur, et dans la boite de recherche taper les premières lettres de\nson nom; dans la liste "
           "déroulante, double cliquer sur le joueur souhaité.\n\nPour les joueurs \"ETRANGERS\" indiquer \"0\" comme matricule\net "
           "compléter leur ELO et leur NOM";
}

bool Grid::playersComplete() {
    // Rows are read straight from the table, so a pending edit in rows_ is not seen. The rules
    // match validateRow's for null and 0 matricules.
    for (uint32_t recno : recnos_) {
        const dbase::Record r = gridTable_->read(recno);
        const Value mat = r.get("MATRICULE");
        if (mat.isNull()) return false;
        if (mat.asNumber() == 0) {
            const Value elo = r.get("ELO_CALCUL");
            if (dbase::trimBlanks(r.get("NOM_PRENOM").textOr()).empty() || !elo.isNumber() || elo.asNumber() < 0) return false;
        }
    }
    return true;
}

std::optional<int> Grid::opponentForClick(int player, int column) const {
    if (player < 1 || player > players_ || column < 1 || column > columns()) return std::nullopt;
    // In the second half of a double round robin the column maps back. Example: six players,
    // column 9 is player 3. The diagonal gives nullopt.
    const int opponent = column <= players_ ? column : column - players_;
    if (opponent == player) return std::nullopt;
    return opponent;
}

void Grid::writeCells(int player, const std::vector<std::pair<int, std::string>>& cells) {
    const uint32_t recno = recnos_[static_cast<size_t>(player - 1)];
    dbase::Record r = gridTable_->read(recno);
    for (const auto& [col, text] : cells) r.set(column(col), Value::text(text));
    // Written directly to the table: no beforePost hook runs.
    gridTable_->update(recno, r);
}

void Grid::enterResult(int player, int col, std::string_view entry) {
    const auto opponent = opponentForClick(player, col);
    // A click outside the grid or on the diagonal is ignored; an unknown entry text throws.
    if (!opponent) return;
    const auto& entries = scoreEntries();
    auto it = std::find_if(entries.begin(), entries.end(), [&](const ScoreEntry& e) { return entry == e.text; });
    if (it == entries.end()) throw std::invalid_argument("unknown score entry: " + std::string(entry));
    // The opponent's cell is in the same half. Example: six players, player 2 in column 9 plays
    // player 3, whose mirrored cell is column 8.
    const int mirror = col <= players_ ? player : players_ + player;
    // A pending row edit is dropped so it cannot overwrite the cells written directly; refresh
    // then shows them.
    if (rows_->state() != dbase::Dataset::State::Browse) rows_->cancel();
    writeCells(player, {{col, it->playerCell}});
    writeCells(*opponent, {{mirror, it->opponentCell}});
    rows_->refresh();
}

void Grid::setWithdrawn(int player, bool withdrawn) {
    if (player < 1 || player > players_) return;
    withdrawn_[static_cast<size_t>(player - 1)] = withdrawn;
    if (doubleRoundRobin_) withdrawn_[static_cast<size_t>(players_ + player - 1)] = withdrawn;
    if (rows_->state() != dbase::Dataset::State::Browse) rows_->cancel();
    const uint32_t recno = recnos_[static_cast<size_t>(player - 1)];
    dbase::Record r = gridTable_->read(recno);
    // FORFAIT is "O" for withdrawn and "N" otherwise, the values computeTotals and the constructor
    // test.
    r.set("FORFAIT", Value::text(withdrawn ? "O" : "N"));
    gridTable_->update(recno, r);
    rows_->refresh();
}

GridMemory Grid::rebuild(bool ratingMode) {
    GridMemory m;
    m.columns = columns();
    m.doubleRoundRobin = doubleRoundRobin_;
    m.ratingMode = ratingMode;
    // Only the first columns() flags are copied, one per result column.
    m.withdrawnColumn.assign(withdrawn_.begin(), withdrawn_.begin() + m.columns);
    for (uint32_t recno : recnos_) {
        const dbase::Record r = gridTable_->read(recno);
        GridPlayer p;
        p.num = static_cast<int>(r.get("NUM").integerOr(0));
        p.matricule = optionalInt(r.get("MATRICULE"));
        p.name = dbase::trimBlanks(r.get("NOM_PRENOM").textOr());
        p.rating = optionalInt(r.get("ELO_CALCUL"));
        p.forfait = dbase::trimBlanks(r.get("FORFAIT").textOr());
        p.total = r.get("TOTAL").numberOr(0);
        p.storedDepartag = r.get("DEPARTAG");
        // Rows whose matricule or rating cannot be read are listed by position and name.
        if (r.isDamaged(r.indexOrThrow("MATRICULE")) || r.isDamaged(r.indexOrThrow("ELO_CALCUL")))
            m.unreadable.push_back(std::to_string(m.players.size() + 1) + " " + p.name);
        if (p.matricule && *p.matricule > 0)
            if (auto f = lookUpPlayer(*p.matricule)) p.gamesCounted = static_cast<int>(f->get("PART_CALCU").integerOr(0));
        std::vector<std::string> cells;
        for (int c = 1; c <= m.columns; ++c) {
            std::string cell = dbase::trimBlanks(r.get(column(c)).textOr());
            // Any empty cell marks the grid incomplete; in rating mode forfeits become "-", which
            // scores nothing.
            if (cell.empty()) m.complete = false;
            else if (ratingMode && (cell == "1F" || cell == "0F")) cell = "-";
            cells.push_back(std::move(cell));
        }
        m.players.push_back(std::move(p));
        m.cells.push_back(std::move(cells));
    }
    return m;
}

std::string Grid::caption() const { return tx("Grille - ", "Rooster - ") + id_; }

void Grid::status(const std::string& text) {
    if (onStatus) onStatus(text);
}

GridMemory Grid::computeTotals(bool ratingMode) {
    status(tx("Calcul des Totaux en cours ...", "Berekening der Totalen bezig..."));
    GridMemory m = rebuild(ratingMode);
    games::computeTotals(m);
    // The pending edit is dropped first, or posting it later would write back the old TOTAL.
    if (rows_->state() != dbase::Dataset::State::Browse) rows_->cancel();
    // Computed values: the rows are updated directly, not through a user's entry validation.
    for (int k = 1; k <= m.size(); ++k) {
        const uint32_t recno = recnos_[static_cast<size_t>(k - 1)];
        dbase::Record r = gridTable_->read(recno);
        r.set("TOTAL", Value::number(m.players[static_cast<size_t>(k - 1)].total));
        gridTable_->update(recno, r);
    }
    rows_->refresh();
    status(caption());
    return m;
}

GridMemory Grid::computeSonnebornBerger() {
    status(tx("Calcul du SonneBorn Berger en cours ...", "Berekening SonneBorn Berger in gang ..."));
    GridMemory m = rebuild(false);
    games::computeSonnebornBerger(m);
    if (rows_->state() != dbase::Dataset::State::Browse) rows_->cancel();
    for (int k = 1; k <= m.size(); ++k) {
        const uint32_t recno = recnos_[static_cast<size_t>(k - 1)];
        dbase::Record r = gridTable_->read(recno);
        const double sb = m.players[static_cast<size_t>(k - 1)].sonnebornBerger;
        // Stored rounded to two decimals. Example: 4.3333 becomes 4.33.
        r.set("DEPARTAG", Value::number(std::nearbyint(sb * 100.0) / 100.0));
        gridTable_->update(recno, r);
    }
    rows_->refresh();
    status(caption());
    return m;
}

void Grid::recompute() {
    // Totals first: the tie-break rebuild reads the TOTAL values written here.
    computeTotals(false);
    computeSonnebornBerger();
}

}  // namespace games
