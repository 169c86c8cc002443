#pragma once
#include "shell/app_context.h"
#include "shell/user_dialogs.h"

namespace gui {

class TFrmPart24L;

// "Envoi VERU 24L" of the games register: writes the results file(s) of the unsent games of the
// window's selection (its user filter when one is set), previews the accompanying form, and
// refreshes the window afterwards.
void installSendAction(TFrmPart24L& window, shell::AppContext& ctx, shell::UserDialogs& dialogs);

}  // namespace gui
