/*
 * Writes demo data into a data root. Members are picked from the federation player file in number
 * order and written to a new club players table, with addresses, teams and round marks derived
 * from each member's index. A club championship record is added to the tournaments table. The
 * games table then gets a circle-method round-robin among the own members plus one extra round
 * against other players. The results come from a fixed formula of ratings, round and board.
 */
#include "tournaments/club_players_demo.h"

#include <stdexcept>
#include <vector>

#include "dbase/dataset.h"
#include "dbase/layouts.h"
#include "dbase/paths.h"
#include "tournaments/identifiers.h"
#include "tournaments/performance.h"
#include "tournaments/register.h"

namespace tournaments {

namespace fs = std::filesystem;
using dbase::Value;

namespace {

struct DemoPlayer {
    int matricule = 0;
    std::string name;
    int rating = 0;
    int club = 0;
    Value birth;
};

// These counts cap how many own-club and other-club players are taken from the player file.
constexpr int kOwnMembers = 10;    // the round-robin of the club championship
constexpr int kOtherMembers = 3;   // members whose first club is another one
// The street, town and postal tables have five entries each and are indexed by index % 5, so a
// member's street, town and code stay matched.
constexpr const char* kStreets[] = {"Rue des Pions", "Avenue du Roque", "Rue de la Tour", "Place du Fou", "Rue du Cavalier"};
constexpr const char* kTowns[] = {"Liège", "Herstal", "Seraing", "Ans", "Chaudfontaine"};
constexpr int kPostalCodes[] = {4000, 4040, 4100, 4430, 4050};

}  // namespace

dbase::Date demoChampionshipStart(const dbase::Date& today) { return today.addDays(-70); }

std::string demoChampionshipId(const dbase::Date& today) {
    const dbase::Date start = demoChampionshipStart(today);
    return buildIdentifier(start, defaultAbbreviation(start), 0, "");
}

void addClubPlayersDemo(const fs::path& root, const shell::DemoOptions& options) {
    const int ownClub = options.clubNumber;
    const dbase::Date start = demoChampionshipStart(options.today);
    const std::string id = demoChampionshipId(options.today);
    const fs::path membersPath = dbase::resolvePath(root, kClubPlayersTable);
    // An existing members table is never overwritten.
    if (dbase::Table::exists(membersPath)) throw std::runtime_error(membersPath.string() + ": the table exists already");

    // The members: the own club's first players of the player file, then a few of other clubs.
    std::vector<DemoPlayer> own, others;
    {
        dbase::Dataset players(std::shared_ptr<dbase::Table>(
            dbase::Table::open(dbase::resolvePath(root, kPlayerFile), {dbase::OpenMode::Shared, true})));
        players.setTag("MATRICULE");
        // The scan stops at the end of the file or once both quotas are full; with tag MATRICULE
        // the lowest numbers are taken first.
        for (bool ok = players.first(); ok && (static_cast<int>(own.size()) < kOwnMembers || static_cast<int>(others.size()) < kOtherMembers);
             ok = players.next()) {
            DemoPlayer p{static_cast<int>(players.field("MATRICULE").integerOr(0)), players.field("NOM_PRENOM").textOr(),
                         static_cast<int>(players.field("ELO_CALCUL").integerOr(0)), static_cast<int>(players.field("CLUB").integerOr(0)),
                         players.field("DATE_NAISS")};
            if (p.club == ownClub && static_cast<int>(own.size()) < kOwnMembers) own.push_back(p);
            else if (p.club != ownClub && static_cast<int>(others.size()) < kOtherMembers) others.push_back(p);
        }
    }
    // A round-robin needs two own members; other-club members may be absent.
    if (own.size() < 2) throw std::runtime_error("the player file holds too few players of club " + std::to_string(ownClub));

    const auto& layout = dbase::layouts::clubPlayers();
    auto members = dbase::Table::create(membersPath, layout.fields, layout.tags);
    auto addMember = [&](const DemoPlayer& p, int cotisation, bool interclubs, int index) {
        dbase::Record r = members->newRecord();
        r.set("MATRICULE", Value::number(p.matricule));
        r.set("NOM_PRENOM", Value::text(p.name));
        r.set("COTISATION", Value::number(cotisation));
        r.set("INTERCLUBS", Value::logical(interclubs));
        // BULLETIN is false for indexes 0, 3, 6 and so on.
        r.set("BULLETIN", Value::logical(index % 3 != 0));
        r.set("ELO", Value::number(p.rating));
        // Indexes 1, 5, 9 and so on get an adapted rating 50 above the real one, so the strength
        // list shows a difference.
        r.set("ELO_ADAPTE", Value::number(p.rating + (index % 4 == 1 ? 50 : 0)));
        r.set("CLUB", Value::number(p.club));
        r.set("DATE_NAISS", p.birth);
        // Index 2 gives house number "17".
        r.set("NUM", Value::text(std::to_string(3 + 7 * index)));
        r.set("ADRESSE", Value::text(kStreets[index % 5]));
        r.set("CODE_POST", Value::number(kPostalCodes[index % 5]));
        r.set("LOCALITE", Value::text(kTowns[index % 5]));
        r.set("TELEPHONE", Value::text("04 " + std::to_string(300 + index) + " 12 34"));
        if (interclubs) {
            // Indexes 0 to 7 go to team 1 and 8 to 15 to team 2.
            r.set("EQUIPE", Value::number(1 + index / 8));
            // R1 to R3 get "E" when (index + k) % 4 == 0, otherwise "R"; R4 to R11 get "-". For
            // index 1, R3 is "E".
            for (int k = 1; k <= 11; ++k) r.set("R" + std::to_string(k), Value::text(k <= 3 ? ((index + k) % 4 == 0 ? "E" : "R") : "-"));
        }
        members->append(r);
    };
    int index = 0;
    // The last own member gets COTISATION 0 and so drops out of the alphabetical and rating lists,
    // which keep COTISATION > 0. The comma operator advances index after each member.
    for (const DemoPlayer& p : own) addMember(p, index == static_cast<int>(own.size()) - 1 ? 0 : 1, true, index), ++index;
    // Indexes continue after the own members. The first other-club member gets COTISATION 4 and no
    // interclubs; the rest get 2 and interclubs, so they appear in the strength list with their
    // club shown.
    for (size_t i = 0; i < others.size(); ++i, ++index) addMember(others[i], i == 0 ? 4 : 2, i != 0, index);
    members->flush();

    // The club championship: a round-robin of the own members, and a few games against others.
    TournamentRegister::ensureTables(root);
    {
        auto t = dbase::Table::open(dbase::resolvePath(root, kTournamentsTable));
        dbase::Record r = t->newRecord();
        r.set("ID", Value::text(id));
        r.set("INTITULE", Value::text("Championnat du club " + std::to_string(start.year)));
        r.set("ABREV", Value::text(defaultAbbreviation(start)));
        r.set("DEBUT", Value::date(start));
        // The end date is fifteen weeks after the start.
        r.set("FIN", Value::date(start.addDays(105)));
        r.set("FORMUL", Value::text(kForm24L));
        r.set("VERU", Value::logical(false));
        r.set("TIMING", Value::text("90 min + 30 s par coup"));
        r.set("ENDROIT", Value::text("Local du club"));
        t->append(r);
    }
    auto games = dbase::Table::open(dbase::resolvePath(root, kGamesTable));
    auto addGame = [&](const dbase::Date& date, int round, int board, const DemoPlayer& w, const DemoPlayer& b) {
        // A deterministic result that favours the stronger player.
        const int d = w.rating - b.rating + ((round * 37 + board * 11) % 300) - 150;
        const char* res = d > 60 ? "1-0" : d < -60 ? "0-1" : "½-½";
        dbase::Record r = games->newRecord();
        r.set("DATE", Value::date(date));
        r.set("TOURNOI", Value::text(id));
        r.set("RES", Value::text(res));
        r.set("MAT_B", Value::number(w.matricule));
        r.set("NOM_B", Value::text(w.name));
        r.set("ELO_B", Value::number(w.rating));
        r.set("CLUB_B", Value::number(w.club));
        r.set("MAT_N", Value::number(b.matricule));
        r.set("NOM_N", Value::text(b.name));
        r.set("ELO_N", Value::number(b.rating));
        r.set("CLUB_N", Value::number(b.club));
        // Only rounds 1 to 3 are marked as sent.
        r.set("SENDING", Value::logical(round <= 3));
        r.set("FORMULAIRE", Value::text("2"));
        r.set("ELO", Value::logical(true));
        r.set("RONDE", Value::number(round));
        r.set("TABLEAU", Value::number(board));
        games->append(r);
    };
    // Clearing the low bit drops the last member of an odd count, so 7 own members give a
    // round-robin of 6.
    const int n = static_cast<int>(own.size()) & ~1;  // an even number of players
    dbase::Date date = start;
    // Rounds are a week apart; after the loop, date is one week past the last round.
    for (int round = 1; round < n; ++round, date = date.addDays(7)) {
        // Circle method: player n-1 stays, the others turn.
        for (int board = 0; board < n / 2; ++board) {
            const int k = round - 1;
            // With n = 6, round 1 (k = 0): board 0 pairs 5 with 0, board 1 pairs 1 with 4, and
            // board 2 pairs 2 with 3.
            const int a = board == 0 ? n - 1 : (k + board) % (n - 1);
            const int b = board == 0 ? k : (k - board + n - 1) % (n - 1);
            // Colours alternate by round plus board. In round 1, board index 1 is swapped, giving
            // White 4 against Black 1.
            const bool swap = (round + board) % 2 == 0;
            addGame(date, round, board + 1, own[static_cast<size_t>(swap ? b : a)], own[static_cast<size_t>(swap ? a : b)]);
        }
    }
    // Matricule 0 and club 0 mark a player outside the player file.
    const DemoPlayer foreign{0, "VISITEUR Hans", 1750, 0, Value()};  // a player from abroad, rated
    // The extra games are numbered round n and dated one week after the last round-robin round.
    for (size_t i = 0; i < others.size(); ++i) addGame(date, n, static_cast<int>(i) + 1, own[i], others[i]);
    addGame(date, n, static_cast<int>(others.size()) + 1, foreign, own[others.size()]);
    games->flush();
}

}  // namespace tournaments
