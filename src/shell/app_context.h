#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

#include "dbase/value.h"
#include "shell/access.h"
#include "shell/club_record.h"
#include "shell/rating_tables.h"

namespace shell {

// The program-wide values: one copy per running program, set at start and by the start panel's
// OK, read by every window and rule.
struct AppContext {
    std::filesystem::path dataRoot;      // the working folder at start
    ClubRecord club;                     // DATAS\Club.inf
    bool clubFilePresent = false;        // the club file existed at start
    bool clubCheckPending = false;       // set by OK, cleared by the club check that follows it
    int accessLevel = 0;                 // 0..5
    AccessSettings access = AccessSettings::defaults();
    dbase::Date today{};                 // taken when OK is pressed
    RatingTables ratings;                // filled when OK is pressed
    int screenPixelsPerInch = 96;
    int screenScale = 0;

    int language() const { return club.language; }

    // A relative name ("VERU\PLAYER.DBF") under the data root, matched case-insensitively.
    std::filesystem::path path(std::string_view relative) const;
    // The existing file of that name, or nullopt.
    std::optional<std::filesystem::path> find(std::string_view relative) const;
    bool exists(std::string_view relative) const { return find(relative).has_value(); }

    // Program start: data root, club record read from DATAS\Club.inf (a missing file leaves the
    // record empty), access level derived with the start rules. Throws std::runtime_error when
    // the club file exists but cannot be read.
    void load(const std::filesystem::path& root);

    // The club dialog closed with `record`, which has been written: take its values and recompute
    // the access level with the closing rules.
    void clubDialogClosed(const ClubRecord& record);

    // The record is complete for the club check that follows OK.
    bool clubRecordComplete() const { return clubFilePresent && club.complete(); }
};

// The running program's context.
AppContext& app();

}  // namespace shell
