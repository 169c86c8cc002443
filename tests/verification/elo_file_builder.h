#pragma once
// Builds small ELO results files and a federation player file for the verifier's tests.
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dbase/layouts.h"
#include "dbase/table.h"
#include "verification/results_file_verifier.h"

namespace verification::testing {

inline const dbase::Date kToday{2024, 6, 15};

inline std::string padLeft(const std::string& s, size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}
inline std::string padRight(const std::string& s, size_t width) {
    std::string r = s.substr(0, width);
    return r + std::string(width - r.size(), ' ');
}
inline std::string yymmdd(const dbase::Date& d) { return d.toDbf().substr(2); }

// One game column of a player line: blank, opponent (3), blank, colour, blank, result.
struct Column {
    std::string opponent;  // as written, 3 characters
    char colour;
    char result;
};

struct PlayerLine {
    PlayerLine(int n, std::string name_, std::string mat, std::string club_, std::string nat, std::string elo,
               std::vector<Column> cols, std::string tail_ = {})
        : number(n), name(std::move(name_)), matricule(std::move(mat)), club(std::move(club_)),
          nationality(std::move(nat)), rating(std::move(elo)), columns(std::move(cols)), tail(std::move(tail_)) {}

    int number;
    std::string name;
    std::string matricule;    // 5 characters as written
    std::string club;         // 3
    std::string nationality;  // 3
    std::string rating;       // 4
    std::vector<Column> columns;
    std::string tail;  // what follows the columns (the games register's NUL, date and tournament)

    std::string text() const {
        std::string s = padLeft(std::to_string(number), 3) + " " + padRight(name, 25) + " " + matricule + " " + club +
                        " " + nationality + " " + rating;
        for (const auto& c : columns) s += " " + c.opponent + " " + c.colour + " " + c.result;
        return s + tail;
    }
};

// A round-robin file of the program (kind 1) with four players and three rounds in March 2024:
// W = 4, D = 4, L = 4, six games, nothing to report.
struct EloFile {
    std::vector<std::string> preamble{"Tournoi(s) :", "   Championnat du club (CC2024)", "Club : 601 CREC - Cercle d'\xE9" "checs"};  // Windows-1252
    char kind = '1';
    char origin = '1';
    std::string count = "  4";
    std::string columns = " 3";
    std::string start = "20240301";
    std::string end = "20240315";
    std::string totals = "+4=4-4";
    std::vector<std::string> roundDates{"240301", "240308", "240315"};
    std::string headingText;  // when set, replaces the heading line
    std::vector<PlayerLine> players{
        {1, "DUPONT JEAN", "12345", "601", "   ", "1850", {{"  4", 'B', '1'}, {"  2", 'B', '5'}, {"  3", 'N', '0'}}},
        {2, "MARTIN PAUL", "23456", "601", "   ", "1720", {{"  3", 'B', '5'}, {"  1", 'N', '5'}, {"  4", 'B', '1'}}},
        {3, "JANSSENS PIET", "34567", "201", "   ", "1600", {{"  2", 'N', '5'}, {"  4", 'N', '0'}, {"  1", 'B', '1'}}},
        {4, "PEETERS AN", "45678", "201", "   ", "1500", {{"  1", 'N', '0'}, {"  3", 'B', '1'}, {"  2", 'N', '0'}}},
    };
    bool withHeader = true;
    int emptyLineAfter = 0;  // when above 0, an empty line follows that many player lines
    std::string lineEnd = "\r\n";

    std::string header() const { return std::string(1, '\0') + kind + origin + count + columns + start + end + totals; }
    std::string heading() const {
        if (!headingText.empty()) return headingText;
        std::string s = " N\xB0 Nom                       Matr. Clb Nat  ELO";
        for (const auto& d : roundDates) s += "  " + d;
        return s;
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> l = preamble;
        if (withHeader) l.push_back(header());
        l.push_back(heading());
        for (size_t i = 0; i < players.size(); ++i) {
            l.push_back(players[i].text());
            if (static_cast<int>(i) + 1 == emptyLineAfter) l.push_back("");
        }
        return l;
    }
    std::string bytes() const {
        std::string s;
        for (const auto& line : lines()) s += line + lineEnd;
        return s;
    }
};

struct FederationPlayer {
    int matricule;
    std::string name;
    int club;
    bool suppressed = false;
};

inline std::vector<FederationPlayer> defaultFederationPlayers() {
    return {{12345, "DUPONT JEAN", 601}, {23456, "MARTIN PAUL", 601}, {34567, "JANSSENS PIET", 201},
            {45678, "PEETERS AN", 201},  {67890, "WOUTERS LIES", 601, true}};
}

// VERU\PLAYER.DBF under `root`, with its MATRICULE tag.
inline void createPlayerFile(const std::filesystem::path& root,
                             const std::vector<FederationPlayer>& players = defaultFederationPlayers()) {
    std::filesystem::create_directories(root / "VERU");
    const auto& l = dbase::layouts::federationPlayers();
    auto t = dbase::Table::create(root / "VERU" / "PLAYER.DBF", l.fields, l.tags);
    for (const auto& p : players) {
        auto r = t->newRecord();
        r.set("MATRICULE", dbase::Value::number(p.matricule));
        r.set("NOM_PRENOM", dbase::Value::text(p.name));
        r.set("CLUB", dbase::Value::number(p.club));
        r.set("SUPPRESS", dbase::Value::logical(p.suppressed));
        t->append(r);
    }
}

// The findings of a run: the on-screen lines between the file name and the summary.
inline std::vector<std::string> findings(const VerifyResult& r) {
    if (r.screen.size() < 5) return {"<short report>"};
    return {r.screen.begin() + 2, r.screen.end() - 3};
}

}  // namespace verification::testing
