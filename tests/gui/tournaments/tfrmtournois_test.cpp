// The tournament register driven offscreen: tournaments typed in, the identifier and its
// duplicate, a grid tournament with its schedule shown and printed, the deletion refusal, the
// import with a refused row, the abbreviation's key filter, the "Int Nat" refusal.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "dbase/layouts.h"
#include "dbase/paths.h"
#include "dbase/table.h"
#include "gui/common/DBNavigator.h"
#include "gui/reports/tfrmreportpreview.h"
#include "gui/reports/tfrmreports.h"
#include "gui/tournaments/TFrmTournois.h"
#include "shell/app_context.h"
#include "shell/texts.h"
#include "shell/user_dialogs.h"

using gui::TFrmTournois;

namespace {

// Types text key by key (accented characters included) at the field's start.
void typeInto(QLineEdit* e, const QString& text) {
    // Clearing and placing the cursor first makes the text start the field. Each character is sent
    // as its own key event carrying only text, so masks and key filters see it as typed.
    e->clear();
    e->setCursorPosition(0);
    for (QChar ch : text) QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Sends a FocusIn event straight to the widget without moving the real focus, so only its own
// focus handlers run, such as the status bar hint.
void focusIn(QWidget* w) {
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w, &in);
}

// The matching FocusOut runs the widget's leave handlers, such as the start date filling the end
// date.
void leave(QWidget* w) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

// Finds a named child control; qFatal stops the run when it is missing.
template <class T>
T* child(QWidget* parent, const char* name) {
    auto* w = parent->findChild<T*>(QString::fromLatin1(name));
    if (!w) qFatal("no control %s", name);
    return w;
}

// Runs the external pdftotext with -layout, writing to standard output. After 30 seconds or on a
// failing exit it returns a marker text, which then fails the contains checks.
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Each test builds its own Fixture: a fresh temporary data root, scripted dialogs, and a
// tournaments window built on them and shown.
struct Fixture {
    QTemporaryDir dir;
    shell::AppContext ctx;
    shell::ScriptedDialogs dialogs;
    std::unique_ptr<TFrmTournois> w;

    // Access level 5 is the default because the import button is enabled only at that level.
    explicit Fixture(int accessLevel = 5) {
        ctx.dataRoot = dir.path().toStdString();
        ctx.accessLevel = accessLevel;
        w = std::make_unique<TFrmTournois>(ctx, dialogs);
        w->show();
    }
    // Resolves a path written with backslashes, such as "Datas\\Tournois.DBF", against the data
    // root.
    std::filesystem::path file(const std::string& rel) const { return dbase::resolvePath(ctx.dataRoot, rel); }
    // Finds a navigator button by its object name, for example "Insert" or "Post".
    QToolButton* nav(const char* button) {
        return child<QToolButton>(child<gui::DBNavigator>(w.get(), "DBNavigator1"), button);
    }
    QLineEdit* edit(const char* name) { return child<QLineEdit>(w.get(), name); }

    // A new tournament typed in as a user does; `players` > 0 makes it a grid.
    void type(int form, const QString& title, const QString& start, const QString& division, const QString& series,
              int players = 0, const QString& end = {}) {
        // Insert, then the form's radio button by index: 0 is "24 L" and 1 is a grid. Timing is
        // always "90 min + 30 s", and leaving the start date runs its handler before the end and
        // the other fields are typed.
        nav("Insert")->click();
        child<QRadioButton>(w.get(), qPrintable(QStringLiteral("DBRadioGroupFormulaireItem%1").arg(form)))->click();
        typeInto(edit("DBEditIntitule"), title);
        typeInto(edit("DBEditTiming"), QStringLiteral("90 min + 30 s"));
        typeInto(edit("DBEditDebut"), start);
        leave(edit("DBEditDebut"));
        if (!end.isEmpty()) typeInto(edit("DBEditFin"), end);
        typeInto(edit("DBEditDiv"), division);
        typeInto(edit("DBEditSer"), series);
        // With players > 0 the count is typed into the spin box over its selected value.
        if (players) {
            auto* spin = child<QSpinBox>(w.get(), "DBEditNbrJou");
            spin->selectAll();
            QTest::keyClicks(spin, QString::number(players));
        }
    }
    dbase::Dataset& ds() { return w->tournamentRegister().tournaments(); }
    std::vector<std::string> messages() const { return dialogs.messageTexts(); }
};

}  // namespace

