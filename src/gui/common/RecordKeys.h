#pragma once
// The standard record keys of a data-entry window, on its navigator: Insert or Ctrl+N adds a
// record, Ctrl+S or Ctrl+Enter posts it, Escape cancels the changes, Ctrl+Delete deletes the record
// (with the navigator's confirmation). Each key does what the navigator's button does, through the
// window's own actions and rules, and only while that button is enabled. Escape with nothing to
// cancel is left to the window (a dialog closes, as usual).
#include <QList>

class QWidget;

namespace gui {

class DBNavigator;

// `own`: widgets (with what they hold) that keep these keys for themselves, such as a look-up list
// where Escape goes back to the field it was opened from.
void installRecordKeys(QWidget* window, DBNavigator* navigator, QList<QWidget*> own = {});

}  // namespace gui
