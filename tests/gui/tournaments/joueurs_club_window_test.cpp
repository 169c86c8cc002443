// The club players window and the tournament register's performance buttons, driven offscreen.
#include <QApplication>
#include <QLabel>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <filesystem>

#include "dbase/dataset.h"
#include "dbase/layouts.h"
#include "dbase/paths.h"
#include "reports/text_renderer.h"
#include "gui/common/DBNavigator.h"
#include "gui/reports/tfrmreportpreview.h"
#include "gui/reports/tfrmreports.h"
#include "gui/tournaments/JoueursClubPerformances.h"
#include "gui/tournaments/TFrmJoueursClub.h"
#include "gui/games/TFrmPart24L.h"
#include "gui/shell/TFrmMain.h"
#include "gui/tournaments/TFrmTournois.h"
#include "shell/app_context.h"
#include "shell/texts.h"
#include "shell/user_dialogs.h"
#include "tournaments/club_players_reports.h"
#include "tournaments/performance_reports.h"
#include "tournaments/register.h"

namespace {

using dbase::Value;

// Finds a named child control of type T. qFatal stops the whole run when it is missing, so a
// renamed control fails loudly instead of yielding a null pointer.
template <typename T>
T* child(QWidget* w, const char* name) {
    auto* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("no child %s", name);
    return c;
}

// The program's report catalogue, extended with the club players and performance reports that the
// windows under test print.
reports::Catalogue catalogue() {
    reports::Catalogue c = TFrmReports::programCatalogue();
    tournaments::addClubPlayersReports(c);
    tournaments::addPerformanceReports(c);
    return c;
}

}  // namespace

class JoueursClubTest : public QObject {
    Q_OBJECT

private:
    // Holds every test's data; each test function gets its own subdirectory under it (see init).
    QTemporaryDir dir_;
    std::filesystem::path root_;
    shell::AppContext ctx_;
    // Records the messages and questions shown and hands back the scripted answers and file
    // choices.
    shell::ScriptedDialogs dialogs_;
    // Collects report errors through the holders' errorHandler, so QVERIFY2 can print them when a
    // report fails.
    QStringList errors_;

