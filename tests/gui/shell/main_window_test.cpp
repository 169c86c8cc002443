// The start sequence, the main window and the club dialog, driven offscreen.
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <filesystem>

#include "gui/shell/TFrmClub.h"
#include "gui/shell/TFrmHelp.h"
#include "gui/shell/TFrmMain.h"
#include "shell/app_context.h"
#include "shell/demo_data.h"
#include "shell/texts.h"

namespace {

// Types text key by key (accented characters included) at the field's start.
void typeInto(QLineEdit* e, const QString& text) {
    // Each character goes as a key event that carries only text (Qt::Key_unknown), so accented
    // letters are typed without a key code. An empty string only clears the field.
    e->clear();
    e->setCursorPosition(0);
    for (QChar ch : text) QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// The focus leaves the field (as with the Tab key).
void leave(QWidget* w) {
    // Sent straight to the widget, so the checks the dialog runs on leaving a field happen before
    // the next line.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

QLineEdit* edit(QWidget* parent, const char* name) {
    auto* e = parent->findChild<QLineEdit*>(QString::fromLatin1(name));
    if (!e) qFatal("no field %s", name);
    return e;
}

QStringList fileLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Club.inf lines end with CRLF. The empty string after the last CRLF is dropped, so a file of
    // 14 lines gives 14 entries.
    QString text = QString::fromLatin1(f.readAll());  // the demo texts are Latin-1 letters
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Fills the required fields of an open club dialog and confirms it.
void fillAndConfirm(gui::TFrmClub* dlg, bool dutch) {
    // Each field is left after typing, because the dialog checks a field and enables OK only when
    // the field is left.
    typeInto(edit(dlg, "MaskEditNumClub"), QStringLiteral("601"));
    leave(edit(dlg, "MaskEditNumClub"));
    typeInto(edit(dlg, "EditDesignClub"), QStringLiteral("Échiquier Liégeois"));
    leave(edit(dlg, "EditDesignClub"));
    typeInto(edit(dlg, "EditDT"), QStringLiteral("Noël Dupont"));
    leave(edit(dlg, "EditDT"));
    // The second language choice picks Dutch, which is written as 1 in the file.
    if (dutch) dlg->findChild<QRadioButton*>(QStringLiteral("RadioGroupLangItem1"))->click();
    dlg->findChild<QPushButton*>(QStringLiteral("BitBtnOK"))->click();
}

// Receives the URLs the program asks QDesktopServices to open, instead of a browser. The slot name
// must match the "open" passed to setUrlHandler.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Resets the shared context before each test, because every test works on shell::app().
    void init() {
        shell::app() = shell::AppContext{};
        QVERIFY(dir_.isValid());
    }

    void clubDialogOkStateAndMessages() {
        QTemporaryDir root;
        shell::AppContext& ctx = shell::app();
        ctx.load(root.path().toStdString());
        shell::ScriptedDialogs d;
        gui::TFrmClub dlg(ctx, d);
        dlg.show();
        auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("BitBtnOK"));
        // OK starts disabled while the required fields are empty.
        QVERIFY(!ok->isEnabled());
        typeInto(edit(&dlg, "EditDesignClub"), QStringLiteral("Cercle"));
        leave(edit(&dlg, "EditDesignClub"));
        typeInto(edit(&dlg, "EditDT"), QStringLiteral("Jean"));
        leave(edit(&dlg, "EditDT"));

        // "099" leaves OK disabled without a message; "100" enables it once the field is left.
        typeInto(edit(&dlg, "MaskEditNumClub"), QStringLiteral("099"));
        leave(edit(&dlg, "MaskEditNumClub"));
        QVERIFY(!ok->isEnabled());
        typeInto(edit(&dlg, "MaskEditNumClub"), QStringLiteral("100"));
        QVERIFY(!ok->isEnabled());  // a change disables OK until the field is left
        leave(edit(&dlg, "MaskEditNumClub"));
        QVERIFY(ok->isEnabled());
        QVERIFY(d.messages.empty());

        // Required fields emptied again.
        typeInto(edit(&dlg, "EditDT"), QString());
        leave(edit(&dlg, "EditDT"));
        QVERIFY(!ok->isEnabled());
        typeInto(edit(&dlg, "EditDesignClub"), QString());
        leave(edit(&dlg, "EditDesignClub"));
        typeInto(edit(&dlg, "MaskEditNumClub"), QString());
        leave(edit(&dlg, "MaskEditNumClub"));
        // The messages come in the order the fields were left: DT, designation, then number.
        QCOMPARE(QString::fromStdString(d.messageTexts().at(0)), QStringLiteral("Le nom du DT est obligatoire!"));
        QCOMPARE(QString::fromStdString(d.messageTexts().at(1)),
                 QStringLiteral("La désignation du club est obligatoire!"));
        QCOMPARE(QString::fromStdString(d.messageTexts().at(2)), QStringLiteral("N° club invalide"));

        // Required fields are yellow.
        QCOMPARE(edit(&dlg, "EditDT")->palette().color(QPalette::Base), QColor(Qt::yellow));
        QVERIFY(edit(&dlg, "EditAdrClub")->palette().color(QPalette::Base) != QColor(Qt::yellow));
    }

    void clubDialogWritesFileWithBlankPostalCodesAsZero() {
        QTemporaryDir root;
        shell::AppContext& ctx = shell::app();
        ctx.load(root.path().toStdString());
        shell::ScriptedDialogs d;
        gui::TFrmClub dlg(ctx, d);
        dlg.show();
        // Emptying each postal code gives one message when it is left, club first, then DT.
        typeInto(edit(&dlg, "MaskEditCodePostalClub"), QString());
        leave(edit(&dlg, "MaskEditCodePostalClub"));
        typeInto(edit(&dlg, "MaskEditCodePostalDT"), QString());
        leave(edit(&dlg, "MaskEditCodePostalDT"));
        QCOMPARE(d.messageTexts(), (std::vector<std::string>{"Code postal club invalide", "Code postal DT invalide"}));
        typeInto(edit(&dlg, "EditLocaliteClub"), QStringLiteral("Liège"));
        // The title is read before confirming, to show that the switch to Dutch happens when OK is
        // clicked right after the Dutch choice.
        const QString before = dlg.windowTitle();
        fillAndConfirm(&dlg, true);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(before == QStringLiteral("Informations Club"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Onderzoek Club"));  // Dutch at once
        QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("LabelCodePostalDT"))->text(), QStringLiteral("Postecode:"));

        const QStringList lines = fileLines(root.filePath(QStringLiteral("DATAS/Club.inf")));
        // The 14 Club.inf lines are checked by position; blank postal codes are written as "0".
        QCOMPARE(lines.size(), 14);
        QCOMPARE(lines[1], QStringLiteral("0"));   // club postal code
        QCOMPARE(lines[11], QStringLiteral("0"));  // DT postal code
        QCOMPARE(lines[2], QStringLiteral("Liège"));
        QCOMPARE(lines[6], QStringLiteral("1"));   // language
        QCOMPARE(lines[7], QStringLiteral("601"));
        QCOMPARE(lines[9], QStringLiteral("Échiquier Liégeois"));
        // Confirming also updates the club in the shared context.
        QCOMPARE(ctx.club.number, 601);
        QCOMPARE(ctx.club.language, 1);
        QCOMPARE(QString::fromStdString(ctx.club.dtName), QStringLiteral("Noël Dupont"));
    }

    void clubDialogEndButtonWritesNothing() {
        QTemporaryDir root;
        shell::AppContext& ctx = shell::app();
        ctx.load(root.path().toStdString());
        shell::ScriptedDialogs d;
        gui::TFrmClub dlg(ctx, d);
        dlg.show();
        QSignalSpy spy(&dlg, &gui::TFrmClub::endProgramRequested);
        typeInto(edit(&dlg, "EditDesignClub"), QStringLiteral("X"));
        // This button asks once to end the program. It writes no file and leaves the context's
        // club empty, despite the typed "X".
        dlg.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        QCOMPARE(spy.count(), 1);
        QVERIFY(!QFile::exists(root.filePath(QStringLiteral("DATAS/Club.inf"))));
        QVERIFY(ctx.club.designation.empty());
        // Escape does not close it.
        dlg.show();
        // Escape leaves the dialog open, so the club data can't be skipped that way.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(dlg.isVisible());
    }

    void missingClubFileForcesTheDialogAfterOk() {
        QTemporaryDir root;
        shell::AppContext& ctx = shell::app();
        ctx.load(root.path().toStdString());
        shell::ScriptedDialogs d;
        gui::TFrmMain w(ctx, d);
        w.show();
        // Before OK, the start panel shows, and the management menu and tool bar are hidden.
        QVERIFY(w.startPanelVisible());
        auto* gestion = w.findChild<QMenu*>(QStringLiteral("MenuGestionPart"));
        QVERIFY(!gestion->menuAction()->isVisible());
        QVERIFY(w.findChild<QToolBar*>(QStringLiteral("Panel"))->isHidden());

        bool dialogSeen = false;
        // The timer fills the club dialog in Dutch after it appears, because it opens from the
        // click below and the click may not return until the dialog closes.
        QTimer::singleShot(100, [&] {
            dialogSeen = w.clubDialog()->isVisible();
            fillAndConfirm(w.clubDialog(), true);
        });
        w.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        QVERIFY(!w.startPanelVisible());
        QTRY_VERIFY(dialogSeen);
        QTRY_VERIFY(!w.clubDialog()->isVisible());
        const auto texts = d.messageTexts();
        // Shown in French: the language was French when the check ran.
        QVERIFY(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
            // rfind at position 0 tests a prefix: the message begins with this sentence.
            return t.rfind("La fiche \"Informations Club\" doit être complètée avant toute utilisation.", 0) == 0;
        }));
        // The main window follows the language chosen in the dialog once it has closed.
        QCOMPARE(gestion->title(), QStringLiteral("&Beheer partijen"));
        QCOMPARE(w.findChild<QAction*>(QStringLiteral("MenuQuitter"))->text(), QStringLiteral("&Verlaten"));
        QCOMPARE(w.findChild<QToolButton*>(QStringLiteral("SpeedButtonForce"))->toolTip(),
                 QStringLiteral("Lijst van sterkte (Interclubs)"));
        QVERIFY(gestion->menuAction()->isVisible());
        QVERIFY(w.findChild<QToolBar*>(QStringLiteral("Panel"))->isVisible());
        QVERIFY(QFile::exists(root.filePath(QStringLiteral("DATAS/Club.inf"))));
        // No player file: its message, and the menu stays disabled.
        QVERIFY(std::find(texts.begin(), texts.end(), "Le fichier \"PLAYER.DBF\" doit être présent dans le répertoire VERU.") !=
                texts.end());
        QVERIFY(!w.findChild<QAction*>(QStringLiteral("MenuPlayer"))->isEnabled());
    }

    void demoRootStartsWithoutTheDialogAndRebuildsTheIndex() {
        const std::filesystem::path root = std::filesystem::path(dir_.path().toStdString()) / "demo";
        // The index file is removed so that OK must rebuild it, which the single work status below
        // shows.
        shell::makeDemoDataRoot(root, {300, 601});
        std::filesystem::remove(root / "VERU/PLAYER.MDX");
        std::filesystem::create_directories(root / "FFE");
        shell::AppContext& ctx = shell::app();
        ctx.load(root);
        shell::ScriptedDialogs d;
        gui::TFrmMain w(ctx, d);
        w.show();
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("LabelVersion"))->text().left(8), QStringLiteral("Version "));
        // Before OK, the player menu is disabled while its tool button is enabled.
        QVERIFY(!w.findChild<QAction*>(QStringLiteral("MenuPlayer"))->isEnabled());
        QVERIFY(w.findChild<QToolButton*>(QStringLiteral("SpeedButtonPlayer"))->isEnabled());
        w.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        // Gives the start sequence's queued steps time to run.
        QTest::qWait(50);
        QVERIFY(!w.clubDialog()->isVisible());
        QVERIFY(std::filesystem::exists(root / "VERU/PLAYER.MDX"));
        // Exactly one work status, the one for indexing the player file.
        QCOMPARE(d.workStatuses, std::vector<std::string>{"Indexation du fichier \"PLAYER\" en cours ..."});
        QVERIFY(w.findChild<QFrame*>(QStringLiteral("Panel2"))->isHidden());
        QVERIFY(w.findChild<QAction*>(QStringLiteral("MenuPlayer"))->isEnabled());
        QVERIFY(!w.findChild<QAction*>(QStringLiteral("MenuFIDE"))->isEnabled());
        QVERIFY(!w.findChild<QToolButton*>(QStringLiteral("SpeedButtonFIDE"))->isEnabled());
        QVERIFY(!w.findChild<QAction*>(QStringLiteral("MenuELOFFE"))->isEnabled());
        QVERIFY(!w.findChild<QAction*>(QStringLiteral("MenuAdrJrZAZO"))->isEnabled());
        QCOMPARE(ctx.ratings.scoreToDifference[83], 273);
        QCOMPARE(w.findChild<QMenu*>(QStringLiteral("MenuGestionPart"))->title(), QStringLiteral("&Gestion des parties"));

        // Tool bar order, shortcuts.
        QStringList order;
        // Only tool buttons count, in the tool bar's action order.
        for (QAction* a : w.findChild<QToolBar*>(QStringLiteral("Panel"))->actions())
            if (auto* b = qobject_cast<QToolButton*>(w.findChild<QToolBar*>(QStringLiteral("Panel"))->widgetForAction(a)))
                order << b->objectName();
        QCOMPARE(order, (QStringList{"SpeedButtonInformationsClub", "SpeedButtonTournois", "SpeedButtonParties",
                                     "SpeedButtonGrilles", "SpeedButtonForce", "SpeedButtonInterclubs",
                                     "SpeedButtonAdrJrZAZO", "SpeedButtonPlayer", "SpeedButtonVerifEMail",
                                     "SpeedButton4", "SpeedButton3", "SpeedButtonFIDE", "SpeedButton2",
                                     "SpeedButtonJoueursClub", "SpeedButtonAide", "SpeedButtonQuitter"}));
        QCOMPARE(w.findChild<QAction*>(QStringLiteral("Menu24Lignes"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+2")));
        QCOMPARE(w.findChild<QAction*>(QStringLiteral("MenuAide1"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));

        // No tournament yet: the games register is refused with its message.
        d.messages.clear();
        w.Menu24LignesClick();
        QCOMPARE(d.messageTexts(),
                 std::vector<std::string>{"Veuillez d'abord définir le tournoi avant de procéder à l'encodage de parties!"});

        // Version shows the start panel again; OK runs the sequence again without rebuilding.
        w.MenuVersionClick();
        QVERIFY(w.startPanelVisible());
        d.workStatuses.clear();
        w.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        QVERIFY(!w.startPanelVisible());
        // The index now exists, so running the sequence again shows no work status.
        QVERIFY(d.workStatuses.empty());
    }

    void helpAndLink() {
        // The club's language is set to Dutch, and the help opened from the club dialog below
        // shows Dutch text.
        shell::app().club.language = shell::Dutch;
        QVERIFY(gui::TFrmHelp::pagePath(3, shell::Dutch).endsWith(QStringLiteral("/nl/3.html")));
        QVERIFY(QFile::exists(gui::TFrmHelp::pagePath(3, shell::Dutch)));
        QVERIFY(gui::TFrmHelp::pagePath(8, shell::French).endsWith(QStringLiteral("/fr/8.html")));
        // An unknown page number falls back to the index page.
        QVERIFY(gui::TFrmHelp::pagePath(77, shell::French).endsWith(QStringLiteral("/fr/index.html")));
        QVERIFY(QFile::exists(gui::TFrmHelp::pagePath(0, shell::French)));

        shell::ScriptedDialogs d;
        gui::TFrmClub dlg(shell::app(), d);
        // The club dialog's help button opens the help on page 3.
        dlg.findChild<QToolButton*>(QStringLiteral("SpeedButton3"))->click();
        gui::TFrmHelp* help = gui::TFrmHelp::instance();
        QVERIFY(help);
        QCOMPARE(help->context(), 3);
        QVERIFY(help->findChild<QTextBrowser*>(QStringLiteral("TextBrowserHelp"))->toPlainText().contains(
            QStringLiteral("Gegevens club")));
        help->close();

        UrlCatcher catcher;
        // Both schemes are sent to the catcher so that no browser starts; the handlers are removed
        // right after the click.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        gui::TFrmMain w(shell::app(), d);
        w.LabelLinkClick();
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QCOMPARE(catcher.urls.size(), 1);
        // Exactly one URL was opened, and its host holds "frbe".
        QVERIFY(catcher.urls[0].host().contains(QStringLiteral("frbe")));
    }

private:
    // Temporary folder for the demo data, alive for the whole run; init checks that it was
    // created.
    QTemporaryDir dir_;
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
