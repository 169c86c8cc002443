/*
 * Sends a tournament grid out of the program in two ways. transferGridEarly makes an early,
 * provisional transfer of its decided games into the games table, under the grid ID plus "E".
 * sendGrid writes the ELO results file, appends the games already marked sent, rebuilds the sorted
 * copy and marks the tournament sent. sendGrid refuses before writing anything when the tournament
 * was already sent, the grid is incomplete, a row is unreadable or a number does not fit the
 * file's columns. Rating-file totals sit in the grid table only while sendGrid runs, and
 * NormalTotalsOnExit puts the normal totals back on every return or throw.
 */
#include "games/writer_texts.h"
#include "grid_send.h"
#include "dbase/value.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dbase/dataset.h"
#include "dbase/error.h"
#include "dbase/paths.h"
#include "games/grid_print.h"
#include "shell/texts.h"
#include "tournaments/identifiers.h"
#include "tournaments/register.h"

namespace games {
namespace fs = std::filesystem;
using dbase::Value;
using shell::tx;

namespace {

const std::string kHalf = "\xC2\xBD";  // ½

// Anything that is not a date gives empty text, so a missing start or end date leaves that
// preamble field blank; a date is written with two-digit day and month and a four-digit year.
std::string ddmmyyyy(const Value& v) {
    if (!v.isDate()) return {};
    const dbase::Date d = v.asDate();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
    return buf;
}

// An absent optional becomes a null field rather than zero, so an unknown matricule or rating is
// stored empty.
Value optionalNumber(const std::optional<int>& v) { return v ? Value::number(*v) : Value::null(); }

// The whole file under a temporary name beside the target, renamed when complete.
void writeFileAtomically(const fs::path& target, const std::string& bytes) {
    // The temporary file takes the target's name plus ".tmp~" in the same directory, so the final
    // rename stays within one directory.
    fs::path tmp = target;
    tmp += ".tmp~";
    // O_TRUNC discards any temporary file left from an earlier failed attempt.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw dbase::Error(cannotWriteText(target.filename().string()));
    size_t done = 0;
    bool ok = true;
    // write may accept fewer bytes than asked, so the loop resumes from done until every byte is
    // out or one write fails.
    while (ok && done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    // fsync pushes the bytes to disk before the rename makes the file visible; a failed flush
    // counts as a failed write.
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    if (ok && fs::exists(target)) ok = false;  // never replace a file that appeared meanwhile
    // On any failure the temporary file is removed, and nothing appears under the target name.
    if (!ok) {
        ::unlink(tmp.c_str());
        throw dbase::Error(cannotWriteText(target.filename().string()));
    }
    // fs::rename without an error-code argument throws if the rename fails.
    fs::rename(tmp, target);
}

// The rating-file totals live in the grid table only while the writer runs.
class NormalTotalsOnExit {
public:
    explicit NormalTotalsOnExit(Grid& grid) : grid_(grid) {}
    // Recomputes the normal totals with computeTotals(false) when the guard leaves scope.
    // Exceptions are swallowed because a destructor that throws during unwinding would terminate
    // the program.
    ~NormalTotalsOnExit() {
        try {
            grid_.computeTotals(false);
        } catch (...) {
        }
    }

private:
    Grid& grid_;
};

// One decided game bound for the games table. white and black are 1-based grid positions, res is
// "1-0", "0-1" or "½-½", and secondCycle marks a game from the second half of a double round
// robin.
struct PairGame {
    int white, black;
    std::string res;
    bool secondCycle;
};

// Maps a grid cell to the file's result code: 1 and 0 unchanged, a draw stored either as ½ or
// already as 5 gives '5', and an empty or other cell gives '-'.
char resultCode(const std::string& cell) {
    if (cell == "1") return '1';
    if (cell == "0") return '0';
    if (cell == "5" || cell == kHalf) return '5';
    return '-';
}

}  // namespace

// buf holds the month code and the two-digit day. An identifier of two characters or fewer adds
// nothing, and substr takes at most five characters from the third on, fewer when the identifier
// is shorter.
std::string proposedGridName(const dbase::Date& end, const std::string& id) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%02d", tournaments::monthCode(end.month), end.day);
    return buf + (id.size() > 2 ? id.substr(2, 5) : std::string());
}

std::optional<int> transferGridEarly(Grid& grid, const dbase::Date& today, shell::UserDialogs& dialogs) {
    // Finding the grid ID plus "E" already in the tournaments table means the transfer was done,
    // so the function warns and returns nullopt without appending anything.
    const std::string earlyId = grid.id() + "E";
    auto tournamentsTable = grid.tournamentsTable();
    {
        dbase::Dataset t(tournamentsTable);
        t.setTag("ID");
        if (t.seekExact(Value::text(earlyId))) {
            dialogs.message("Cette exportation anticipée a déja été faite auparavent pour cette grille! Supprimer d'abord ce tournoi "
                            "d'exportation anticipé du même nom que le nom de la grille  mais avec un \"E\" en plus puis recommencer "
                            "l'exportation",
                            shell::MessageStyle::Warning);
            return std::nullopt;
        }
    }
    const dbase::Record source = grid.tournament();
    dbase::Record row = tournamentsTable->newRecord();
    row.set("ID", Value::text(earlyId));
    // The early tournament has no formula and a note calling it provisional; the descriptive
    // fields listed below are copied unchanged from the grid's tournament.
    row.set("FORMUL", Value::text(tournaments::kFormNone));
    row.set("NOTE", Value::text(tx("Transfert anticipé et provisoire des parties de la grille pour calcul ELO. A supprimer quand on "
                                   "procédera à l'envoi VERU",
                                   "Vervroegde en voorlopige transfert van de partijen van het rooster voor Elo berekening. Te wissen "
                                   "na het versturen van de gegevens aan de ZUVE.")));
    for (const char* f : {"INTITULE", "TIMING", "ABREV", "NBRJOU", "DIVISION", "SERIE", "DEBUT", "FIN", "APPARIEM", "ENDROIT",
                          "ORGANIS", "DEPARTAG"})
        row.set(f, source.get(f));
    tournamentsTable->append(row);

    const GridMemory m = grid.rebuild(false);
    auto games = dbase::Table::open(dbase::resolvePath(grid.root(), tournaments::kGamesTable));
    int appended = 0;
    // Fills one colour's fields with the grid's name and rating. For a positive matricule found in
    // the player file, that file's name, club and ELO_CALCUL replace them; otherwise the club
    // stays unset.
    auto side = [&](dbase::Record& g, const GridPlayer& p, const char* mat, const char* name, const char* club, const char* elo) {
        g.set(mat, optionalNumber(p.matricule));
        // A player missing from the federation player file (a foreign player) keeps the grid's values.
        g.set(name, Value::text(p.name));
        g.set(elo, optionalNumber(p.rating));
        if (p.matricule && *p.matricule > 0)
            if (auto f = grid.lookUpPlayer(*p.matricule)) {
                g.set(name, f->get("NOM_PRENOM"));
                g.set(club, f->get("CLUB"));
                g.set(elo, f->get("ELO_CALCUL"));
            }
    };
    auto append = [&](int d, int i, const std::string& cell) {
        // Only decided cells become games: ½ gives a draw, 1 a white win and 0 a black win. Any
        // other cell, including an empty one, is skipped and not counted.
        std::string res = cell == kHalf ? "½-½" : cell == "1" ? "1-0" : cell == "0" ? "0-1" : "";
        if (res.empty()) return;
        dbase::Record g = games->newRecord();
        g.set("DATE", Value::date(today));
        g.set("TOURNOI", Value::text(earlyId));
        g.set("RES", Value::text(res));
        // The row player d takes white and the column player i takes black.
        side(g, m.players[static_cast<size_t>(d - 1)], "MAT_B", "NOM_B", "CLUB_B", "ELO_B");
        side(g, m.players[static_cast<size_t>(i - 1)], "MAT_N", "NOM_N", "CLUB_N", "ELO_N");
        // SENDING false leaves these games unsent, and form code "-" marks them as the provisional
        // transfer.
        g.set("SENDING", Value::logical(false));
        g.set("ELO", Value::logical(true));
        g.set("FORMULAIRE", Value::text("-"));
        games->append(g);
        ++appended;
    };
    const int P = m.size();
    // Each pair is read once, from the upper triangle where the column is greater than the row, so
    // a 3-player grid yields at most three games.
    for (int d = 1; d <= P; ++d)
        for (int i = d + 1; i <= P; ++i) append(d, i, m.cell(d, i));
    // In a double round robin, columns P+1 onwards hold the second cycle, and column c faces
    // player c-P. Starting at P+d+1 reads only the upper triangle again: with P=4 and 8 columns,
    // row 1 reads columns 6 to 8, that is players 2 to 4.
    if (m.doubleRoundRobin)
        for (int d = 1; d <= P; ++d)
            for (int c = P + d + 1; c <= m.columns; ++c) append(d, c - P, m.cell(d, c));
    return appended;
}

GridSendResult sendGrid(Grid& grid, const GridSendOptions& o, shell::UserDialogs& dialogs) {
    GridSendResult result;
    const dbase::Record tournament = grid.tournament();
    // 1.
    if (tournament.get("VERU").logicalOr(false)) {
        dialogs.message(tx("Ce tournoi a déjà été envoyé.", "Dit toernooi werd reeds opgestuurd."), shell::MessageStyle::Warning);
        return result;
    }
    // 2. Rating-file totals, for this run only.
    NormalTotalsOnExit restore(grid);
    // computeTotals(true) gives the rating-file totals. The guard built just before restores the
    // normal totals on every return below, the early refusals included.
    GridMemory m = grid.computeTotals(true);
    // 3.
    if (!m.complete) {
        dialogs.message(tx("La grille des résultats n'est pas complète.", "Het rooster van de uitslagen is niet volledig."),
                        shell::MessageStyle::Warning);
        return result;
    }
    const int P = m.size();

    // A matricule, rating or round date that cannot be read (a damaged row) would be written as a
    // blank or 00/00/0000 and the tournament marked sent: refused, with the rows listed.
    std::string unreadable;
    // Players with damaged fields come from m.unreadable. Schedule rows with a damaged round date
    // are added too, numbered from 1 in schedule order.
    for (const auto& u : m.unreadable) unreadable += "\n" + u;
    if (dbase::Dataset* schedule = grid.schedule()) {
        int round = 0;
        for (bool ok = schedule->first(); ok; ok = schedule->next()) {
            ++round;
            const dbase::Record& r = schedule->record();
            if (r.isDamaged(r.indexOrThrow("DATERD")))
                unreadable += std::string("\n") + tx("date de la ronde ", "datum van ronde ") + std::to_string(round);
        }
    }
    if (!unreadable.empty()) {
        dialogs.message(tx("Ces joueurs ou ces rondes ont un matricule, un Elo ou une date illisible (fiche abîmée); aucun fichier n'a "
                           "été écrit. Corrigez-les dans la grille ou le calendrier, puis recommencez:",
                           "Deze spelers of ronden hebben een onleesbaar stamnummer, Elo of datum (beschadigde fiche); er werd geen "
                           "bestand geschreven. Verbeter ze in het rooster of de kalender en begin opnieuw:") +
                            unreadable,
                        shell::MessageStyle::Error);
        return result;
    }

    // The club numbers of the players, and the numbers the file's columns cannot hold.
    std::vector<int> clubs(static_cast<size_t>(P), 0);
    std::string tooLong;
    for (int k = 1; k <= P; ++k) {
        const GridPlayer& p = m.players[static_cast<size_t>(k - 1)];
        // The club is taken from the player file only for a positive matricule found there;
        // otherwise it stays 0, which fits the column.
        if (p.matricule && *p.matricule > 0)
            if (auto f = grid.lookUpPlayer(*p.matricule)) clubs[static_cast<size_t>(k - 1)] = static_cast<int>(f->get("CLUB").integerOr(0));
        // A club of four digits cut to its last three would name another club: refused like a long matricule.
        const int club = clubs[static_cast<size_t>(k - 1)];
        // These are the column limits: a matricule of more than five characters (123456), a rating
        // above 9999 or below -999, or a club outside 0 to 999. An absent matricule or rating
        // counts as 0 and passes.
        if (std::to_string(p.matricule.value_or(0)).size() > 5 || p.rating.value_or(0) > 9999 || p.rating.value_or(0) < -999 ||
            club < 0 || club > 999)
            tooLong += "\n" + std::to_string(k) + " " + p.name;
    }
    // The club number also becomes the file extension, and it is held to the same three digits.
    if (o.club.number < 0 || o.club.number > 999) tooLong += std::string("\n") + tx("numéro de club ", "clubnummer ") + std::to_string(o.club.number);
    if (!tooLong.empty()) {
        dialogs.message(tx("Ces joueurs ont un matricule de plus de 5 chiffres ou un club de plus de 3 chiffres, que le fichier ELO "
                           "ne peut contenir. Aucun fichier n'a été écrit:",
                           "Deze spelers hebben een stamnummer van meer dan 5 cijfers of een club van meer dan 3 cijfers, wat het "
                           "ELO-bestand niet kan bevatten. Er werd geen bestand geschreven:") +
                            tooLong,
                        shell::MessageStyle::Error);
        return result;
    }

    // 4. The file name.
    const Value end = tournament.get("FIN");
    // A missing end date is replaced by a fixed fallback date, used only to build the proposed
    // name.
    const std::string proposed = proposedGridName(end.isDate() ? end.asDate() : dbase::Date{2000, 1, 1}, grid.id());
    const std::string ext = std::to_string(o.club.number);
    const fs::path sending = dbase::resolvePath(grid.root(), "Sending");
    fs::create_directories(sending);
    fs::path target;
    std::optional<std::string> chosen = o.name;
    // Loops until it has a name that does not exist yet. A name given in the options is tried only
    // once. A name from the dialog is asked for again after the warning, and cancelling the dialog
    // returns with nothing written.
    for (;;) {
        if (!chosen) {
            chosen = dialogs.fileName(tx("Envoi VERU Grille", "Verzending Rooster naar ZUVE"), "Fichiers ELO (*." + ext + ")|*." + ext,
                                      (sending / proposed).string(), true);
            if (!chosen) return result;
        }
        fs::path base(*chosen);
        // A bare name must be a plain file name and is placed in Sending; a name that carries a
        // directory is used as given.
        if (!base.has_parent_path()) {
            if (!dbase::isPlainFileName(*chosen)) throw dbase::Error(notAFileNameText(*chosen));
            base = sending / base;
        }
        // A name without an extension gets the club number as its extension, so "303GR12" for club
        // 101 becomes "303GR12.101".
        if (!base.has_extension()) base += "." + ext;
        target = base;
        if (!fs::exists(target)) break;
        dialogs.message("Un fichier ELO de même nom existe déjà dans \"Sending\"!", shell::MessageStyle::Warning);
        if (o.name) return result;  // no dialog to ask again
        chosen.reset();
    }

    // 5. Provisional rating of the unrated players.
    int ratedPlayers = 0;
    // Each running sum is rounded to a whole number after every addition, so fractional parts
    // never accumulate across players.
    double sumA = 0, sumB = 0, sumC = 0;
    for (const GridPlayer& p : m.players) {
        if (p.rated()) ++ratedPlayers;
        sumA = std::nearbyint(sumA + p.a);
        sumB = std::nearbyint(sumB + p.b);
        sumC = std::nearbyint(sumC + static_cast<double>(p.c));
    }
    // Provisional ratings need a positive sumA, at least two rated players and a filled
    // score-to-difference table; otherwise no player gets one.
    const bool provisional = sumA > 0 && ratedPlayers > 1 && o.ratings && o.ratings->filled;
    if (provisional) {
        // pct is sumB over sumA as a whole percentage, clamped to 0..100 before indexing the
        // table. r is sumC/sumA rounded. With sumA 20, sumB 13 and sumC 30000, pct is 65 and r is
        // 1500, so each qualifying player gets 1500 minus the table entry at 65.
        const int pct = static_cast<int>(std::nearbyint(100.0 * sumB / sumA));
        const int dp = o.ratings->scoreToDifference[static_cast<size_t>(std::clamp(pct, 0, 100))];
        const int r = static_cast<int>(std::nearbyint(sumC / sumA));
        // Only players with fewer than kRatedGames counted games and a matricule that is present
        // and not negative receive it. A player with matricule 0 qualifies here, but his file line
        // keeps the grid rating further down.
        for (GridPlayer& p : m.players)
            if (p.gamesCounted < kRatedGames && p.matricule.value_or(-1) >= 0) p.provisionalRating = r - dp;
    }

    // 6. The games, draws marked '5' in memory.
    std::vector<PairGame> pairGames;
    // Reads row i at the given column; mirror is the column of row j that holds the same game. A
    // draw is rewritten as "5" in both cells in memory, so the sorted copy carries 5. Each draw
    // adds 2 to draws, and each decided game adds one win and one loss.
    auto addGame = [&](int i, int j, int column, int mirror, bool second) {
        std::string& cell = m.cells[static_cast<size_t>(i - 1)][static_cast<size_t>(column - 1)];
        std::string res;
        if (cell == "1") res = "1-0";
        else if (cell == "0") res = "0-1";
        else if (cell == kHalf) {
            res = "½-½";
            cell = "5";
            std::string& other = m.cells[static_cast<size_t>(j - 1)][static_cast<size_t>(mirror - 1)];
            if (other == kHalf) other = "5";
        } else {
            return;
        }
        if (res == "½-½") result.totals.draws += 2;
        else {
            ++result.totals.wins;
            ++result.totals.losses;
        }
        pairGames.push_back({i, j, res, second});
    };
    for (int i = 1; i <= P; ++i)
        for (int j = i + 1; j <= P; ++j) addGame(i, j, j, i, false);
    if (m.doubleRoundRobin)
        for (int i = 1; i <= P; ++i)
            for (int j = i + 1; j <= P; ++j) addGame(i, j, P + j, P + i, true);

    // 8-10. The file.
    std::vector<dbase::Date> roundDates;
    std::vector<std::vector<std::pair<int, int>>> rounds;
    // The board count is half of NBRJOU (or P) rounded up, so 9 players give 5 boards. At most 16
    // board fields, T1 to T16, are read.
    const int boards = (static_cast<int>(tournament.get("NBRJOU").integerOr(P)) + 1) / 2;
    if (dbase::Dataset* schedule = grid.schedule()) {
        for (bool ok = schedule->first(); ok; ok = schedule->next()) {
            const Value d = schedule->field("DATERD");
            // A round whose date field is not a date gets a default Date in the heading.
            roundDates.push_back(d.isDate() ? d.asDate() : dbase::Date{});
            std::vector<std::pair<int, int>> pairs;
            for (int t = 1; t <= boards && t <= 16; ++t) {
                // Each board text is split at its first dash, and digits skips every non-digit, so
                // " 3 - 12" gives the pair (3, 12). A side with no digit gives 0.
                const std::string text = dbase::trimBlanks(schedule->field("T" + std::to_string(t)).textOr());
                const size_t dash = text.find('-');
                if (text.empty() || dash == std::string::npos) continue;
                auto digits = [](const std::string& s) {
                    int v = 0;
                    for (char ch : s)
                        if (ch >= '0' && ch <= '9') v = v * 10 + (ch - '0');
                    return v;
                };
                pairs.emplace_back(digits(text.substr(0, dash)), digits(text.substr(dash + 1)));
            }
            rounds.push_back(std::move(pairs));
        }
    }
    const int nbrjou = P;
    // Each player gets one GameColumn per schedule round, set to {0, '-', '-', true}; place
    // overwrites the rounds the schedule names for that player.
    std::vector<std::vector<GameColumn>> columns(static_cast<size_t>(P), std::vector<GameColumn>(rounds.size(), GameColumn{0, '-', '-', true}));
    // used marks grid cells already placed, so when a pair meets twice in a double round robin,
    // the second meeting takes the second-cycle column.
    std::vector<std::vector<bool>> used(static_cast<size_t>(P), std::vector<bool>(static_cast<size_t>(m.columns), false));
    auto mat = [&](int k) { return m.players[static_cast<size_t>(k - 1)].matricule.value_or(0); };
    auto place = [&](size_t round, int self, int other, char colour) {
        // A number outside 1..P on the player's own side places nothing. An unknown opponent turns
        // that round into a bye for this player.
        if (self < 1 || self > nbrjou) return;
        GameColumn& out = columns[static_cast<size_t>(self - 1)][round];
        if (other < 1 || other > nbrjou) {
            out = GameColumn{0, '-', '-', false};  // a bye
            return;
        }
        int col = other;
        // In a single round robin a second meeting of the same pair is dropped; in a double one it
        // moves to column P+other, and a third meeting is dropped.
        if (used[static_cast<size_t>(self - 1)][static_cast<size_t>(col - 1)]) {
            if (!m.doubleRoundRobin) return;
            col = P + other;
            if (used[static_cast<size_t>(self - 1)][static_cast<size_t>(col - 1)]) return;
        }
        const std::string& cell = m.cell(self, col);
        // An empty cell writes an entry with no opponent. Otherwise the entry holds the opponent's
        // number, the colour and the result code.
        if (cell.empty()) out = GameColumn{0, '-', '-', false};
        else out = GameColumn{other, colour, resultCode(cell), false};
        used[static_cast<size_t>(self - 1)][static_cast<size_t>(col - 1)] = true;
    };
    for (size_t r = 0; r < rounds.size(); ++r)
        for (const auto& [a, b] : rounds[r]) {
            const bool whiteKnown = a >= 1 && a <= nbrjou, blackKnown = b >= 1 && b <= nbrjou;
            // The first-listed player gets 'B' only with a positive matricule. The second gets 'B'
            // only when the first has matricule 0 and the second a positive one, so two players
            // without matricules both get 'N'.
            place(r, a, b, whiteKnown && mat(a) > 0 ? 'B' : 'N');
            place(r, b, a, whiteKnown && blackKnown && mat(a) == 0 && mat(b) > 0 ? 'B' : 'N');
        }

    ResultsFile f;
    f.preamble.push_back("Tournoi(s) :");
    f.preamble.push_back("   " + dbase::trimBlanks(tournament.get("INTITULE").textOr()) + " (" + grid.id() + ")");
    f.preamble.push_back("Tournoi complet - " + dbase::trimBlanks(tournament.get("TYPE").textOr()) + " rondes - " +
                         std::to_string(tournament.get("NBRJOU").integerOr(P)) + " joueurs - ");
    f.preamble.push_back("Fichier : " + proposed);
    f.preamble.push_back("Gambetto version : " + o.programVersion);
    f.preamble.push_back("Club : " + std::to_string(o.club.number) + " " + o.club.abbreviation + " - " + o.club.designation);
    f.preamble.push_back("Envoyé par : " + o.club.dtName);
    f.preamble.push_back("Date de début : " + ddmmyyyy(tournament.get("DEBUT")));
    f.preamble.push_back("Date de fin : " + ddmmyyyy(tournament.get("FIN")));
    f.preamble.push_back("Tempo: " + dbase::trimBlanks(tournament.get("TIMING").textOr()));
    // Kind '2' is written for a double round robin and '1' for a single one.
    f.kind = m.doubleRoundRobin ? '2' : '1';
    f.playerLines = P;
    f.roundColumns = static_cast<int>(rounds.size());
    const Value start = tournament.get("DEBUT");
    f.start = start.isDate() ? start.asDate() : dbase::Date{};
    f.end = end.isDate() ? end.asDate() : dbase::Date{};
    // The totals come from addGame's counts, so the file and the returned result agree.
    f.totals = result.totals;
    f.heading = gridHeading(roundDates);
    for (int k = 1; k <= P; ++k) {
        const GridPlayer& p = m.players[static_cast<size_t>(k - 1)];
        PlayerLine line;
        line.number = k;
        line.name = p.name;
        line.matricule = std::to_string(p.matricule.value_or(0));
        line.club = clubs[static_cast<size_t>(k - 1)];
        line.nationality = p.matricule.value_or(0) == 0 ? "???" : "   ";
        line.rating = p.rating.value_or(0);
        // A player with fewer than kRatedGames games, a positive matricule and a provisional
        // rating is written with "***" and that rating instead of the grid's.
        if (p.gamesCounted < kRatedGames && p.matricule.value_or(0) > 0 && p.provisionalRating) {
            line.nationality = "***";
            line.rating = *p.provisionalRating;
        }
        line.columns = columns[static_cast<size_t>(k - 1)];
        f.players.push_back(std::move(line));
    }
    // writeFileAtomically throws if the file cannot be written or its name appeared meanwhile. The
    // throw leaves before any game is appended or the tournament is marked, and the guard still
    // restores the totals.
    writeFileAtomically(target, f.render());
    result.written = true;
    result.file = target;
    result.games = static_cast<int>(pairGames.size());

    // 6 (continued). The games, already marked sent.
    {
        auto games = dbase::Table::open(dbase::resolvePath(grid.root(), tournaments::kGamesTable));
        for (const PairGame& g : pairGames) {
            dbase::Record row = games->newRecord();
            // The rows are dated o.today and carry the grid ID as tournament, SENDING true and
            // form code G.
            row.set("DATE", Value::date(o.today));
            row.set("TOURNOI", Value::text(grid.id()));
            row.set("RES", Value::text(g.res));
            auto side = [&](int k, const char* matField, const char* name, const char* club, const char* elo) {
                const GridPlayer& p = m.players[static_cast<size_t>(k - 1)];
                row.set(matField, optionalNumber(p.matricule));
                row.set(name, Value::text(p.name));
                row.set(elo, optionalNumber(p.rating));
                // When the player file has the matricule, it always supplies the club. Its name
                // and ELO_CALCUL replace the grid's only for first-cycle games.
                if (p.matricule && *p.matricule > 0)
                    if (auto fp = grid.lookUpPlayer(*p.matricule)) {
                        row.set(club, fp->get("CLUB"));
                        if (!g.secondCycle) {
                            row.set(name, fp->get("NOM_PRENOM"));
                            row.set(elo, fp->get("ELO_CALCUL"));
                        }
                    }
            };
            side(g.white, "MAT_B", "NOM_B", "CLUB_B", "ELO_B");
            side(g.black, "MAT_N", "NOM_N", "CLUB_N", "ELO_N");
            row.set("SENDING", Value::logical(true));
            row.set("ELO", Value::logical(true));
            row.set("FORMULAIRE", Value::text("G"));
            games->append(row);
        }
    }

    // 7. The sorted copy: the grid in its order, as written to the file.
    std::vector<SortedGridRow> sorted;
    // The copy keeps players in grid order, with the cells as addGame left them, draws already
    // turned to 5.
    for (int k = 1; k <= P; ++k) {
        const GridPlayer& p = m.players[static_cast<size_t>(k - 1)];
        SortedGridRow row;
        row.num = k;
        row.matricule = optionalNumber(p.matricule);
        row.name = p.name;
        row.rating = optionalNumber(p.rating);
        row.forfait = p.forfait;
        row.total = Value::number(p.total);
        row.departag = p.storedDepartag;
        row.cells = m.cells[static_cast<size_t>(k - 1)];
        sorted.push_back(std::move(row));
    }
    rewriteSortedCopy(grid, sorted);

    // 13. The tournament is marked sent.
    auto tournamentsTable = grid.tournamentsTable();
    // The tournament record is read again by its number. VERU is set only if that record is not
    // deleted and still carries the grid's ID; otherwise a warning follows the success message.
    dbase::Record t = tournamentsTable->read(grid.tournamentRecNo());
    const bool listed = !t.deleted() && dbase::trimBlanks(t.get("ID").textOr()) == grid.id();
    if (listed) {
        t.set("VERU", Value::logical(true));
        tournamentsTable->update(grid.tournamentRecNo(), t);
    }
    // 11-12.
    dialogs.message(tx("Le fichier ELO a été créé dans le répertoire \"Sending\" et les parties envoyées ont été marquées S = +",
                       "Het bestand ELO werd in de lijst \"Sending\" gecreëerd en de verzonden partijen werden gemarkeerd S = +"));
    // The print callback runs only when one was given, and only after the sorted copy is rebuilt.
    if (o.print) o.print(grid);
    if (!listed)
        dialogs.message(tx("Ce tournoi n'est plus répertorié dans le fichier \"TOURNOIS\".",
                           "Dit toernooi is niet opgeslagen in het bestand \"TOERNOOIEN\"."),
                        shell::MessageStyle::Warning);
    return result;
}

}  // namespace games
