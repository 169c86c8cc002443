#pragma once
#include <QEvent>
#include <QMdiSubWindow>
#include <QObject>
#include <QWidget>

#include <functional>

namespace gui {

// Calls `reactivated` each time `window` becomes the active window again after it was left: as a
// subwindow of the main window's work area, or as a window of its own. The first activation (the
// window opening) is left to the window's show handling.
class Reactivation : public QObject {
public:
    Reactivation(QWidget* window, std::function<void()> reactivated)
        : QObject(window), window_(window), reactivated_(std::move(reactivated)) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        if (event->type() == QEvent::Show && !hooked_) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(window_->parentWidget())) {
                hooked_ = true;
                connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
                    if (!(before & Qt::WindowActive) && (now & Qt::WindowActive)) activated();
                });
            }
        } else if (event->type() == QEvent::WindowActivate && window_->isWindow()) {
            activated();
        }
        return false;
    }

private:
    void activated() {
        if (seen_ && reactivated_) reactivated_();
        seen_ = true;
    }

    QWidget* window_;
    std::function<void()> reactivated_;
    bool hooked_ = false;
    bool seen_ = false;
};

}  // namespace gui
