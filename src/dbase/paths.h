#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace dbase {

// Resolves a relative name written the Windows way ("Datas\Part24L.DBF", "GRIDS\04C312BG.DBF")
// against the data root: backslashes become folder separators and every component is matched
// case-insensitively against what exists. Components that do not exist keep their spelling.
std::filesystem::path resolvePath(const std::filesystem::path& root, std::string_view relative);
// The same for a path already joined: each component that does not exist as spelled is looked up
// case-insensitively in its parent folder.
std::filesystem::path resolveExisting(const std::filesystem::path& path);
// The file beside `path` with another extension (".DBT", ".MDX"), found case-insensitively; when
// none exists, the extension takes the case of path's own extension.
std::filesystem::path siblingWithExtension(const std::filesystem::path& path, std::string_view upperExtension);
// True when `name` is a plain file name (no folder part, no "..", no separator of either kind),
// so that a name built from data cannot leave its folder.
bool isPlainFileName(std::string_view name);

}  // namespace dbase
