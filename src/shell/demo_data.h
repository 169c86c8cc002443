#pragma once
#include <filesystem>
#include <vector>

namespace shell {

// The data root's folders, as the program spells them.
const std::vector<const char*>& dataRootFolders();

struct DemoOptions {
    int players = 3000;
    int clubNumber = 601;  // the demo club, one of the directory's clubs
};

// Builds a demo data root in `dir` (created; it must not exist or be empty): the folder tree, a
// complete club record, a synthetic federation player file with its index and the club directory.
// Deterministic: the same options give the same files. Throws std::runtime_error on failure.
void makeDemoDataRoot(const std::filesystem::path& dir, const DemoOptions& options = {});

}  // namespace shell