class TFrmTournoisTest : public QObject {
    Q_OBJECT
private slots:
    // Every expected text is French unless a test switches language itself.
    void initTestCase() { shell::Texts::setLanguage(shell::French); }
    void createsItsTablesAndShowsItsTexts();
    void typedTournamentGetsItsIdentifierAndADuplicateIsRefused();
    void gridTournamentShowsAndPrintsItsSchedule();
    void deletionRefusalIsShown();
    void importListsTheRefusedRows();
    void abbreviationKeysAndIntNatRefusal();
    void clickingAnotherRowKeepsWhatWasTyped();
    void playerCountIsNeverCutByTheDisplay();
};

void TFrmTournoisTest::createsItsTablesAndShowsItsTexts() {
    // Access level 0, so the import button must be disabled.
    Fixture f(0);
    // Constructing the window created both tables in the empty data root.
    QVERIFY(dbase::Table::exists(f.file("Datas\\Tournois.DBF")));
    QVERIFY(dbase::Table::exists(f.file("Datas\\Part24L.DBF")));
    QCOMPARE(f.w->windowTitle(), QStringLiteral("Gestion des Tournois"));
    QVERIFY(f.w->isModal());
    QCOMPARE(child<QLabel>(f.w.get(), "LabelIntitule")->text(), QStringLiteral("Intitulé"));
    QCOMPARE(child<QGroupBox>(f.w.get(), "GroupBoxMat")->title(), QStringLiteral("Matricule?"));
    QCOMPARE(child<QRadioButton>(f.w.get(), "DBRadioGroupFormulaireItem1")->text(), QStringLiteral("Grille"));
    QCOMPARE(f.edit("DBEditAbrev")->toolTip(),
             QStringLiteral("Abréviation tournoi: \n\n3 caractères alphanumériques\nd'identification OBLIGATOIRES\nPas d'accentués !!!"));
    QCOMPARE(child<QStatusBar>(f.w.get(), "StatusBar1")->currentMessage(), QStringLiteral("Description, intitulé tournoi"));
    QVERIFY(!child<QToolButton>(f.w.get(), "SpeedButtonImport24L")->isEnabled());  // access level 5 only
    auto* grid = child<QTableView>(f.w.get(), "DBGrid1");
    QVERIFY(grid->isVisible());
    QVERIFY(!child<QGroupBox>(f.w.get(), "GroupBoxGrille")->isVisible());
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c) titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles.join('|'), QStringLiteral("ID|Abr.|D|S|Intitulé|Début|Fin|Fr.|Jr.|Timing|Endroit|Organis.|F|Ap|Tp|Dp"));
    QVERIFY(!f.edit("DBEditAbrev")->isEnabled());  // identifying fields only while editing

    // FormActivate applies the texts again, now in Dutch.
    shell::Texts::setLanguage(shell::Dutch);
    f.w->FormActivate();
    QCOMPARE(f.w->windowTitle(), QStringLiteral("Beheer der toernooien"));
    QCOMPARE(child<QLabel>(f.w.get(), "LabelNbrJou")->text(), QStringLiteral("AantSpelers"));
    QCOMPARE(child<QCheckBox>(f.w.get(), "DBCheckBoxVERU")->text(), QStringLiteral("ZUVE"));
    QCOMPARE(child<QRadioButton>(f.w.get(), "DBRadioGroupFormulaireItem2")->text(), QStringLiteral("Zonder"));
    shell::Texts::setLanguage(shell::French);
}

