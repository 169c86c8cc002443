#pragma once
// The tournament register's performance buttons: the performance list of the current tournament,
// the games of a player in it, and a player's rating list over every rated game. The register
// window owns the buttons and the number field (`GroupBoxMat` / `EditMat`); this sets their
// actions. The computations are tournaments::performanceList and tournaments::playerGameList;
// the reports are "ReportPerformJoueurs" and "ReportPartJr" of the register's report holder.
#include "shell/app_context.h"
#include "shell/user_dialogs.h"

namespace gui {

class TFrmTournois;

// Sets the three actions of `window` and connects the Enter key of its `EditMat`; hides
// `GroupBoxMat` until a player's list is asked for.
void installPerformanceActions(TFrmTournois& window, shell::AppContext& ctx, shell::UserDialogs& dialogs);

}  // namespace gui
