/*
 * Finds and shows HTML help pages in one shared window. helpRoot locates the folder that holds the
 * language subfolders. pagePath turns a page name or context number into a file there, falling
 * back to index.html. pageForWidget maps a widget to its page by walking up its parents' object
 * names. An application-wide event filter turns F1 into showPage for the focused window. showPage
 * creates the window on first use, tracks it with a guarded pointer, and matches its modality to
 * any open modal dialog.
 */
#include "gui/shell/TFrmHelp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "shell/texts.h"

namespace gui {

namespace {

// Guarded pointer to the single help window. The window deletes itself on close, which sets this
// to null, so the next showPage builds a fresh window.
QPointer<TFrmHelp> g_help;

// A folder counts as the help root only when it holds the French contents page; the Dutch folder
// is not checked.
bool isHelpRoot(const QString& dir) { return QFileInfo::exists(dir + "/fr/index.html"); }

}  // namespace

QString TFrmHelp::helpRoot() {
    // The environment override is used only when it points at a valid root; otherwise the search
    // continues as if it were unset.
    const QString env = qEnvironmentVariable("GAMBETTO_HELP_DIR");
    if (!env.isEmpty() && isHelpRoot(env)) return env;
    QDir dir(QCoreApplication::applicationDirPath());
    // Checks the program's folder and up to four of its parents, each for help/ and for
    // share/…/help, and stops early when there is no parent left.
    for (int up = 0; up < 5; ++up) {
        if (isHelpRoot(dir.filePath("help"))) return dir.filePath("help");
        if (isHelpRoot(dir.filePath("share/gambetto/help"))) return dir.filePath("share/gambetto/help");
        if (!dir.cdUp()) break;
    }
    // The source tree this file was built from (development builds and tests).
    QDir src = QFileInfo(QStringLiteral(__FILE__)).absoluteDir();  // src/gui/shell
    // This fallback is built from the compile-time path of this source file, three levels up. It
    // is returned without any existence check, so a missing help folder shows up as missing pages.
    src.cd(QStringLiteral("../../../help"));
    return src.absolutePath();
}

QString TFrmHelp::pagePath(int context, int language) {
    // Context 0 becomes an empty page name, which the overload below turns into the contents page.
    return pagePath(context == 0 ? QString() : QString::number(context), language);
}

QString TFrmHelp::pagePath(const QString& page, int language) {
    // Any language value other than Dutch gives the French folder.
    const QString root = helpRoot() + (language == shell::Dutch ? "/nl/" : "/fr/");
    const QString file = root + page + ".html";
    // For example, page "9" in Dutch gives <root>/nl/9.html when that file exists, and
    // <root>/nl/index.html otherwise.
    if (!page.isEmpty() && QFileInfo::exists(file)) return file;
    return root + "index.html";
}

QString TFrmHelp::pageForWidget(const QWidget* widget) {
    // Each window's page, by the window's object name.
    static const QHash<QString, QString> pages{
        {QStringLiteral("TFrmClub"), QStringLiteral("3")},         {QStringLiteral("TFrmTournois"), QStringLiteral("8")},
        {QStringLiteral("TFrmPart24L"), QStringLiteral("9")},      {QStringLiteral("TFrmGrille"), QStringLiteral("10")},
        {QStringLiteral("TFrmInterclubs"), QStringLiteral("11")},  {QStringLiteral("TFrmJoueursClub"), QStringLiteral("12")},
        {QStringLiteral("TFrmVerifEMail"), QStringLiteral("verif")}, {QStringLiteral("TFrmEditDBF"), QStringLiteral("editdbf")},
    };
    // Walks from the widget up through its parents, and the first object name found in the table
    // wins, so a message box parented to a window gets that window's page.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // The main window is never looked up in the table. It defers to the widget of the active
        // MDI child, recursing on it, and gives the contents when no child is active; widgets
        // above it are not searched.
        if (auto* main = qobject_cast<const QMainWindow*>(w)) {
            // The main window: the page of its active child window, if any.
            if (auto* mdi = main->findChild<QMdiArea*>(); mdi && mdi->activeSubWindow() && mdi->activeSubWindow()->widget())
                return pageForWidget(mdi->activeSubWindow()->widget());
            return {};
        }
        if (auto it = pages.find(w->objectName()); it != pages.end()) return *it;
    }
    return {};
}

