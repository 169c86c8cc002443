#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "shell/user_dialogs.h"

namespace shell {

// The engine's own settings file: the alias list and the dBase driver settings the tables need.
//
//   [ALIASES]
//   Gambetto = STANDARD
//   [DRIVERS\DBASE\INIT]
//   LANGDRIVER = DB850FR0
//   [DRIVERS\DBASE\TABLE CREATE]
//   LEVEL = 4
//   MDX BLOCK SIZE = 1024
//   MEMO FILE BLOCK SIZE = 1024
struct EngineSettings {
    std::vector<std::pair<std::string, std::string>> aliases;   // name, type
    std::map<std::string, std::map<std::string, std::string>> values;  // section -> name -> value

    static EngineSettings defaults();
    static EngineSettings parse(const std::string& text);  // throws std::runtime_error on a broken line
    std::string format() const;

    // The aliases listed as "name - type".
    std::vector<std::string> aliasList() const;
    // A setting by path ("\DRIVERS\DBASE\INIT\") and name; empty when absent.
    std::string value(const std::string& path, const std::string& name) const;
};

// The folder of the settings file: $GAMBETTO_CONFIG_DIR when set, else $XDG_CONFIG_HOME/gambetto,
// else ~/.config/gambetto.
std::filesystem::path defaultConfigDir();
inline constexpr const char* kEngineSettingsFile = "engine.cfg";

// Reads the settings file of `configDir`, writing it with the right values first when it is
// missing. Throws std::runtime_error when the file exists but cannot be read or parsed.
EngineSettings loadEngineSettings(const std::filesystem::path& configDir);

// The four start-up checks, in order. Returns true when the program may go on; otherwise the
// failing check's message has been shown and the program ends.
bool checkEngineSettings(const EngineSettings& settings, UserDialogs& dialogs);

// Loads (or creates) the file and runs the checks. A file that cannot be read or parsed is shown
// as an error naming the file, and ends the start like a failed check.
bool checkEngineConfiguration(const std::filesystem::path& configDir, UserDialogs& dialogs);

// The four messages, as the engine checks show them.
extern const char* const kMsgAliasMissing;
extern const char* const kMsgLangDriver;
extern const char* const kMsgLevel;
extern const char* const kMsgBlockSizes;

}  // namespace shell
