/*
 * Turns one set of games criteria into two matching forms: a dbase::Filter for the engine and a
 * readable expression text. Each criterion that is set adds one condition, and all the conditions
 * are joined by AND. The two methods must stay in step when a criterion is added. empty() is
 * defined through text().
 */
#include "games_filter.h"

#include <cstdio>
#include <vector>

namespace games {
using dbase::Filter;
using dbase::Value;

namespace {
std::string ddmmyyyy(const dbase::Date& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
    return buf;
}
bool digitsOnly(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// When `yes` is false this negates isTrue rather than testing equality with false. The text form
// spells out the same case as "Not(x) or x = Null".
Filter flag(const char* field, bool yes) { return yes ? Filter::isTrue(field) : !Filter::isTrue(field); }
}  // namespace

bool GamesFilter::empty() const { return text().empty(); }

Filter GamesFilter::toFilter() const {
    Filter f;
    if (date) f = f && Filter::eq("DATE", Value::date(*date));
    if (tournament) f = f && Filter::eq("TOURNOI", Value::text(*tournament));
    if (division) f = f && Filter::eq("DIVISION", Value::number(*division));
    if (series) f = f && Filter::eq("SERIE", Value::text(*series));
    if (round) f = f && Filter::eq("RONDE", Value::number(*round));
    if (appar) f = f && Filter::eq("APPAR", Value::number(*appar));
    if (board) f = f && Filter::eq("TABLEAU", Value::number(*board));
    // The player number counts only when it is all digits and at least one colour is chosen, which
    // also keeps std::stod from throwing. With both colours the player may be on either side.
    if (digitsOnly(matricule) && (white || black)) {
        Value m = Value::number(std::stod(matricule));
        if (white && black) f = f && (Filter::eq("MAT_B", m) || Filter::eq("MAT_N", m));
        else f = f && Filter::eq(white ? "MAT_B" : "MAT_N", m);
    }
    if (gameCode) f = f && Filter::eq("FORMULAIRE", Value::text(std::string(1, *gameCode)));
    if (sending) f = f && flag("SENDING", *sending);
    if (rated) f = f && flag("ELO", *rated);
    if (sentFide) f = f && flag("SENDFIDE", *sentFide);
    return f;
}

std::string GamesFilter::text() const {
    std::vector<std::string> terms;
    if (date) terms.push_back("(Date = '" + ddmmyyyy(*date) + "')");
    if (tournament) terms.push_back(" (Tournoi = '" + *tournament + "')");
    if (division) terms.push_back(" (Division = " + std::to_string(*division) + ")");
    if (series) terms.push_back(" (Serie = '" + *series + "')");
    if (round) terms.push_back(" (Ronde = " + std::to_string(*round) + ")");
    if (appar) terms.push_back(" (Appar = " + std::to_string(*appar) + ")");
    if (board) terms.push_back(" (Tableau = " + std::to_string(*board) + ")");
    // The same guards as in toFilter apply here, so a number with neither colour chosen appears in
    // neither form.
    if (digitsOnly(matricule)) {
        if (white && black) terms.push_back(" ((MAT_B = " + matricule + ") OR (MAT_N = " + matricule + "))");
        else if (white) terms.push_back(" (MAT_B = " + matricule + ")");
        else if (black) terms.push_back(" (MAT_N = " + matricule + ")");
    }
    if (gameCode) terms.push_back(" (Formulaire = '" + std::string(1, *gameCode) + "')");
    auto flagText = [&](const std::optional<bool>& v, const char* name) {
        if (!v) return;
        std::string n = name;
        terms.push_back(*v ? " ((" + n + ") and (" + n + " <> Null))" : " ((Not(" + n + ")) or (" + n + " = Null))");
    };
    flagText(sending, "Sending");
    flagText(rated, "ELO");
    flagText(sentFide, "SendFIDE");
    std::string out;
    // Only the date term lacks a leading space, so each join reads " AND (...)". When no date is
    // set, the text starts with a blank.
    for (size_t i = 0; i < terms.size(); ++i) out += (i ? " AND" : "") + terms[i];
    return out;
}

}  // namespace games
