#pragma once
#include <QDir>
#include <QString>
#include <QWidget>

class QTextBrowser;

namespace gui {

// The help window: the HTML help of the current language at a context number (0 = contents).
// Pages are help/<fr|nl>/index.html and help/<fr|nl>/<context>.html.
class TFrmHelp : public QWidget {
    Q_OBJECT
public:
    // Shows the one help window at `context` (in the current language), creating it when needed.
    static TFrmHelp* showHelp(int context);
    static TFrmHelp* instance();

    // The folder holding fr/ and nl/: $GAMBETTO_HELP_DIR, else help/ beside the program or in one
    // of its parent folders (a build tree inside the sources), else the source tree's help/.
    static QString helpRoot();
    // The page file shown for a context in a language (0 French, 1 Dutch).
    static QString pagePath(int context, int language);

    int context() const { return context_; }
    QString currentPage() const { return page_; }

private:
    explicit TFrmHelp();
    void showContext(int context);

    QTextBrowser* browser_;
    int context_ = 0;
    QString page_;
};

}  // namespace gui
