/*
 * Packs a table that the caller owns through a unique_ptr, first reopening it exclusive.
 */
#include "shell/pack_table.h"

#include <stdexcept>

namespace shell {

void PackTable(std::unique_ptr<dbase::Table>& table) {
    if (!table) throw std::runtime_error("Table must be opened to pack");
    // The path and mode are read before reset destroys the table object.
    const auto path = table->path();
    const dbase::OpenOptions previous{table->isExclusive() ? dbase::OpenMode::Exclusive : dbase::OpenMode::Shared,
                                      table->isReadOnly()};
    // Closes the table first so that the program's own handle does not block the exclusive open.
    table.reset();
    try {
        table = dbase::Table::open(path, {dbase::OpenMode::Exclusive, false});
    } catch (...) {
        table = dbase::Table::open(path, previous);
        throw;
    }
    // Stops when the open returned without exclusive access.
    if (!table->isExclusive()) throw std::runtime_error("Table must be opened exclusively to pack");
    table->pack();
}

}  // namespace shell