namespace {

// F1 pressed in any window of the program opens the help of the window that has the focus.
class HelpKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // Only a fresh F1 press on a widget is handled, since auto-repeats are ignored and holding the
    // key does not reopen the page. Returning true consumes the key, so no other handler sees it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1 ||
            static_cast<QKeyEvent*>(event)->isAutoRepeat() || !watched->isWidgetType())
            return false;
        // The window to describe is the modal dialog if there is one, else the active window, else
        // the widget that received the event.
        QWidget* active = QApplication::activeModalWidget();
        if (!active) active = QApplication::activeWindow();
        if (!active) active = static_cast<QWidget*>(watched);
        // F1 pressed inside the help window itself is passed on untouched.
        if (active == g_help) return false;
        QWidget* focus = QApplication::focusWidget();
        // The focused widget is used only when it lies inside that window, so focus left in
        // another window cannot pick the wrong page.
        const QWidget* start = focus && active->isAncestorOf(focus) ? focus : active;
        TFrmHelp::showPage(TFrmHelp::pageForWidget(start));
        return true;
    }
};

}  // namespace

void TFrmHelp::installHelpKey() {
    // The static guard means repeated calls install a single filter, and nothing is installed
    // before a QApplication exists. The filter is parented to the application, which deletes it.
    static QPointer<QObject> filter;
    if (filter || !qApp) return;
    filter = new HelpKeyFilter(qApp);
    qApp->installEventFilter(filter);
}

TFrmHelp::TFrmHelp() : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("TFrmHelp"));
    // Deleting on close is what resets g_help.
    setAttribute(Qt::WA_DeleteOnClose);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("TextBrowserHelp"));
    // Links to outside addresses open in the system browser instead of inside the help view.
    browser_->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(640, 560);
}

TFrmHelp* TFrmHelp::instance() { return g_help; }

TFrmHelp* TFrmHelp::showHelp(int context) { return showPage(context == 0 ? QString() : QString::number(context)); }

TFrmHelp* TFrmHelp::showPage(const QString& page) {
    // A living window is reused. The page is loaded before the window is shown, so it appears with
    // the right content.
    if (!g_help) g_help = new TFrmHelp();
    g_help->showContext(page);
    // Over a modal dialog the help must be modal too, or the dialog would block it.
    const Qt::WindowModality modality = QApplication::activeModalWidget() && QApplication::activeModalWidget() != g_help
                                            ? Qt::ApplicationModal
                                            : Qt::NonModal;
    // Modality does not change on a window that is already visible, so the window is hidden before
    // the change and shown again just below.
    if (g_help->windowModality() != modality) {
        g_help->hide();
        g_help->setWindowModality(modality);
    }
    g_help->show();
    g_help->raise();
    g_help->activateWindow();
    return g_help;
}

void TFrmHelp::showContext(const QString& page) {
    bool numeric = false;
    // A numeric page records its context number; a named page such as "verif" leaves context_ at
    // 0.
    const int context = page.toInt(&numeric);
    context_ = numeric ? context : 0;
    page_ = pagePath(page, shell::Texts::language());
    setWindowTitle(QString::fromUtf8(shell::tx("Gambetto - Aide", "Gambetto - Help")));
    // The search path is the page's own folder, so images and relative links in the page resolve
    // beside it.
    browser_->setSearchPaths({QFileInfo(page_).absolutePath()});
    browser_->setSource(QUrl::fromLocalFile(page_));
}

}  // namespace gui
