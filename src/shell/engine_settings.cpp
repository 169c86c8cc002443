/*
 * Reads, writes and checks an INI-like settings file for the dBase engine. EngineSettings keeps
 * aliases in file order and the other sections in a map of maps. parse and format convert to and
 * from that text, and value looks a setting up by a backslash path. loadEngineSettings creates the
 * file with defaults when it is missing. checkEngineSettings runs four checks in a fixed order and
 * stops at the first failure with its message, and checkEngineConfiguration reports load errors
 * through the same dialogs.
 */
#include "shell/engine_settings.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "shell/text_files.h"

namespace shell {

const char* const kMsgAliasMissing =
    "ERROR! Read documentation BDE driver and configure the BDE correctly!\n\n"
    "ERREUR! Veuillez consulter la documentation et configurer le BDE correctement!\n\n"
    "Administrateur BDE -> Bases de données -> ALIAS \"Gambetto\" absent";
const char* const kMsgLangDriver =
    "WARNING! Read documentation BDE driver and configure the BDE correctly!\n\n"
    "ATTENTION! Veuillez consulter la documentation et configurer le BDE correctement! \n\n"
    "Administrateur BDE -> Configuration -> Pilotes -> Natif -> DBASE -> LANGDRIVER <> dBASE FRA cp850\n\n"
    "Ceci pourrait affecter l'affichage de certains caractères et l'ordre des tris !";
const char* const kMsgLevel =
    "WARNING!\n\nRead documentation BDE driver and configure the BDE correctly!\n\n"
    "ATTENTION!\n\nVeuillez consulter la documentation et configurer le BDE correctement! \n\n"
    "Administrateur BDE -> Configuration -> Pilotes -> Natif -> DBASE -> LEVEL <> 4";
const char* const kMsgBlockSizes =
    "WARNING! Read documentation BDE driver and configure the BDE correctly!\n\n"
    "ATTENTION! Veuillez consulter la documentation et configurer le BDE correctement! \n\n"
    "Administrateur BDE -> Configuration -> Pilotes -> Natif -> DBASE -> MDX BLOCK SIZE et MEMO FILE BLOCK "
    "SIZE <> 1024\n\nCeci pourrait affecter le fonctionnement de Gambetto !";

namespace {

// Compared to the normalized section name exactly, so "[ALIASES]" and "[\ALIASES\]" both match,
// but "[aliases]" goes into values.
const char* const kAliases = "ALIASES";
// Held without leading or trailing backslashes, the form sectionKey produces, so
// value("\\DRIVERS\\DBASE\\INIT\\", ...) finds these entries.
const char* const kInit = "DRIVERS\\DBASE\\INIT";
const char* const kCreate = "DRIVERS\\DBASE\\TABLE CREATE";

// Strips spaces, tabs and CR, so CRLF files parse like LF ones; an all-blank input gives an empty
// string.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Drops only leading and trailing slashes and backslashes; inner separators and letter case stay.
// For example, "\DRIVERS\DBASE\INIT\" becomes "DRIVERS\DBASE\INIT".
std::string sectionKey(std::string path) {
    while (!path.empty() && (path.front() == '\\' || path.front() == '/')) path.erase(0, 1);
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    return path;
}

}  // namespace

EngineSettings EngineSettings::defaults() {
    EngineSettings s;
    s.aliases.emplace_back("Gambetto", "STANDARD");
    s.values[kInit]["LANGDRIVER"] = "DB850FR0";
    s.values[kCreate]["LEVEL"] = "4";
    s.values[kCreate]["MDX BLOCK SIZE"] = "1024";
    s.values[kCreate]["MEMO FILE BLOCK SIZE"] = "1024";
    return s;
}

EngineSettings EngineSettings::parse(const std::string& text) {
    EngineSettings s;
    std::string section;
    size_t start = 0;
    int lineNo = 0;
    // Runs while start <= size so that a last line without '\n' is still read; after it, start
    // becomes size + 1 and the loop ends. An empty text gives one empty line and empty settings.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string line = trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        ++lineNo;
        start = end == std::string::npos ? text.size() + 1 : end + 1;
        // Blank lines and lines starting with ';' or '#' are skipped but still counted, so the
        // line numbers in errors match the file.
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']') throw std::runtime_error("line " + std::to_string(lineNo) + ": unclosed section");
            section = sectionKey(line.substr(1, line.size() - 2));
            continue;
        }
        size_t eq = line.find('=');
        // A name = value line placed before any section header is also an error.
        if (eq == std::string::npos || section.empty())
            throw std::runtime_error("line " + std::to_string(lineNo) + ": \"name = value\" expected");
        std::string name = trim(line.substr(0, eq));
        std::string value = trim(line.substr(eq + 1));
        if (name.empty()) throw std::runtime_error("line " + std::to_string(lineNo) + ": name missing");
        // Alias lines keep their order and their duplicates; in other sections a repeated name
        // keeps its last value.
        if (section == kAliases)
            s.aliases.emplace_back(name, value);
        else
            s.values[section][name] = value;
    }
    return s;
}

