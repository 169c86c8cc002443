// The grid window offscreen: opening, completing players, results by the pop-up menu, the
// withdrawal menu, "Totaux Auto", and a screenshot of a filled grid.
#include <QAbstractItemModel>
#include <QAction>
#include <QMenu>
#include <QMdiArea>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "common/temp_dir.h"
#include "dbase/layouts.h"
#include "dbase/paths.h"
#include "gui/common/DatasetModel.h"
#include "gui/games/TFrmGrille.h"
#include "shell/app_context.h"
#include "shell/user_dialogs.h"
#include "tournaments/register.h"

using dbase::Value;

// The slots share dir, ctx and id, all set once by initTestCase, and each opens its own window on
// the same grid file, so the names and results written by entersResultsAndTakesAScreenshot and
// doubleClickOnNameOpensTheSearchBox are still in the file for the slots after them.
class GridWindowTest : public QObject {
    Q_OBJECT

    testutil::TempDir dir;
    shell::AppContext ctx;
    // ID of the tournament posted in initTestCase; gridFile derives the grid file's path from it.
    std::string id;

    QString gridFile() const {
        // The path follows the layouts' naming rule for this id and is resolved against the
        // temporary data root, so openGrid and FormCreate both receive the file that belongs to
        // this tournament.
        return QString::fromStdString(dbase::resolvePath(dir.path(), dbase::layouts::gridPath(id)).string());
    }

    static std::string cell(gui::TFrmGrille& w, int player, int col) {
        // Reads the grid table record of this player number and returns the text of its column
        // J<col>. Record numbers start at 1, so player 1, col 2 reads J2 of record 1, the cell
        // holding player 1's result against player 2.
        return w.grid()->gridTable()->read(static_cast<uint32_t>(player)).get("J" + std::to_string(col)).textOr();
    }

    // Picks the menu entry with this text; records every menu shown.
    static void choose(gui::TFrmGrille& w, const QString& text, QStringList* shown) {
        // Replaces the real menu run: the hook sees every entry, including the name headers and
        // separators, and returns the last entry whose text matches. It returns nullptr when none
        // matches, which the window takes as the menu closed without a choice.
        w.execMenu = [text, shown](QMenu& menu, const QPoint&) -> QAction* {
            QAction* pick = nullptr;
            for (QAction* a : menu.actions()) {
                shown->append(a->text());
                if (a->text() == text) pick = a;
            }
            return pick;
        };
    }

    static void typeCell(QAbstractItemModel* m, int row, int col, const QString& text) {
        // The text goes through the model as a user's edit would, so the window's edit handling
        // runs; a failed QVERIFY here only returns from this helper, not from the calling slot.
        QVERIFY(m->setData(m->index(row, col), text, Qt::EditRole));
    }

private slots:
    void initTestCase() {
        shell::ScriptedDialogs d;
        // The register's tables are created in the empty directory first, before the player file
        // and the tournament are written.
        tournaments::TournamentRegister::ensureTables(dir.path());
        const auto& pl = dbase::layouts::federationPlayers();
        std::filesystem::create_directories(dir / "VERU");
        // Federation player file with four players of club 601; the grid takes names and ratings
        // from here when a matricule is typed.
        auto p = dbase::Table::create(dir / "VERU/PLAYER.DBF", pl.fields, pl.tags);
        for (auto [mat, name, elo] : {std::tuple{12345, "DUPONT Jean", 1850}, std::tuple{23456, "MARTIN Luc", 1720},
                                      std::tuple{34567, "NOUVEAU Paul", 1400}, std::tuple{45678, "PEETERS Anne", 2010}}) {
            dbase::Record r = p->newRecord();
            r.set("MATRICULE", Value::number(mat));
            r.set("NOM_PRENOM", Value::text(name));
            r.set("ELO_CALCUL", Value::number(elo));
            r.set("CLUB", Value::number(601));
            r.set("PART_CALCU", Value::number(30));
            p->append(r);
        }
        // append followed by chooseFormType makes the new tournament a grid tournament, which
        // openGrid checks for before it opens the file.
        tournaments::TournamentRegister reg(dir.path(), d);
        reg.append();
        reg.chooseFormType(tournaments::kFormGrid);
        auto& ds = reg.tournaments();
        ds.setField("INTITULE", Value::text("Championnat du club"));
        ds.setField("TIMING", Value::text("90 min"));
        ds.setField("DEBUT", Value::date({2026, 3, 1}));
        reg.startDateEntered();
        ds.setField("FIN", Value::date({2026, 3, 20}));
        ds.setField("DIVISION", Value::number(1));
        ds.setField("SERIE", Value::text("A"));
        // NBRJOU of 5 gives the grid five players, which is why opensAndRefuses finds result
        // column 5 shown and column 6 hidden.
        ds.setField("NBRJOU", Value::number(5));
        ds.setField("TYPE", Value::text("Simple"));
        ds.post();
        // The test never sets ID itself; it reads the value back after the post, and every slot
        // derives the grid file from it.
        id = ds.field("ID").asText();
        ctx.dataRoot = dir.path();
        ctx.today = {2026, 3, 21};
        ctx.club.number = 601;
        ctx.club.designation = "Cercle";
        ctx.club.dtName = "Jean Dupont";
        ctx.ratings.fill();
    }