    // Appends one federation player to VERU/PLAYER.DBF. The table is opened again on each call,
    // and only the fields the club window copies are set.
    void player(int mat, const char* name, int club, int elo, int games) {
        auto t = dbase::Table::open(root_ / "VERU/PLAYER.DBF");
        dbase::Record r = t->newRecord();
        r.set("MATRICULE", Value::number(mat));
        r.set("NOM_PRENOM", Value::text(name));
        r.set("CLUB", Value::number(club));
        r.set("ELO_CALCUL", Value::number(elo));
        r.set("PART_CALCU", Value::number(games));
        r.set("DATE_NAISS", Value::date({1980, 3, 4}));
        t->append(r);
    }
    // Appends one club member to Datas/JrClub.DBF, always with INTERCLUBS true and the same
    // address and locality.
    void member(int mat, const char* name, int cotisation, int elo, int adapted) {
        auto t = dbase::Table::open(root_ / "Datas/JrClub.DBF");
        dbase::Record r = t->newRecord();
        r.set("MATRICULE", Value::number(mat));
        r.set("NOM_PRENOM", Value::text(name));
        r.set("COTISATION", Value::number(cotisation));
        r.set("INTERCLUBS", Value::logical(true));
        r.set("ELO", Value::number(elo));
        r.set("ELO_ADAPTE", Value::number(adapted));
        r.set("ADRESSE", Value::text("Rue du Roi"));
        r.set("LOCALITE", Value::text("Liège"));
        t->append(r);
    }
    // Appends one game to the games table, always in tournament "24101$$", which is the identifier
    // of the tournament rows the performance tests add.
    void game(int white, int black, const char* res) {
        auto t = dbase::Table::open(dbase::resolvePath(root_, tournaments::kGamesTable));
        dbase::Record r = t->newRecord();
        r.set("DATE", Value::date({2024, 10, 1}));
        r.set("TOURNOI", Value::text("24101$$"));
        r.set("RES", Value::text(res));
        r.set("MAT_B", Value::number(white));
        r.set("MAT_N", Value::number(black));
        r.set("FORMULAIRE", Value::text("2"));
        r.set("ELO", Value::logical(true));
        t->append(r);
    }
    // A member's row as stored, read through the window's own (exclusive) table.
    static dbase::Record memberRow(gui::TFrmJoueursClub* w, int mat) {
        // A Dataset of its own on the window's members table, ordered by MATRICULE; qFatal stops
        // the run when the member is not stored.
        dbase::Dataset ds(w->clubRegister().membersTable());
        ds.setTag("MATRICULE");
        if (!ds.seekExact(Value::number(mat))) qFatal("no member %d", mat);
        return ds.record();
    }

private slots:
    void init() {
        // init runs before every test slot, so each test starts from fresh tables under a
        // directory named after the test function.
        root_ = std::filesystem::path(dir_.path().toStdString()) / QTest::currentTestFunction();
        std::filesystem::create_directories(root_ / "VERU");
        std::filesystem::create_directories(root_ / "Datas");
        const auto& pl = dbase::layouts::federationPlayers();
        // Both files are created with the layouts' fields and index tags, which the datasets later
        // select with setTag.
        dbase::Table::create(root_ / "VERU/PLAYER.DBF", pl.fields, pl.tags);
        const auto& jc = dbase::layouts::clubPlayers();
        dbase::Table::create(root_ / "Datas/JrClub.DBF", jc.fields, jc.tags);
        // Creates the tournament register's tables (tournaments and games) under the same root.
        tournaments::TournamentRegister::ensureTables(root_);
        // Players 100, 300 and 400 belong to club 601, the context's club, and 200 to club 302.
        // Player 300 is not yet a member, so the insertion test can add him.
        player(100, "DUPONT, Jean", 601, 1800, 40);
        player(200, "MARTIN, Luc", 302, 1650, 25);
        player(300, "DURAND, Élise", 601, 2010, 80);
        player(400, "ZOLA, Émile", 601, 1500, 12);
        // Member 100 is stored as "DUPONT J." with 1700, unlike the player file's "DUPONT, Jean"
        // with 1800, so the copy on activation can be seen. Member 200 pays COTISATION 2.
        member(100, "DUPONT J.", 1, 1700, 1750);
        member(200, "MARTIN, Luc", 2, 1650, 1650);
        member(400, "ZOLA, Émile", 1, 1500, 1500);
        // The context is rebuilt for each test; club number 601 is what makes player 300 count as
        // the own club.
        ctx_ = shell::AppContext{};
        ctx_.dataRoot = root_;
        ctx_.club.number = 601;
        ctx_.club.abbreviation = "CEL";
        ctx_.club.designation = "Cercle Liégeois";
        ctx_.club.dtName = "Lambert Michel";
        ctx_.today = {2024, 11, 30};
        ctx_.ratings.fill();
        dialogs_ = shell::ScriptedDialogs{};
        errors_.clear();
        // The expected texts are French; the tests that switch to Dutch set French back
        // afterwards.
        shell::Texts::setLanguage(shell::French);
    }

