#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "field.h"

namespace dbase {

// The layout of one of the system's tables: its fields in file order and the tags of its
// production index.
struct TableLayout {
    std::string relativePath;  // as the program spells it, e.g. "Datas\\Part24L.DBF"; empty for per-tournament tables
    std::vector<FieldDef> fields;
    std::vector<TagDef> tags;
};

namespace layouts {

// Shared tables under Datas.
const TableLayout& tournaments();      // Datas\Tournois.DBF
const TableLayout& games();            // Datas\Part24L.DBF (26 fields, 5 tags)
const TableLayout& invertedGames();    // Datas\PartInve.DBF (work table, no index)
const TableLayout& performance();      // Datas\Perform.DBF (work table, no index)
const TableLayout& clubPlayers();      // Datas\JrClub.DBF
// The federation player file VERU\PLAYER.DBF as the program creates it for demos and tests
// (the federation supplies the real one; the program addresses its fields by name).
const TableLayout& federationPlayers();
// Grid tables of a round-robin tournament: GRIDS\<ID>G.DBF, GRIDS\<ID>T.DBF and GRIDS\<ID>A.DBF.
const TableLayout& grid();             // also the sorted copy
const TableLayout& pairingSchedule();

// Relative paths of the grid tables of a tournament identifier.
std::string gridPath(std::string_view id);
std::string sortedGridPath(std::string_view id);
std::string pairingSchedulePath(std::string_view id);

// The system table at this relative path (compared case-insensitively, either slash), if any.
// Grid tables are recognised by their folder and suffix letter.
std::optional<TableLayout> forRelativePath(std::string_view relativePath);

}  // namespace layouts
}  // namespace dbase