void TFrmTournoisTest::typedTournamentGetsItsIdentifierAndADuplicateIsRefused() {
    Fixture f;
    // With no end typed, leaving the start date copies it into the end field, and the series is
    // shown upper case.
    f.type(0, QStringLiteral("Championnat d'hiver à Liège"), QStringLiteral("31122004"), QStringLiteral("2"), QStringLiteral("b"));
    QCOMPARE(f.edit("DBEditAbrev")->text(), QStringLiteral("C31"));  // the default abbreviation
    QCOMPARE(f.edit("DBEditFin")->text(), QStringLiteral("31/12/2004"));
    QCOMPARE(f.edit("DBEditSer")->text(), QStringLiteral("B"));
    f.nav("Post")->click();
    QVERIFY2(f.messages().empty(), f.messages().empty() ? "" : f.messages()[0].c_str());
    // The identifier joins the year "04", the abbreviation "C31", division 2 and series B.
    QCOMPARE(child<QLabel>(f.w.get(), "DBTextId")->text(), QStringLiteral("04C312B"));
    QCOMPARE(f.ds().state(), dbase::Dataset::State::Browse);
    QVERIFY(!f.edit("DBEditAbrev")->isEnabled());
    {
        // Opened shared by the test while the window keeps its own handle.
        auto t = dbase::Table::open(f.file("Datas\\Tournois.DBF"), {dbase::OpenMode::Shared, true});
        QCOMPARE(t->recordCount(), 1u);
        const dbase::Record r = t->read(1);
        QCOMPARE(r.get("ID").asText(), std::string("04C312B"));
        QCOMPARE(r.get("INTITULE").asText(), std::string("Championnat d'hiver à Liège"));
        QCOMPARE(r.get("FORMUL").asText(), std::string("24 L"));
        QCOMPARE(r.get("DIVISION").asNumber(), 2.0);
    }
    QCOMPARE(child<QTableView>(f.w.get(), "DBGrid1")->model()->rowCount(), 1);

    // The same start, abbreviation, division and series: refused, the row stays in insert state.
    f.type(0, QStringLiteral("Doublon"), QStringLiteral("31122004"), QStringLiteral("2"), QStringLiteral("B"));
    f.nav("Post")->click();
    QCOMPARE(f.messages().size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(f.messages()[0]),
             QStringLiteral("Un tournoi de même identificateur est déjà répertorié dans le fichier \"TOURNOIS\". "
                            "Suppression de ce nouvel enregistrement!"));
    QCOMPARE(f.ds().state(), dbase::Dataset::State::Insert);
    QCOMPARE(f.edit("DBEditIntitule")->text(), QStringLiteral("Doublon"));
    // Cancel drops the refused row; the first tournament is shown again.
    f.nav("Cancel")->click();
    QCOMPARE(f.ds().table().recordCount(), 1u);
    QCOMPARE(f.edit("DBEditIntitule")->text(), QStringLiteral("Championnat d'hiver à Liège"));

    // Editing a free field of a posted row never changes its identifier.
    typeInto(f.edit("DBEditTiming"), QStringLiteral("60 min"));
    QCOMPARE(f.ds().state(), dbase::Dataset::State::Edit);
    QVERIFY(f.edit("DBEditAbrev")->isEnabled());
    QVERIFY(!child<QGroupBox>(f.w.get(), "DBRadioGroupFormulaire")->isEnabled());  // fixed once posted
    typeInto(f.edit("DBEditAbrev"), QStringLiteral("XYZ"));
    f.nav("Post")->click();
    QCOMPARE(f.ds().field("TIMING").asText(), std::string("60 min"));
    QCOMPARE(f.ds().field("ID").asText(), std::string("04C312B"));

    // A field rule refused on post: no title.
    f.type(2, QString(), QStringLiteral("05032026"), QString(), QString());
    f.nav("Post")->click();
    QCOMPARE(f.messages().size(), std::size_t(2));
    QVERIFY(QString::fromStdString(f.messages()[1]).contains(QStringLiteral("Intitulé")));
    QCOMPARE(f.ds().state(), dbase::Dataset::State::Insert);
    f.nav("Cancel")->click();
}