    void opensAndRefuses() {
        shell::ScriptedDialogs d;
        gui::TFrmGrille w(ctx, d);
        // The send button starts disabled and becomes enabled only once a grid has been opened.
        auto* send = w.findChild<QToolButton*>("SpeedButtonEnvoiVERUGrille");
        QVERIFY(!send->isEnabled());
        // A file whose name is no grid tournament's: refused, nothing enabled.
        QVERIFY(!w.openGrid(QString::fromStdString((dir / "GRIDS" / "26ZZZ1AG.DBF").string())));
        QCOMPARE(d.messageTexts().at(0), std::string("Ce tournoi n'est plus répertorié dans le fichier \"TOURNOIS\"."));
        QVERIFY(!send->isEnabled());
        // The open dialog cancelled: the window stays empty.
        d.files = {std::nullopt};
        QVERIFY(!w.FormCreate());
        d.files = {gridFile().toStdString()};
        QVERIFY(w.FormCreate());
        QVERIFY(send->isEnabled());
        QCOMPARE(w.windowTitle(), QString::fromStdString("Grille - " + id + " - Championnat du club"));
        auto* view = w.findChild<QTableView*>("DBGridGrille");
        // resultViewColumn maps a player number to the view column of that player's results; with
        // five players column 5 is shown and column 6 hidden.
        QVERIFY(!view->isColumnHidden(gui::TFrmGrille::resultViewColumn(5)));
        QVERIFY(view->isColumnHidden(gui::TFrmGrille::resultViewColumn(6)));
        QCOMPARE(view->model()->headerData(gui::TFrmGrille::kName, Qt::Horizontal).toString(), QString::fromUtf8("Nom Prénom"));
    }

    void opensLargeEnoughForEveryPlayerAndRound() {
        // As the main window shows it: a sub-window of a large work area.
        shell::ScriptedDialogs d;
        // A 1200 by 800 work area; the window counts as large enough when its viewport covers the
        // sum of all row heights and of all visible column widths, so nothing has to scroll.
        QMdiArea area;
        area.resize(1200, 800);
        auto* w = new gui::TFrmGrille(ctx, d);
        QVERIFY(w->openGrid(gridFile()));
        // addSubWindow gives the area ownership of w, which is why w is created with new and never
        // deleted here.
        area.addSubWindow(w);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        auto* view = w->findChild<QTableView*>("DBGridGrille");
        int rows = 0, columns = 0;
        for (int r = 0; r < view->model()->rowCount(); ++r) rows += view->rowHeight(r);
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (!view->isColumnHidden(c)) columns += view->columnWidth(c);
        QVERIFY2(view->viewport()->height() >= rows, qPrintable(QString::number(view->viewport()->height())));
        QVERIFY2(view->viewport()->width() >= columns, qPrintable(QString::number(view->viewport()->width())));
    }

