/*
 * Keeps the club member table in step with the federation player file. Members are browsed and
 * edited through a dataset over the exclusively opened table. Player rows are looked up by number
 * through a second dataset on the player file. Copied fields are written either in bulk straight
 * into the table or into the member row being edited. Any pending dataset edit is posted before an
 * operation that moves the cursor, changes the tag or rewrites the table.
 */
#include "tournaments/club_players.h"
#include "dbase/value.h"

#include <cmath>

#include "dbase/paths.h"
#include "dbase/table.h"
#include "shell/texts.h"
#include "tournaments/performance.h"

namespace tournaments {

using dbase::Dataset;
using dbase::Table;
using dbase::Value;
using shell::tx;

namespace {

// The copied values: member field <- player file field.
struct Copy {
    const char* member;
    const char* player;
};
// Both the bulk refresh and numberEntered walk these six pairs; numberEntered also fills
// ELO_ADAPTE.
constexpr Copy kCopies[] = {{"ELO", "ELO_CALCUL"}, {"GAIN", "GAIN"},           {"CLUB", "CLUB"},
                            {"PARTIES", "PART_CALCU"}, {"DATE_NAISS", "DATE_NAISS"}, {"NOM_PRENOM", "NOM_PRENOM"}};

// Values as the member's field would store them (texts without trailing blanks, names cut to the field).
Value normalised(const Value& v) {
    // Comparing normalised values keeps a change in trailing blanks only, such as "DUPONT Jean   "
    // against "DUPONT Jean", from counting as an update.
    if (v.isText()) return Value::text(dbase::trimBlanks(v.asText()));
    return v;
}

}  // namespace

const char* clubSortTag(ClubSort sort) {
    switch (sort) {
        case ClubSort::Alpha: return "NOM_PRENOM";
        case ClubSort::Elo: return "ELO";
        case ClubSort::EloAdapted: return "ELO_ADAPTE";
        case ClubSort::Matricule: return "MATRICULE";
    }
    // Reached only for a value outside the four enumerators.
    return "MATRICULE";
}

std::string clubSortTitle(ClubSort sort) {
    switch (sort) {
        case ClubSort::Alpha: return tx("Joueurs du Club - Triés par Nom Prénom", "Spelers van Club - Gesorteerd op Naam Vnaam");
        case ClubSort::Elo: return tx("Joueurs du Club - Triés par ELO décroissant", "Spelers van Club - Geklasseerd op dalend ELO");
        case ClubSort::EloAdapted:
            return tx("Joueurs du Club - Triés par ELO Adapté décroissant",
                      "Spelers van Club - Geklasseerd op aangepast, dalend ELO");
        case ClubSort::Matricule: return tx("Joueurs du Club - Triés par MATRICULE", "Spelers van Club - Geklasseerd op STAMNR");
    }
    return {};
}

ClubPlayersRegister::ClubPlayersRegister(std::filesystem::path root, int ownClubNumber)
    : root_(std::move(root)), ownClub_(ownClubNumber) {
    // The table is kept as a shared pointer besides the dataset, so the refresh can read and
    // update rows by record number directly.
    membersTable_ = Table::open(dbase::resolvePath(root_, kClubPlayersTable), {dbase::OpenMode::Exclusive, false});
    members_ = std::make_unique<Dataset>(membersTable_);
    members_->setTag("MATRICULE");
    members_->first();
    const auto playerPath = dbase::resolvePath(root_, kPlayerFile);
    // Without a player file players_ stays null, player() then always returns nullopt, and a
    // refresh counts every member as unknown.
    if (Table::exists(playerPath)) {
        players_ = std::make_unique<Dataset>(std::shared_ptr<Table>(Table::open(playerPath, {dbase::OpenMode::Shared, true})));
        players_->setTag("MATRICULE");
    }
}

ClubPlayersRegister::~ClubPlayersRegister() = default;

std::optional<dbase::Record> ClubPlayersRegister::player(double matricule) const {
    if (!players_ || !players_->seekExact(Value::number(matricule))) return std::nullopt;
    return players_->record();
}

std::optional<dbase::Record> ClubPlayersRegister::currentPlayer() const {
    // Record number 0 means no current row, except while inserting a row not yet stored.
    if (members_->recNo() == 0 && members_->state() != Dataset::State::Insert) return std::nullopt;
    const Value mat = members_->field("MATRICULE");
    if (!mat.isNumber()) return std::nullopt;
    return player(mat.asNumber());
}

RefreshReport ClubPlayersRegister::refreshFromPlayerFile() {
    RefreshReport report;
    // Posting first writes the dataset's pending edit to the table before rows are rewritten
    // directly underneath it.
    if (members_->state() != Dataset::State::Browse) members_->post();  // the user's pending edit is kept
    // Direct updates of the copied values, row by row in record order.
    const uint32_t count = membersTable_->recordCount();
    // Record numbers run from 1 to recordCount; deleted rows are skipped and not counted.
    for (uint32_t recno = 1; recno <= count; ++recno) {
        if (membersTable_->isDeleted(recno)) continue;
        dbase::Record row = membersTable_->read(recno);
        const Value mat = row.get("MATRICULE");
        const std::optional<dbase::Record> p = mat.isNumber() ? player(mat.asNumber()) : std::nullopt;
        if (!p) {
            ++report.unknown;
            continue;
        }
        bool changed = false;
        for (const Copy& c : kCopies) {
            const Value before = normalised(row.get(c.member));
            // The value is set even when equal; the row is written back only if some normalised
            // value differs.
            row.set(c.member, p->get(c.player));
            if (normalised(row.get(c.member)) != before) changed = true;
        }
        if (!changed) continue;
        membersTable_->update(recno, row);
        ++report.updated;
    }
    // The dataset rereads so that it shows the directly updated rows.
    members_->refresh();
    members_->first();
    return report;
}

void ClubPlayersRegister::copyFromPlayer(const std::optional<dbase::Record>& p, bool alsoAdapted) {
    for (const Copy& c : kCopies) members_->setField(c.member, p ? p->get(c.player) : Value::null());
    if (alsoAdapted) members_->setField("ELO_ADAPTE", p ? p->get("ELO_CALCUL") : Value::null());
}

void ClubPlayersRegister::numberEntered() {
    if (members_->state() == Dataset::State::Browse) {
        // Browsing with no current row means an empty table, so there is nothing to fill.
        if (members_->recNo() == 0) return;  // no row
        members_->edit();
    }
    const Value mat = members_->field("MATRICULE");
    const std::optional<dbase::Record> p = mat.isNumber() ? player(mat.asNumber()) : std::nullopt;
    copyFromPlayer(p, true);
    // An own club number of 0 turns off the automatic interclubs and subscription marking.
    if (p && ownClub_ != 0 && p->get("CLUB").isNumber() && p->get("CLUB").asNumber() == ownClub_) {
        members_->setField("INTERCLUBS", Value::logical(true));
        members_->setField("COTISATION", Value::number(1));
    }
    members_->post();
}

void ClubPlayersRegister::setSort(ClubSort sort) {
    if (members_->state() != Dataset::State::Browse) members_->post();
    sort_ = sort;
    members_->setTag(clubSortTag(sort));
    members_->first();
}

bool ClubPlayersRegister::searchName(const std::string& text) {
    // sort_ is left unchanged, so after a search sort() can name an order other than the active
    // tag.
    if (members_->tag() != "NOM_PRENOM") members_->setTag("NOM_PRENOM");
    return members_->seekNearest(Value::text(text));
}

void ClubPlayersRegister::pack() {
    if (members_->state() != Dataset::State::Browse) members_->post();
    // Packing removes rows, so the dataset is refreshed and put back on its first row.
    dbase::packTable(membersTable_.get());
    members_->refresh();
    members_->first();
}

MemberRowValues memberRowValues(const dbase::Record& m, int ownClub) {
    MemberRowValues v;
    auto text = [&](const char* f) { return dbase::trimBlanks(m.get(f).textOr()); };
    const Value cp = m.get("CODE_POST");
    // A non-numeric postal code gives an empty part, but the separators stay, for example "12, Rue
    // X,  Liège".
    const std::string postal = cp.isNumber() ? std::to_string(cp.integerOr(0)) : std::string();
    v.address = text("NUM") + ", " + text("ADRESSE") + ", " + postal + " " + text("LOCALITE");
    const Value club = m.get("CLUB");
    // A non-numeric club leaves otherClub empty, as does the own club.
    if (club.isNumber() && club.integerOr(0) != ownClub) v.otherClub = std::to_string(club.integerOr(0));
    const int64_t adapted = m.get("ELO_ADAPTE").integerOr(0);
    const int64_t rating = m.get("ELO").integerOr(0);
    // ELO_ADAPTE 1850 against ELO 1800 gives "50"; 1770 against 1800 gives "-30".
    if (adapted != rating) v.difference = std::to_string(adapted - rating);
    return v;
}

}  // namespace tournaments