void TFrmTournoisTest::gridTournamentShowsAndPrintsItsSchedule() {
    // A grid (form 1) of 5 players, starting 01/03/2026 and ending 09/03/2026.
    Fixture f;
    f.type(1, QStringLiteral("Championnat du club"), QStringLiteral("01032026"), QStringLiteral("1"), QStringLiteral("A"), 5,
           QStringLiteral("09032026"));
    auto* group = child<QGroupBox>(f.w.get(), "GroupBoxGrille");
    QVERIFY(group->isVisible());
    QVERIFY(!child<QTableView>(f.w.get(), "DBGrid1")->isVisible());
    QVERIFY(child<QSpinBox>(f.w.get(), "DBEditNbrJou")->isEnabled());
    QCOMPARE(child<QComboBox>(f.w.get(), "DBComboBoxType")->currentText(), QStringLiteral("Simple"));
    QCOMPARE(child<QComboBox>(f.w.get(), "DBComboBoxAppariement")->currentText(), QStringLiteral("Normal"));
    f.nav("Post")->click();
    QVERIFY2(f.messages().empty(), f.messages().empty() ? "" : f.messages()[0].c_str());
    // The grid's identifier: year "26", abbreviation "301", division 1, series A.
    const std::string id = f.ds().field("ID").asText();
    QCOMPARE(id, std::string("263011A"));

    // Five players: a bye makes six, five rounds of three boards; the grid table has five rows.
    QCOMPARE(dbase::Table::open(f.file(dbase::layouts::gridPath(id)), {dbase::OpenMode::Shared, true})->recordCount(), 5u);
    auto* schedule = child<QTableView>(f.w.get(), "DBGridAppariem");
    QVERIFY(schedule->isVisible());
    QAbstractItemModel* m = schedule->model();
    QCOMPARE(m->rowCount(), 5);
    QStringList titles;
    for (int c = 0; c < m->columnCount(); ++c) titles << m->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles.join('|'), QStringLiteral("Date|Ronde|T1|T2|T3"));
    // The six-player schedule, with 6 as the bye; each pair is one board of a round.
    const char* rounds[5][3] = {{"1-6", "2-5", "3-4"}, {"6-4", "5-3", "1-2"}, {"2-6", "3-1", "4-5"},
                                {"6-5", "1-4", "2-3"}, {"3-6", "4-2", "5-1"}};
    for (int r = 0; r < 5; ++r) {
        // The rounds fall two days apart: 1 + 2·r gives 01, 03, 05, 07, 09 for r = 0 to 4, ending
        // on the end date 09/03.
        QCOMPARE(m->index(r, 0).data().toString(), QStringLiteral("%1/03/2026").arg(1 + 2 * r, 2, 10, QLatin1Char('0')));
        QCOMPARE(m->index(r, 1).data().toString(), QString::number(r + 1));
        for (int b = 0; b < 3; ++b) QCOMPARE(m->index(r, 2 + b).data().toString(), QString::fromLatin1(rounds[r][b]));
    }
    // Once the grid exists its settings are fixed.
    QVERIFY(!child<QSpinBox>(f.w.get(), "DBEditNbrJou")->isEnabled());
    QVERIFY(!child<QComboBox>(f.w.get(), "DBComboBoxType")->isEnabled());

    // The window is resized and its picture saved under /tmp; only the save itself is checked.
    f.w->resize(1000, 680);
    QApplication::processEvents();
    QVERIFY(f.w->grab().save(QStringLiteral("/tmp/tfrmtournois_grid.png")));

    // SpeedButton1 toggles between the list and the grid group box.
    child<QToolButton>(f.w.get(), "SpeedButton1")->click();
    QVERIFY(child<QTableView>(f.w.get(), "DBGrid1")->isVisible());
    QVERIFY(!group->isVisible());
    child<QToolButton>(f.w.get(), "SpeedButton1")->click();
    QVERIFY(group->isVisible());

    // The schedule printed through the report holder, saved as PDF and read back.
    auto* print = child<QToolButton>(f.w.get(), "SpeedButtonImprimerAppariements");
    QVERIFY(print->isEnabled());
    print->click();
    // The schedule is printed at 18 characters and 5 lines per inch.
    TFrmReports* holder = f.w->reportHolder();
    QCOMPARE(holder->textDensity().charsPerInch, 18.0);
    QCOMPARE(holder->textDensity().linesPerInch, 5.0);
    TFrmReportPreview* preview = holder->lastPreview();
    QVERIFY2(preview, f.messages().empty() ? "no preview" : f.messages()[0].c_str());
    QCOMPARE(preview->reportName(), QString::fromUtf8("Calendrier des rondes \u2013 Championnat du club"));
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("appar.pdf"));
    QVERIFY(preview->savePdf(pdf));
    // The preview is saved as PDF and its text read back through pdftotext.
    const QString text = pdfText(pdf);
    for (const char* expected : {"Appariements", "Championnat du club", "Division: 1 - Série: A", "Dates", "Ronde",
                                 "01/03/2026 1 1-6 2-5 3-4", "09/03/2026 5 3-6 4-2 5-1"})
        QVERIFY2(text.simplified().contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + "\n" + text));
    // Board headers "T 1" to "T 3" (the PDF text may close up the blank), and no fourth board.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("T ?1 +T ?2 +T ?3\\n"))), qPrintable(text));
    // Five players plus the bye give three boards, so no fourth board header may appear.
    QVERIFY(!text.contains(QRegularExpression(QStringLiteral("T ?4"))));
    preview->close();

    // Back on a "24 L" tournament the list returns.
    f.type(0, QStringLiteral("Open"), QStringLiteral("02022003"), QString(), QString());
    f.nav("Post")->click();
    QVERIFY(child<QTableView>(f.w.get(), "DBGrid1")->isVisible());
    QVERIFY(!print->isEnabled());
}

