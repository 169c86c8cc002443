/*
 * Creates the line edits, labels and tool buttons shared by the windows. Each widget belongs to
 * the given parent and carries the given object name. A maxLength of zero or less leaves the
 * edit's own limit in place.
 */
#include "gui/common/Widgets.h"

namespace gui {

QLineEdit* makeEdit(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QToolButton* makeButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    // Text longer than two characters gets a minimum width of 48, otherwise 28: "VERU" gets 48,
    // "?" gets 28.
    b->setMinimumSize(text.size() > 2 ? 48 : 28, 26);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

}  // namespace gui
