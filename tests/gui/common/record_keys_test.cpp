// Insert / Ctrl+N, Ctrl+S / Ctrl+Enter, Escape and Ctrl+Delete on a data-entry window.
#include <QDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "dbase/dataset.h"
#include "dbase/table.h"
#include "gui/common/DBNavigator.h"
#include "gui/common/RecordKeys.h"

using State = dbase::Dataset::State;

// One slot drives the whole key sequence against a single dataset, so each step starts from the
// state the previous step left: one row after the first post, still one after the cancel, two
// after Ctrl+Return, one after the delete.
class RecordKeysTest : public QObject {
    Q_OBJECT
private slots:
    void keysDriveTheNavigator() {
        QTemporaryDir dir;
        // A one-field table created empty in the temporary directory; it is removed with dir when
        // the slot returns.
        std::shared_ptr<dbase::Table> table = dbase::Table::create((dir.path() + "/t.dbf").toStdString(),
                                                                   {dbase::FieldDef::character("NOM", 20)}, {});
        dbase::Dataset ds(table);
        QDialog window;
        auto* edit = new QLineEdit(&window);
        auto* nav = new gui::DBNavigator(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(nav);
        nav->setDataset(&ds);
        // The window takes its entry box into the row before each action, as the windows do.
        nav->beforeAction = [&](gui::DBNavigator::Button) {
            if (ds.state() != State::Browse) ds.setField("NOM", dbase::Value::text(edit->text().toStdString()));
        };
        int confirmations = 0;
        // The hook counts its calls and always returns true, so the delete goes ahead and the
        // count shows the user was asked exactly once.
        nav->confirmDelete = [&] { return ++confirmations > 0; };
        // Installed after the navigator has its dataset and hooks; every key below is clicked on
        // the line edit, so the keys must reach the navigator from a child of the window.
        gui::installRecordKeys(&window, nav);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        edit->setFocus();

        QTest::keyClick(edit, Qt::Key_Insert);
        QCOMPARE(ds.state(), State::Insert);
        edit->setText(QStringLiteral("DUPONT"));
        QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(ds.state(), State::Browse);
        // recordCount is read from the table rather than the dataset, so this shows the post
        // reached the file.
        QCOMPARE(table->recordCount(), 1u);

        QTest::keyClick(edit, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(ds.state(), State::Insert);
        edit->setText(QStringLiteral("MAES"));
        QTest::keyClick(edit, Qt::Key_Escape);  // cancels the new row; the window stays
        QCOMPARE(ds.state(), State::Browse);
        QCOMPARE(table->recordCount(), 1u);
        QVERIFY(window.isVisible());

        QTest::keyClick(edit, Qt::Key_Insert);
        edit->setText(QStringLiteral("MAES"));
        // Ctrl+Return posts like Ctrl+S: the table goes from one record to two.
        QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(table->recordCount(), 2u);

        QTest::keyClick(edit, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(confirmations, 1);
        // rowCount is the dataset's view of the table; with one of the two rows deleted it is 1.
        QCOMPARE(ds.rowCount(), size_t(1));

        // Escape with nothing to cancel is the dialog's own: it closes.
        QTest::keyClick(edit, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(RecordKeysTest)
#include "record_keys_test.moc"
