// The raw table editor: a table chosen with the open dialog, shown whole, edited in place, rows
// inserted and deleted with the navigator; a damaged file refused with the engine's message.
#include <QFile>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "dbase/error.h"
#include "dbase/table.h"
#include "gui/common/DBNavigator.h"
#include "gui/shell/TFrmEditDBF.h"
#include "shell/engine_messages.h"
#include "shell/user_dialogs.h"

using dbase::Value;
using gui::TFrmEditDBF;

namespace {

// Builds envoi.dbf with columns NOM, ELO, DATE, SENDING in that order (grid columns 0 to 3). Row 0
// is Dupont, 1800, 10 Jan 2026, not sending. Row 1 is an accented name, 1801, 11 Jan 2026,
// sending. The accents check that text survives the round trip.
std::string makeTable(const QString& dir) {
    using F = dbase::FieldDef;
    const std::string path = (dir + "/envoi.dbf").toStdString();
    auto t = dbase::Table::create(path, {F::character("NOM", 20), F::numeric("ELO", 4), F::date("DATE"), F::logical("SENDING")});
    for (int i = 0; i < 2; ++i) {
        dbase::Record r = t->newRecord();
        r.set("NOM", Value::text(i == 0 ? "Dupont" : "Lefèvre Élodie"));
        r.set("ELO", Value::number(1800 + i));
        r.set("DATE", Value::date({2026, 1, 10 + i}));
        r.set("SENDING", Value::logical(i == 1));
        t->append(r);
    }
    return path;
}

// Stops the run at once if a control is missing, so a renamed object name fails with its name
// instead of with a null pointer.
template <class T>
T* child(QWidget* parent, const char* name) {
    auto* w = parent->findChild<T*>(QString::fromLatin1(name));
    if (!w) qFatal("no control %s", name);
    return w;
}

}  // namespace

class EditDbfTest : public QObject {
    Q_OBJECT
private slots:
    void opensAndEditsATable();
    void refusesADamagedFileWithTheEnginesMessage();
};

