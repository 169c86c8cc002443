#pragma once
#include <filesystem>
#include <vector>

#include "dbase/value.h"

namespace shell {

// The data root's folders, as the program spells them.
const std::vector<const char*>& dataRootFolders();

struct DemoOptions {
    int players = 3000;
    int clubNumber = 601;  // the demo club, one of the directory's clubs
    // Every date of the demo is placed relative to this day (the command line passes its today),
    // so that the demo's tournaments are recent and its results files pass the verifier.
    dbase::Date today{2025, 6, 30};
};

// Builds a demo data root in `dir` (created; it must not exist or be empty): the folder tree, a
// complete club record, a synthetic federation player file with its index and the club directory.
// Deterministic: the same options give the same files. Throws std::runtime_error on failure.
// The subsystems add their own demo tables afterwards (see the make-demo command's steps).
void makeDemoDataRoot(const std::filesystem::path& dir, const DemoOptions& options = {});

}  // namespace shell
