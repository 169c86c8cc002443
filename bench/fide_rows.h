#pragma once
// Deterministic FIDE-like rows shared by the benchmarks and their sqlite3 reference.
#include <cstdint>
#include <cstdio>
#include <string>

namespace bench {

struct FideRow {
    int64_t id;
    std::string name;
    std::string country;
    int elo;
    int year, month, day;
};

inline FideRow fideRow(uint32_t i) {
    static const char* surnames[] = {"Peeters", "Janssens", "Maes", "Jacobs", "Mertens", "Willems", "Claes", "Goossens",
                                     "Wouters", "De Smet", "Dubois", "Lambert", "Dupont", "Martin", "Simon", "Müller",
                                     "Nowak", "Kowalski", "Ivanov", "García", "Rossi", "Smith", "Jones", "Nguyen"};
    static const char* firsts[] = {"Jan", "Marc", "Luc", "Anna", "Marie", "Pierre", "Sofia", "Emma", "Noah", "Léa"};
    static const char* countries[] = {"BEL", "FRA", "NED", "GER", "POL", "RUS", "ESP", "ITA", "ENG", "USA", "IND", "VIE"};
    uint32_t h = i * 2654435761u;
    FideRow r;
    r.id = 100000 + static_cast<int64_t>(h % 90000000u) * 10 + i % 10;
    r.name = std::string(surnames[h % 24]) + " " + std::to_string(i % 977) + ", " + firsts[(h >> 8) % 10];
    r.country = countries[(h >> 12) % 12];
    r.elo = 1000 + static_cast<int>((h >> 4) % 1800);
    r.year = 1930 + static_cast<int>((h >> 16) % 85);
    r.month = 1 + static_cast<int>((h >> 3) % 12);
    r.day = 1 + static_cast<int>((h >> 7) % 28);
    return r;
}

}  // namespace bench
