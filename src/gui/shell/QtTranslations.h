#pragma once

namespace gui {

// Qt's own texts (file dialogs, the Yes / No / Cancel buttons, context menus of edit boxes) in the
// program's language: 0 French, 1 Dutch. Called at start and whenever the language changes; when
// Qt's translation files are not installed, Qt's texts stay as they are.
void applyQtTranslations(int language);

}  // namespace gui
