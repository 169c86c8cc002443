#pragma once
// Small helpers shared by the windows: texts of the current language, and widgets created with
// their object name (every widget carries the name the system gives it).
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QToolButton>
#include <string>

#include "shell/texts.h"

namespace gui {

inline QString q(const std::string& utf8) { return QString::fromStdString(utf8); }
// The French or the Dutch text, as the club record's language says.
inline QString qtx(const char* fr, const char* nl) { return QString::fromUtf8(shell::tx(fr, nl)); }

QLineEdit* makeEdit(QWidget* parent, const char* name, int maxLength = 0);
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text = {});
// A text-only tool button; buttons with a word on them get room for it.
QToolButton* makeButton(QWidget* parent, const char* name, const QString& text);

}  // namespace gui
