// "Envoi VERU 24L" from the games register window: the file written, the form previewed, the
// games marked and shown so.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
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

// Both slots share one temporary data root holding one tournament and three games not yet sent;
// the refusal slot must leave all three unsent so the sending slot finds them.
class Part24LSendTest : public QObject {
    Q_OBJECT
    fs::path dir_;

private slots:
    void initTestCase() {
        // mkdtemp replaces the X's in place, so the template must be a writable array; it returns
        // null on failure, which fails the setup.
        char tmpl[] = "/tmp/gambetto-send-XXXXXX";
        QVERIFY(mkdtemp(tmpl));
        dir_ = tmpl;
        tournaments::TournamentRegister::ensureTables(dir_);
        auto t = dbase::Table::open(dbase::resolvePath(dir_, tournaments::kTournamentsTable));
        dbase::Record tr = t->newRecord();
        // The ID is set by hand and matches TOURNOI of the three games written below.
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
            // FORMULAIRE "2" is the form code the games register window lists, so all three games
            // appear in its grid.
            r.set("FORMULAIRE", Value::text("2"));
            g->append(r);
        }
    }
    // Removes the whole data root, the Sending file included.
    void cleanupTestCase() { fs::remove_all(dir_); }

    // '+' on the date appends a blank game; sending then shows the rule's refusal and sends nothing.
    void unsentBlankGameIsRefusedNotSent() {
        shell::AppContext ctx;
        ctx.dataRoot = dir_;
        ctx.club.number = 601;
        shell::ScriptedDialogs dialogs;
        // One file answer is queued; finding it still queued after the refusal shows that no save
        // dialog was opened.
        dialogs.files.push_back((dir_ / "Sending" / "B2224L.601").string());
        gui::TFrmPart24L w(ctx, dialogs);
        gui::installSendAction(w, ctx, dialogs);
        w.show();
        auto* date = w.findChild<QLineEdit*>(QStringLiteral("DBEditDate"));
        date->setFocus();
        // The keypad '+' in the date box appends a blank game and puts the dataset in Insert.
        QTest::keyClick(date, Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(w.games().state(), dbase::Dataset::State::Insert);
        const size_t before = dialogs.messages.size();
        QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("SpeedButtonEnvoiVERU24L")), Qt::LeftButton);
        // Exactly one new message, starting with "Erreur!", is the refusal of the blank game.
        QCOMPARE(dialogs.messages.size(), before + 1);
        QVERIFY(QString::fromStdString(dialogs.messages.back().text).startsWith(QStringLiteral("Erreur!")));
        QCOMPARE(w.games().state(), dbase::Dataset::State::Insert);  // the game stays as typed
        QCOMPARE(dialogs.files.size(), std::size_t(1));                // no file asked for
        QVERIFY(!fs::exists(dir_ / "Sending" / "B2224L.601"));
        // The games file is opened again beside the window, so what is checked is what the file
        // holds.
        auto g = dbase::Table::open(dbase::resolvePath(dir_, tournaments::kGamesTable), {dbase::OpenMode::Shared, true});
        QCOMPARE(g->recordCount(), 3u);
        // logicalOr(false) reads an empty SENDING as false, so each of the three games must be
        // unsent.
        for (uint32_t i = 1; i <= g->recordCount(); ++i) QVERIFY(!g->read(i).get("SENDING").logicalOr(false));
    }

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
        // A user filter on the tournament.
        w.findChild<QCheckBox*>(QStringLiteral("CheckBoxTournoi"))->setChecked(true);
        // The tournament filter is set through the combo's edit text and applied with the "Filtre
        // ON" button, leaving a non-empty filter expression.
        w.findChild<QComboBox*>(QStringLiteral("ComboBoxFiltreTournoi"))->setEditText(QStringLiteral("26B01$$"));
        QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("SpeedButtonFiltreON")), Qt::LeftButton);
        QVERIFY(!w.filterExpression().isEmpty());
        auto* view = w.findChild<QTableView*>(QStringLiteral("DBGridP24L"));
        // Column 13 of the view is the one headed "S"; the header check keeps the index honest if
        // columns move.
        const int sendingColumn = 13;
        QCOMPARE(view->model()->headerData(sendingColumn, Qt::Horizontal).toString(), QStringLiteral("S"));
        QCOMPARE(view->model()->rowCount(), 3);
        for (int r = 0; r < 3; ++r) QCOMPARE(view->model()->index(r, sendingColumn).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        auto* button = w.findChild<QToolButton*>(QStringLiteral("SpeedButtonEnvoiVERU24L"));
        QVERIFY(button);
        // A single click does the whole send: the file written, the form previewed, the games
        // marked, the message shown and the rows read again.
        QTest::mouseClick(button, Qt::LeftButton);
        // The window reads its rows again at once: every game shows S ticked; the filter is removed.
        QVERIFY(w.filterExpression().isEmpty());
        QCOMPARE(view->model()->rowCount(), 3);
        for (int r = 0; r < 3; ++r) QCOMPARE(view->model()->index(r, sendingColumn).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(w.games().field("SENDING").logicalOr(false));
        QVERIFY(fs::exists(dir_ / "Sending" / "B2224L.601"));
        // The form is shown in a preview.
        auto previews = w.findChildren<TFrmReportPreview*>();
        // The preview is created as a child of the window, so findChildren finds exactly one.
        QCOMPARE(previews.size(), qsizetype(1));
        // Every game is marked sent.
        auto g = dbase::Table::open(dbase::resolvePath(dir_, tournaments::kGamesTable), {dbase::OpenMode::Shared, true});
        for (uint32_t i = 1; i <= g->recordCount(); ++i) QVERIFY(g->read(i).get("SENDING").logicalOr(false));
        // The first message counts the three games that are to be sent.
        QCOMPARE(QString::fromStdString(dialogs.messageTexts().front()), QStringLiteral("3 parties sont à envoyer à la VERU."));
    }
};

QTEST_MAIN(Part24LSendTest)
#include "part24l_send_test.moc"
