#pragma once
#include <optional>
#include <string>

#include "dbase/filter.h"

namespace games {

// The games register's filter as the user sets it: one optional term per check box. Built into a
// typed dbase::Filter (values bound, never parsed) and into the caption text in the register's
// own wording, for display only. The results-file writer and the FIDE report take it as it is.
struct GamesFilter {
    std::optional<dbase::Date> date;
    std::optional<std::string> tournament;
    std::optional<int> division;
    std::optional<std::string> series;
    std::optional<int> round;
    std::optional<int> appar;   // match number 1..6
    std::optional<int> board;
    bool white = false;         // CheckBoxB: the matricule as White
    bool black = false;         // CheckBoxN: the matricule as Black
    std::string matricule;      // digits; an empty box adds no matricule term
    std::optional<char> gameCode;
    std::optional<bool> sending;   // true: sent ("O"/"J"), false: not sent ("N")
    std::optional<bool> rated;     // ELO
    std::optional<bool> sentFide;  // SENDFIDE

    bool empty() const;
    dbase::Filter toFilter() const;
    // "(Date = '31/12/2004') AND (Tournoi = '04C312B')"
    std::string text() const;
};

}  // namespace games
