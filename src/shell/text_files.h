#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace shell {

// Reads a text file the system receives or keeps (Windows-1252, or UTF-8 when the bytes prove it)
// as UTF-8 lines, without their CR LF / LF ends. nullopt when the file cannot be read.
std::optional<std::vector<std::string>> readTextLines(const std::filesystem::path& file);

// Writes bytes to `file` through a temporary file in the same folder that is flushed to disk and
// renamed over `file` when complete. Throws std::runtime_error naming the file on failure, leaving
// any previous file as it was.
void writeFileAtomically(const std::filesystem::path& file, const std::string& bytes);

}  // namespace shell
