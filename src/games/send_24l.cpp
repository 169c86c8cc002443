/*
 * Writes the unsent, decided games of the games register into one or more ELO results files under
 * Sending, then marks those games and their tournaments as sent. sendGamesRegister reads the
 * selection in DTDSRT order and stops before writing when any row is unreadable or when a
 * matricule or club does not fit the file's columns. It then picks file names that must all be new
 * and writes every file under a temporary name. It renames them only when all were written, and
 * marks rows only after the renames. The optional print callback runs last.
 */
#include "games/writer_texts.h"
#include "send_24l.h"
#include "dbase/value.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "dbase/dataset.h"
#include "dbase/error.h"
#include "dbase/paths.h"
#include "games/results.h"
#include "games/results_file.h"
#include "shell/texts.h"
#include "tournaments/identifiers.h"
#include "tournaments/register.h"

namespace games {
namespace fs = std::filesystem;
using dbase::Filter;
using dbase::Value;
using shell::tx;

namespace {

// The number of games in each file. A larger selection is split, and each file gets a letter
// suffix.
constexpr int kGamesPerFile = 499;

std::string ddmmyyyy(const dbase::Date& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
    return buf;
}

// A non-number, such as a blank matricule, gives an empty text, which later skips the lookup in
// the player file.
std::string numberText(const Value& v) { return v.isNumber() ? std::to_string(v.integerOr(0)) : std::string(); }

struct Game {
    uint32_t recno;
    dbase::Date date;
    std::string tournament;
    std::string res;
    std::string matB, matN;
    std::string nomB, nomN;
    Value clubB, clubN, eloB, eloN;
};

// Writes bytes under a temporary name beside the target; returns the temporary path.
fs::path writeTemporary(const fs::path& target, const std::string& bytes) {
    fs::path tmp = target;
    tmp += ".tmp~";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw dbase::Error(cannotWriteText(target.filename().string()));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            ::close(fd);
            ::unlink(tmp.c_str());
            throw dbase::Error(cannotWriteText(target.filename().string()));
        }
        done += static_cast<size_t>(n);
    }
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        ::unlink(tmp.c_str());
        throw dbase::Error(cannotWriteText(target.filename().string()));
    }
    return tmp;
}

}  // namespace

std::string proposedName24L(const dbase::Date& d) {
    char buf[16];
    // The month code of tournaments::monthCode, then the two-digit day, then "24L", for example a
    // month code followed by "2524L" for the 25th.
    std::snprintf(buf, sizeof buf, "%c%02d24L", tournaments::monthCode(d.month), d.day);
    return buf;
}

Filter sendSelection(const std::optional<GamesFilter>& userFilter) {
    Filter decided = Filter::eq("RES", Value::text("1-0")) || Filter::eq("RES", Value::text("0-1")) ||
                     Filter::eq("RES", Value::text("½-½"));
    Filter unsent = !Filter::isTrue("SENDING");
    // A non-empty user filter replaces the default condition FORMULAIRE = "2"; the unsent and
    // decided conditions always apply.
    if (userFilter && !userFilter->empty()) return unsent && decided && userFilter->toFilter();
    return Filter::eq("FORMULAIRE", Value::text("2")) && unsent && decided;
}

namespace {
// The unsent games the writer looks at: the selection without its condition on the result, so that
// a result that cannot be read is reported rather than silently left out.
Filter sendScope(const std::optional<GamesFilter>& userFilter) {
    Filter unsent = !Filter::isTrue("SENDING");
    if (userFilter && !userFilter->empty()) return unsent && userFilter->toFilter();
    return Filter::eq("FORMULAIRE", Value::text("2")) && unsent;
}

bool isDecided(const std::string& res) { return res == "1-0" || res == "0-1" || res == "½-½"; }
// An empty result counts as known, so a game not yet played is skipped as undecided rather than
// reported as unreadable.
bool isKnownResult(const std::string& res) {
    const auto& known = resultTexts();
    return res.empty() || std::find(known.begin(), known.end(), res) != known.end();
}
}  // namespace