    void windowCopiesSearchesSortsAndPrints() {
        // The report holder receives the printed lists; its errors land in errors_.
        TFrmReports reports(catalogue());
        reports.errorHandler = [this](const QString& t) { errors_ << t; };
        auto* w = new gui::TFrmJoueursClub(ctx_, dialogs_, &reports);
        // The quit button then frees the window, so the test never deletes it.
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        // The copy from the player file runs on activation, so the checks below wait until the
        // window is really active.
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        // The title names the current sort tag, here the matricule order in force on opening.
        QCOMPARE(w->windowTitle(), QString::fromUtf8("Joueurs du Club - Triés par MATRICULE"));
        // Activation: the player file's values were copied.
        QCOMPARE(QString::fromStdString(memberRow(w, 100).get("NOM_PRENOM").textOr()).trimmed(), QStringLiteral("DUPONT, Jean"));
        // The label shows the player file's name for the current member, 100, the first in
        // matricule order.
        QCOMPARE(child<QLabel>(w, "DBTextNomPlayer")->text(), QStringLiteral("DUPONT, Jean"));
        QCOMPARE(child<QLineEdit>(w, "DBEditMatricule")->text(), QStringLiteral("100"));

        // A new member of the own club: INTERCLUBS and COTISATION 1 when the number is entered.
        QTest::mouseClick(child<gui::DBNavigator>(w, "DBNavigator1")->button(gui::DBNavigator::Insert), Qt::LeftButton);
        auto* mat = child<QLineEdit>(w, "DBEditMatricule");
        // Insert puts the focus in the matricule field, ready for the number.
        QVERIFY(mat->hasFocus());
        QTest::keyClicks(mat, "300");
        // Moving the focus out of the matricule field fills the new row. Player 300 is in club
        // 601, so no message is shown; his ELO_CALCUL of 2010 becomes ELO_ADAPTE.
        child<QLineEdit>(w, "DBEditAdresse")->setFocus();
        QVERIFY(!dialogs_.messages.size());
        const dbase::Record added = memberRow(w, 300);
        QCOMPARE(added.get("COTISATION").integerOr(0), 1);
        QVERIFY(added.get("INTERCLUBS").logicalOr(false));
        QCOMPARE(added.get("ELO_ADAPTE").integerOr(0), 2010);

        // Search: DUP moves to DUPONT under the "Alpha" title; leaving restores title and order.
        auto* search = child<QLineEdit>(w, "EditRecherche");
        search->setFocus();
        // Typed in lower case, the search text shows upper case. The search switches to the
        // NOM_PRENOM tag and moves to member 100.
        QTest::keyClicks(search, "dup");
        QCOMPARE(search->text(), QStringLiteral("DUP"));
        QCOMPARE(w->windowTitle(), QString::fromUtf8("Joueurs du Club - Triés par Nom Prénom"));
        QCOMPARE(w->clubRegister().members().field("MATRICULE").integerOr(0), 100);
        QCOMPARE(QString::fromStdString(w->clubRegister().members().tag()), QStringLiteral("NOM_PRENOM"));
        // Leaving the search field restores the MATRICULE tag and title, and member 100 stays
        // current.
        mat->setFocus();
        QCOMPARE(w->windowTitle(), QString::fromUtf8("Joueurs du Club - Triés par MATRICULE"));
        QCOMPARE(QString::fromStdString(w->clubRegister().members().tag()), QStringLiteral("MATRICULE"));
        QCOMPARE(w->clubRegister().members().field("MATRICULE").integerOr(0), 100);

        // Sort by adapted rating.
        QTest::mouseClick(child<QRadioButton>(w, "RadioGroupTriItem2"), Qt::LeftButton);
        // Sorting on the adapted rating, descending. Member 300, with 2010, is above every other
        // member's value, whether copied or stored (1800, 1750, 1650, 1500), so he comes first.
        QCOMPARE(w->windowTitle(), QString::fromUtf8("Joueurs du Club - Triés par ELO Adapté décroissant"));
        QCOMPARE(w->clubRegister().members().field("MATRICULE").integerOr(0), 300);

        // A picture of the window is saved under /tmp; nothing checks it.
        w->grab().save(QStringLiteral("/tmp/joueurs_club.png"));

        // The strength list prints, with its difference column.
        QTest::mouseClick(child<QToolButton>(w, "SpeedButtonImprimerListeForce"), Qt::LeftButton);
        // The report holder's error messages, if any, are printed when this fails.
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join("\n")));
        QVERIFY(reports.lastPreview());
        // The strength list is printed at 12 characters per inch.
        QCOMPARE(reports.textDensity().charsPerInch, 12.0);
        // The report is rendered as plain text so its heading and columns can be searched.
        const std::string text = reports::renderText(reports.report(tournaments::kReportJrClbLstForce), {{12, 5}});
        QVERIFY(text.find("INTERCLUBS NATIONAUX - Liste de Force - CEL") != std::string::npos);
        QVERIFY(text.find("302") != std::string::npos);  // MARTIN's other club
        // Deleting the preview keeps it from remaining open during the next steps.
        delete reports.lastPreview();

        QTest::mouseClick(child<QToolButton>(w, "SpeedButtonQuitter"), Qt::LeftButton);
        // The window is closed through the event loop, so the check is retried until it is hidden.
        QTRY_VERIFY(!w->isVisible());
    }

    void leavingAMemberKeepsWhatWasTyped() {
        // No report holder here: this test does not print.
        auto* w = new gui::TFrmJoueursClub(ctx_, dialogs_);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        auto* grid = child<QTableView>(w, "DBGrid1");
        auto* address = child<QLineEdit>(w, "DBEditAdresse");
        auto* cotisation = child<QLineEdit>(w, "DBEditCotisation");
        // Clicks the centre of column 0 of a grid row, which moves the members dataset to that
        // row.
        auto clickRow = [grid](int row) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
        };
        // Selecting all first makes the typed text replace the field's content instead of adding
        // to it.
        auto retype = [](QLineEdit* e, const char* text) {
            e->selectAll();
            QTest::keyClicks(e, text);
        };
        // The window opens on member 100, the first in matricule order.
        QCOMPARE(w->clubRegister().members().field("MATRICULE").integerOr(0), 100);
        // A grid click, a navigator move: what was typed is stored first.
        retype(address, "Rue Neuve 5");
        // Row 1 is member 200. The click stores the address typed for 100 before the move.
        clickRow(1);
        QCOMPARE(w->clubRegister().members().field("MATRICULE").integerOr(0), 200);
        QCOMPARE(QString::fromStdString(memberRow(w, 100).get("ADRESSE").textOr()).trimmed(), QStringLiteral("Rue Neuve 5"));
        retype(address, "Place du Marche 2");
        auto* nav = child<gui::DBNavigator>(w, "DBNavigator1");
        // Insert also stores the address typed for 200. Cancel then drops the empty new row
        // without a message.
        QTest::mouseClick(nav->button(gui::DBNavigator::Insert), Qt::LeftButton);
        QCOMPARE(QString::fromStdString(memberRow(w, 200).get("ADRESSE").textOr()).trimmed(), QStringLiteral("Place du Marche 2"));
        QVERIFY(dialogs_.messages.empty());
        QTest::mouseClick(nav->button(gui::DBNavigator::Cancel), Qt::LeftButton);

        // A text that is no number: the move is cancelled, the message shown, the typing kept.
        clickRow(2);
        // Row 2 is member 400.
        QCOMPARE(w->clubRegister().members().field("MATRICULE").integerOr(0), 400);
        retype(cotisation, "x");
        retype(address, "Quai 9");
        // "x" is no number for COTISATION. The click shows one message, member 400 stays current,
        // and both typed fields keep their text.
        clickRow(0);
        QCOMPARE(dialogs_.messages.size(), std::size_t(1));
        QCOMPARE(w->clubRegister().members().field("MATRICULE").integerOr(0), 400);
        QCOMPARE(address->text(), QStringLiteral("Quai 9"));
        QCOMPARE(cotisation->text(), QStringLiteral("x"));

        // Closing the window stores the member.
        retype(cotisation, "2");
        // The QPointer becomes null once the deletion requested by WA_DeleteOnClose has run.
        // QTRY_VERIFY processes events until then.
        QPointer<gui::TFrmJoueursClub> closing(w);
        QVERIFY(w->close());
        QTRY_VERIFY(!closing);  // freed, and its exclusive table with it
        // The file is opened again by the test itself, after the window's exclusive table has been
        // released.
        std::shared_ptr<dbase::Table> t = dbase::Table::open(root_ / "Datas/JrClub.DBF");
        dbase::Dataset ds(t);
        ds.setTag("MATRICULE");
        QVERIFY(ds.seekExact(Value::number(400)));
        QCOMPARE(QString::fromStdString(ds.field("ADRESSE").textOr()).trimmed(), QStringLiteral("Quai 9"));
        QCOMPARE(ds.field("COTISATION").integerOr(0), 2);
    }

    // The copy from the player file runs when the window opens and when the user switches to it
    // from another child window; the main window merely regaining the focus leaves the member shown.
    void refreshRunsWhenTheWindowBecomesActive() {
        // Registers the club players window with the main window. The plain widget registered
        // under TFrmVerifEMail gives VeriffileELO1Click another child window to open without its
        // real content.
        gui::registerJoueursClubWindow();
        gui::TFrmMain::registerChildWindow(QStringLiteral("TFrmVerifEMail"), [](gui::TFrmMain&) -> QWidget* {
            auto* other = new QWidget;
            other->resize(200, 100);
            return other;
        });
        gui::TFrmMain main(ctx_, dialogs_);
        main.show();
        // The menu opens the club window inside an MDI subwindow; its activation has already run
        // the copy.
        main.MenuJoueursClubClick();
        auto* w = qobject_cast<gui::TFrmJoueursClub*>(main.childWindow(QStringLiteral("TFrmJoueursClub")));
        QVERIFY(w);
        QCOMPARE(QString::fromStdString(memberRow(w, 100).get("NOM_PRENOM").textOr()).trimmed(), QStringLiteral("DUPONT, Jean"));
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        QVERIFY(sub);
        // Next moves from member 100 to 200, so a later refresh can be seen by the return to 100.
        QTest::mouseClick(child<gui::DBNavigator>(w, "DBNavigator1")->button(gui::DBNavigator::Next), Qt::LeftButton);
        QCOMPARE(w->clubRegister().members().field("MATRICULE").integerOr(0), 200);
        // A message box closed, a preview closed: the main window is activated again.
        for (QWidget* target : {static_cast<QWidget*>(&main), static_cast<QWidget*>(w)}) {
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(target, &activate);
        }
        QCOMPARE(w->clubRegister().members().field("MATRICULE").integerOr(0), 200);
        // The player file changes while the user works in another window, then comes back.
        {
            // Record 2 is MARTIN (matricule 200), the second player appended. His calculated
            // rating is changed behind the window, and the block closes the table.
            auto t = dbase::Table::open(root_ / "VERU/PLAYER.DBF");
            dbase::Record r = t->read(2);
            r.set("ELO_CALCUL", Value::number(1666));
            t->update(2, r);
        }
        // Opens the other child window, which takes the activation away from the club subwindow.
        main.VeriffileELO1Click();
        QVERIFY(main.mdiArea()->activeSubWindow() != sub);
        // Switching back from the other child window runs the copy: member 200's ELO becomes 1666,
        // and the dataset returns to the first member.
        main.mdiArea()->setActiveSubWindow(sub);
        QCOMPARE(memberRow(w, 200).get("ELO").integerOr(0), 1666);
        QCOMPARE(w->clubRegister().members().field("MATRICULE").integerOr(0), 100);  // back to the first member
    }

    // "Perf." needs the games table alone: the games register holding it is named, in the user's
    // language, and closed when the user agrees.
    void performancesOfferToCloseTheGamesRegister() {
        {
            // Tournament "24101$$" with form "24 L" is the one the game rows refer to.
            auto t = dbase::Table::open(dbase::resolvePath(root_, tournaments::kTournamentsTable));
            dbase::Record r = t->newRecord();
            r.set("ID", Value::text("24101$$"));
            r.set("INTITULE", Value::text("Open d'automne"));
            r.set("FORMUL", Value::text("24 L"));
            t->append(r);
        }
        // One game, with 100 as white and 200 as black.
        game(100, 200, "1-0");
        // With this factory, Menu24LignesClick opens a games window that holds the games table
        // open.
        gui::TFrmMain::registerChildWindow(QStringLiteral("TFrmPart24L"), [](gui::TFrmMain& m) -> QWidget* {
            return new gui::TFrmPart24L(m.context(), m.dialogs());
        });
        gui::TFrmMain main(ctx_, dialogs_);
        main.show();
        main.Menu24LignesClick();
        QVERIFY(main.childWindow(QStringLiteral("TFrmPart24L")));
        TFrmReports reports(catalogue());
        reports.errorHandler = [this](const QString& t) { errors_ << t; };
        // A tournaments window of its own, with its own report holder; installPerformanceActions
        // wires the performance and player buttons.
        gui::TFrmTournois w(ctx_, dialogs_, &reports);
        gui::installPerformanceActions(w, ctx_, dialogs_);
        w.show();
        // The dataset is set on the only tournament.
        w.tournamentRegister().tournaments().first();
        auto* perf = child<QToolButton>(&w, "SpeedButtonPerformancesPart");

        // The scripted "no" declines closing the games window, so the question is asked once, no
        // report is shown and the games window stays open.
        dialogs_.answers = {false};
        QTest::mouseClick(perf, Qt::LeftButton);
        QCOMPARE(dialogs_.questions.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(dialogs_.questions[0]),
                 QStringLiteral("Part24L.DBF est ouverte dans la fenêtre 24 lignes.\nFermez d'abord la fenêtre 24 lignes.\n\n"
                                "La fermer maintenant ?"));
        QVERIFY(!reports.lastPreview());
        QVERIFY(main.childWindow(QStringLiteral("TFrmPart24L")));

        // The scripted "yes" closes the games window, and the report is then previewed without
        // errors.
        dialogs_.answers = {true};
        QTest::mouseClick(perf, Qt::LeftButton);
        QVERIFY(!main.childWindow(QStringLiteral("TFrmPart24L")));
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join("\n")));
        QVERIFY(reports.lastPreview());
        delete reports.lastPreview();

        // Held by another program (here, another opener): the message in Dutch, saying what to do.
        shell::Texts::setLanguage(shell::Dutch);
        // This second opening of the games table stays held until the test ends. With Dutch texts,
        // the last message names the table and tells the user what to close.
        auto other = dbase::Table::open(dbase::resolvePath(root_, tournaments::kGamesTable));
        QTest::mouseClick(perf, Qt::LeftButton);
        QCOMPARE(QString::fromStdString(dialogs_.messages.back().text),
                 QStringLiteral("Part24L.DBF: deze tabel wordt gebruikt door een ander venster of door een ander programma.\n"
                                "Sluit eerst dat venster (of dat programma) en probeer dan opnieuw."));
        // French is set back for the tests that follow.
        shell::Texts::setLanguage(shell::French);
    }

    // The navigator asks before deleting a member, as the other registers do.
    void deletingAMemberAsksFirst() {
        // The scripted answers decide the delete: "no" keeps all three members, "yes" removes one.
        gui::TFrmJoueursClub w(ctx_, dialogs_);
        w.show();
        auto* del = child<gui::DBNavigator>(&w, "DBNavigator1")->button(gui::DBNavigator::Delete);
        dialogs_.answers = {false};
        QTest::mouseClick(del, Qt::LeftButton);
        // Exactly one question, with this text, was asked by the first click.
        QCOMPARE(dialogs_.questions, std::vector<std::string>{"Supprimer l'enregistrement ?"});
        QCOMPARE(w.clubRegister().members().rowCount(), std::size_t(3));
        dialogs_.answers = {true};
        QTest::mouseClick(del, Qt::LeftButton);
        QCOMPARE(w.clubRegister().members().rowCount(), std::size_t(2));
    }

    void secondWindowGetsTheEngineError() {
        // The second window gets dialogs of its own. While the first holds the members table,
        // constructing the second throws, and the test only checks that an exception left the
        // constructor.
        shell::ScriptedDialogs d;
        gui::TFrmJoueursClub first(ctx_, dialogs_);
        bool refused = false;
        try {
            gui::TFrmJoueursClub second(ctx_, d);
        } catch (const std::exception&) {
            refused = true;
        }
        QVERIFY(refused);
    }

    void registerButtons() {
        // Writes the tournament row, then reset closes the table before the games are added and
        // the window opens it.
        auto t = dbase::Table::open(dbase::resolvePath(root_, tournaments::kTournamentsTable));
        dbase::Record r = t->newRecord();
        r.set("ID", Value::text("24101$$"));
        r.set("INTITULE", Value::text("Open d'automne"));
        r.set("FORMUL", Value::text("24 L"));
        t->append(r);
        t.reset();
        // 100 beats 200 as white. In the second game 100 is black and "0-1" is his win, so he has
        // two games.
        game(100, 200, "1-0");
        game(400, 100, "0-1");

        TFrmReports reports(catalogue());
        reports.errorHandler = [this](const QString& t) { errors_ << t; };
        gui::TFrmTournois w(ctx_, dialogs_, &reports);
        gui::installPerformanceActions(w, ctx_, dialogs_);
        w.show();
        w.tournamentRegister().tournaments().first();
        auto* group = child<QGroupBox>(&w, "GroupBoxMat");
        auto* edit = child<QLineEdit>(&w, "EditMat");
        // The matricule box stays hidden until a player button asks for a number.
        QVERIFY(!group->isVisible());

        // The performance report lists both players who played: DUPONT, and MARTIN as a member
        // paying COTISATION 2.
        QTest::mouseClick(child<QToolButton>(&w, "SpeedButtonPerformancesPart"), Qt::LeftButton);
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join("\n")));
        QVERIFY(reports.lastPreview());
        std::string text = reports::renderText(reports.report(tournaments::kReportPerformJoueurs), {{12, 5}});
        QVERIFY(text.find("DUPONT, Jean") != std::string::npos);
        QVERIFY(text.find("MARTIN, Luc") != std::string::npos);  // COTISATION 2: a member whose first club is another
        delete reports.lastPreview();

        // A text that is not a number: the message, the field cleared, the box hidden.
        QTest::mouseClick(child<QToolButton>(&w, "SpeedButtonELO"), Qt::LeftButton);
        // The rating button opens the matricule box. "abc" with Return gives the message, clears
        // the field and hides the box again.
        QVERIFY(group->isVisible());
        QTest::keyClicks(edit, "abc");
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(dialogs_.messageTexts().back(), std::string("C'est quoi pour un matricule cà!"));
        QVERIFY(edit->text().isEmpty());
        QVERIFY(!group->isVisible());

        // A player without games in the tournament.
        QTest::mouseClick(child<QToolButton>(&w, "SpeedButtonPartiesJoueur"), Qt::LeftButton);
        // Matricule 300 has no games in this tournament, so only a message is shown.
        QTest::keyClicks(edit, "300");
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(dialogs_.messageTexts().back(), std::string("Aucune parties répertoriées!"));

        // The rating list of a player.
        QTest::mouseClick(child<QToolButton>(&w, "SpeedButtonELO"), Qt::LeftButton);
        // Player 100 has the two games added above, which the report counts as "2 records".
        QTest::keyClicks(edit, "100");
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join("\n")));
        QVERIFY(reports.lastPreview());
        text = reports::renderText(reports.report(tournaments::kReportPartJr), {{12, 5}});
        QVERIFY(text.find("ELO  - Joueur 100") != std::string::npos);
        QVERIFY(text.find("2 records") != std::string::npos);
        QVERIFY(text.find("Gain Tot : ") != std::string::npos);
        delete reports.lastPreview();
    }
};

QTEST_MAIN(JoueursClubTest)
#include "joueurs_club_window_test.moc"
