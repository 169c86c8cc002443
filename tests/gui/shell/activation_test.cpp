// The program's guard and the windows' activation: an engine error raised inside a window is shown
// and the program goes on; the games register reads its rows again when it becomes active after
// another window wrote games.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "dbase/error.h"
#include "dbase/paths.h"
#include "dbase/table.h"
#include "gui/common/Reactivation.h"
#include "gui/games/TFrmPart24L.h"
#include "gui/shell/GuardedApplication.h"
#include "shell/app_context.h"
#include "shell/user_dialogs.h"
#include "tournaments/register.h"

namespace {

// A window whose handler of a user event fails in the engine.
class FailingWindow : public QWidget {
public:
    // Counts the user events that reached the handler, so the test can tell that both posted
    // events were delivered even though each one threw.
    int handled = 0;

protected:
    // Only QEvent::User throws. Every other event goes to the base class, so the window shows and
    // behaves normally. The exception leaves event() itself, so the test depends on the
    // application object built in main to catch it and pass its text to showError.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            ++handled;
            throw dbase::Error("The index file PLAYER.MDX is damaged (test); rebuild it with 'reindex'");
        }
        return QWidget::event(e);
    }
};

// Each call opens the games table again at the path resolved from root and appends n games dated
// from the first of January onward (i = 0, 1, 2 gives the 1st, 2nd and 3rd). A later call adds
// after the rows already there, so 3 games and then 4 leave 7.
void appendGames(const std::filesystem::path& root, int n) {
    auto t = dbase::Table::open(dbase::resolvePath(root, tournaments::kGamesTable));
    for (int i = 0; i < n; ++i) {
        dbase::Record r = t->newRecord();
        r.set("DATE", dbase::Value::date({2026, 1, 1 + i}));
        r.set("TOURNOI", dbase::Value::text("26101$$"));
        r.set("RES", dbase::Value::text("1-0"));
        r.set("FORMULAIRE", dbase::Value::text("2"));
        t->append(r);
    }
}

}  // namespace

class ActivationTest : public QObject {
    Q_OBJECT

private slots:
    void anEngineErrorInAWindowIsShownAndTheProgramGoesOn() {
        // The cast only holds because main builds a gui::GuardedApplication before QTest::qExec
        // runs this slot.
        auto* app = static_cast<gui::GuardedApplication*>(QCoreApplication::instance());
        std::vector<std::string> shown;
        // Catches the texts instead of showing them, so the test can count them and read them.
        app->showError = [&](const std::string& text) { shown.push_back(text); };
        FailingWindow w;
        // Two events are posted so that the second one proves the event loop still delivers after
        // the first one has thrown.
        QCoreApplication::postEvent(&w, new QEvent(QEvent::User));
        QCoreApplication::postEvent(&w, new QEvent(QEvent::User));
        bool later = false;
        // QTRY_VERIFY runs the event loop until this zero-delay timer has fired; the counts below
        // are checked only after that.
        QTimer::singleShot(0, [&] { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(w.handled, 2);
        QCOMPARE(shown.size(), size_t(2));
        QVERIFY(shown[0].find("PLAYER.MDX is damaged") != std::string::npos);
        // The shown text carries both the engine's own words and the guard's note that the program
        // goes on.
        QVERIFY(shown[0].find("le programme continue") != std::string::npos);
    }

    void theGamesRegisterReadsItsRowsAgainWhenActivated() {
        QTemporaryDir tmp;
        const std::filesystem::path root = tmp.path().toStdString();
        tournaments::TournamentRegister::ensureTables(root);
        appendGames(root, 3);
        shell::AppContext ctx;
        ctx.dataRoot = root;
        ctx.accessLevel = 2;
        ctx.today = dbase::Date{2026, 2, 1};
        shell::ScriptedDialogs dialogs;
        QMdiArea area;
        auto* games = new gui::TFrmPart24L(ctx, dialogs);
        // Kept alive on close, because the test still holds games and its grid after the
        // sub-windows change.
        games->setAttribute(Qt::WA_DeleteOnClose, false);
        QMdiSubWindow* gamesSub = area.addSubWindow(games);
        QMdiSubWindow* otherSub = area.addSubWindow(new QWidget);
        area.show();
        gamesSub->show();
        otherSub->show();
        // Activating the games window is what makes it read the table; QTRY_COMPARE waits because
        // that reading goes through the event loop.
        area.setActiveSubWindow(gamesSub);
        auto* grid = games->findChild<QTableView*>(QStringLiteral("DBGridP24L"));
        QVERIFY(grid);
        QTRY_COMPARE(grid->model()->rowCount(), 3);
        // The games window is made inactive before the write, so the write happens while the other
        // window is active.
        area.setActiveSubWindow(otherSub);
        appendGames(root, 4);  // another window writes games meanwhile
        // While inactive, the grid keeps the 3 rows it read: nothing reads the table again until
        // the window is activated.
        QCOMPARE(grid->model()->rowCount(), 3);
        area.setActiveSubWindow(gamesSub);
        // Activation reads the table again: 3 earlier games plus 4 new ones gives 7.
        QTRY_COMPARE(grid->model()->rowCount(), 7);
    }
};

// A hand-written main replaces QTEST_MAIN so that the application object is the guarded one that
// the first slot casts to.
int main(int argc, char** argv) {
    gui::GuardedApplication app(argc, argv);
    ActivationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "activation_test.moc"
