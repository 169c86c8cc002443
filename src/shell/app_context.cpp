/*
 * Holds the one program context and the steps that fill it. load reads the club file under the
 * data root and sets the start access level; clubDialogClosed takes a new record and applies the
 * closing rules. The language Texts reads and sets is the club record's own field, so changing it
 * also changes what the record holds when written.
 */
#include "shell/app_context.h"

#include "shell/paths.h"
#include "shell/texts.h"

namespace shell {

AppContext& app() {
    // Built on the first call; every later call returns the same object.
    static AppContext ctx;
    return ctx;
}

int Texts::language() { return app().club.language; }
void Texts::setLanguage(int language) { app().club.language = language; }

std::filesystem::path AppContext::path(std::string_view relative) const { return resolveIn(dataRoot, relative); }

std::optional<std::filesystem::path> AppContext::find(std::string_view relative) const {
    return findIn(dataRoot, relative);
}

void AppContext::load(const std::filesystem::path& root) {
    dataRoot = root;
    auto file = find(kClubFileName);
    std::optional<ClubRecord> rec;
    if (file) rec = readClubFile(*file);
    clubFilePresent = rec.has_value();
    // A missing file gives a default record with number 0, so the access level is 0 unless the
    // reserved number is 0.
    club = rec.value_or(ClubRecord{});
    accessLevel = accessLevelAtStart(club.number, club.abbreviation, access);
}

void AppContext::clubDialogClosed(const ClubRecord& record) {
    club = record;
    accessLevel = accessLevelOnClubClose(club.number, club.abbreviation, access);
}

}  // namespace shell
