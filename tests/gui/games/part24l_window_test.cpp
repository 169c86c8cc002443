// The games register window driven offscreen as a user types: the Enter path, the result keys,
// the look-ups, the '+' key, the filter panel, the printed list and the tool bar.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <memory>
#include <unistd.h>

#include "dbase/layouts.h"
#include "dbase/paths.h"
#include "dbase/table.h"
#include "games/report_part24l.h"
#include "gui/common/DBNavigator.h"
#include "gui/games/TFrmPart24L.h"
#include "gui/shell/TFrmMain.h"
#include "gui/reports/tfrmreportpreview.h"
#include "gui/reports/tfrmreports.h"
#include "reports/layout.h"
#include "shell/app_context.h"
#include "shell/texts.h"
#include "shell/user_dialogs.h"
#include "tournaments/register.h"

using dbase::Value;
using gui::TFrmPart24L;

namespace {

namespace fs = std::filesystem;

// Builds a data root: the register's tables, three tournaments (forms "24 L", "Grid" and "ICN")
// and up to three federation players.
struct DataRoot {
    fs::path root;
    explicit DataRoot(const fs::path& dir, int players = 3) : root(dir) {
        tournaments::TournamentRegister::ensureTables(root);
        {
            // Scoped so the tournaments table is released before the player file is written.
            auto t = dbase::Table::open(dbase::resolvePath(root, tournaments::kTournamentsTable));
            for (auto [id, form, title] : {std::tuple{"26101$$", "24 L", "Championnat du club"},
                                           std::tuple{"261021A", "Grid", "Fermé A"}, std::tuple{"26103$$", "ICN", "Interclubs"}}) {
                dbase::Record r = t->newRecord();
                r.set("ID", Value::text(id));
                r.set("FORMUL", Value::text(form));
                r.set("INTITULE", Value::text(title));
                t->append(r);
            }
        }
        const auto& pl = dbase::layouts::federationPlayers();
        fs::create_directories(root / "VERU");
        auto p = dbase::Table::create(root / "VERU/PLAYER.DBF", pl.fields, pl.tags);
        const std::tuple<int, const char*, int, int> rows[] = {
            {1234, "DUPONT Jean", 601, 1850}, {2345, "DUPOND Marc", 601, 1700}, {3456, "ÉMILE Zoé", 301, 2010}};
        // The i < 3 bound keeps a players value above 3 from reading past the three rows.
        for (int i = 0; i < players && i < 3; ++i) {
            auto [mat, name, club, elo] = rows[i];
            dbase::Record r = p->newRecord();
            r.set("MATRICULE", Value::number(mat));
            r.set("NOM_PRENOM", Value::text(name));
            r.set("CLUB", Value::number(club));
            r.set("ELO_CALCUL", Value::number(elo));
            p->append(r);
        }
    }
    std::shared_ptr<dbase::Table> games() const {
        // Opened shared, so the tests can read the games file while the window keeps it open.
        return dbase::Table::open(dbase::resolvePath(root, tournaments::kGamesTable), {dbase::OpenMode::Shared, true});
    }
};

template <typename T>
T* child(QWidget* w, const char* name) {
    // Stops the whole run with qFatal when no child has that name, so callers never receive null.
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("no widget %s", name);
    return c;
}

// Types text key by key into the focused box (accented characters included).
void type(QWidget* w, const QString& text) {
    // Each character goes out as a key event with Qt::Key_unknown and the character as its text,
    // so the widget receives the text as typed, accented letters included, without needing a key
    // code for them.
    for (QChar ch : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// The widget with keyboard focus; enter and typeEnter send their keys to it.
QWidget* focused() { return QApplication::focusWidget(); }

}  // namespace

// init gives each slot a fresh temporary data root and cleanup removes it; the window is only
// built by open, so a slot that writes files before calling open sees its changes in the window.
class Part24LWindowTest : public QObject {
    Q_OBJECT

    fs::path dir_;
    shell::AppContext ctx_;
    shell::ScriptedDialogs dialogs_;
    std::unique_ptr<TFrmPart24L> w_;

    // Rebuilds the window from nothing: the old window goes first, the scripted dialogs are
    // cleared, today is fixed so default dates are predictable, and the access level defaults to
    // 2.
    void open(int level = 2) {
        // The old window was built on dialogs_ and ctx_, so it is destroyed before either is
        // reset.
        w_.reset();
        dialogs_ = {};
        ctx_.dataRoot = dir_;
        ctx_.accessLevel = level;
        ctx_.today = dbase::Date{2026, 2, 1};
        w_ = std::make_unique<TFrmPart24L>(ctx_, dialogs_);
        w_->show();
        QApplication::setActiveWindow(w_.get());
        // Waiting for activation makes focusWidget reliable for the key helpers below.
        QVERIFY(QTest::qWaitForWindowActive(w_.get()));
    }
    QLineEdit* edit(const char* name) { return child<QLineEdit>(w_.get(), name); }
    void enter() { QTest::keyClick(focused(), Qt::Key_Return); }
    // Types into the focused box and presses Enter.
    void typeEnter(const QString& text) {
        QWidget* f = focused();
        QVERIFY(f);
        // Selecting everything first makes the typed text replace the box's content instead of
        // being inserted into it.
        if (auto* e = qobject_cast<QLineEdit*>(f)) e->selectAll();
        // The same for an editable combo box, through its line edit.
        if (auto* c = qobject_cast<QComboBox*>(f); c && c->lineEdit()) c->lineEdit()->selectAll();
        type(f, text);
        enter();
    }
    // The keypad '+' is always sent to the date box, with KeypadModifier, as a user presses it
    // there.
    void plus() { QTest::keyClick(edit("DBEditDate"), Qt::Key_Plus, Qt::KeypadModifier); }
    // An empty string when no message has been shown.
    std::string lastMessage() const { return dialogs_.messages.empty() ? std::string() : dialogs_.messages.back().text; }
    dbase::Record gameAt(uint32_t recno) {
        // Reads the game from the file, so the checks see what was actually posted.
        return dbase::Table::open(dbase::resolvePath(dir_, tournaments::kGamesTable), {dbase::OpenMode::Shared, true})->read(recno);
    }

private slots:
    void init() {
        char tmpl[] = "/tmp/gambetto-part24l-XXXXXX";
        QVERIFY(::mkdtemp(tmpl));
        dir_ = tmpl;
        DataRoot data(dir_);
        // French for every slot; showsDutchCaptions sets Dutch and switches back at its end.
        shell::Texts::setLanguage(shell::French);
    }
    void cleanup() {
        // The window is destroyed before its directory is removed.
        w_.reset();
        fs::remove_all(dir_);
    }

    // A day's games typed with the keyboard only: the Enter path, the result keys, the look-ups
    // and the '+' key that posts a game and starts the next with the remembered values.
    void typesGamesWithTheKeyboard() {
        open();
        QLineEdit* date = edit("DBEditDate");
        date->setFocus();
        // With no game typed before, the '+' only shows its message and starts nothing.
        plus();  // nothing typed yet
        QCOMPARE(QString::fromStdString(lastMessage()),
                 QStringLiteral("Le \"+\" du pavé numérique ne permet d'ajouter\nun nouvel enregistrement que s'il fait suite à un\nprécent encodage du type Formulaire 24 lignes!"));

        // First game: typing into the empty register starts it.
        typeEnter("150126");
        QCOMPARE(focused(), child<QComboBox>(w_.get(), "DBLookupComboBoxTournoi"));
        typeEnter("26101$$");
        // The second combo shows the title of the tournament chosen by its ID.
        QCOMPARE(child<QComboBox>(w_.get(), "DBLookupComboBox2")->currentText(), QStringLiteral("Championnat du club"));
        typeEnter("3");   // round
        typeEnter("2");   // division
        typeEnter("b");   // series, capitalised
        typeEnter("4");   // board
        QCOMPARE(focused(), child<QComboBox>(w_.get(), "DBComboBoxRes"));
        // A digit key in the result box sets the result: 5 gives "½-½", then 1 replaces it with
        // "1-0". The tooltip checked in toolBarFollowsTheAccessLevel lists the whole mapping.
        QTest::keyClick(focused(), Qt::Key_5);
        QCOMPARE(child<QComboBox>(w_.get(), "DBComboBoxRes")->currentText(), QStringLiteral("½-½"));
        QTest::keyClick(focused(), Qt::Key_1);
        // Tab is no result key: it leaves the box with its result.
        auto* res = child<QComboBox>(w_.get(), "DBComboBoxRes");
        QTest::keyClick(res, Qt::Key_Tab);
        QVERIFY(focused() != res);
        QCOMPARE(res->currentText(), QStringLiteral("1-0"));
        res->setFocus();
        // Enter from the result box moves to White's matricule.
        enter();
        QCOMPARE(focused(), edit("DBEditMat_B"));
        typeEnter("1234");
        // A known matricule fills name and rating from the player file and sends the focus on to
        // Black's matricule.
        QCOMPARE(edit("DBEditNomBlancs")->text(), QStringLiteral("DUPONT Jean"));
        QCOMPARE(edit("DBEditEloB")->text(), QStringLiteral("1850"));
        QCOMPARE(focused(), edit("DBEditMat_N"));
        typeEnter("3456");
        QCOMPARE(edit("DBEditNomNoirs")->text(), QStringLiteral("ÉMILE Zoé"));
        QCOMPARE(focused(), date);  // back to the date
        // After a complete entry the '+' posts it: the file now holds one game.
        plus();
        QCOMPARE(w_->games().table().recordCount(), 1u);
        dbase::Record g = gameAt(1);
        QCOMPARE(g.get("DATE").asDate(), (dbase::Date{2026, 1, 15}));
        QCOMPARE(g.get("SERIE").asText(), std::string("B"));
        QCOMPARE(g.get("RES").asText(), std::string("1-0"));
        // rfind at position 0 checks only the start of NOM_N, as the stored field can be longer
        // than the name.
        QVERIFY(g.get("NOM_N").asText().rfind("ÉMILE Zoé", 0) == 0);
        // FORMULAIRE "2" and a true ELO are in the record though neither was typed.
        QCOMPARE(g.get("FORMULAIRE").asText(), std::string("2"));
        QVERIFY(g.get("ELO").asLogical());

        // The next game starts with the remembered values, the focus on the date.
        QCOMPARE(w_->games().state(), dbase::Dataset::State::Insert);
        QCOMPARE(focused(), date);
        QCOMPARE(date->text(), QStringLiteral("15/01/2026"));
        QCOMPARE(edit("DBEditRonde")->text(), QStringLiteral("3"));
        QCOMPARE(edit("DBEditDivision")->text(), QStringLiteral("2"));
        QCOMPARE(edit("DBEditSerie")->text(), QStringLiteral("B"));
        QVERIFY(edit("DBEditMat_B")->text().isEmpty());

        // Second game: a foreign Black player, whose rating and name are typed.
        for (int i = 0; i < 5; ++i) enter();  // date, tournament, round, division, series
        typeEnter("5");                        // board
        // Key 0 gives "0-1", the result stored below.
        QTest::keyClick(focused(), Qt::Key_0);
        enter();
        typeEnter("2345");
        // Matricule 0 for Black marks a foreign player: the message asks for rating and name, and
        // the rating box is opened for typing and takes the focus.
        typeEnter("0");
        QCOMPARE(QString::fromStdString(lastMessage()), QStringLiteral("Joueur étranger - ELO=>0 et Nom?"));
        QCOMPARE(focused(), edit("DBEditEloN"));
        QVERIFY(!edit("DBEditEloN")->isReadOnly());
        typeEnter("2200");
        QCOMPARE(focused(), edit("DBEditNomNoirs"));
        typeEnter("KASPAROV Garry");
        QCOMPARE(focused(), date);
        plus();
        QCOMPARE(w_->games().table().recordCount(), 2u);
        g = gameAt(2);
        QCOMPARE(g.get("RES").asText(), std::string("0-1"));
        QCOMPARE(g.get("MAT_N").asNumber(), 0.0);
        QCOMPARE(g.get("ELO_N").asNumber(), 2200.0);
        // substr(0, 14) compares only as many characters as the typed name has.
        QCOMPARE(g.get("NOM_N").asText().substr(0, 14), std::string("KASPAROV Garry"));

        // Third game: White with matricule 0 is refused at once; the same player twice at the post.
        for (int i = 0; i < 6; ++i) enter();
        QTest::keyClick(focused(), Qt::Key_2);
        enter();
        // Matricule 0 is refused for White at once: the message, the focus kept on White's
        // matricule and MAT_B left null.
        typeEnter("0");
        QCOMPARE(QString::fromStdString(lastMessage()), QStringLiteral("Un joueur \"ETRANGER\" doit avoir les Noirs!"));
        QCOMPARE(focused(), edit("DBEditMat_B"));
        QVERIFY(w_->games().field("MAT_B").isNull());
        typeEnter("1234");
        typeEnter("1234");
        // The same matricule on both sides is only caught when the game is posted: the dataset
        // stays in Insert, the input is kept and nothing is written.
        plus();
        QCOMPARE(QString::fromStdString(lastMessage()),
                 QStringLiteral("Matricules Blancs et Noirs identiques! Annulation des modifications de l'enregistrement"));
        QCOMPARE(w_->games().state(), dbase::Dataset::State::Insert);  // the input stays
        QCOMPARE(edit("DBEditMat_N")->text(), QStringLiteral("1234"));
        QCOMPARE(w_->games().table().recordCount(), 2u);
        // Corrected, with a round of 0: posted, and the round is not carried over.
        edit("DBEditMat_N")->setFocus();
        typeEnter("2345");
        edit("DBEditRonde")->setFocus();
        // A round of 0 is accepted; after the post the next game starts with an empty round while
        // division 2 is carried over.
        typeEnter("0");
        date->setFocus();
        plus();
        QCOMPARE(w_->games().table().recordCount(), 3u);
        QCOMPARE(w_->games().state(), dbase::Dataset::State::Insert);
        QVERIFY(edit("DBEditRonde")->text().isEmpty());
        QCOMPARE(edit("DBEditDivision")->text(), QStringLiteral("2"));

        // A game of a grid tournament: the '+' key posts it but starts no new game.
        QComboBox* tournoi = child<QComboBox>(w_.get(), "DBLookupComboBoxTournoi");
        tournoi->setFocus();
        // "261021A" is the tournament with form "Grid" in DataRoot.
        typeEnter("261021A");
        edit("DBEditRonde")->setFocus();
        typeEnter("1");
        child<QComboBox>(w_.get(), "DBComboBoxRes")->setFocus();
        // '-' gives "-", then key 9 gives "1F-0F", the result stored below.
        QTest::keyClick(focused(), Qt::Key_Minus);
        QCOMPARE(child<QComboBox>(w_.get(), "DBComboBoxRes")->currentText(), QStringLiteral("-"));
        QTest::keyClick(focused(), Qt::Key_9);
        enter();
        typeEnter("2345");
        typeEnter("1234");
        date->setFocus();
        // The messages are cleared first, so lastMessage can only be the one shown by this '+'.
        dialogs_.messages.clear();
        plus();
        QCOMPARE(w_->games().table().recordCount(), 4u);
        QCOMPARE(gameAt(4).get("RES").asText(), std::string("1F-0F"));
        QCOMPARE(gameAt(4).get("FORMULAIRE").asText(), std::string("G"));
        // After a grid tournament's game the dataset goes back to Browse instead of starting a new
        // game, and the message about the keypad '+' is shown.
        QCOMPARE(w_->games().state(), dbase::Dataset::State::Browse);
        QVERIFY(lastMessage().find("pavé numérique") != std::string::npos);
        // The record counter label starts with "  N°: ".
        QVERIFY(child<QLabel>(w_.get(), "LabelRecNo")->text().startsWith(QStringLiteral("  N°: ")));
    }

    // An interclub game goes in without result nor matricules through the navigator.
    // The year is the one typed, in four digits or in two; a date outside the tournament's dates
    // asks first.
    void dateKeepsTheTypedYear() {
        {
            // The first tournament gets a start and an end date before the window opens; a game
            // dated outside them makes the post ask first.
            auto t = dbase::Table::open(dbase::resolvePath(dir_, tournaments::kTournamentsTable));
            dbase::Record r = t->read(1);
            r.set("DEBUT", Value::date({2026, 1, 1}));
            r.set("FIN", Value::date({2026, 6, 30}));
            t->update(1, r);
        }
        open();
        // Types a whole game with the keyboard; an empty date clears the date box with Delete and
        // leaves it with Enter.
        auto typeGame = [this](const QString& date, int board) {
            edit("DBEditDate")->setFocus();
            if (date.isEmpty()) {
                edit("DBEditDate")->selectAll();
                QTest::keyClick(edit("DBEditDate"), Qt::Key_Delete);
                enter();
            } else {
                typeEnter(date);
            }
            typeEnter("26101$$");
            typeEnter("1");
            typeEnter("1");
            typeEnter("a");
            typeEnter(QString::number(board));
            QTest::keyClick(focused(), Qt::Key_1);
            enter();
            typeEnter("1234");
            typeEnter("3456");
        };
        // These games are posted with the navigator's Post button rather than the '+'.
        auto postButton = child<gui::DBNavigator>(w_.get(), "DBNavigator1")->button(gui::DBNavigator::Post);
        // Eight digits keep the four-digit year as typed.
        typeGame("18112026", 1);
        QCOMPARE(edit("DBEditDate")->text(), QStringLiteral("18/11/2026"));
        // Answering No to the question leaves the game in Insert, writes nothing and keeps the
        // typed date.
        dialogs_.answers = {false};  // outside January - June: the user corrects it
        QTest::mouseClick(postButton, Qt::LeftButton);
        QCOMPARE(dialogs_.questions.size(), std::size_t(1));
        QVERIFY(QString::fromStdString(dialogs_.questions[0]).contains(QStringLiteral("18/11/2026")));
        QCOMPARE(w_->games().state(), dbase::Dataset::State::Insert);
        QCOMPARE(w_->games().table().recordCount(), 0u);
        QCOMPARE(edit("DBEditDate")->text(), QStringLiteral("18/11/2026"));
        // Answering Yes posts the game with the typed year.
        dialogs_.answers = {true};  // or keeps it
        QTest::mouseClick(postButton, Qt::LeftButton);
        QCOMPARE(gameAt(1).get("DATE").asDate(), (dbase::Date{2026, 11, 18}));

        QTest::mouseClick(child<gui::DBNavigator>(w_.get(), "DBNavigator1")->button(gui::DBNavigator::Insert), Qt::LeftButton);
        // Six digits with a two-digit year, inside the tournament's dates: the question count
        // stays at 2, so no new question was asked.
        typeGame("150326", 2);
        QTest::mouseClick(postButton, Qt::LeftButton);
        QCOMPARE(dialogs_.questions.size(), std::size_t(2));  // inside the tournament's dates: no question
        QCOMPARE(gameAt(2).get("DATE").asDate(), (dbase::Date{2026, 3, 15}));

        // No date at all: refused with what to do.
        QTest::mouseClick(child<gui::DBNavigator>(w_.get(), "DBNavigator1")->button(gui::DBNavigator::Insert), Qt::LeftButton);
        // With no date the post is refused with "Erreur! Date manquante!" and the file keeps two
        // games.
        typeGame("", 3);
        QTest::mouseClick(postButton, Qt::LeftButton);
        QVERIFY(QString::fromStdString(lastMessage()).startsWith(QStringLiteral("Erreur! Date manquante!")));
        QCOMPARE(w_->games().table().recordCount(), 2u);
    }

    // Closing the program while a game cannot be posted: "keep my game" keeps the program open.
    void mainWindowStaysOpenWhenAGameIsKept() {
        ctx_.dataRoot = dir_;
        dialogs_ = {};
        // Registers the factory the main window uses for its "TFrmPart24L" child;
        // Menu24LignesClick creates the register window through it.
        gui::TFrmMain::registerChildWindow(QStringLiteral("TFrmPart24L"), [](gui::TFrmMain& m) -> QWidget* {
            return new TFrmPart24L(m.context(), m.dialogs());
        });
        gui::TFrmMain main(ctx_, dialogs_);
        main.show();
        main.Menu24LignesClick();
        auto* games = qobject_cast<TFrmPart24L*>(main.childWindow(QStringLiteral("TFrmPart24L")));
        QVERIFY(games);
        QTest::mouseClick(child<gui::DBNavigator>(games, "DBNavigator1")->button(gui::DBNavigator::Insert), Qt::LeftButton);
        auto* date = child<QLineEdit>(games, "DBEditDate");
        date->setFocus();
        // Typing into the date after Insert leaves an unposted change for the close to find.
        type(date, QStringLiteral("010226"));
        dialogs_.answers = {false};  // "Abandonner ses modifications ?" No
        // Answering No to abandoning the changes makes close return false: the main window stays
        // visible, the same child window stays and its game is still in Insert.
        QVERIFY(!main.close());
        QVERIFY(main.isVisible());
        QCOMPARE(dialogs_.questions.size(), std::size_t(1));
        QCOMPARE(main.childWindow(QStringLiteral("TFrmPart24L")), games);
        QCOMPARE(games->games().state(), dbase::Dataset::State::Insert);
        // Answering Yes lets the close go through.
        dialogs_.answers = {true};
        QVERIFY(main.close());
    }

    // The form's own close button closes its frame; the "24" button opens the register again.
    void ownCloseButtonClosesTheFrame() {
        ctx_.dataRoot = dir_;
        dialogs_ = {};
        gui::TFrmMain::registerChildWindow(QStringLiteral("TFrmPart24L"), [](gui::TFrmMain& m) -> QWidget* {
            return new TFrmPart24L(m.context(), m.dialogs());
        });
        gui::TFrmMain main(ctx_, dialogs_);
        main.show();
        main.Menu24LignesClick();
        QWidget* games = main.childWindow(QStringLiteral("TFrmPart24L"));
        QVERIFY(games);
        QTest::mouseClick(child<QToolButton>(games, "SpeedButtonQuitter"), Qt::LeftButton);
        // QTRY_VERIFY waits, because the child window is not gone at once when the close button is
        // clicked; the sub-window list must be empty too.
        QTRY_VERIFY(!main.childWindow(QStringLiteral("TFrmPart24L")));
        QVERIFY(main.mdiArea()->subWindowList().isEmpty());
        // With the old frame gone, the same menu opens a new, visible register window.
        main.Menu24LignesClick();
        QVERIFY(main.childWindow(QStringLiteral("TFrmPart24L")));
        QVERIFY(main.childWindow(QStringLiteral("TFrmPart24L"))->isVisible());
    }

    void postsAnInterclubGameWithoutResult() {
        open();
        auto* nav = child<gui::DBNavigator>(w_.get(), "DBNavigator1");
        // Insert from the navigator puts the focus on the date box.
        nav->click(gui::DBNavigator::Insert);
        QCOMPARE(focused(), edit("DBEditDate"));
        typeEnter("010226");
        // "26103$$" is the "ICN" tournament; posted without result or matricules the game gets
        // FORMULAIRE "I".
        typeEnter("26103$$");
        nav->click(gui::DBNavigator::Post);
        QCOMPARE(w_->games().table().recordCount(), 1u);
        QCOMPARE(gameAt(1).get("FORMULAIRE").asText(), std::string("I"));
        // An empty result may be stored as null or as blanks, so both pass.
        QVERIFY(gameAt(1).get("RES").isNull() || gameAt(1).get("RES").asText().find_first_not_of(' ') == std::string::npos);
        // The same without tournament is refused with the rule's message and stays typed.
        nav->click(gui::DBNavigator::Insert);
        QComboBox* tournoi = child<QComboBox>(w_.get(), "DBLookupComboBoxTournoi");
        tournoi->setFocus();
        tournoi->lineEdit()->selectAll();
        // The tournament box is emptied with Delete and left with Enter; the post is then refused
        // with the message and the game stays in Insert.
        QTest::keyClick(focused(), Qt::Key_Delete);
        enter();
        nav->click(gui::DBNavigator::Post);
        QCOMPARE(QString::fromStdString(lastMessage()), QStringLiteral("Identificateur de tournoi pas trouvé dans la table \"TOURNOIS\""));
        QCOMPARE(w_->games().state(), dbase::Dataset::State::Insert);
    }

    // A player not in the federation file is searched by name; the nearest name follows the typing.
    void searchesAPlayerByName() {
        open();
        edit("DBEditDate")->setFocus();
        typeEnter("150126");
        typeEnter("26101$$");
        edit("DBEditMat_B")->setFocus();
        // Matricule 9999 is not in the player file: the message, the search box titled for White,
        // and the focus on White's name box.
        typeEnter("9999");
        QCOMPARE(QString::fromStdString(lastMessage()), QStringLiteral("Joueur absent de PLAYER"));
        auto* search = child<QGroupBox>(w_.get(), "GroupBoxPlayer");
        QVERIFY(search->isVisible());
        QCOMPARE(search->title(), QStringLiteral("Nom joueur BLANCS"));
        QCOMPARE(focused(), edit("DBEditNomBlancs"));
        type(focused(), QStringLiteral("dupo"));  // typed in small letters: searched in capitals
        // After "dupo" the players dataset stands on the first name at or after "DUPO", "DUPOND
        // Marc"; the two more letters "nt" move it to the player with matricule 1234.
        QCOMPARE(w_->gamesRegister().players()->field("NOM_PRENOM").asText().substr(0, 11), std::string("DUPOND Marc"));
        type(focused(), QStringLiteral("nt"));
        QCOMPARE(w_->gamesRegister().players()->field("MATRICULE").asNumber(), 1234.0);
        auto* grid = child<QTableView>(w_.get(), "DBGridPlayer");
        grid->setFocus();
        // Enter in the player grid gives the current player to White (matricule, name, club 601),
        // hides the search box and moves the focus to Black's matricule.
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(w_->games().field("MAT_B").asNumber(), 1234.0);
        QCOMPARE(edit("DBEditMat_B")->text(), QStringLiteral("1234"));
        QCOMPARE(edit("DBEditNomBlancs")->text(), QStringLiteral("DUPONT Jean"));
        QCOMPARE(w_->games().field("CLUB_B").asNumber(), 601.0);
        QVERIFY(!search->isVisible());
        QCOMPARE(focused(), edit("DBEditMat_N"));

        // A double click on Black's name opens the search for Black; a row chosen goes to Black
        // and the focus to the date.
        w_->DBEditNomNoirsDblClick();
        QVERIFY(search->isVisible());
        QVERIFY(!edit("DBEditNomNoirs")->isReadOnly());
        // Lower-case "émi" finds the accented name, whose player has matricule 3456 and rating
        // 2010.
        type(focused(), QString::fromUtf8("émi"));
        w_->DBGridPlayerDblClick();
        QCOMPARE(w_->games().field("MAT_N").asNumber(), 3456.0);
        QCOMPARE(w_->games().field("ELO_N").asNumber(), 2010.0);
        QCOMPARE(focused(), edit("DBEditDate"));
        QVERIFY(edit("DBEditNomNoirs")->isReadOnly());
    }

    // Each check box of the filter panel, the caption, "Filtre OFF" and "Reset filtre".
    void filtersTheGames() {
        open();
        auto& reg = w_->gamesRegister();
        struct G {
            const char* tournament;
            int day, round, division, board, appar, white, black;
            const char* series;
        };
        // Four games posted through the register: three of "26101$$" and one of the grid
        // tournament, each side filled from the player file by lookupMatricule.
        for (G g : {G{"26101$$", 15, 1, 1, 1, 1, 1234, 2345, "A"}, G{"26101$$", 15, 2, 2, 2, 2, 2345, 3456, "B"},
                    G{"26101$$", 22, 2, 1, 3, 3, 3456, 1234, "A"}, G{"261021A", 15, 1, 1, 1, 1, 1234, 3456, "A"}}) {
            reg.append();
            auto& ds = w_->games();
            ds.setField("DATE", Value::date({2026, 1, g.day}));
            ds.setField("TOURNOI", Value::text(g.tournament));
            ds.setField("RONDE", Value::number(g.round));
            ds.setField("DIVISION", Value::number(g.division));
            ds.setField("TABLEAU", Value::number(g.board));
            ds.setField("APPAR", Value::number(g.appar));
            ds.setField("SERIE", Value::text(g.series));
            ds.setField("RES", Value::text("1-0"));
            reg.lookupMatricule(games::Side::White, std::to_string(g.white));
            reg.lookupMatricule(games::Side::Black, std::to_string(g.black));
            ds.post();
        }
        // FormActivate makes the grid read the new games; without a filter only the three games of
        // code '2' are listed.
        w_->FormActivate();
        auto* grid = child<QTableView>(w_.get(), "DBGridP24L");
        QCOMPARE(grid->model()->rowCount(), 3);  // games of code '2'

        struct Case {
            const char* check;
            const char* box;
            QString value;
            int rows;
            QString caption;
        };
        // Each case gives the check box, its entry box or none, the value, the rows expected and
        // the caption expected. With a filter on, games of every code count, as the Tournoi case
        // finding the grid game shows; Serie 'A' matches games 1, 3 and 4, so 3 rows.
        const Case cases[] = {
            {"CheckBoxDate", "MaskEditDate", "22012026", 1, "(Date = '22/01/2026')"},
            {"CheckBoxTournoi", nullptr, "261021A", 1, " (Tournoi = '261021A')"},
            {"CheckBoxDiv", "MaskEditDiv", "2", 1, " (Division = 2)"},
            {"CheckBoxSer", "MaskEditSer", "a", 3, " (Serie = 'A')"},
            {"CheckBoxRonde", "MaskEditRonde", "2", 2, " (Ronde = 2)"},
            {"CheckBoxAp", "MaskEditAp", "3", 1, " (Appar = 3)"},
            {"CheckBoxTbl", "MaskEditTbl", "1", 2, " (Tableau = 1)"},
            {"CheckBoxB", "MaskEditMatricule", "1234", 2, " (MAT_B = 1234)"},
            {"CheckBoxN", "MaskEditMatricule", "1234", 1, " (MAT_N = 1234)"},
            {"CheckBoxFormulaire", nullptr, "G", 1, " (Formulaire = 'G')"},
            {"CheckBoxSending", nullptr, "O", 1, " ((Sending) and (Sending <> Null))"},
            {"CheckBoxELO", nullptr, "N", 0, " ((Not(ELO)) or (ELO = Null))"},
            {"CheckBoxFide", nullptr, "N", 4, " ((Not(SendFIDE)) or (SendFIDE = Null))"},
        };
        for (const Case& c : cases) {
            // Reset before each case, so the filter holds just one term; the caption "Pas de
            // filtre" confirms it.
            w_->SpeedButton1Click();  // "Reset filtre"
            QCOMPARE(w_->windowTitle(), QStringLiteral("Pas de filtre"));
            child<QCheckBox>(w_.get(), c.check)->setChecked(true);
            if (c.box) {
                QLineEdit* box = edit(c.box);
                // The click empties the box, so the value is typed from position 0 into an empty
                // mask; the check ignores the date mask's slashes and spaces.
                QTest::mouseClick(box, Qt::LeftButton);  // entering a filter box clears it
                QVERIFY2(box->text().remove(QLatin1Char('/')).trimmed().isEmpty(), c.box);
                box->setCursorPosition(0);
                type(box, c.value);
            } else if (QString(c.check) == "CheckBoxTournoi") {
                QComboBox* combo = child<QComboBox>(w_.get(), "ComboBoxFiltreTournoi");
                combo->lineEdit()->setFocus();
                QVERIFY(combo->count() == 3);  // filled with every tournament on first entry
                type(combo->lineEdit(), c.value);
            } else if (QString(c.check) == "CheckBoxFormulaire") {
                child<QComboBox>(w_.get(), "ComboBoxForm")->setCurrentText(c.value);
            } else if (c.value == "O") {
                // For the Yes cases the radio button's name is built from the check box's:
                // CheckBoxSending becomes RadioButtonSendingO. The "N" cases change no radio
                // button.
                const QString name = QString(c.check).replace("CheckBox", "RadioButton") + "O";
                child<QRadioButton>(w_.get(), name.toLatin1().constData())->setChecked(true);
            }
            QTest::mouseClick(child<QToolButton>(w_.get(), "SpeedButtonFiltreON"), Qt::LeftButton);
            QCOMPARE(w_->windowTitle(), c.caption);
            // The caption is exactly the filter expression.
            QCOMPARE(w_->filterExpression(), c.caption);
            QVERIFY2(grid->model()->rowCount() == c.rows, c.check);
        }
        // Both matricule boxes: either colour; an empty matricule box adds no term.
        w_->SpeedButton1Click();
        child<QCheckBox>(w_.get(), "CheckBoxB")->setChecked(true);
        child<QCheckBox>(w_.get(), "CheckBoxN")->setChecked(true);
        type(edit("MaskEditMatricule"), "1234");
        w_->ButtonONClick();
        // Both colour boxes checked with one matricule join with OR, which matches games 1, 3 and
        // 4.
        QCOMPARE(w_->windowTitle(), QStringLiteral(" ((MAT_B = 1234) OR (MAT_N = 1234))"));
        QCOMPARE(grid->model()->rowCount(), 3);
        edit("MaskEditMatricule")->clear();
        w_->ButtonONClick();
        // With the matricule box empty there is no term, so the caption is empty.
        QCOMPARE(w_->windowTitle(), QString());
        QCOMPARE(grid->model()->rowCount(), 4);  // no term at all: every game
        // "Filtre ON" fills an empty round box with 0 and an empty date box with today's date.
        QCOMPARE(edit("MaskEditRonde")->text(), QStringLiteral("0"));
        QCOMPARE(edit("MaskEditDate")->text(), QStringLiteral("01/02/2026"));
        // "Filtre OFF" sets that caption, clears the expression and lists all four games.
        w_->MenuFiltreOFFClick();
        QCOMPARE(w_->windowTitle(), QStringLiteral("Filtre OFF"));
        QCOMPARE(grid->model()->rowCount(), 4);
        QCOMPARE(w_->filterExpression(), QString());
    }

    // The displayed list printed: 30 games make 24 lines numbered in groups of five, then 6.
    void printsTheDisplayedList() {
        {
            auto t = dbase::Table::open(dbase::resolvePath(dir_, tournaments::kGamesTable));
            // 31 games on following days, each with a different White name: 30 of "26101$$" with
            // code "2" and the last of the grid tournament with code "G".
            for (int i = 1; i <= 31; ++i) {
                dbase::Record r = t->newRecord();
                r.set("DATE", Value::date(dbase::Date{2026, 1, 1}.addDays(i)));
                r.set("TOURNOI", Value::text(i == 31 ? "261021A" : "26101$$"));
                r.set("NOM_B", Value::text("Joueur " + std::to_string(i)));
                r.set("FORMULAIRE", Value::text(i == 31 ? "G" : "2"));
                t->append(r);
            }
        }
        open();
        w_->SpeedButton1Click();
        child<QCheckBox>(w_.get(), "CheckBoxTournoi")->setChecked(true);
        child<QComboBox>(w_.get(), "ComboBoxFiltreTournoi")->setEditText("26101$$");
        // The tournament filter keeps the 30 games of "26101$$".
        w_->ButtonONClick();
        QCOMPARE(child<QTableView>(w_.get(), "DBGridP24L")->model()->rowCount(), 30);
        QTest::mouseClick(child<QToolButton>(w_.get(), "ImprimerListePartiesAffichees"), Qt::LeftButton);
        TFrmReports* holder = w_->reportHolder();
        QVERIFY(holder->lastPreview());
        QCOMPARE(holder->textDensity().charsPerInch, 24.0);
        QCOMPARE(holder->textDensity().linesPerInch, 6.667);
        // The title carries the window's filter expression after "Filtre: ".
        QCOMPARE(holder->page("ReportPart24L.MainPage").item("TitleText").text,
                 std::string("Part24L - Filtre:  (Tournoi = '26101$$')"));
        // layout splits the report into sheets: 24 games on the first, the other 6 on the second,
        // so "Joueur 24" is the last name on the first sheet and "Joueur 30" the last on the
        // second.
        const auto sheets = reports::layout(holder->report(games::kReportPart24L));
        QCOMPARE(sheets.size(), size_t(2));
        auto texts = [](const reports::Sheet& s) {
            QStringList out;
            for (const auto& p : s.items) out << QString::fromStdString(p.text);
            return out;
        };
        QVERIFY(texts(sheets[0]).contains("Joueur 24"));
        QVERIFY(!texts(sheets[0]).contains("Joueur 25"));
        QVERIFY(texts(sheets[1]).contains("Joueur 30"));
        QVERIFY(!texts(sheets[1]).contains("Joueur 31"));  // the grid game is not displayed
        // The preview is closed so it does not outlive the slot.
        holder->lastPreview()->close();
    }

    // Level-dependent buttons, the tools of later work, the record counter and the pack.
    void toolBarFollowsTheAccessLevel() {
        // At level 3 the data update and FIDE tournament buttons are hidden and the import and
        // FIDE new buttons disabled; at level 5 the four are shown and enabled.
        open(3);
        QVERIFY(!child<QToolButton>(w_.get(), "SpeedButtonUpDateDatas")->isVisible());
        QVERIFY(!child<QToolButton>(w_.get(), "SpeedButtonTournoisFide")->isVisible());
        QVERIFY(!child<QToolButton>(w_.get(), "SpeedButtonImport24L")->isEnabled());
        QVERIFY(!child<QToolButton>(w_.get(), "SpeedButtonFIDENEW")->isEnabled());
        int sent = 0;
        // The send action is replaced by a counter, so the click runs it exactly once and sends
        // nothing.
        w_->envoiVeruAction = [&](TFrmPart24L&) { ++sent; };
        QTest::mouseClick(child<QToolButton>(w_.get(), "SpeedButtonEnvoiVERU24L"), Qt::LeftButton);
        QCOMPARE(sent, 1);
        open(5);
        QVERIFY(child<QToolButton>(w_.get(), "SpeedButtonUpDateDatas")->isVisible());
        QVERIFY(child<QToolButton>(w_.get(), "SpeedButtonTournoisFide")->isVisible());
        QVERIFY(child<QToolButton>(w_.get(), "SpeedButtonImport24L")->isEnabled());
        QVERIFY(child<QToolButton>(w_.get(), "SpeedButtonFIDENEW")->isEnabled());
        // The tooltip lists which keys give which result in the result box.
        QCOMPARE(child<QComboBox>(w_.get(), "DBComboBoxRes")->toolTip(),
                 QString::fromUtf8("0, 3 -> 0-1\n1     -> 1-0\n2, 5 -> ½-½\n4, 7 -> 0F-1F\n8     -> 0F-0F\n6, 9 -> 1F-0F\n-     -> -"));

        // A double click on the tool bar hides and shows the record counter.
        auto* recNo = child<QLabel>(w_.get(), "LabelRecNo");
        QVERIFY(recNo->isVisible());
        // Each double click on the tool bar panel toggles the record counter.
        QTest::mouseDClick(child<QFrame>(w_.get(), "Panel"), Qt::LeftButton);
        QVERIFY(!recNo->isVisible());
        QTest::mouseDClick(child<QFrame>(w_.get(), "Panel"), Qt::LeftButton);
        QVERIFY(recNo->isVisible());

        // Pack: deleted games leave the file.
        auto& reg = w_->gamesRegister();
        // Two games posted through the register, then FormActivate so the grid lists them.
        for (int mat : {1234, 2345}) {
            reg.append();
            w_->games().setField("DATE", Value::date({2026, 1, 15}));
            w_->games().setField("TOURNOI", Value::text("26101$$"));
            w_->games().setField("RES", Value::text("1-0"));
            reg.lookupMatricule(games::Side::White, std::to_string(mat));
            reg.lookupMatricule(games::Side::Black, "3456");
            w_->games().post();
        }
        w_->FormActivate();
        auto* nav = child<gui::DBNavigator>(w_.get(), "DBNavigator1");
        nav->click(gui::DBNavigator::First);
        // The Yes is queued before Delete because the navigator asks "Supprimer l'enregistrement
        // ?" first.
        dialogs_.answers.push_back(true);
        nav->click(gui::DBNavigator::Delete);
        QCOMPARE(dialogs_.questions.back(), std::string("Supprimer l'enregistrement ?"));
        // The deleted game is still counted in the file until the pack.
        QCOMPARE(w_->games().table().recordCount(), 2u);
        QTest::mouseClick(child<QToolButton>(w_.get(), "SpeedButtonPack"), Qt::LeftButton);
        // After the pack one record is left; the last message is shown if it fails.
        QVERIFY2(w_->games().table().recordCount() == 1u, lastMessage().c_str());
        QVERIFY(!w_->games().table().isExclusive());  // shared again for the other windows
        // The counter then shows record 1 of 1.
        QCOMPARE(recNo->text(), QStringLiteral("  N°: 1 / 1"));
    }

    // Dutch captions where the register gives them.
    void showsDutchCaptions() {
        shell::Texts::setLanguage(shell::Dutch);
        open();
        QCOMPARE(child<QGroupBox>(w_.get(), "GroupBoxBlancs")->title(), QStringLiteral("WIT"));
        QCOMPARE(child<QLabel>(w_.get(), "LabelMatricule")->text(), QStringLiteral("Stamnr"));
        QCOMPARE(child<QToolButton>(w_.get(), "SpeedButtonQuitter")->toolTip(), QStringLiteral("De steekkaart sluiten (het venster)"));
        // In Dutch the navigator's First button has no tooltip.
        QVERIFY(child<gui::DBNavigator>(w_.get(), "DBNavigator1")->button(gui::DBNavigator::First)->toolTip().isEmpty());
        edit("DBEditDate")->setFocus();
        typeEnter("150126");
        typeEnter("26101$$");
        edit("DBEditMat_B")->setFocus();
        // Matricule 0 for White gets the same refusal, in Dutch.
        typeEnter("0");
        QCOMPARE(QString::fromStdString(lastMessage()), QStringLiteral("\"Een BUITENLANDSE\" speler moet Zwart hebben!"));
        shell::Texts::setLanguage(shell::French);
    }

    // The window opens on a large games table and its grid counts every game.
    void opensOnManyGames() {
        {
            // Written in bulk (no write forced to disk one by one), as a loader of a full table does.
            const fs::path path = dbase::resolvePath(dir_, tournaments::kGamesTable);
            // The games table is removed and created again with the games layout, so it holds only
            // the records written below.
            dbase::Table::remove(path);
            const auto& layout = dbase::layouts::games();
            dbase::CreateOptions bulk;
            bulk.syncWrites = false;
            auto t = dbase::Table::create(path, layout.fields, layout.tags, bulk);
            // One record is reused for all 100000 appends; its fields are set again each time,
            // with dates cycling through 2000 days and White matricules through 5000 values.
            dbase::Record r = t->newRecord();
            for (int i = 0; i < 100000; ++i) {
                r.set("DATE", Value::date(dbase::Date{2020, 1, 1}.addDays(i % 2000)));
                r.set("TOURNOI", Value::text("26101$$"));
                r.set("MAT_B", Value::number(1000 + i % 5000));
                r.set("FORMULAIRE", Value::text("2"));
                t->append(r);
            }
            // flush writes out what the unsynced appends left buffered before the table is
            // released and the window opens it.
            t->flush();
        }
        // How fast it opens is measured by bench/games_register_bench.cpp, not here.
        open();
        // Every one of the 100000 games has code "2", so the grid counts them all.
        QCOMPARE(child<QTableView>(w_.get(), "DBGridP24L")->model()->rowCount(), 100000);
    }
};

QTEST_MAIN(Part24LWindowTest)
#include "part24l_window_test.moc"