void TFrmTournoisTest::deletionRefusalIsShown() {
    Fixture f;
    // Starting 10/01/2026 with no division or series gives "26110$$".
    f.type(0, QStringLiteral("Rapide"), QStringLiteral("10012026"), QString(), QString());
    f.nav("Post")->click();
    // The user confirms, yet the refusal message follows, because the row is not marked as sent to
    // the federation, and the record stays.
    f.dialogs.answers.push_back(true);  // the confirmation
    f.nav("Delete")->click();
    QCOMPARE(f.dialogs.questions.size(), std::size_t(1));
    QCOMPARE(f.messages().size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(f.messages()[0]),
             QStringLiteral("L'enregistrement de ce tournoi ne peut être supprimé car il n'est pas coché comme "
                            "\"envoyé à la VERU\"!"));
    QVERIFY(!f.ds().table().isDeleted(1));
    QCOMPARE(child<QLabel>(f.w.get(), "DBTextId")->text(), QStringLiteral("26110$$"));

    // Sent to the federation: the delete goes through; a "no" to the question keeps it first.
    child<QCheckBox>(f.w.get(), "DBCheckBoxVERU")->click();
    f.nav("Post")->click();
    f.dialogs.answers.push_back(false);
    f.nav("Delete")->click();
    QVERIFY(!f.ds().table().isDeleted(1));
    f.dialogs.answers.push_back(true);
    f.nav("Delete")->click();
    QVERIFY(f.ds().table().isDeleted(1));
    QCOMPARE(child<QTableView>(f.w.get(), "DBGrid1")->model()->rowCount(), 0);
    QCOMPARE(child<QLabel>(f.w.get(), "DBTextId")->text(), QString());
}

void TFrmTournoisTest::importListsTheRefusedRows() {
    Fixture f;
    QTemporaryDir other;
    const auto& l = dbase::layouts::tournaments();
    const std::string source = (other.path() + "/Tournois.DBF").toStdString();
    {
        // A source table in another directory with the tournaments layout: one valid row and one
        // whose identifier is a relative path.
        auto src = dbase::Table::create(source, l.fields, l.tags);
        auto row = [&](const char* id) {
            dbase::Record r = src->newRecord();
            r.set("ID", dbase::Value::text(id));
            r.set("INTITULE", dbase::Value::text(std::string("Tournoi ") + id));
            r.set("ABREV", dbase::Value::text("501"));
            r.set("DEBUT", dbase::Value::date({2025, 5, 1}));
            r.set("FIN", dbase::Value::date({2025, 5, 30}));
            r.set("FORMUL", dbase::Value::text("24 L"));
            r.set("TIMING", dbase::Value::text("60 min"));
            src->append(r);
        };
        row("25501$$");
        row("../../x");
    }
    auto* import = child<QToolButton>(f.w.get(), "SpeedButtonImport24L");
    QVERIFY(import->isEnabled());
    // The scripted file choice answers the import's open dialog with the source table.
    f.dialogs.files.push_back(source);
    import->click();
    // One summary message counts the imported row and names the refused identifier.
    QCOMPARE(f.messages().size(), std::size_t(1));
    const QString text = QString::fromStdString(f.messages()[0]);
    QVERIFY2(text.contains(QStringLiteral("Tournois importés: 1")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("../../x: identificateur non valable")), qPrintable(text));
    QCOMPARE(child<QTableView>(f.w.get(), "DBGrid1")->model()->rowCount(), 1);
    QCOMPARE(f.ds().field("ID").asText(), std::string("25501$$"));

    // A cancelled file choice adds no message, so the count stays at one.
    f.dialogs.files.push_back(std::nullopt);  // cancelled: nothing imported, nothing said
    import->click();
    QCOMPARE(f.messages().size(), std::size_t(1));
}

