/*
 * Checks a fixed-column results file held as Windows-1252 bytes and writes its findings as two
 * lists of lines, one for the screen and one for the report file. ResultsFileVerifier::verify
 * opens the federation player table on its MATRICULE tag and refuses files whose first line does
 * not end in CR LF, then hands the bytes to a Run. A Run reads the lines in order: the header line
 * sets the announced player count, the column count and the result totals, the next line carries
 * the round dates, and from the second line after that on, lines are stored as player rows. Only
 * after reading are the rows checked against the player table and the counted results compared
 * with the header; verifyFile then appends the report lines to the report file.
 */
#include "verification/results_file_verifier.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "dbase/codepage.h"
#include "dbase/dataset.h"
#include "dbase/paths.h"
#include "dbase/table.h"
#include "shell/text_files.h"

namespace verification {

namespace {

// Both names are resolved against the data root; the player file is opened read-only again on each
// verify call.
constexpr const char* kReportFileName = "TestEMail.txt";
constexpr const char* kPlayerFile = "VERU\\PLAYER.DBF";

// ---------------------------------------------------------------------------------------------
// Small readers of the file's bytes. Columns are 1-based byte positions of Windows-1252 text; a
// column past the end of a line reads as nothing, so a short line never reads outside itself.

std::string_view cols(std::string_view line, size_t start, size_t length) {
    // A start of 0 would wrap start - 1 around, so it is rejected first; substr then clamps the
    // length, so cols("abc", 2, 5) gives "bc".
    if (start < 1 || start - 1 >= line.size()) return {};
    return line.substr(start - 1, length);
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// A whole number as the file's number fields hold it: leading blanks, an optional sign, digits and
// nothing after them. nullopt for anything else (empty text included).
std::optional<long> readNumber(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    // At most 9 characters are taken after the sign, which keeps v within a 32-bit long; a lone
    // sign or trailing blanks give nullopt, so " -12" reads -12 but "12 " does not.
    if (i == s.size() || s.size() - i > 9) return std::nullopt;
    long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        v = v * 10 + (s[i] - '0');
    }
    return negative ? -v : v;
}

// One part of a date: leading blanks then digits only. `digits` receives the number of digits.
std::optional<int> readDatePart(std::string_view s, int* digits = nullptr) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    // Up to 4 characters after the blanks, and no sign; the digit count leaves the blanks out, so
    // " 5" counts 1 digit and readDate treats it as a short year.
    if (i == s.size() || s.size() - i > 4) return std::nullopt;
    int v = 0;
    for (size_t k = i; k < s.size(); ++k) {
        if (s[k] < '0' || s[k] > '9') return std::nullopt;
        v = v * 10 + (s[k] - '0');
    }
    if (digits) *digits = static_cast<int>(s.size() - i);
    return v;
}

// A date from its day, month and year texts. A year of one or two digits lies in the hundred years
// that start 90 years before today's year.
std::optional<dbase::Date> readDate(std::string_view day, std::string_view month, std::string_view year,
                                    const dbase::Date& today) {
    int yearDigits = 0;
    auto d = readDatePart(day), m = readDatePart(month), y = readDatePart(year, &yearDigits);
    if (!d || !m || !y) return std::nullopt;
    int fullYear = *y;
    // The two digits are put in the hundred of `first` and moved up a hundred when that falls
    // before `first`: if `first` ends in 10, a year text 05 lands in the next hundred while 15
    // stays in that of `first`. Years of three or four digits are taken as they stand.
    if (yearDigits <= 2) {
        const int first = today.year - 90;
        fullYear = first - first % 100 + *y;
        if (fullYear < first) fullYear += 100;
    }
    dbase::Date date{fullYear, *m, *d};
    if (!date.valid()) return std::nullopt;
    return date;
}

// Any byte at or below a blank is cut, control characters included; bytes from 0x80 up are kept
// because of the unsigned cast.
std::string trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

std::string utf8(std::string_view bytes) { return dbase::cp1252ToUtf8(bytes); }

std::string ddmmyyyy(const dbase::Date& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
    return buf;
}

// The next line of the file from `at`: up to the next line feed, without it and without a carriage
// return before it. The last line may end without a line feed.
std::string_view nextLine(std::string_view bytes, size_t& at) {
    // Called with `at` equal to the size, it returns an empty line and leaves `at` there.
    size_t lf = bytes.find('\n', at);
    size_t end = lf == std::string_view::npos ? bytes.size() : lf;
    std::string_view line = bytes.substr(at, end - at);
    at = lf == std::string_view::npos ? bytes.size() : lf + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// ---------------------------------------------------------------------------------------------

// One player line as it stands in the file (Windows-1252 bytes).
struct PlayerRow {
    std::string name;         // trimmed at both ends
    std::string matricule;    // 5 characters
    std::string club;         // 3
    std::string nationality;  // 3
    std::string rating;       // 4
    std::vector<std::pair<std::string, char>> columns;  // opponent (3 characters) and result
};

// One verification pass over one file's bytes, owning the result being built and the parsing
// state; go moves r_ out, so it is called once per Run.
class Run {
public:
    // The player dataset must already be on its MATRICULE tag, as verify sets it, since
    // checkPlayer seeks it by number.
    Run(const VerifyOptions& o, dbase::Dataset& players) : o_(o), nl_(o.language == 1), players_(players) {}

    VerifyResult go(std::string_view bytes, const std::string& fileName);

private:
    // Every message exists in French and Dutch; language 1 picks Dutch, any other value French.
    std::string t(const std::string& fr, const std::string& nl) const { return nl_ ? nl : fr; }
    // both feeds the screen and the report; reportOnly carries the echoed file lines and spacing
    // that stay off the screen.
    void both(const std::string& line) {
        r_.screen.push_back(line);
        r_.report.push_back(line);
    }
    void reportOnly(const std::string& line) { r_.report.push_back(line); }

    void roundDates(std::string_view line);
    void headerLine(std::string_view line);
    void storeRow(std::string_view line);
    void checkPlayers();
    void checkPlayer(int n, const PlayerRow& row);
    void checkTotals();

    const VerifyOptions& o_;
    bool nl_;
    dbase::Dataset& players_;
    VerifyResult r_;

    // -3 until the header line is met; the header line leaves it at -1, the round-date line at 0,
    // and each later non-empty line raises it, so player line i has position i.
    int position_ = -3;
    std::string kind_, origin_;
    // n_ is the header's player line count and also ends the reading loop; c_ is the number of
    // round columns read on the date line and on each player line.
    long n_ = 0, c_ = 0;
    // 0 here stands for a missing or unreadable total as well as a real zero.
    long winsHeader_ = 0, drawsHeader_ = 0, lossesHeader_ = 0;
    // Optional because the vector is resized up to the current position, so a slot can stay empty;
    // checkPlayers skips those.
    std::vector<std::optional<PlayerRow>> rows_;  // rows_[i - 1] is player line i, when read
};

VerifyResult Run::go(std::string_view bytes, const std::string& fileName) {
    // The report gets the run's date and time above the file name; the screen only the file name.
    r_.report.push_back(ddmmyyyy(o_.today) + "   -   " + o_.time);
    r_.report.push_back(fileName);
    r_.report.push_back("");
    r_.screen.push_back(fileName);
    r_.screen.push_back("");

    // The kind of file, from its first two lines.
    size_t at = 0;
    // The first two lines only decide the kind; a file of neither kind is still checked below
    // after the warning.
    std::string_view first = nextLine(bytes, at);
    std::string_view second = at < bytes.size() ? nextLine(bytes, at) : std::string_view();
    bool pt = false;
    if (startsWith(first, "Tournoi :")) {
        pt = true;
    } else if (!startsWith(first, "Tournoi(s) :")) {
        const std::string rule(42, '=');
        both(rule);
        both("Type fichier <> PT et GT en 1ère ligne !!!");
        both(rule);
    }
    // Only a PT file needs PairTwo on its second line; for a GT file the second line is not looked
    // at here.
    if (pt && !startsWith(second, "PairTwo")) both("ABSENCE du mot \"PairTwo\" en 2ème ligne pour un type PT");

    // Every line again from the start, until the announced player lines are read.
    bool echo = true;
    bool shortOfLines = false;
    // Reading restarts at byte 0 because the header search and the echo need every line, the first
    // two included.
    at = 0;
    // Stops once position_ reaches n_, so nothing after the last announced player line is read;
    // with no header, n_ stays 0 and position_ -3, and the whole file is read.
    while (at < bytes.size() && position_ < n_) {
        std::string_view line = nextLine(bytes, at);
        std::string_view start = cols(line, 1, 7);
        // The column title line ends the echo of the file into the report: it and every later line
        // are left out, after one empty line.
        if (start == " No Nom" || start == " N\xB0 Nom" || start == "Num Nam") {
            echo = false;
            reportOnly("");
        }
        if (echo) reportOnly(utf8(line));
        // Empty lines are echoed but otherwise skipped before the player lines; among the player
        // lines, one ends the reading as a shortfall.
        if (line.empty()) {
            if (position_ >= 1) {
                shortOfLines = true;
                break;
            }
            continue;
        }
        // Tested before headerLine and the increment, so the date line is the first non-empty line
        // after the header, while position_ is -1.
        if (position_ == -1) roundDates(line);
        // A line whose first byte is zero is the header line; meeting another one later restarts
        // the count from it.
        if (line[0] == '\0') headerLine(line);
        // Lines before any header are neither counted nor stored; the increment right after
        // headerLine moves -2 to -1, so the header line itself is never stored.
        if (position_ >= -2) {
            ++position_;
            if (position_ >= 1) storeRow(line);
        }
    }
    // The file ended before the header's count of player lines: the rows never read are not
    // checked, as when an empty line ends them.
    if (position_ > -3 && position_ < n_) shortOfLines = true;

    // A shortfall skips every player check and the totals, so the counts stay 0 and the games line
    // shows 0.
    if (shortOfLines) {
        both(t("Nombre de ligne indiquées dans l'entête différent du nombre de lignes réel",
               "Het aantal lijnen vermeld in de hoofding verschilt van het werkelijk aantal lijnen."));
    } else {
        // Without a header n_ is 0, so checkPlayers checks no row and checkTotals compares zeros.
        if (position_ == -3) both(t("Pas trouvé le code #0", "Code #0 werd niet gevonden"));
        checkPlayers();
    }

    r_.screen.push_back("");
    // Each game is counted from both players' lines, so games() halves the sum: 3 wins, 3 losses
    // and 2 draws give 4 games.
    both("< " + std::to_string(r_.games()) + t(" parties comptabilisées >", " verwerkte partijen >"));
    both(std::string(91, '_'));
    return std::move(r_);
}

// The line after the header line: the date of each round column, for the round-robin and PairTwo
// kinds of file.
void Run::roundDates(std::string_view line) {
    // kind_ is the header's second column; a blank or non-digit there skips the whole date check.
    auto kind = readNumber(kind_);
    if (!kind) {
        both(t("Code de type de fichier NON VALIDE dans l'entête: dates des colonnes non vérifiées",
               "Code bestandstype NIET CORRECT in de hoofding: datums van de kolommen niet gecontroleerd"));
        return;
    }
    // Kinds 3 and above are not date-checked, and no blank line is added to the report for them.
    if (*kind >= 3) return;
    for (long p = 1; p <= c_; ++p) {
        // Each round column is 8 bytes wide and its date is written year, month, day in two digits
        // each: for column 1 the year is at 51-52, the month at 53-54 and the day at 55-56.
        const size_t base = static_cast<size_t>(8 * p);
        auto date = readDate(cols(line, base + 47, 2), cols(line, base + 45, 2), cols(line, base + 43, 2), o_.today);
        const std::string col = std::to_string(p);
        if (!date) {
            both(t("Date NON VALIDE à la colonne ", "Datum bestaat niet: kolom ") + col);
            both(t("Date n'existe pas: colonne ", "Datum bestaat niet: kolom ") + col);
            continue;
        }
        // More than 365 days before today, or after today, is flagged, while the date itself is
        // still accepted.
        if (o_.today.julianDay() - date->julianDay() > 365)
            both(t("Date partie < date traitement - 1 an: colonne ", "Datum partij < datum verwerking - 1 jaar: kolom ") + col);
        if (*date > o_.today)
            both(t("Date partie > date traitement: colonne ", "Datum partij > datum verwerking: kolom ") + col);
    }
    reportOnly("");
}

void Run::headerLine(std::string_view line) {
    position_ = -2;
    // Header layout: column 2 kind, 3 origin, 4-6 player line count, 7-8 column count, 9-16 start
    // date and 17-24 end date as yyyymmdd, then the totals from column 25.
    kind_ = std::string(cols(line, 2, 1));
    origin_ = std::string(cols(line, 3, 1));
    if (auto n = readNumber(cols(line, 4, 3))) {
        n_ = *n;
    } else {
        both(t("Nombre de lignes indiquées dans entête NON VALIDE", "Het aantal lijnen vermeld in de hoofding NIET CORRECT"));
    }
    if (auto c = readNumber(cols(line, 7, 2))) {
        c_ = *c;
    } else {
        both(t("Nombre de colonnes indiquées dans entête NON VALIDE", "Het aantal koloms vermeld in de hoofding NIET CORRECT"));
    }
    // At most one message, at the first missing or non-digit column in 9-24; the dates are still
    // parsed after it.
    for (size_t i = 9; i <= 24; ++i) {
        std::string_view ch = cols(line, i, 1);
        if (ch.empty() || ch[0] < '0' || ch[0] > '9') {
            both(t("Caractère(s) NON VALIDES dans date de début et/ou date de fin",
                   "Caractère(s) NIET CORRECT in begindatum toernooi / einddatum toernooi"));
            break;
        }
    }
    auto checkDate = [&](size_t from, const char* doubtfulFr, const char* doubtfulNl, const char* invalidFr,
                         const char* invalidNl) {
        // Year first in four columns, then month and day; a full four-digit year bypasses the
        // century window in readDate.
        auto date = readDate(cols(line, from + 6, 2), cols(line, from + 4, 2), cols(line, from, 4), o_.today);
        if (!date) {
            both(t(invalidFr, invalidNl));
        } else if (o_.today.julianDay() - date->julianDay() > 365 || *date > o_.today) {
            both(t(doubtfulFr, doubtfulNl));
        }
    };
    checkDate(9, "Date début de tournoi ???", "Begindatum toernooi ???", "Date de début de tournoi NON VALIDE",
              "Begindatum toernooi NIET CORRECT");
    checkDate(17, "Date fin de tournoi ???", "Einddatum toernooi ???", "Date de fin de tournoi NON VALIDE",
              "Einddatum toernooi NIET CORRECT");

    // find gives a 0-based index, so 24 is column 25, right after the end date; a '+' anywhere
    // else marks the line as edited by hand.
    const size_t plus = line.find('+');
    if (plus != std::string_view::npos && plus != 24) both(t("Ligne d'entête falcifiée", "Hoofdingslijn is manueel aangepast"));
    // Without totals the line must stop right after the end date.
    if (plus == std::string_view::npos && line.size() != 24)
        both(t("Longueur ligne d'entête <> 24", "Lengte van de hoofdingslijn <> 24"));

    // Result totals "+W=D-L": each part runs to the next sign or to the end of the line.
    const size_t equals = line.find('='), minus = line.find('-');
    // An absent sign gives 0; a sign placed after the next one (end <= sign) or text that is not a
    // number gives nullopt. For "+12=4-12" the parts read 12, 4 and 12.
    auto part = [&](size_t sign, size_t next) -> std::optional<long> {
        if (sign == std::string_view::npos) return 0;
        const size_t end = next == std::string_view::npos ? line.size() : next;
        if (end <= sign) return std::nullopt;
        return readNumber(line.substr(sign + 1, end - sign - 1));
    };
    auto losses = part(minus, std::string_view::npos);
    auto draws = part(equals, minus);
    auto wins = part(plus, equals);
    // Unreadable parts are stored as 0, with the message below.
    winsHeader_ = wins.value_or(0);
    drawsHeader_ = draws.value_or(0);
    lossesHeader_ = losses.value_or(0);
    if (!wins || !draws || !losses)
        both(t("Totaux des résultats NON VALIDES dans l'entête", "Totalen van de uitslagen NIET CORRECT in de hoofding"));
}

void Run::storeRow(std::string_view line) {
    PlayerRow row;
    // Player line layout: 5-29 name, 31-35 matricule, 37-39 club, 41-43 nationality, 45-48 rating.
    row.name = trimmed(cols(line, 5, 25));
    row.matricule = std::string(cols(line, 31, 5));
    row.club = std::string(cols(line, 37, 3));
    row.nationality = std::string(cols(line, 41, 3));
    row.rating = std::string(cols(line, 45, 4));
    // For column p, the opponent is the 3 bytes at 8p+42 and the result the byte at 8p+48, i.e.
    // 50-52 and 56 for column 1; a short line gives an empty opponent and a zero result byte,
    // which counts as nothing.
    for (long p = 1; p <= c_; ++p) {
        const size_t base = static_cast<size_t>(8 * p);
        std::string_view result = cols(line, base + 48, 1);
        row.columns.emplace_back(std::string(cols(line, base + 42, 3)), result.empty() ? '\0' : result[0]);
    }
    const auto index = static_cast<size_t>(position_);
    // position_ only grows between header lines, so resizing to it keeps rows_[position_ - 1] in
    // range; a restarted header overwrites earlier rows.
    if (rows_.size() < index) rows_.resize(index);
    rows_[index - 1] = std::move(row);
}

void Run::checkPlayers() {
    // The n_ bound matters when a later header announced fewer lines than an earlier one had
    // stored.
    for (long n = 1; n <= n_ && static_cast<size_t>(n) <= rows_.size(); ++n) {
        if (!rows_[static_cast<size_t>(n - 1)]) continue;
        try {
            checkPlayer(static_cast<int>(n), *rows_[static_cast<size_t>(n - 1)]);
        } catch (const std::exception& e) {
            // The federation player file failed under us: the lines written so far stay, the
            // counts are left out.
            both(t("Erreur de lecture du fichier PLAYER: ", "Leesfout in het bestand PLAYER: ") + e.what());
            // Zeroed and checkTotals skipped, so a partial count is never compared with the
            // header.
            r_.wins = r_.draws = r_.losses = 0;
            return;
        }
    }
    checkTotals();
}

void Run::checkPlayer(int n, const PlayerRow& row) {
    const std::string prefix = t("Joueur n° ", "Speler nr. ") + std::to_string(n);
    const std::string mat = utf8(row.matricule), name = utf8(row.name);
    const std::string matLabel = t(" - Matricule: ", " - Stamnr.: ");
    // A blank or "***" nationality counts as Belgian, like BEL.
    const bool belgian = row.nationality == "BEL" || row.nationality == "   " || row.nationality == "***";
    // A foreign player may go without a matricule (blank or 0) but must then give a 4-character
    // rating and a name; the rating test only looks at the trimmed length.
    if (!belgian && (row.matricule == "    0" || row.matricule == "     ")) {
        both(prefix + t(" - Matricule: 0", " - Stamnr.: 0") + " - " + name + " - " +
             t("Nationalité <> de 'BEL', '   ', '***' --> ETRANGER)",
               "Nationaliteit <> 'BEL', '   ', '***' --> VREEMDELING)"));
        if (trimmed(row.rating).size() < 4) both("--> ELO douteux < 1000 - obligatoire pour joueur étranger!!!");
        if (row.name.empty()) both("--> NOM Pr pas mentionné - obligatoire pour joueur étranger!!!");
    } else if (row.matricule == "     ") {
        both(prefix + matLabel + mat + " - " + t("PAS DE MATRICULE", "GEEN STAMNR.") + " - " + name);
    } else if (auto number = readNumber(row.matricule); !number) {
        both(prefix + matLabel + mat + " - " + t("MATRICULE NON VALIDE", "STAMNR. NIET CORRECT") + " - " + name);
    } else if (!players_.seekExact(dbase::Value::number(static_cast<double>(*number)))) {
        both(prefix + matLabel + mat + " - " + t("ABSENT de PLAYER", "PLAYER is AFWEZIG") + " - " + name);
    } else {
        const std::string fileName = players_.field("NOM_PRENOM").textOr();
        const dbase::Value clubValue = players_.field("CLUB");
        // A non-numeric club field gives an empty club, which then differs from any club written
        // in the line.
        const std::string club = clubValue.isNumber() ? std::to_string(clubValue.integerOr()) : std::string();
        // The file's name is turned back into Windows-1252 so both names are Soundex-coded from
        // bytes of the same encoding.
        if (!namesResemble(dbase::utf8ToCp1252(fileName), row.name))
            both(prefix + matLabel + mat + " - " + t("DISCORDANCE NOM / MATRICULE", "ONENIGHEID NOM / STAMNR") + " - " +
                 name + " - " + fileName + " - Club: " + club);
        if (players_.field("SUPPRESS").logicalOr(false))
            both(prefix + matLabel + mat + " - " +
                 t("NON AFFILIE dans PLAYER", "SPELER is NIET AANGESLOTEN volgens PLAYER") + " - " + name +
                 " - Club: " + club);
        // The club is not compared when the line leaves it blank or the header's origin column is
        // 5.
        if (club != row.club && row.club != "   " && origin_ != "5")
            both(prefix + matLabel + mat + " - " + t("DISCORDANCE CLUB", "ONENIGHEID CLUB") + " - " + name + " - Club " +
                 utf8(row.club) + " - " + club);
    }

    for (size_t p = 1; p <= row.columns.size(); ++p) {
        const auto& [opponent, result] = row.columns[p - 1];
        // Results are counted for every checked row, whatever its matricule outcome: 1 a win, 0 a
        // loss, 5 a draw, any other byte nothing.
        if (result == '1') ++r_.wins;
        else if (result == '0') ++r_.losses;
        else if (result == '5') ++r_.draws;
        const std::string col = std::to_string(p);
        // An opponent number above the announced player count is flagged; "  -" and blanks mean no
        // opponent.
        if (auto number = readNumber(opponent)) {
            if (*number > n_) both(prefix + t(" - N° adversaire > max colonne ", " - Nr. tegenstander > max kolom ") + col);
        } else if (opponent != "  -" && opponent != "   ") {
            both(prefix + t(" - N° adversaire  - colonne ", " - Nr. tegenstander  -kolom ") + col +
                 t(" NON VALIDE ", " NIET CORRECT "));
        }
    }
}

void Run::checkTotals() {
    const std::string w = std::to_string(r_.wins), d = std::to_string(r_.draws), l = std::to_string(r_.losses);
    if (winsHeader_ > 0 && winsHeader_ != r_.wins)
        both(t("Nombre de victoires comptablisé (", "Aantal te verwerken overwinningen (") + w +
             t(") différent du nombre indiqué dans entête (", ") verschilt van het aantal in de hoofding (") +
             std::to_string(winsHeader_) + ")");
    if (drawsHeader_ > 0 && drawsHeader_ != r_.draws)
        both(t("Nombre de nulles comptablisées   (", "Aantal te verwerken remises verschilt (") + d +
             t(") différent du nombre indiqué dans entête (", ") verschilt van het aantal in de hoofding (") +
             std::to_string(drawsHeader_) + ")");
    if (winsHeader_ > 0 && lossesHeader_ != r_.losses)
        both(t("Nombre de pertes comptablisées (", "Aantal te verwerken verliespartijen (") + l +
             t(") différent du nombre indiqué dans entête (", ") van het aantal in de hoofding (") +
             std::to_string(lossesHeader_) + ")");
    // A draw appears on both players' lines, so the total must be even; likewise each win has its
    // loss on the opponent's line.
    if (r_.draws % 2 != 0) both(t("Nombre de nulles impair", "Aantal remises is oneven"));
    if (r_.wins != r_.losses) both(t("Nombre de victoires <> nombre de pertes", "Aantal overwinningen <> aantal verliespartijen"));
}

}  // namespace

// ---------------------------------------------------------------------------------------------

std::string soundex(std::string_view name) {
    // An empty name returns at once, so it has no code at all rather than a padded one.
    if (name.empty()) return {};
    auto digit = [](char ch) -> int {  // -1: H and W, which keep the digit before
        switch (ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch) {
            case 'B': case 'F': case 'P': case 'V': return 1;
            case 'C': case 'G': case 'J': case 'K': case 'Q': case 'S': case 'X': case 'Z': return 2;
            case 'D': case 'T': return 3;
            case 'L': return 4;
            case 'M': case 'N': return 5;
            case 'R': return 6;
            case 'H': case 'W': return -1;
            default: return 0;
        }
    };
    std::string code(1, name[0] >= 'a' && name[0] <= 'z' ? static_cast<char>(name[0] - 'a' + 'A') : name[0]);
    // The first letter's own digit seeds the run, so a following letter of the same group adds
    // nothing: Pfister gives P236, not P123.
    int before = std::max(digit(name[0]), 0);
    for (size_t i = 1; i < name.size() && code.size() < 4; ++i) {
        const int d = digit(name[i]);
        // H and W are skipped without touching `before`, so letters of one group on both sides of
        // them count once: Ashcraft gives A261.
        if (d < 0) continue;
        if (d > 0 && d != before) code.push_back(static_cast<char>('0' + d));
        // Any other letter sets `before` to 0, so the same digit after it is added again: Tymczak
        // gives T522.
        before = d;
    }
    // Shorter codes are padded; the loop stops at 4, so no code is longer.
    code.resize(4, '0');
    return code;
}

ResultsFileVerifier::ResultsFileVerifier(std::filesystem::path dataRoot) : root_(std::move(dataRoot)) {}

std::filesystem::path ResultsFileVerifier::reportPath() const { return dbase::resolvePath(root_, kReportFileName); }

void ResultsFileVerifier::clearReport() const {
    std::error_code ec;
    std::filesystem::remove(reportPath(), ec);
}

void ResultsFileVerifier::appendReport(const std::vector<std::string>& lines) const {
    const auto file = reportPath();
    std::string bytes;
    std::error_code ec;
    // An error while checking existence counts as absence, and the file is then written with only
    // the new lines.
    if (std::filesystem::exists(file, ec)) {
        std::ifstream in(file, std::ios::binary);
        if (!in) throw std::runtime_error("Impossible de lire le fichier \"" + file.string() + "\"");
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        if (in.bad()) throw std::runtime_error("Impossible de lire le fichier \"" + file.string() + "\"");
    }
    for (const auto& line : lines) {
        bytes += dbase::utf8ToCp1252(line);
        bytes += "\r\n";
    }
    // The earlier content and the new lines are written in one go, so each call rereads and
    // rewrites the whole file.
    shell::writeFileAtomically(file, bytes);
}

VerifyResult ResultsFileVerifier::verify(std::string_view bytes, const std::string& fileName,
                                         const VerifyOptions& options) const {
    VerifyResult refused;
    refused.refused = true;

    std::shared_ptr<dbase::Table> table;
    std::unique_ptr<dbase::Dataset> players;
    // The player table is opened before the bytes are looked at, so an unreadable player file
    // refuses even a well-formed file.
    try {
        dbase::OpenOptions open;
        open.readOnly = true;
        table = dbase::Table::open(dbase::resolvePath(root_, kPlayerFile), open);
        players = std::make_unique<dbase::Dataset>(table);
        players->setTag("MATRICULE");
    } catch (const std::exception& e) {
        refused.refusal = e.what();
        return refused;
    }

    // The first line must end with CR LF; a file without a line feed, or starting with one, is
    // refused the same way.
    const size_t lf = bytes.find('\n');
    // lf == 0 is tested first, so bytes[lf - 1] never reads before the start.
    if (lf == std::string_view::npos || lf == 0 || bytes[lf - 1] != '\r') {
        refused.refusal = "Fin de ligne <> \"0D0A\"\n\nConversion UNIX/MAC vers DOS à faire avec UltraEdit";
        return refused;
    }

    Run run(options, *players);
    return run.go(bytes, fileName);
}

VerifyResult ResultsFileVerifier::verifyFile(const std::filesystem::path& file, const VerifyOptions& options) const {
    std::string bytes;
    std::ifstream in(file, std::ios::binary);
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), {});
    std::error_code ec;
    // A failed open or read, or a path that is not a regular file, refuses the run with a message
    // in the chosen language (1 Dutch, any other value French).
    if (!in || in.bad() || !std::filesystem::is_regular_file(file, ec)) {
        VerifyResult r;
        r.refused = true;
        r.refusal = (options.language == 1 ? "Kan het bestand niet lezen: " : "Impossible de lire le fichier ") +
                    file.string();
        return r;
    }
    VerifyResult r = verify(bytes, file.string(), options);
    if (r.refused) return r;
    // The result is returned even when appending fails; the caller finds the message in
    // reportError.
    try {
        appendReport(r.report);
    } catch (const std::exception& e) {
        r.reportError = e.what();
    }
    return r;
}

}  // namespace verification
