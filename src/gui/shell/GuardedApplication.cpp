/*
 * Wraps event delivery so that an exception thrown by any handler is caught in notify. The message
 * is built in the user's language with an explanation added, then passed to showError, and the
 * program goes on running.
 */
#include "gui/shell/GuardedApplication.h"

#include <QMessageBox>

#include <exception>

#include "shell/texts.h"
#include "shell/engine_messages.h"

namespace gui {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The default handler puts a warning box over the active window. It can be replaced or
    // cleared.
    showError = [](const std::string& text) {
        QMessageBox::warning(QApplication::activeWindow(), QStringLiteral("Gambetto"), QString::fromStdString(text));
    };
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    std::string what;
    try {
        // Any exception raised while delivering this event to its receiver is caught below.
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        what = shell::userMessage(e);
    } catch (...) {
        // Exceptions not derived from std::exception get a generic text in the current language.
        what = shell::tx("erreur inconnue", "onbekende fout");
    }
    // Shown outside the handler, so that the message box's own events are not inside the catch.
    const std::string text = what + "\n\n" +
                             shell::tx("L'opération a été interrompue; le programme continue et les données sont restées telles "
                                       "qu'elles étaient écrites. Si l'erreur revient, fermez la fenêtre et rouvrez-la.",
                                       "De bewerking werd onderbroken; het programma loopt verder en de gegevens bleven zoals ze "
                                       "geschreven waren. Als de fout terugkomt, sluit het venster en open het opnieuw.");
    // With showError cleared the error is dropped silently. Returning false reports the event as
    // not handled.
    if (showError) showError(text);
    return false;
}

}  // namespace gui
