#include "gui/shell/TFrmHelp.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "shell/texts.h"

namespace gui {

namespace {

QPointer<TFrmHelp> g_help;

bool isHelpRoot(const QString& dir) { return QFileInfo::exists(dir + "/fr/index.html"); }

}  // namespace

QString TFrmHelp::helpRoot() {
    const QString env = qEnvironmentVariable("GAMBETTO_HELP_DIR");
    if (!env.isEmpty() && isHelpRoot(env)) return env;
    QDir dir(QCoreApplication::applicationDirPath());
    for (int up = 0; up < 5; ++up) {
        if (isHelpRoot(dir.filePath("help"))) return dir.filePath("help");
        if (isHelpRoot(dir.filePath("share/gambetto/help"))) return dir.filePath("share/gambetto/help");
        if (!dir.cdUp()) break;
    }
    // The source tree this file was built from (development builds and tests).
    QDir src = QFileInfo(QStringLiteral(__FILE__)).absoluteDir();  // src/gui/shell
    src.cd(QStringLiteral("../../../help"));
    return src.absolutePath();
}

QString TFrmHelp::pagePath(int context, int language) {
    const QString root = helpRoot() + (language == shell::Dutch ? "/nl/" : "/fr/");
    const QString page = root + QString::number(context) + ".html";
    if (context != 0 && QFileInfo::exists(page)) return page;
    return root + "index.html";
}

TFrmHelp::TFrmHelp() : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("TFrmHelp"));
    setAttribute(Qt::WA_DeleteOnClose);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("TextBrowserHelp"));
    browser_->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(640, 560);
}

TFrmHelp* TFrmHelp::instance() { return g_help; }

TFrmHelp* TFrmHelp::showHelp(int context) {
    if (!g_help) g_help = new TFrmHelp();
    g_help->showContext(context);
    g_help->show();
    g_help->raise();
    g_help->activateWindow();
    return g_help;
}

void TFrmHelp::showContext(int context) {
    context_ = context;
    page_ = pagePath(context, shell::Texts::language());
    setWindowTitle(QString::fromUtf8(shell::tx("Gambetto - Aide", "Gambetto - Help")));
    browser_->setSearchPaths({QFileInfo(page_).absolutePath()});
    browser_->setSource(QUrl::fromLocalFile(page_));
}

}  // namespace gui
