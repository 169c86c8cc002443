/*
 * Maps paths a user typed, possibly in the wrong letter case, onto files that exist. The path is
 * tried as given first. When it does not exist, each folder or file name in it is matched against
 * the folder's entries, ignoring ASCII case. siblingWithExtension finds a companion file in the
 * same way, and isPlainFileName checks single names.
 */
#include "paths.h"

#include <algorithm>
#include <system_error>

namespace dbase {
namespace fs = std::filesystem;

namespace {
// Only a-z and A-Z are folded, so "ab.DBF" equals "AB.dbf"; any other byte must match exactly.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

fs::path findInFolder(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    fs::path exact = folder / name;
    if (fs::exists(exact, ec)) return exact;
    // An empty folder is listed as "."; when nothing matches or listing fails, the exact path is
    // returned, which does not exist.
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string candidate = it->path().filename().string();
        if (equalsNoCase(candidate, name)) return folder / candidate;
    }
    return exact;
}
}  // namespace

fs::path resolveExisting(const fs::path& path) {
    std::error_code ec;
    if (fs::exists(path, ec)) return path;
    fs::path result;
    bool first = true;
    // The first part (root or first name) is kept as is. Each later part is looked up in the
    // folder resolved so far, so one unmatched folder leaves every later part unmatched too.
    for (const auto& part : path) {
        if (first) {
            result = part;
            first = false;
            continue;
        }
        std::string s = part.string();
        if (s == "." || s == ".." || s.empty()) {
            result /= part;
            continue;
        }
        result = findInFolder(result, s);
    }
    return result;
}

fs::path resolvePath(const fs::path& root, std::string_view relative) {
    std::string rel(relative);
    std::replace(rel.begin(), rel.end(), '\\', '/');
    while (!rel.empty() && rel.front() == '/') rel.erase(0, 1);
    return resolveExisting(root / rel);
}

fs::path siblingWithExtension(const fs::path& path, std::string_view upperExtension) {
    fs::path candidate = path;
    std::string ext(upperExtension);
    std::string own = path.extension().string();
    bool lower = !own.empty() && std::any_of(own.begin(), own.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    // A lowercase letter in the path's own extension lowercases the new one: "t.dbf" with "MDX"
    // tries "t.mdx" first.
    if (lower)
        for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    candidate.replace_extension(ext);
    std::error_code ec;
    if (fs::exists(candidate, ec)) return candidate;
    fs::path parent = path.parent_path();
    std::string stemmed = path.stem().string() + std::string(upperExtension);
    for (fs::directory_iterator it(parent.empty() ? fs::path(".") : parent, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (equalsNoCase(name, stemmed)) return parent / name;
    }
    return candidate;
}

bool isPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // Separators and NUL are refused, so an accepted name is one entry of one folder.
    return name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

}  // namespace dbase
