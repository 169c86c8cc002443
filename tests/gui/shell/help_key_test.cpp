// F1 opens the help page of the active window, also over a modal dialog.
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include "gui/shell/TFrmHelp.h"
#include "gui/shell/TFrmMain.h"
#include "shell/app_context.h"
#include "shell/texts.h"
#include "shell/user_dialogs.h"

class HelpKeyTest : public QObject {
    Q_OBJECT
private slots:
    // Installs the F1 handling once for the whole run; both slots press F1 and rely on it.
    void initTestCase() { gui::TFrmHelp::installHelpKey(); }

    void pageOfTheWindowOrOfItsActiveChild() {
        QTemporaryDir root;
        shell::AppContext& ctx = shell::app();
        ctx.load(root.path().toStdString());
        shell::ScriptedDialogs d;
        gui::TFrmMain main(ctx, d);
        // The main window with no sub-window maps to an empty page name, which stands for the
        // contents.
        QCOMPARE(gui::TFrmHelp::pageForWidget(&main), QString());  // no child: the contents
        auto* child = new QWidget;
        // The page is chosen from the object name, so this plain widget gets the page of the form
        // with that name.
        child->setObjectName(QStringLiteral("TFrmPart24L"));
        auto* inner = new QLineEdit(child);
        main.mdiArea()->addSubWindow(child)->show();
        // The main window's page follows its active sub-window, so one sub-window is made active
        // first.
        main.mdiArea()->setActiveSubWindow(main.mdiArea()->subWindowList().first());
        QCOMPARE(gui::TFrmHelp::pageForWidget(&main), QStringLiteral("9"));
        // A widget inside a named form gets that form's page.
        QCOMPARE(gui::TFrmHelp::pageForWidget(inner), QStringLiteral("9"));
        QWidget verifier;
        verifier.setObjectName(QStringLiteral("TFrmVerifEMail"));
        // Page names are not only numbers.
        QCOMPARE(gui::TFrmHelp::pageForWidget(&verifier), QStringLiteral("verif"));
    }

    void f1OverAModalDialogOpensAUsableHelpPage() {
        // Dutch is set, so the page path below ends in /nl/; the dialog's name TFrmClub maps to
        // page 3.
        shell::Texts::setLanguage(shell::Dutch);
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("TFrmClub"));
        auto* edit = new QLineEdit(&dialog);
        (new QVBoxLayout(&dialog))->addWidget(edit);
        bool checked = false;
        // The zero-delay timer fires only once dialog.exec() runs its own loop, so F1 is pressed
        // while the dialog is modal.
        QTimer::singleShot(0, [&] {
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_F1);
            gui::TFrmHelp* help = gui::TFrmHelp::instance();
            QVERIFY(help && help->isVisible());
            QVERIFY(help->currentPage().endsWith(QStringLiteral("/nl/3.html")));
            // The help is modal over the dialog: it takes input while the dialog stays open.
            QCOMPARE(help->windowModality(), Qt::ApplicationModal);
            QCOMPARE(QApplication::activeModalWidget(), help);
            QVERIFY(dialog.isVisible());
            help->close();
            // Set only after every check above has passed, so the check after exec also catches a
            // failure inside the lambda.
            checked = true;
            dialog.accept();
        });
        dialog.exec();
        QVERIFY(checked);
        // French is set again before the second part, which expects a page under /fr/.
        shell::Texts::setLanguage(shell::French);
        // Afterwards, from a plain window, the help is not modal.
        QWidget editor;
        editor.setObjectName(QStringLiteral("TFrmEditDBF"));
        auto* field = new QLineEdit(&editor);
        editor.show();
        // The editor is made the active window so that F1 typed into its field reaches the help
        // handling.
        QApplication::setActiveWindow(&editor);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_F1);
        gui::TFrmHelp* help = gui::TFrmHelp::instance();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->windowModality(), Qt::NonModal);
        // Either the editor's own page or the index is accepted.
        QVERIFY(help->currentPage().endsWith(QStringLiteral("/fr/editdbf.html")) ||
                help->currentPage().endsWith(QStringLiteral("/fr/index.html")));
        help->close();
    }
};

QTEST_MAIN(HelpKeyTest)
#include "help_key_test.moc"