SendResult sendGamesRegister(const SendOptions& o, shell::UserDialogs& dialogs) {
    SendResult result;
    std::shared_ptr<dbase::Table> gamesTable = dbase::Table::open(dbase::resolvePath(o.root, tournaments::kGamesTable));
    dbase::Dataset games(gamesTable);
    games.setTag("DTDSRT");
    games.setFilter(sendScope(o.userFilter));

    // 1-2. The selection, its counts, dates and titles.
    std::shared_ptr<dbase::Table> tournamentsTable = dbase::Table::open(dbase::resolvePath(o.root, tournaments::kTournamentsTable));
    dbase::Dataset tourn(tournamentsTable);
    tourn.setTag("ID");
    std::vector<Game> selected;
    ResultTotals totals;
    std::vector<std::string> titles;
    // Games whose date, matricule or result cannot be read (a damaged row): sent as they are, they
    // would carry 00/00/0000 or a blank matricule and be marked sent; they are listed and nothing is
    // written.
    std::vector<std::string> unreadable;
    // Warnings are cleared first, so that any raised while reading come only from this pass.
    gamesTable->warnings().clear();
    for (bool ok = games.first(); ok; ok = games.next()) {
        const dbase::Record& r = games.record();
        const std::string res = dbase::trimBlanks(r.get("RES").textOr());
        std::vector<std::string> bad;
        if (!isKnownResult(res)) bad.push_back(tx("résultat", "uitslag"));
        // A known but undecided result, such as a forfeit, "-" or empty, is skipped silently; an
        // unknown result goes on to be reported with the other faults of its row.
        if (!isDecided(res) && bad.empty()) continue;
        if (r.isDamaged(r.indexOrThrow("DATE")) || !r.get("DATE").isDate()) bad.push_back(tx("date", "datum"));
        if (r.isDamaged(r.indexOrThrow("MAT_B")) || r.isDamaged(r.indexOrThrow("MAT_N"))) bad.push_back(tx("matricule", "stamnummer"));
        if (!bad.empty()) {
            std::string what;
            for (const auto& b : bad) what += (what.empty() ? "" : ", ") + b;
            unreadable.push_back(tx("fiche ", "fiche ") + std::to_string(games.recNo()) + " (" + dbase::trimBlanks(r.get("TOURNOI").textOr()) +
                                 ", " + dbase::trimBlanks(r.get("NOM_B").textOr()) + " - " + dbase::trimBlanks(r.get("NOM_N").textOr()) +
                                 "): " + what);
            continue;
        }
        Game g{games.recNo(), r.get("DATE").isDate() ? r.get("DATE").asDate() : dbase::Date{},
               dbase::trimBlanks(r.get("TOURNOI").textOr()), dbase::trimBlanks(r.get("RES").textOr()), numberText(r.get("MAT_B")),
               numberText(r.get("MAT_N")), r.get("NOM_B").textOr(), r.get("NOM_N").textOr(), r.get("CLUB_B"), r.get("CLUB_N"),
               r.get("ELO_B"), r.get("ELO_N")};
        // A draw counts once for each player, and a decisive game counts as one win and one loss,
        // so a file of 3 wins and 2 draws totals +3=4-3.
        if (g.res == "½-½") totals.draws += 2;
        else {
            ++totals.wins;
            ++totals.losses;
        }
        const bool known = tourn.seekExact(Value::text(g.tournament));
        const std::string title = known ? dbase::trimBlanks(tourn.field("INTITULE").textOr()) : std::string();
        // The first game's title always goes in. A later title is added only when its tournament
        // differs from the first game's, is found with form "24 L", and differs from the last
        // title kept, with at most 100 titles.
        if (selected.empty()) titles.push_back(title);
        else if (g.tournament != selected.front().tournament && known && dbase::trimBlanks(tourn.field("FORMUL").textOr()) == "24 L" &&
                 title != titles.back() && titles.size() < 100)
            titles.push_back(title);
        selected.push_back(std::move(g));
    }
    // The unreadable rows are listed and the function returns with nothing written and nothing
    // marked.
    if (!unreadable.empty()) {
        std::string list;
        for (const auto& l : unreadable) list += "\n" + l;
        dialogs.message(tx("Ces parties ont une date, un matricule ou un résultat illisible (fiche abîmée); aucun fichier n'a été écrit "
                           "et aucune partie n'a été marquée envoyée. Corrigez-les dans le registre des parties, puis recommencez:",
                           "Deze partijen hebben een onleesbare datum, stamnummer of uitslag (beschadigde fiche); er werd geen bestand "
                           "geschreven en geen partij als verzonden gemarkeerd. Verbeter ze in het partijenregister en begin opnieuw:") +
                            list,
                        shell::MessageStyle::Error);
        return result;
    }
    // 3.
    if (selected.empty()) {
        dialogs.message(tx("Il n'y a aucune parties à envoyer à la VERU.", "Geen enkele partij te versturen naar de ZUVE."),
                        shell::MessageStyle::Warning);
        return result;
    }
    const int count = static_cast<int>(selected.size());
    // Player file look-ups.
    std::unique_ptr<dbase::Dataset> players;
    // The federation player file is optional. Without it, every player takes the club and ELO
    // stored in the game row.
    fs::path playerPath = dbase::resolvePath(o.root, "VERU\\PLAYER.DBF");
    if (dbase::Table::exists(playerPath)) {
        players = std::make_unique<dbase::Dataset>(dbase::Table::open(playerPath, {dbase::OpenMode::Shared, true}));
        players->setTag("MATRICULE");
    }
    auto playerLine = [&](int number, const std::string& mat, const std::string& name, const Value& club, const Value& elo) {
        PlayerLine p;
        p.number = number;
        p.name = name;
        p.matricule = mat;
        if (players && !mat.empty() && players->seekExact(Value::number(std::stod(mat)))) {
            p.club = static_cast<int>(players->field("CLUB").integerOr(0));
            p.rating = static_cast<int>(players->field("ELO_CALCUL").integerOr(0));
            p.nationality = "   ";
        } else {
            p.club = static_cast<int>(club.integerOr(0));
            p.rating = static_cast<int>(elo.integerOr(0));
            p.nationality = "???";
        }
        return p;
    };

    // The player lines of every game, with the look-ups in the federation player file.
    std::vector<std::pair<PlayerLine, PlayerLine>> lineOf;
    lineOf.reserve(selected.size());
    for (size_t i = 0; i < selected.size(); ++i) {
        const Game& g = selected[i];
        // The player numbers are placeholders here; they are set for each file when the lines are
        // copied into it.
        lineOf.emplace_back(playerLine(0, g.matB, g.nomB, g.clubB, g.eloB), playerLine(0, g.matN, g.nomN, g.clubN, g.eloN));
    }
    // A number that the layout's columns cannot hold would be cut into another number: refuse.
    std::vector<std::string> tooLong;
    for (size_t i = 0; i < selected.size(); ++i) {
        const Game& g = selected[i];
        const auto& [w, b] = lineOf[i];
        // Checked before any file is built, so an oversized value lists its game instead of making
        // render() throw midway through.
        if (w.matricule.size() > 5 || b.matricule.size() > 5 || w.club > 999 || b.club > 999 || w.club < 0 || b.club < 0)
            tooLong.push_back(ddmmyyyy(g.date) + " " + g.tournament + " " + g.matB + " - " + g.matN);
    }
    const int clubNumber = o.club.number;
    // The club number is also the file extension and appears in the preamble, so it must fit 3
    // digits too.
    if (clubNumber < 0 || clubNumber > 999) tooLong.push_back(tx("numéro de club ", "clubnummer ") + std::to_string(clubNumber));
    if (!tooLong.empty()) {
        std::string list;
        for (const auto& l : tooLong) list += "\n" + l;
        dialogs.message(tx("Ces parties ont un matricule de plus de 5 chiffres ou un club de plus de 3 chiffres, que le fichier ELO ne "
                           "peut contenir. Aucun fichier n'a été écrit:",
                           "Deze partijen hebben een stamnummer van meer dan 5 cijfers of een club van meer dan 3 cijfers, wat het "
                           "ELO-bestand niet kan bevatten. Er werd geen bestand geschreven:") +
                            list,
                        shell::MessageStyle::Error);
        return result;
    }
    dialogs.message(std::to_string(count) + tx(" parties sont à envoyer à la VERU.", " partijen moeten opgestuurd worden."));

    // 4-5. The file names: every file of a split set must be new.
    const std::string ext = std::to_string(clubNumber);
    const fs::path sending = dbase::resolvePath(o.root, "Sending");
    fs::create_directories(sending);
    // Ceiling division: 1000 games give (1000 + 498) / 499 = 3 files.
    const int files = (count + kGamesPerFile - 1) / kGamesPerFile;
    std::vector<fs::path> targets;
    std::optional<std::string> chosen = o.name;
    const std::string proposed = proposedName24L(selected.back().date);
    for (;;) {
        if (!chosen) {
            chosen = dialogs.fileName(tx("Envoi VERU 24L", "Zending ZUVE 24L"), "Fichiers ELO (*." + ext + ")|*." + ext,
                                      (sending / proposed).string(), true);
            if (!chosen) return result;
        }
        fs::path base = fs::path(*chosen);
        // A bare name goes into Sending. A name with no extension uses its whole file name as the
        // stem; an extension the user typed is replaced by the club number.
        if (!base.has_parent_path()) base = sending / base;
        std::string stem = base.stem().string();
        if (base.extension().empty()) stem = base.filename().string();
        if (!dbase::isPlainFileName(stem)) throw dbase::Error(notAFileNameText(stem));
        targets.clear();
        for (int k = 0; k < files; ++k)
            targets.push_back(base.parent_path() / (stem + (files > 1 ? std::string(1, static_cast<char>('A' + k)) : "") + "." + ext));
        bool exists = false;
        for (const auto& t : targets) exists = exists || fs::exists(t);
        if (!exists) break;
        dialogs.message("Le fichier existe déjà!", shell::MessageStyle::Warning);
        // A name given in the options cannot be asked again, so an existing file ends the run
        // without writing.
        if (o.name) return result;  // no dialog to ask again
        chosen.reset();
    }

    // The files, each complete under a temporary name before any is put in place.
    std::vector<std::pair<fs::path, fs::path>> written;
    // Any throw, whether from render() or a write, removes the temporaries (ignoring errors) and
    // rethrows, before any game is marked.
    try {
        for (int k = 0; k < files; ++k) {
            const int first = k * kGamesPerFile;
            // The last file takes the remainder: for 1000 games, k = 2 gives first = 998 and n =
            // 2.
            const int n = std::min(kGamesPerFile, count - first);
            ResultsFile f;
            f.preamble.push_back("Tournoi(s) :");
            for (const auto& t : titles) f.preamble.push_back("   " + t);
            f.preamble.push_back("Fichier : " + targets[static_cast<size_t>(k)].string());
            f.preamble.push_back("Gambetto version : " + o.programVersion);
            f.preamble.push_back("Club : " + std::to_string(clubNumber) + " " + o.club.abbreviation + " - " + o.club.designation);
            f.preamble.push_back("Envoyé par : " + o.club.dtName);
            f.preamble.push_back("Date de début : " + ddmmyyyy(selected.front().date));
            f.preamble.push_back("Date de fin : " + ddmmyyyy(selected.back().date));
            f.preamble.push_back("Tempo : OK rating");
            f.kind = '3';
            f.playerLines = 2 * n;
            f.roundColumns = 1;
            f.start = selected.front().date;
            f.end = selected.back().date;
            // Totals go in the header only when a single file holds every game, since they are
            // counted over the whole selection.
            if (count <= kGamesPerFile) f.totals = totals;
            f.heading = gamesRegisterHeading();
            for (int i = 0; i < n; ++i) {
                const Game& g = selected[static_cast<size_t>(first + i)];
                PlayerLine w = lineOf[static_cast<size_t>(first + i)].first;
                PlayerLine b = lineOf[static_cast<size_t>(first + i)].second;
                // Within a file, game i has White as 2i+1 and Black as 2i+2, and each line's
                // column names the other player's number.
                w.number = 2 * i + 1;
                b.number = 2 * i + 2;
                // When White's matricule is "0", the colour letters of the two lines are swapped.
                const bool foreignWhite = g.matB == "0";
                // Only decided games are selected, so a result that is neither "1-0" nor "0-1" is
                // the draw, code '5'.
                char rw = g.res == "1-0" ? '1' : g.res == "0-1" ? '0' : '5';
                char rb = g.res == "1-0" ? '0' : g.res == "0-1" ? '1' : '5';
                w.columns.push_back({2 * i + 2, foreignWhite ? 'N' : 'B', rw});
                b.columns.push_back({2 * i + 1, foreignWhite ? 'B' : 'N', rb});
                w.gameDate = b.gameDate = g.date;
                w.tournament = b.tournament = g.tournament;
                f.players.push_back(std::move(w));
                f.players.push_back(std::move(b));
            }
            const fs::path& target = targets[static_cast<size_t>(k)];
            written.emplace_back(writeTemporary(target, f.render()), target);
        }
        // Renames happen only after every temporary is complete.
        for (const auto& [tmp, target] : written) fs::rename(tmp, target);
    } catch (...) {
        for (const auto& [tmp, target] : written) {
            std::error_code ec;
            fs::remove(tmp, ec);
        }
        throw;
    }
    for (const auto& [tmp, target] : written) result.files.push_back(target);
    result.written = true;
    result.games = count;

    // 8-9. Marking, before anything can fail in the printing (a game written to a file is never
    // offered again): direct updates of the rows, not the entry validation of a user's edit.
    std::map<std::string, bool> sentTournaments;
    // Each row is re-read by record number and only SENDING is changed, so its other fields are
    // written back as read.
    for (const auto& g : selected) {
        dbase::Record r = gamesTable->read(g.recno);
        r.set("SENDING", Value::logical(true));
        gamesTable->update(g.recno, r);
        result.markedGames.push_back(g.recno);
        sentTournaments[g.tournament] = true;
    }
    // The map gives each tournament once; an identifier not found in the tournaments table is
    // skipped and left unmarked.
    for (const auto& [id, _] : sentTournaments) {
        if (!tourn.seekExact(Value::text(id))) continue;
        dbase::Record r = tournamentsTable->read(tourn.recNo());
        r.set("VERU", Value::logical(true));
        tournamentsTable->update(tourn.recNo(), r);
        result.markedTournaments.push_back(id);
    }

    // 6-7.
    dialogs.message(tx("Le fichier ELO a été créé dans le répertoire \"Sending\" et les parties envoyées ont été marquées S = +",
                       "Het bestand ELO werd in de lijst \"Sending\" gecreëerd en de verzonden partijen werden gemarkeerd S = +"));
    std::vector<uint32_t> recnos;
    for (const auto& g : selected) recnos.push_back(g.recno);
    // The callback gets the record numbers in file order, and the CLI leaves it empty.
    if (o.printForm) o.printForm(recnos);
    return result;
}

}  // namespace games
