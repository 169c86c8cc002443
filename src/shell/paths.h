#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

namespace shell {

// Joins a relative name written the system's way ("VERU\PLAYER.DBF") to the data root. Each
// component is matched case-insensitively against what exists on disk; a component that does not
// exist keeps the spelling given. A name that would leave the root (absolute, or "..") is refused
// with std::invalid_argument.
std::filesystem::path resolveIn(const std::filesystem::path& root, std::string_view relative);

// The existing file or folder matching the relative name, case-insensitively; nullopt when none.
std::optional<std::filesystem::path> findIn(const std::filesystem::path& root, std::string_view relative);

}  // namespace shell