// Writes ALIASES first, then the other sections in the map's sorted order. parse(format()) gives
// back the same data, but not the layout of a hand-edited file.
std::string EngineSettings::format() const {
    std::string out = "; Gambetto database engine settings.\n[ALIASES]\n";
    for (const auto& [name, type] : aliases) out += name + " = " + type + "\n";
    for (const auto& [section, entries] : values) {
        out += "[" + section + "]\n";
        for (const auto& [name, value] : entries) out += name + " = " + value + "\n";
    }
    return out;
}

std::vector<std::string> EngineSettings::aliasList() const {
    std::vector<std::string> out;
    for (const auto& [name, type] : aliases) out.push_back(name + " - " + type);
    return out;
}

// An unknown section and an unknown name both give an empty string, which never equals a value the
// checks expect.
std::string EngineSettings::value(const std::string& path, const std::string& name) const {
    auto sec = values.find(sectionKey(path));
    if (sec == values.end()) return {};
    auto v = sec->second.find(name);
    return v == sec->second.end() ? std::string() : v->second;
}

// An empty environment variable counts as unset; the last fallback is relative to the working
// folder.
std::filesystem::path defaultConfigDir() {
    if (const char* d = std::getenv("GAMBETTO_CONFIG_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::filesystem::path(x) / "gambetto";
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".config" / "gambetto";
    return std::filesystem::path(".config") / "gambetto";
}

EngineSettings loadEngineSettings(const std::filesystem::path& configDir) {
    auto file = configDir / kEngineSettingsFile;
    std::error_code ec;
    // An error from exists counts as a missing file, so the defaults are used.
    if (!std::filesystem::exists(file, ec)) {
        EngineSettings d = EngineSettings::defaults();
        try {
            writeFileAtomically(file, d.format());
        } catch (const std::exception&) {
            // A configuration folder that cannot be written: go on with the right values in memory.
        }
        return d;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("Impossible de lire le fichier \"" + file.string() + "\"");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        return EngineSettings::parse(text);
    } catch (const std::runtime_error& e) {
        // Keeps the parser's "line N: ..." text after the file name.
        throw std::runtime_error("Fichier de configuration \"" + file.string() + "\" endommagé, " + e.what());
    }
}

bool checkEngineSettings(const EngineSettings& s, UserDialogs& dialogs) {
    bool aliasFound = false;
    // The alias must match "Gambetto - STANDARD" exactly, the form aliasList builds; case and
    // spacing count.
    for (const auto& a : s.aliasList())
        if (a == "Gambetto - STANDARD") aliasFound = true;
    // The checks stop at the first failure, so only one message is shown even when several
    // settings are wrong.
    if (!aliasFound) {
        dialogs.message(kMsgAliasMissing, MessageStyle::Error);
        return false;
    }
    if (s.value("\\DRIVERS\\DBASE\\INIT\\", "LANGDRIVER") != "DB850FR0") {
        dialogs.message(kMsgLangDriver, MessageStyle::Warning);
        return false;
    }
    if (s.value("\\DRIVERS\\DBASE\\TABLE CREATE\\", "LEVEL") != "4") {
        dialogs.message(kMsgLevel, MessageStyle::Warning);
        return false;
    }
    // Both block sizes share one message; a difference in either one fails the check.
    if (s.value("\\DRIVERS\\DBASE\\TABLE CREATE\\", "MDX BLOCK SIZE") != "1024" ||
        s.value("\\DRIVERS\\DBASE\\TABLE CREATE\\", "MEMO FILE BLOCK SIZE") != "1024") {
        dialogs.message(kMsgBlockSizes, MessageStyle::Warning);
        return false;
    }
    return true;
}

bool checkEngineConfiguration(const std::filesystem::path& configDir, UserDialogs& dialogs) {
    EngineSettings s;
    try {
        s = loadEngineSettings(configDir);
    } catch (const std::exception& e) {
        dialogs.message(e.what(), MessageStyle::Error);
        return false;
    }
    return checkEngineSettings(s, dialogs);
}

}  // namespace shell