    void entersResultsAndTakesAScreenshot() {
        shell::ScriptedDialogs d;
        gui::TFrmGrille w(ctx, d);
        QVERIFY(w.openGrid(gridFile()));
        auto* view = w.findChild<QTableView*>("DBGridGrille");
        QAbstractItemModel* m = view->model();
        QStringList shown;
        // From here on, every cell click answers its menu with "1-0" and appends each entry's text
        // to shown.
        choose(w, "1-0", &shown);

        // Players incomplete: the message, no menu.
        w.DBGridGrilleCellClick(m->index(0, gui::TFrmGrille::resultViewColumn(2)));
        QVERIFY(shown.isEmpty());
        QCOMPARE(d.messages.size(), size_t(1));
        QVERIFY(d.messages[0].text.rfind("IMPORTANT !!! Compléter d'abord", 0) == 0);

        // Matricules typed in the grid: names and ratings come from the player file.
        const int mats[] = {12345, 23456, 34567, 45678};
        // Matricules go into the first four rows only; the fifth row is kept for the unknown
        // matricule and then the foreign player.
        for (int k = 0; k < 4; ++k) typeCell(m, k, gui::TFrmGrille::kMatricule, QString::number(mats[k]));
        QCOMPARE(m->index(1, gui::TFrmGrille::kName).data().toString(), QString("MARTIN Luc"));
        // A row is checked as a whole when the user leaves it. An unknown matricule: refused, the
        // move cancelled, the row kept as typed.
        auto leaveTo = [view, m](int row) { view->setCurrentIndex(m->index(row, gui::TFrmGrille::kNumber)); };
        typeCell(m, 4, gui::TFrmGrille::kMatricule, "99999");
        leaveTo(0);
        QCOMPARE(d.messages.back().text, std::string("Matricule joueur n° 5\nNON ATTRIBUE dans \"PLAYER\""));
        // The current record is still 5, so the move to row 0 was undone and the typed row was
        // kept.
        QCOMPARE(w.grid()->rows().recNo(), 5u);
        QCOMPARE(m->index(4, gui::TFrmGrille::kMatricule).data().toString(), QString("99999"));
        // A foreign player typed cell by cell: matricule 0, a name and a rating, posted on leaving.
        const size_t shownBefore = d.messages.size();
        typeCell(m, 4, gui::TFrmGrille::kMatricule, "0");
        typeCell(m, 4, gui::TFrmGrille::kName, "SMITH John");
        typeCell(m, 4, gui::TFrmGrille::kElo, "2100");
        leaveTo(0);
        // No new message: matricule 0 with a typed name and rating passes the check, the move to
        // the first row succeeds and record 5 holds the three typed values.
        QCOMPARE(d.messages.size(), shownBefore);
        QCOMPARE(w.grid()->rows().recNo(), 1u);
        QCOMPARE(w.grid()->gridTable()->read(5).get("NOM_PRENOM").asText(), std::string("SMITH John"));
        QCOMPARE(w.grid()->gridTable()->read(5).get("ELO_CALCUL").asNumber(), 2100.0);
        QCOMPARE(w.grid()->gridTable()->read(5).get("MATRICULE").asNumber(), 0.0);

        // Row 1 against 2: the menu is headed by both names, both cells written, totals follow.
        w.DBGridGrilleCellClick(m->index(0, gui::TFrmGrille::resultViewColumn(2)));
        // The menu starts with the row player's name, then the column player's name, then a
        // separator entry "-"; "---GSM---" is among the entries and "½-0" is the last one.
        QCOMPARE(shown.mid(0, 3), (QStringList{"DUPONT Jean", "MARTIN Luc", "-"}));
        QVERIFY(shown.contains("---GSM---"));
        QCOMPARE(shown.last(), QString::fromUtf8("½-0"));
        // One choice writes both cells: J2 of player 1 gets "1" and J1 of player 2 gets "0".
        QCOMPARE(cell(w, 1, 2), std::string("1"));
        QCOMPARE(cell(w, 2, 1), std::string("0"));
        // The view column given for 33 holds the row's total, 1.0 for player 1 after a single win.
        QCOMPARE(m->index(0, gui::TFrmGrille::resultViewColumn(33)).data().toString().toDouble(), 1.0);

        // The player's own cell: no menu, nothing changes.
        shown.clear();
        // Clicked on the viewport with the mouse, as a user does, instead of calling the slot, so
        // the view's own click handling is covered.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(m->index(2, gui::TFrmGrille::resultViewColumn(3))).center());
        QVERIFY(shown.isEmpty());
        // The diagonal cell of player 3 holds "XX" and is left as it was.
        QCOMPARE(cell(w, 3, 3), std::string("XX"));

        // Each entry: row player, column player, result picked in the menu. Player 1 ends with 1
        // (against 2) + ½ (3) + 0 (4) + 1 (5) = 2.5, and player 2's "1F-0F" against 4 writes "0F"
        // into player 4's J2.
        const char* results[][3] = {{"1", "3", "½-½"}, {"1", "4", "0-1"}, {"1", "5", "1-0"}, {"2", "3", "1-0"},
                                    {"2", "4", "1F-0F"}, {"3", "5", "0-1"}, {"4", "5", "½-½"}};
        for (auto& r : results) {
            choose(w, QString::fromUtf8(r[2]), &shown);
            w.DBGridGrilleCellClick(m->index(atoi(r[0]) - 1, gui::TFrmGrille::resultViewColumn(atoi(r[1]))));
        }
        QCOMPARE(cell(w, 4, 2), std::string("0F"));
        QCOMPARE(w.grid()->gridTable()->read(1).get("TOTAL").asNumber(), 2.5);

        // Withdrawal of player 5 from the "Ff" column, then its reversal.
        choose(w, "Oui", &shown);
        // Withdrawing player 5 removes that player's games from the totals: player 1 drops from
        // 2.5 to 1.5, losing the win against player 5, and player 5's own 1.5 (won against 3,
        // drawn with 4) becomes 0.
        w.DBGridGrilleCellClick(m->index(4, gui::TFrmGrille::kForfait));
        QCOMPARE(w.grid()->gridTable()->read(5).get("FORFAIT").asText(), std::string("O"));
        QCOMPARE(w.grid()->gridTable()->read(1).get("TOTAL").asNumber(), 1.5);
        QCOMPARE(w.grid()->gridTable()->read(5).get("TOTAL").asNumber(), 0.0);
        choose(w, "Non", &shown);
        // "Non" undoes the withdrawal and player 1's total is 2.5 again.
        w.DBGridGrilleCellClick(m->index(4, gui::TFrmGrille::kForfait));
        QCOMPARE(w.grid()->gridTable()->read(1).get("TOTAL").asNumber(), 2.5);

        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The grab is taken only after the window is exposed, so the saved picture shows the
        // filled grid; the slot fails if the file cannot be written.
        QVERIFY(w.grab().save("/tmp/grid_window.png"));
    }

