// What the commands share: the club record and the rating tables loaded once, and the table of
// commands the command files register into.
#include <algorithm>
#include <cstring>

#include "cli.h"
#include "dbase/paths.h"
#include "shell/texts.h"

namespace cli {

const std::optional<shell::ClubRecord>& Context::club() {
    if (!club_) {
        std::optional<shell::ClubRecord> record;
        try {
            record = shell::readClubFile(dbase::resolvePath(root, shell::kClubFileName));
        } catch (const std::exception&) {
            // An unreadable club record is no club record: the texts stay French.
        }
        shell::Texts::setLanguage(record ? record->language : shell::French);
        club_ = std::move(record);
    }
    return *club_;
}

const shell::RatingTables& Context::ratings() {
    if (!ratings_) {
        ratings_.emplace();
        ratings_->fill();
    }
    return *ratings_;
}

namespace {

std::vector<CommandEntry>& registry() {
    static std::vector<CommandEntry> entries;
    return entries;
}

}  // namespace

CommandRegistration::CommandRegistration(CommandEntry entry) {
    auto& entries = registry();
    // Listed by name, whatever the order in which the command files were linked.
    auto at = std::find_if(entries.begin(), entries.end(), [&](const CommandEntry& e) { return std::strcmp(e.name, entry.name) > 0; });
    entries.insert(at, entry);
}

const std::vector<CommandEntry>& commands() { return registry(); }

}  // namespace cli
