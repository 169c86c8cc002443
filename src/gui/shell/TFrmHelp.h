#pragma once
#include <QDir>
#include <QString>
#include <QWidget>

class QTextBrowser;

namespace gui {

// The help window: the HTML help of the current language at a context number (0 = contents).
// Pages are help/<fr|nl>/index.html and help/<fr|nl>/<page>.html, where a page is a window's
// context number ("9") or, for windows without one, a name ("verif").
class TFrmHelp : public QWidget {
    Q_OBJECT
public:
    // Shows the one help window at `context` (in the current language), creating it when needed.
    // Opened while a modal dialog is up, the help window is modal over it, so that it can be read,
    // scrolled and closed while the dialog stays open.
    static TFrmHelp* showHelp(int context);
    static TFrmHelp* showPage(const QString& page);
    static TFrmHelp* instance();

    // The help page of a window: its own, or that of the window it belongs to (a message box
    // belongs to the window that opened it); the main window gives its active child's page. Empty
    // (the contents) for a window without a page.
    static QString pageForWidget(const QWidget* widget);
    // F1 anywhere in the program opens the page of the active window. Installed once.
    static void installHelpKey();

    // The folder holding fr/ and nl/: $GAMBETTO_HELP_DIR, else help/ beside the program or in one
    // of its parent folders (a build tree inside the sources), else the source tree's help/.
    static QString helpRoot();
    // The page file shown for a context in a language (0 French, 1 Dutch).
    static QString pagePath(int context, int language);
    static QString pagePath(const QString& page, int language);

    int context() const { return context_; }
    QString currentPage() const { return page_; }

private:
    explicit TFrmHelp();
    void showContext(const QString& page);

    QTextBrowser* browser_;
    int context_ = 0;
    QString page_;
};

}  // namespace gui
