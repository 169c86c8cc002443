#pragma once
#include <QApplication>

#include <functional>
#include <string>

namespace gui {

// The program's application object: an engine error (or any other exception) raised while a window
// handles an event does not end the program. The message is shown and the program goes on; the data
// stay as the engine left them (every write of the engine is complete or marked for repair).
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the text of an error caught by the guard; by default a message box over the active window.
    std::function<void(const std::string& text)> showError;
};

}  // namespace gui
