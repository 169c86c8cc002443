/*
 * Generates benchmark rows from a row number alone, so every run and the sqlite3 reference see the
 * same data: fideRow derives each field from one 32-bit hash of the number, and writeFideTable
 * bulk-loads rows 0..rows-1 of that sequence into a new dBase table.
 */
#pragma once
// Deterministic FIDE-like rows shared by the benchmarks and their sqlite3 reference.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "dbase/table.h"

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
    // The product wraps modulo 2^32, and each field below reads a different bit slice of h. For i
    // = 0, h is 0 and the row is id 100000, "Peeters 0, Jan", BEL, Elo 1000, born 1930-01-01.
    uint32_t h = i * 2654435761u;
    FideRow r;
    // Ids run from 100000 to 900099999, inside N(10), and their last digit is always i % 10.
    r.id = 100000 + static_cast<int64_t>(h % 90000000u) * 10 + i % 10;
    r.name = std::string(surnames[h % 24]) + " " + std::to_string(i % 977) + ", " + firsts[(h >> 8) % 10];
    r.country = countries[(h >> 12) % 12];
    r.elo = 1000 + static_cast<int>((h >> 4) % 1800);
    r.year = 1930 + static_cast<int>((h >> 16) % 85);
    r.month = 1 + static_cast<int>((h >> 3) % 12);
    // Days stop at 28 so that any month gives a valid date; Elo stays in 1000..2799 and names in
    // at most 20 bytes, within N(4) and C(32).
    r.day = 1 + static_cast<int>((h >> 7) % 28);
    return r;
}

// Bulk-loads rows 0..rows-1 into a new table (ID_NUMBER N(10), NAME C(32), COUNTRY C(3), ELO N(4),
// BIRTH D): no per-row sync, one flush at the end.
inline void writeFideTable(const std::filesystem::path& path, uint32_t rows) {
    dbase::CreateOptions co;
    co.syncWrites = false;
    auto t = dbase::Table::create(path, {dbase::FieldDef::numeric("ID_NUMBER", 10), dbase::FieldDef::character("NAME", 32),
                                         dbase::FieldDef::character("COUNTRY", 3), dbase::FieldDef::numeric("ELO", 4),
                                         dbase::FieldDef::date("BIRTH")},
                                  {}, co);
    // One record buffer is reused: all five fields are set on every pass, so no value carries over
    // from the previous row.
    dbase::Record rec = t->newRecord();
    for (uint32_t i = 0; i < rows; ++i) {
        auto r = fideRow(i);
        rec.set(0, dbase::Value::number(static_cast<double>(r.id)));
        rec.set(1, dbase::Value::text(r.name));
        rec.set(2, dbase::Value::text(r.country));
        rec.set(3, dbase::Value::number(r.elo));
        rec.set(4, dbase::Value::date({r.year, r.month, r.day}));
        t->append(rec);
    }
    t->flush();
}

}  // namespace bench