// Tests the whole path: open dialog, grid display, editing in place, navigator insert, post and
// delete, and then what the file holds once the table is closed.
void EditDbfTest::opensAndEditsATable() {
    QTemporaryDir dir;
    const std::string path = makeTable(dir.path());
    shell::ScriptedDialogs dialogs;
    TFrmEditDBF w(dialogs);
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Edition *.DBF"));
    QCOMPARE(child<QToolButton>(&w, "SpeedButton1")->toolTip(), QStringLiteral("Ouvrir"));
    QCOMPARE(child<QToolButton>(&w, "SpeedButton2")->toolTip(), QStringLiteral("Fermer la fiche"));
    auto* grid = child<QTableView>(&w, "DBGrid1");
    // An editor with no table may have no model at all or an empty one; either is accepted.
    QVERIFY(!grid->model() || grid->model()->rowCount() == 0);

    // ScriptedDialogs answers the open dialog from files in order; std::nullopt plays a cancel,
    // which leaves the editor with no table.
    dialogs.files.push_back(std::nullopt);  // cancelled: still empty
    child<QToolButton>(&w, "SpeedButton1")->click();
    QVERIFY(!w.table());

    dialogs.files.push_back(path);
    child<QToolButton>(&w, "SpeedButton1")->click();
    QVERIFY(w.table());
    // Once a table is open, the title is the base title, an en dash and the file name.
    QCOMPARE(w.windowTitle(), QString::fromUtf8("Edition *.DBF \u2013 ") + QFileInfo(QString::fromStdString(path)).fileName());
    QAbstractItemModel* m = grid->model();
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(m->columnCount(), 4);
    QCOMPARE(m->headerData(3, Qt::Horizontal).toString(), QStringLiteral("SENDING"));
    QCOMPARE(m->index(1, 0).data().toString(), QStringLiteral("Lefèvre Élodie"));
    // Dates show as day/month/year: 11 Jan 2026 becomes "11/01/2026".
    QCOMPARE(m->index(1, 2).data().toString(), QStringLiteral("11/01/2026"));
    // A logical field is shown through the check state, not as text; row 1 was written true.
    QCOMPARE(m->index(1, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Editing in place writes the table.
    QVERIFY(m->setData(m->index(0, 1), QStringLiteral("1950")));
    // The logical field is edited through the check state role, as a user ticking the box would.
    QVERIFY(m->setData(m->index(0, 3), Qt::Checked, Qt::CheckStateRole));
    // Insert with the navigator, fill the new row in the grid, post.
    auto* nav = child<gui::DBNavigator>(&w, "DBNavigator1");
    // Insert appends an empty row at the end: 2 rows become 3, and the new row has index 2.
    child<QToolButton>(nav, "Insert")->click();
    QCOMPARE(m->rowCount(), 3);
    QVERIFY(m->setData(m->index(2, 0), QStringLiteral("Zoé")));
    // Dates are typed in the same day/month/year form: "05/03/2026" is read back below as 5 March
    // 2026.
    QVERIFY(m->setData(m->index(2, 2), QStringLiteral("05/03/2026")));
    child<QToolButton>(nav, "Post")->click();
    // Delete the first row after the confirmation.
    w.dataset()->first();
    // The queued yes answers the delete confirmation; because the answer goes through answers,
    // messages stays empty.
    dialogs.answers.push_back(true);
    child<QToolButton>(nav, "Delete")->click();
    QCOMPARE(m->rowCount(), 2);
    QVERIFY(dialogs.messages.empty());

    w.closeTable();
    // The file is reopened after closeTable. Records are numbered from 1: record 1 is Dupont, only
    // marked deleted (so the count is still 3), and still holds the edits posted before the
    // delete.
    auto t = dbase::Table::open(path, {dbase::OpenMode::Shared, true});
    QCOMPARE(t->recordCount(), 3u);
    QVERIFY(t->isDeleted(1));
    // The text "1950" typed in the grid is stored as the number 1950.
    QCOMPARE(t->read(1).get("ELO").asNumber(), 1950.0);
    QVERIFY(t->read(1).get("SENDING").asLogical());
    // Record 3 is the row inserted through the navigator, with the name and date typed in the
    // grid.
    QCOMPARE(t->read(3).get("NOM").asText(), std::string("Zoé"));
    QCOMPARE(t->read(3).get("DATE").asDate(), (dbase::Date{2026, 3, 5}));
}

// Checks that a file the engine cannot read closes the table already open and shows exactly the
// engine's message.
void EditDbfTest::refusesADamagedFileWithTheEnginesMessage() {
    QTemporaryDir dir;
    const std::string good = makeTable(dir.path());
    const QString bad = dir.filePath(QStringLiteral("abime.dbf"));
    {
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The bytes written are not a valid table, so the engine refuses to open the file.
        f.write("\x03\x7e\x01\x01 this is no dBase table at all");
    }
    std::string engineMessage;
    // The file is opened once outside the window to get the expected text. The window must show
    // this same string, built by shell::userMessage.
    try {
        dbase::Table::open(bad.toStdString());
    } catch (const dbase::Error& e) {
        engineMessage = shell::userMessage(e);  // in the user's language, the engine's words last
    }
    QVERIFY(!engineMessage.empty());

    shell::ScriptedDialogs dialogs;
    TFrmEditDBF w(dialogs);
    w.show();
    dialogs.files.push_back(good);
    child<QToolButton>(&w, "SpeedButton1")->click();
    // A good table is opened first, so the test can see the failed open take it away.
    QVERIFY(w.table());
    // The damaged file replaces the open table: the message about it, then no table at all.
    dialogs.files.push_back(bad.toStdString());
    child<QToolButton>(&w, "SpeedButton1")->click();
    // Exactly one message is shown, and it equals the engine's message.
    QCOMPARE(dialogs.messageTexts(), std::vector<std::string>{engineMessage});
    // After the failure there is no table, the grid is empty and Insert is disabled, so nothing
    // can be written to the damaged file.
    QVERIFY(!w.table());
    QCOMPARE(child<QTableView>(&w, "DBGrid1")->model()->rowCount(), 0);
    QVERIFY(!child<QToolButton>(child<gui::DBNavigator>(&w, "DBNavigator1"), "Insert")->isEnabled());
}

QTEST_MAIN(EditDbfTest)
#include "edit_dbf_test.moc"
