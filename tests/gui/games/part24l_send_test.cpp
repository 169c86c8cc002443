// "Envoi VERU 24L" from the games register window: the file written, the form previewed, the
// games marked and shown so.
#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <unistd.h>

#include "dbase/layouts.h"
#include "dbase/paths.h"
#include "dbase/table.h"
#include "gui/games/Part24LSending.h"
#include "gui/games/TFrmPart24L.h"
#include "gui/reports/tfrmreportpreview.h"
#include "shell/app_context.h"
#include "shell/user_dialogs.h"
#include "tournaments/register.h"

using dbase::Value;
namespace fs = std::filesystem;

class Part24LSendTest : public QObject {
    Q_OBJECT
    fs::path dir_;

private slots:
    void initTestCase() {
        char tmpl[] = "/tmp/gambetto-send-XXXXXX";
        QVERIFY(mkdtemp(tmpl));
        dir_ = tmpl;
        tournaments::TournamentRegister::ensureTables(dir_);
        auto t = dbase::Table::open(dbase::resolvePath(dir_, tournaments::kTournamentsTable));
        dbase::Record tr = t->newRecord();
        tr.set("ID", Value::text("26B01$$"));
        tr.set("FORMUL", Value::text("24 L"));
        tr.set("INTITULE", Value::text("Open"));
        t->append(tr);
        auto g = dbase::Table::open(dbase::resolvePath(dir_, tournaments::kGamesTable));
        for (int i = 0; i < 3; ++i) {
            dbase::Record r = g->newRecord();
            r.set("DATE", Value::date({2026, 11, 20 + i}));
            r.set("TOURNOI", Value::text("26B01$$"));
            r.set("RES", Value::text(i == 1 ? "½-½" : "1-0"));
            r.set("MAT_B", Value::number(1000 + i));
            r.set("NOM_B", Value::text("BLANC"));
            r.set("MAT_N", Value::number(2000 + i));
            r.set("NOM_N", Value::text("NOIR"));
            r.set("FORMULAIRE", Value::text("2"));
            g->append(r);
        }
    }
    void cleanupTestCase() { fs::remove_all(dir_); }

    void sendsFromTheWindow() {
        shell::AppContext ctx;
        ctx.dataRoot = dir_;
        ctx.club.number = 601;
        ctx.club.designation = "Cercle";
        ctx.club.dtName = "Jean";
        shell::ScriptedDialogs dialogs;
        dialogs.files.push_back((dir_ / "Sending" / "B2224L.601").string());
        gui::TFrmPart24L w(ctx, dialogs);
        gui::installSendAction(w, ctx, dialogs);
        w.show();
        auto* button = w.findChild<QToolButton*>(QStringLiteral("SpeedButtonEnvoiVERU24L"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(fs::exists(dir_ / "Sending" / "B2224L.601"));
        // The form is shown in a preview.
        auto previews = w.findChildren<TFrmReportPreview*>();
        QCOMPARE(previews.size(), qsizetype(1));
        // Every game is marked sent.
        auto g = dbase::Table::open(dbase::resolvePath(dir_, tournaments::kGamesTable), {dbase::OpenMode::Shared, true});
        for (uint32_t i = 1; i <= g->recordCount(); ++i) QVERIFY(g->read(i).get("SENDING").logicalOr(false));
        QCOMPARE(QString::fromStdString(dialogs.messageTexts().front()), QStringLiteral("3 parties sont à envoyer à la VERU."));
    }
};

QTEST_MAIN(Part24LSendTest)
#include "part24l_send_test.moc"
