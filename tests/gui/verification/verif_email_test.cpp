// The verifier's window, driven offscreen: its report file, a run, a cancelled choice, a refused
// file, its texts and its place in the main window's area.
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "gui/verification/TFrmVerifEMail.h"
#include "shell/app_context.h"
#include "shell/texts.h"
#include "verification/elo_file_builder.h"

namespace {

using verification::testing::EloFile;

// Opens in binary mode with truncation, so the bytes land exactly as given, with no newline
// translation, and replace any earlier content; the CR LF tests depend on this.
void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Reads the whole file in binary. A file that cannot be opened yields an empty string, because the
// iterator starts at end of stream.
std::string readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Collects the row texts in order, so a whole list can be checked with one QCOMPARE.
QStringList items(QListWidget* list) {
    QStringList l;
    for (int i = 0; i < list->count(); ++i) l << list->item(i)->text();
    return l;
}

// Finds a descendant by object name. A missing one aborts the run through qFatal instead of
// returning null, so callers dereference the result freely.
template <typename T>
T* child(QWidget* w, const char* name) {
    auto* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("no child %s", name);
    return c;
}

}  // namespace

// Each private slot is one test. Qt runs init before every one of them.
class VerifEMailTest : public QObject {
    Q_OBJECT

private:
    // One temporary directory serves the whole test object. init gives each test its own
    // subdirectory, named after the test function.
    QTemporaryDir dir_;
    std::filesystem::path root_;
    std::filesystem::path report_;

private slots:
    // The application context is shared by every window built here, so it is reset before each
    // test. That stops a test that switches language or data root from leaking into the next one.
    void init() {
        root_ = std::filesystem::path(dir_.path().toStdString()) / QTest::currentTestFunction();
        std::filesystem::create_directories(root_);
        report_ = root_ / "TestEMail.txt";
        // Writes the player file under the fresh root before any window is built.
        verification::testing::createPlayerFile(root_);
        shell::AppContext& ctx = shell::app();
        ctx.dataRoot = root_;
        ctx.today = verification::testing::kToday;
        shell::Texts::setLanguage(shell::French);
    }

    // The report is pre-filled, so its absence after construction shows that building the window
    // deletes it.
    void creationDeletesTheReportAndSetsTexts() {
        writeBytes(report_, "old run\r\n");
        shell::ScriptedDialogs dialogs;
        gui::TFrmVerifEMail w(shell::app(), dialogs);
        QVERIFY(!std::filesystem::exists(report_));
        QCOMPARE(w.windowTitle(), QStringLiteral("Vérification des fichiers ELO PT / GT / 24L"));
        // The list starts with the notice row followed by one empty row. The double space is part
        // of the text.
        QCOMPARE(items(child<QListWidget>(&w, "ListBox1")),
                 QStringList({QStringLiteral("Ce rapport sera copié dans un fichier nommé <TestEMail.txt> situé dans le "
                                             "répertoire  \\Gambetto"),
                              QString()}));
        QCOMPARE(child<QToolButton>(&w, "SpeedButtonOuvrirFichier")->toolTip(), QStringLiteral("Vérif. fichier ELO PT / GT / 24L"));
        QCOMPARE(child<QToolButton>(&w, "SpeedButtonSortir")->toolTip(), QStringLiteral("Fermer la fiche (la fenêtre)"));
        QCOMPARE(child<QToolButton>(&w, "SpeedButtonSM_SV")->toolTip(), QStringLiteral("Swiss-Manager / Swiss-Chess >>> PT"));
        QCOMPARE(child<QListWidget>(&w, "ListBox1")->font().pointSize(), 10);
        // These two lookups only assert that the widgets exist; child aborts otherwise.
        child<QLabel>(&w, "Panel1");
        child<QWidget>(&w, "Panel2");

        // The first window still exists when the language changes. The new window shows Dutch, so
        // texts are taken when a window is built.
        shell::Texts::setLanguage(shell::Dutch);
        gui::TFrmVerifEMail nl(shell::app(), dialogs);
        QCOMPARE(nl.windowTitle(), QStringLiteral("Controle van toernooiresultaten ELO PT / GT / 24L"));
        QCOMPARE(child<QListWidget>(&nl, "ListBox1")->item(0)->text(),
                 QStringLiteral("Dit rapport zal gekopieerd worden naar het bestand <TestEMail.txt> in de directory \\Gambetto."));
        QCOMPARE(child<QToolButton>(&nl, "SpeedButtonSortir")->toolTip(), QStringLiteral("De steekkaart sluiten (het venster)"));
    }

