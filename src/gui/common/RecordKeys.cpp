#include "gui/common/RecordKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QToolButton>
#include <QApplication>
#include <optional>

#include "gui/common/DBNavigator.h"

namespace gui {

namespace {

// Watches the key presses of the window and of everything inside it. ShortcutOverride is answered
// too, so that an edit box does not take Ctrl+Delete or Escape for itself first.
class RecordKeyFilter : public QObject {
public:
    RecordKeyFilter(QWidget* window, DBNavigator* navigator, QList<QWidget*> own)
        : QObject(window), window_(window), navigator_(navigator) {
        for (QWidget* w : own) own_.append(w);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !navigator_ || (w != window_ && !window_->isAncestorOf(w)) || w->window() != window_->window()) return false;
        for (const QPointer<QWidget>& o : own_)
            if (o && (o == w || o->isAncestorOf(w))) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto button = buttonFor(key);
        if (!button || !navigator_->button(*button)->isEnabled() || !navigator_->isVisibleTo(window_)) return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();  // the key press comes to us
            return true;
        }
        navigator_->click(*button);
        return true;
    }

private:
    static std::optional<DBNavigator::Button> buttonFor(const QKeyEvent* e) {
        const auto mods = e->modifiers() & ~Qt::KeypadModifier;
        const int k = e->key();
        if (mods == Qt::NoModifier && k == Qt::Key_Insert) return DBNavigator::Insert;
        if (mods == Qt::ControlModifier && k == Qt::Key_N) return DBNavigator::Insert;
        if (mods == Qt::ControlModifier && (k == Qt::Key_S || k == Qt::Key_Return || k == Qt::Key_Enter)) return DBNavigator::Post;
        if (mods == Qt::NoModifier && k == Qt::Key_Escape) return DBNavigator::Cancel;
        if (mods == Qt::ControlModifier && k == Qt::Key_Delete) return DBNavigator::Delete;
        return std::nullopt;
    }

    QWidget* window_;
    QPointer<DBNavigator> navigator_;
    QList<QPointer<QWidget>> own_;
};

}  // namespace

void installRecordKeys(QWidget* window, DBNavigator* navigator, QList<QWidget*> own) {
    auto* filter = new RecordKeyFilter(window, navigator, std::move(own));
    // Every widget of the window, also those created later, is reached through the application.
    qApp->installEventFilter(filter);
}

}  // namespace gui
