/*
 * Joins names to the data root. resolveIn refuses names that could leave the root and then lets
 * dbase::resolvePath map them to disk; findIn adds a test that the result exists.
 */
#include "shell/paths.h"

#include <stdexcept>
#include <string>

#include "dbase/paths.h"

namespace shell {

namespace {

// A name of the system's own making stays under the root: no absolute name, no "..", no drive.
void checkRelative(std::string_view relative) {
    if (!relative.empty() && (relative[0] == '\\' || relative[0] == '/'))
        throw std::invalid_argument("absolute name: " + std::string(relative));
    size_t start = 0;
    while (start <= relative.size()) {
        // Both separators split parts, so "VERU/../x" fails at its second part; a ':' anywhere in
        // a part, as in "C:", is also refused.
        size_t end = relative.find_first_of("\\/", start);
        std::string_view part = relative.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part == ".." || part.find(':') != std::string_view::npos)
            throw std::invalid_argument("name outside its folder: " + std::string(relative));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

}  // namespace

std::filesystem::path resolveIn(const std::filesystem::path& root, std::string_view relative) {
    checkRelative(relative);
    return dbase::resolvePath(root, relative);
}

std::optional<std::filesystem::path> findIn(const std::filesystem::path& root, std::string_view relative) {
    auto p = resolveIn(root, relative);
    std::error_code ec;
    // An error from exists counts as not found.
    if (!std::filesystem::exists(p, ec)) return std::nullopt;
    return p;
}

}  // namespace shell