    void runsAddToTheListAndTheReport() {
        // The good file sits in a subfolder, so the check of the open dialog's folder shows that
        // the folder follows the chosen file.
        std::filesystem::create_directories(root_ / "Sending");
        const auto good = root_ / "Sending" / "315CC.601";
        EloFile f;
        // Club 602 differs from the 601 in the file's extension, which produces the discordance
        // line "Club 602 - 601".
        f.players[0].club = "602";
        writeBytes(good, f.bytes());
        std::string lfOnly = f.bytes();
        // Only the first CR is removed, so just the first line ends with LF alone and the
        // remaining lines keep CR LF.
        lfOnly.erase(lfOnly.find('\r'), 1);
        const auto bad = root_ / "bad.601";
        writeBytes(bad, lfOnly);

        shell::ScriptedDialogs dialogs;
        // Answers for three successive file dialogs, in order: the good file, a cancel, then the
        // refused file.
        dialogs.files = {good.string(), std::nullopt, bad.string()};
        gui::TFrmVerifEMail w(shell::app(), dialogs);
        auto* list = child<QListWidget>(&w, "ListBox1");
        auto* open = child<QToolButton>(&w, "SpeedButtonOuvrirFichier");

        QTest::mouseClick(open, Qt::LeftButton);
        const QString name = QString::fromStdString(good.string());
        // The expected rows are the unchanged notice, a blank row, the file name, a blank row, the
        // discordance, a blank row, the game count and a rule of 91 underscores.
        const QStringList afterRun = {
            list->item(0)->text(),
            QString(),
            name,
            QString(),
            QStringLiteral("Joueur n° 1 - Matricule: 12345 - DISCORDANCE CLUB - DUPONT JEAN - Club 602 - 601"),
            QString(),
            QStringLiteral("< 6 parties comptabilisées >"),
            QString(91, QLatin1Char('_')),
        };
        QCOMPARE(items(list), afterRun);
        // The current row moves to the last line, so the newest output is the one selected.
        QCOMPARE(list->currentRow(), list->count() - 1);
        QCOMPARE(child<QLabel>(&w, "Panel1")->text(), name);
        QCOMPARE(w.openDialogFolder(), QString::fromStdString((root_ / "Sending").string()));
        // Kept so the refused file can later be shown to add nothing to the report.
        const std::string report = readBytes(report_);
        QVERIFY(report.find(good.string() + "\r\n\r\nTournoi(s) :\r\n") != std::string::npos);
        // The literal is split after \xE9 because a hex escape would otherwise also swallow the
        // following "e". The report holds é as the single byte 0xE9.
        QVERIFY(report.find("DISCORDANCE CLUB - DUPONT JEAN - Club 602 - 601\r\n< 6 parties comptabilis\xE9" "es >\r\n") !=
                std::string::npos);

        // A cancelled choice does nothing.
        QTest::mouseClick(open, Qt::LeftButton);
        QCOMPARE(items(list), afterRun);

        // A first line ended by LF alone: the message, and nothing reported anywhere.
        QTest::mouseClick(open, Qt::LeftButton);
        // The refused file produces exactly one message, and only this one.
        QCOMPARE(dialogs.messageTexts(),
                 std::vector<std::string>{"Fin de ligne <> \"0D0A\"\n\nConversion UNIX/MAC vers DOS à faire avec UltraEdit"});
        QCOMPARE(items(list), afterRun);
        QCOMPARE(readBytes(report_), report);
        // The panel still names the last file that was accepted.
        QCOMPARE(child<QLabel>(&w, "Panel1")->text(), name);
    }

    // The window sits in an MDI area and must close itself, and its frame, from its own exit
    // button.
    void maximisedChildThatCloses() {
        shell::ScriptedDialogs dialogs;
        QMdiArea area;
        area.resize(800, 600);
        auto* w = new gui::TFrmVerifEMail(shell::app(), dialogs);
        // Both the form and its frame delete themselves when closed, so closing frees both.
        w->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow* sub = area.addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        area.show();
        sub->show();
        // Nothing in the test asks for maximising, so this state comes from the form itself.
        QVERIFY(sub->isMaximized());
        QPointer<QMdiSubWindow> guard(sub);
        QTest::mouseClick(child<QToolButton>(w, "SpeedButtonSortir"), Qt::LeftButton);
        // Deletion on close is deferred, so the guard is polled until the frame is gone.
        QTRY_VERIFY(guard.isNull());
    }
};

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(VerifEMailTest)
#include "verif_email_test.moc"