void TFrmTournoisTest::abbreviationKeysAndIntNatRefusal() {
    Fixture f;
    auto* status = child<QStatusBar>(f.w.get(), "StatusBar1");
    f.nav("Insert")->click();
    auto* abrev = f.edit("DBEditAbrev");
    // On focus the status bar shows the field's tooltip.
    focusIn(abrev);
    QCOMPARE(status->currentMessage(), abrev->toolTip());
    // Lower-case letters are shown upper case.
    typeInto(abrev, QStringLiteral("b1"));
    QCOMPARE(abrev->text(), QStringLiteral("B1"));
    // Beyond "z" the key acts as a backspace and the rule is shown; other characters are refused by the mask.
    QTest::sendKeyEvent(QTest::Click, abrev, Qt::Key_unknown, QStringLiteral("é"), Qt::NoModifier);
    QCOMPARE(abrev->text(), QStringLiteral("B"));
    QTest::sendKeyEvent(QTest::Click, abrev, Qt::Key_unknown, QStringLiteral("-"), Qt::NoModifier);
    QCOMPARE(abrev->text(), QStringLiteral("B"));
    QCOMPARE(f.messages(), std::vector<std::string>{"Only\nA --> Z\na --> z\n0 --> 9"});
    // Leaving the field clears the status bar.
    leave(abrev);
    QCOMPARE(status->currentMessage(), QString());

    // "Int Nat" is refused: the insertion is cancelled and the identifying fields stay closed.
    child<QRadioButton>(f.w.get(), "DBRadioGroupFormulaireItem3")->click();
    QCOMPARE(f.messages().size(), std::size_t(2));
    QVERIFY(QString::fromStdString(f.messages()[1])
                .startsWith(QStringLiteral("Il est interdit de créer un tournoi dont le formulaire est \"Int Nat\"")));
    QCOMPARE(f.ds().state(), dbase::Dataset::State::Browse);
    QVERIFY(!child<QGroupBox>(f.w.get(), "DBRadioGroupFormulaire")->isEnabled());
    QVERIFY(!abrev->isEnabled());
    QVERIFY(child<QTableView>(f.w.get(), "DBGrid1")->isVisible());
    QCOMPARE(f.ds().table().recordCount(), 0u);
}

namespace {
// Clicks the centre of column 4, the title column, of a grid row.
void clickRow(QTableView* grid, int row) {
    const QRect r = grid->visualRect(grid->model()->index(row, 4));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}
// Opens the table afresh on each call and returns a stored field with its blanks trimmed.
std::string stored(const Fixture& f, uint32_t recno, const char* field) {
    auto t = dbase::Table::open(f.file("Datas\\Tournois.DBF"), {dbase::OpenMode::Shared, true});
    return dbase::trimBlanks(t->read(recno).get(field).textOr());
}
}  // namespace

void TFrmTournoisTest::clickingAnotherRowKeepsWhatWasTyped() {
    Fixture f;
    auto* grid = child<QTableView>(f.w.get(), "DBGrid1");
    f.type(0, QStringLiteral("Premier"), QStringLiteral("01022026"), QString(), QString());
    f.nav("Post")->click();
    // A new row left by a click on another row: posted with every box, no message.
    f.type(0, QStringLiteral("Second"), QStringLiteral("01032026"), QString(), QString());
    // Clicking row 0 while inserting posts the new row with every field typed, including the
    // timing, and moves to record 1.
    clickRow(grid, 0);
    QVERIFY2(f.messages().empty(), f.messages().empty() ? "" : f.messages()[0].c_str());
    QCOMPARE(f.ds().table().recordCount(), 2u);
    QCOMPARE(stored(f, 2, "INTITULE"), std::string("Second"));
    QCOMPARE(stored(f, 2, "TIMING"), std::string("90 min + 30 s"));

    // A title changed on a posted row, then another row clicked: the change is stored.
    QCOMPARE(f.ds().recNo(), 1u);
    // The title change on record 1 is stored by the click on row 1, which moves to record 2.
    typeInto(f.edit("DBEditIntitule"), QStringLiteral("Premier corrigé"));
    clickRow(grid, 1);
    QCOMPARE(stored(f, 1, "INTITULE"), std::string("Premier corrigé"));
    QCOMPARE(f.ds().recNo(), 2u);
    QCOMPARE(f.edit("DBEditIntitule")->text(), QStringLiteral("Second"));

    // Refused by a rule: the move is cancelled, the message shown, the input kept.
    f.type(0, QString(), QStringLiteral("01042026"), QString(), QString());
    typeInto(f.edit("DBEditEndroit"), QStringLiteral("Liège"));
    clickRow(grid, 0);
    QCOMPARE(f.messages().size(), std::size_t(1));
    QVERIFY(QString::fromStdString(f.messages()[0]).contains(QStringLiteral("Intitulé")));
    QCOMPARE(f.ds().state(), dbase::Dataset::State::Insert);
    QCOMPARE(f.edit("DBEditEndroit")->text(), QStringLiteral("Liège"));
    QCOMPARE(f.edit("DBEditTiming")->text(), QStringLiteral("90 min + 30 s"));
    // With a title typed, the same click posts record 3, and no further message is shown.
    typeInto(f.edit("DBEditIntitule"), QStringLiteral("Troisième"));
    clickRow(grid, 0);
    QCOMPARE(f.messages().size(), std::size_t(1));
    QCOMPARE(f.ds().table().recordCount(), 3u);
    QCOMPARE(stored(f, 3, "ENDROIT"), std::string("Liège"));
}

