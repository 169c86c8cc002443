#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "dbase/field.h"
#include "dbase/value.h"
#include "shell/app_context.h"
#include "shell/user_dialogs.h"

namespace shell {

// Which menus the start panel's OK found files for.
struct ReferenceFiles {
    bool player = false;  // VERU\PLAYER.DBF: MenuPlayer
    bool ffe = false;     // FFE\Data.mdb: MenuELOFFE, SpeedButton2
    bool zazo = false;    // VERU\ZAZO\ZAZO.DBF and .MDX: MenuAdrJrZAZO, SpeedButtonAdrJrZAZO
    bool fide = false;    // FIDE\FIDE.DBF: MenuFIDE, SpeedButtonFIDE
};

// The index tags the OK button rebuilds when a reference file has lost its .MDX.
std::vector<dbase::TagDef> playerFileTags();
std::vector<dbase::TagDef> checklistTags();
std::vector<dbase::TagDef> fideFileTags();

// The start panel's OK: today's date, the missing indexes of the reference files, the checks of
// the other reference files, the rating tables; sets the club check pending. An engine error while
// an index is rebuilt is thrown (the start panel then stays up and the rest is not run).
ReferenceFiles runOkSequence(AppContext& ctx, UserDialogs& dialogs, const dbase::Date& today);

// Rebuilds the production index of `dbf`: clears the header's production-index flag (byte 28) so
// the table opens without its missing index, then adds each tag through the engine. With
// `renameFifthFieldElo` the fifth field is first named ELO — only after the parsed header shows a
// fifth numeric field; otherwise the user is told, nothing is written and false is returned.
bool rebuildMissingIndex(const std::filesystem::path& dbf, const std::vector<dbase::TagDef>& tags,
                         const std::string& status, UserDialogs& dialogs, bool renameFifthFieldElo = false);

// The field descriptors of a DBF header read with plain file I/O: name, type and the file offset of
// each descriptor. Throws std::runtime_error naming the file when the header is damaged.
struct RawFieldDescriptor {
    std::string name;
    char type = 0;
    long offset = 0;
};
std::vector<RawFieldDescriptor> readFieldDescriptors(const std::filesystem::path& dbf);

// True when the club check after OK must show the club dialog.
bool clubCheckNeeded(const AppContext& ctx);
// The message shown before the club dialog while the record is incomplete.
std::string clubIncompleteMessage();

}  // namespace shell