    void doubleClickOnNameOpensTheSearchBox() {
        shell::ScriptedDialogs d;
        gui::TFrmGrille w(ctx, d);
        QVERIFY(w.openGrid(gridFile()));
        auto* view = w.findChild<QTableView*>("DBGridGrille");
        w.show();
        // Double-clicking the name cell of the second row shows the player search box.
        w.DBGridGrilleDblClick(view->model()->index(1, gui::TFrmGrille::kName));
        auto* box = w.findChild<QWidget*>("GroupBoxPlayer");
        QVERIFY(box->isVisible());
        // The current index is put on the second row before a player is chosen; record 2 is the
        // one that then receives the chosen player.
        view->setCurrentIndex(view->model()->index(1, gui::TFrmGrille::kName));
        // Typing "pee" moves the search to the nearest name, and the double click on the player
        // grid takes that player and hides the box.
        w.EditNomChange("pee");
        w.DBGridPlayerDblClick();
        QVERIFY(!box->isVisible());
        QCOMPARE(w.grid()->gridTable()->read(2).get("MATRICULE").asNumber(), 45678.0);
        QCOMPARE(w.grid()->gridTable()->read(2).get("NOM_PRENOM").asText(), std::string("PEETERS Anne"));
    }

    // The pop-up names the players of the rows clicked, also when rows and record numbers differ
    // (the first record deleted and written again at the end). Runs last: it changes the grid file.
    void popUpNamesThePlayersOfTheRows() {
        {
            // The scope releases the table before the window opens the same file.
            auto t = dbase::Table::open(gridFile().toStdString());
            dbase::Record first = t->read(1);
            t->setDeleted(1, true);
            // Record 1 is marked deleted and a copy of it appended at the end, so the first row
            // now shows record 2 and row numbers no longer equal record numbers.
            t->append(first);
        }
        shell::ScriptedDialogs d;
        gui::TFrmGrille w(ctx, d);
        QVERIFY(w.openGrid(gridFile()));
        QAbstractItemModel* m = w.findChild<QTableView*>("DBGridGrille")->model();
        // Rows 1 and 2 hold the players of records 2 and 3 (the earlier tests named them).
        QCOMPARE(m->index(0, gui::TFrmGrille::kName).data().toString(), QString("PEETERS Anne"));
        QCOMPARE(m->index(1, gui::TFrmGrille::kName).data().toString(), QString("NOUVEAU Paul"));
        QStringList shown;
        // An empty text matches no entry, so the hook returns nullptr and no result is written.
        choose(w, QString(), &shown);  // the menu is left without a choice
        w.DBGridGrilleCellClick(m->index(0, gui::TFrmGrille::resultViewColumn(2)));
        // The header names come from the rows clicked, that is from records 2 and 3, and not from
        // records 1 and 2.
        QCOMPARE(shown.mid(0, 2), (QStringList{"PEETERS Anne", "NOUVEAU Paul"}));
    }
};

QTEST_MAIN(GridWindowTest)
#include "grid_window_test.moc"