void TFrmTournoisTest::playerCountIsNeverCutByTheDisplay() {
    Fixture f;
    auto* spin = child<QSpinBox>(f.w.get(), "DBEditNbrJou");
    auto* type = child<QComboBox>(f.w.get(), "DBComboBoxType");
    // setCurrentIndex alone does not emit activated, which Qt emits only for user choices, so it
    // is emitted here by hand to run the window's handler.
    auto chooseType = [&](int index) {
        type->setCurrentIndex(index);
        emit type->activated(index);
    };
    // A double round-robin of 10 (identifier 263011A), then a single one of 20 (263011B).
    f.type(1, QStringLiteral("Double"), QStringLiteral("01032026"), QStringLiteral("1"), QStringLiteral("A"), 10, QStringLiteral("20032026"));
    chooseType(1);
    f.nav("Post")->click();
    f.type(1, QStringLiteral("Simple"), QStringLiteral("01032026"), QStringLiteral("1"), QStringLiteral("B"), 20, QStringLiteral("30042026"));
    f.nav("Post")->click();
    QVERIFY2(f.messages().empty(), f.messages().empty() ? "" : f.messages()[0].c_str());
    f.nav("First")->click();
    QCOMPARE(f.ds().field("TYPE").asText().substr(0, 6), std::string("Double"));
    f.nav("Next")->click();
    // Moving to the second grid shows its 20 players, and storing an edit of its timing keeps
    // NBRJOU at 20.
    QCOMPARE(spin->value(), 20);
    typeInto(f.edit("DBEditTiming"), QStringLiteral("60 min"));
    f.nav("Post")->click();
    QVERIFY2(f.messages().empty(), f.messages().empty() ? "" : f.messages()[0].c_str());
    {
        auto t = dbase::Table::open(f.file("Datas\\Tournois.DBF"), {dbase::OpenMode::Shared, true});
        QCOMPARE(t->read(2).get("NBRJOU").asNumber(), 20.0);
    }

    // 20 typed, then "Double": the rule's refusal, never 16 in its place.
    f.type(1, QStringLiteral("Trop"), QStringLiteral("01032026"), QStringLiteral("1"), QStringLiteral("C"), 20, QStringLiteral("30042026"));
    // With 20 typed, choosing "Double" shows the range message but leaves 20 in the spin box. Post
    // refuses again with the same text, so the row stays unstored.
    chooseType(1);
    QCOMPARE(spin->value(), 20);
    QCOMPARE(f.messages().size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(f.messages()[0]), QStringLiteral("Le nombre de joueurs doit être compris entre 2 et 16."));
    f.nav("Post")->click();
    QCOMPARE(f.messages().size(), std::size_t(2));
    QCOMPARE(QString::fromStdString(f.messages()[1]), QStringLiteral("Le nombre de joueurs doit être compris entre 2 et 16."));
    QCOMPARE(f.ds().state(), dbase::Dataset::State::Insert);
    QCOMPARE(f.ds().table().recordCount(), 2u);
    f.nav("Cancel")->click();
}

QTEST_MAIN(TFrmTournoisTest)
#include "tfrmtournois_test.moc"
