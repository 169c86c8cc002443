// gambetto: the desktop program. The data root is the folder it is started in.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <cstdlib>
#include <filesystem>

#include "gui/games/Part24LSending.h"
#include "gui/games/TFrmGrille.h"
#include "gui/games/TFrmPart24L.h"
#include "gui/shell/GuardedApplication.h"
#include "gui/shell/QtUserDialogs.h"
#include "gui/shell/TFrmEditDBF.h"
#include "gui/shell/TFrmMain.h"
#include "gui/tournaments/TFrmJoueursClub.h"
#include "gui/tournaments/TFrmTournois.h"
#include "gui/verification/TFrmVerifEMail.h"
#include "shell/app_context.h"
#include "shell/engine_settings.h"
#include "tournaments/register.h"

namespace {

// One running copy per user: an exclusive lock on a file of the user's runtime folder, held until
// the process ends. A second copy finds it taken and ends at once, without a word.
bool takeSingleInstanceLock() {
    std::string dir;
    if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r) {
        dir = r;
    } else {
        dir = "/tmp";
    }
    const std::string file = dir + "/gambetto-" + std::to_string(::getuid()) + ".lock";
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true;  // no lock possible: do not stop the user over it
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    return true;  // the descriptor stays open for the life of the process
}

}  // namespace

int main(int argc, char** argv) {
    if (!takeSingleInstanceLock()) return 0;

    gui::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Gambetto"));
    QApplication::setApplicationDisplayName(QStringLiteral("Gambetto"));

    gui::QtUserDialogs dialogs;
    if (!shell::checkEngineConfiguration(shell::defaultConfigDir(), dialogs)) return 1;

    shell::AppContext& ctx = shell::app();
    try {
        ctx.load(std::filesystem::current_path());
    } catch (const std::exception& e) {
        dialogs.message(e.what(), shell::MessageStyle::Error);
        return 1;
    }

    // The tournament register creates the games table and the tournaments table when missing.
    try {
        tournaments::TournamentRegister::ensureTables(ctx.dataRoot);
    } catch (const std::exception& e) {
        dialogs.message(e.what(), shell::MessageStyle::Error);
        return 1;
    }

    // The windows the menus open.
    gui::registerTournamentWindow();
    gui::registerEditDbfWindow();
    gui::registerGrilleWindow();
    gui::registerJoueursClubWindow();
    gui::TFrmMain::registerChildWindow(QStringLiteral("TFrmPart24L"), [](gui::TFrmMain& m) -> QWidget* {
        auto* w = new gui::TFrmPart24L(m.context(), m.dialogs());
        gui::installSendAction(*w, m.context(), m.dialogs());
        return w;
    });
    gui::TFrmMain::registerChildWindow(QStringLiteral("TFrmVerifEMail"), [](gui::TFrmMain& m) -> QWidget* {
        return new gui::TFrmVerifEMail(m.context(), m.dialogs());
    });

    gui::TFrmMain main(ctx, dialogs);
    dialogs.setParent(&main);
    main.showWithSavedGeometry(QString::fromStdString((shell::defaultConfigDir() / "window.ini").string()));
    return QApplication::exec();
}
