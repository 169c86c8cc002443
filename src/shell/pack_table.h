#pragma once
#include <memory>

#include "dbase/table.h"

namespace shell {

// The pack buttons' work: closes the table, reopens it exclusive, removes the deleted rows and
// rebuilds its indexes; the table stays open, exclusive. Raises std::runtime_error with
// "Table must be opened to pack" when `table` is not open. When the exclusive open is refused
// (another user has the table open) the table is opened again as it was and the engine's error
// is raised.
void PackTable(std::unique_ptr<dbase::Table>& table);

}  // namespace shell
