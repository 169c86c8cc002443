/*
 * Binds a games::Grid to a crosstable view and a tool row. openGrid builds the Grid and gives its
 * rows to GridTableModel, with one view column per result column. The federation player file, when
 * present, feeds a read-only look-up list. Every action first posts the row being typed through
 * postRow and stops on a refusal. Changes then go through the Grid, the model is reloaded, and the
 * totals are recomputed when "Totaux Auto" is checked. Reports use the holder passed in when its
 * catalogue has the grid report; otherwise the window builds its own holder once and owns it.
 */
#include "gui/games/TFrmGrille.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QCloseEvent>
#include <QMenu>
#include <QScrollBar>
#include <QShowEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "dbase/error.h"
#include "gui/common/Reactivation.h"
#include "gui/common/DatasetModel.h"
#include "gui/reports/tfrmreportpreview.h"
#include "gui/reports/tfrmreports.h"
#include "gui/shell/TFrmHelp.h"
#include "gui/shell/TFrmMain.h"
#include "games/grid_print.h"
#include "games/grid_send.h"
#include "shell/program_version.h"
#include "shell/texts.h"
#include "shell/engine_messages.h"

namespace gui {

using shell::tx;

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
QString q(const char* s) { return QString::fromUtf8(s); }
}  // namespace

// The grid's columns over the grid table: only the name, rating and matricule are typed; the
// second cycle of a double round-robin is light cyan.
class GridTableModel : public DatasetModel {
public:
    using DatasetModel::DatasetModel;
    // Used to find the second cycle. With 10 players, result columns 11 to 20 are tinted, which
    // are view columns resultViewColumn(11) = 15 to resultViewColumn(20) = 24.
    int players = 0;
    bool doubleRoundRobin = false;

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = DatasetModel::flags(index);
        // The forfait, number, result and total columns are not edited in place. Forfait and
        // results change through the pop-up menus of DBGridGrilleCellClick.
        if (index.column() >= TFrmGrille::kForfait) f &= ~Qt::ItemIsEditable;
        return f;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::BackgroundRole && doubleRoundRobin && index.column() >= TFrmGrille::resultViewColumn(players + 1) &&
            index.column() <= TFrmGrille::resultViewColumn(2 * players))
            return QColor(0xE0, 0xFF, 0xFF);
        if (role == Qt::TextAlignmentRole && index.column() >= TFrmGrille::kForfait) return int(Qt::AlignCenter);
        return DatasetModel::data(index, role);
    }
};

TFrmGrille::TFrmGrille(shell::AppContext& ctx, shell::UserDialogs& dialogs, TFrmReports* reports, QWidget* parent)
    : QWidget(parent), ctx_(ctx), dialogs_(dialogs), reports_(reports) {
    setObjectName(QStringLiteral("TFrmGrille"));
    setAttribute(Qt::WA_DeleteOnClose);
    // By default the menu is shown modally, and the call returns once the user picks an action or
    // dismisses the menu.
    execMenu = [](QMenu& menu, const QPoint& at) { return menu.exec(at); };
    buildUi();
    applyCaptions();
    // FormActivate, which refreshes the captions and re-reads the rows, is handed to a
    // Reactivation object parented to the window.
    new Reactivation(this, [this] { FormActivate(); });
}

TFrmGrille::~TFrmGrille() = default;

void TFrmGrille::buildUi() {
    auto* layout = new QVBoxLayout(this);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* bar = new QHBoxLayout(Panel1);
    // Creates a button in the tool row, appends it to the bar and connects its click to the given
    // member slot.
    auto button = [&](QToolButton*& b, const char* name, const char* text, void (TFrmGrille::*slot)()) {
        b = new QToolButton(Panel1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromUtf8(text));
        bar->addWidget(b);
        connect(b, &QToolButton::clicked, this, slot);
    };
    button(SpeedButtonCalculTotaux, "SpeedButtonCalculTotaux", shell::tx("Totaux SB", "Totalen SB"), &TFrmGrille::MenuTotauxSBClick);
    CheckBoxTotauxAuto = new QCheckBox(q(shell::tx("Totaux Auto", "Totalen auto")), Panel1);
    CheckBoxTotauxAuto->setObjectName(QStringLiteral("CheckBoxTotauxAuto"));
    CheckBoxTotauxAuto->setChecked(true);
    bar->addWidget(CheckBoxTotauxAuto);
    button(SpeedButtonForcerTransfert24L, "SpeedButtonForcerTransfert24L", "> 24L", &TFrmGrille::Transfert24LpourELO1Click);
    button(SpeedButtonImprimerGrille, "SpeedButtonImprimerGrille", shell::tx("Imprimer", "Afdrukken"), &TFrmGrille::MenuImprimerGrilleClubClick);
    button(SpeedButtonEnvoiVERUGrille, "SpeedButtonEnvoiVERUGrille", "VERU", &TFrmGrille::MenuEnvoiVERUClick);
    button(SpeedButton6, "SpeedButton6", "?", &TFrmGrille::SpeedButton6Click);
    button(SpeedButton2, "SpeedButton2", "X", &TFrmGrille::MenuQuitterClick);
    bar->addStretch();
    layout->addWidget(Panel1);

    DBGridGrille = new QTableView(this);
    DBGridGrille->setObjectName(QStringLiteral("DBGridGrille"));
    // Editing starts on a key press or the edit key only, never on a double click. A double click
    // is left to DBGridGrilleDblClick.
    DBGridGrille->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    DBGridGrille->verticalHeader()->hide();
    gridModel_ = new GridTableModel(this);
    // The model's refusals are shown as errors; an empty refusal text shows nothing.
    gridModel_->onRefusal = [this](const QString& text) {
        if (!text.isEmpty()) dialogs_.message(text.toStdString(), shell::MessageStyle::Error);
    };
    // A player's matricule, name and rating are checked together: the row is posted when the user
    // leaves it (a foreign player needs all three).
    gridModel_->setPostOnLeave(true);
    // The filter lets Escape abandon a row being typed (see eventFilter).
    DBGridGrille->installEventFilter(this);
    DBGridGrille->setModel(gridModel_);
    connect(DBGridGrille, &QTableView::clicked, this, &TFrmGrille::DBGridGrilleCellClick);
    connect(DBGridGrille, &QTableView::doubleClicked, this, &TFrmGrille::DBGridGrilleDblClick);
    layout->addWidget(DBGridGrille, 1);

    GroupBoxPlayer = new QGroupBox(this);
    GroupBoxPlayer->setObjectName(QStringLiteral("GroupBoxPlayer"));
    auto* box = new QVBoxLayout(GroupBoxPlayer);
    EditNom = new QLineEdit(GroupBoxPlayer);
    EditNom->setObjectName(QStringLiteral("EditNom"));
    // Return, Enter and Escape in the name box and in the list are handled by eventFilter.
    EditNom->installEventFilter(this);
    connect(EditNom, &QLineEdit::textChanged, this, &TFrmGrille::EditNomChange);
    box->addWidget(EditNom);
    DBGridPlayer = new QTableView(GroupBoxPlayer);
    DBGridPlayer->setObjectName(QStringLiteral("DBGridPlayer"));
    DBGridPlayer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridPlayer->installEventFilter(this);
    playerModel_ = new DatasetModel(this);
    playerModel_->setReadOnly(true);
    DBGridPlayer->setModel(playerModel_);
    connect(DBGridPlayer, &QTableView::doubleClicked, this, [this] { DBGridPlayerDblClick(); });
    box->addWidget(DBGridPlayer);
    // The look-up box stays hidden until a name cell is double-clicked.
    GroupBoxPlayer->hide();
    layout->addWidget(GroupBoxPlayer);

    PopupMenuScores = new QMenu(this);
    PopupMenuScores->setObjectName(QStringLiteral("PopupMenuScores"));
    PopupMenuForfait = new QMenu(this);
    PopupMenuForfait->setObjectName(QStringLiteral("PopupMenuForfait"));

    // The four grid actions stay disabled until openGrid succeeds and enables them.
    for (QToolButton* b : {SpeedButtonCalculTotaux, SpeedButtonForcerTransfert24L, SpeedButtonImprimerGrille, SpeedButtonEnvoiVERUGrille})
        b->setEnabled(false);
    resize(1000, 420);
}

void TFrmGrille::applyCaptions() {
    SpeedButtonCalculTotaux->setToolTip(q(tx("Calculer les totaux et SB", "Bereken totalen en SB")));
    SpeedButtonForcerTransfert24L->setToolTip(q(shell::tx("Transfert anticipé  > fichier des parties", "Vervroegde overdracht > partijenbestand")));
    SpeedButtonImprimerGrille->setToolTip(q(tx("Imprimer grille", "Drukken rooster")));
    SpeedButtonEnvoiVERUGrille->setToolTip(q(tx("Envoi VERU Grille", "Verzending Rooster naar ZUVE")));
    SpeedButton6->setToolTip(q(tx("Aide", "Help")));
    SpeedButton2->setToolTip(q(tx("Fermer la fiche (la fenêtre)", "De steekkaart sluiten (het venster)")));
    GroupBoxPlayer->setTitle(q(tx("Recherche par NOM PRENOM dans PLAYER", "Opzoeken op NAAM VOORNAAM in PLAYER")));
    EditNom->setToolTip(q(tx("Entrez le début du NOM recherché", "Tijp begin vd op te zoeken NAAM")));
    DBGridPlayer->setToolTip(q(tx("RETURN pour valider", "ENTER om te bevestigen")));
    setWindowTitle(windowCaption());
    // Column titles can only be set once a dataset is attached. Before openGrid the model has no
    // columns, so this step is skipped.
    if (gridModel_->dataset()) {
        gridModel_->setColumnTitle(kName, q(tx("Nom Prénom", "Naam Voornaam")));
        gridModel_->setColumnTitle(kMatricule, q(tx("Mat.", "Stam")));
    }
}

QString TFrmGrille::windowCaption() const {
    if (!grid_) return q(tx("Grille", "Rooster"));
    // The tournament's title beside its identifier, so the user sees which grid is open.
    std::string title;
    try {
        title = dbase::trimBlanks(grid_->tournament().get("INTITULE").textOr());
    } catch (const std::exception&) {
        // The tournament cannot be read now: the identifier alone.
    }
    // Produces "Grille - <id> - <title>", or "Grille - <id>" with no trailing dash when the title
    // is empty or unreadable.
    return q(tx("Grille - ", "Rooster - ") + grid_->id() + (title.empty() ? std::string() : " - " + title));
}

void TFrmGrille::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The main window gives a new child the menu's name; an open grid names its tournament.
    if (grid_) setWindowTitle(windowCaption());
    // sized_ limits the fit to the first show with a grid, so a later resize by the user is kept.
    if (grid_ && !sized_) {
        sized_ = true;
        fitToGrid();
    }
}

void TFrmGrille::fitToGrid() {
    // Large enough to show every player and every round, within the main window's work area.
    int width = DBGridGrille->verticalHeader()->width() + 2 * DBGridGrille->frameWidth() +
                DBGridGrille->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < DBGridGrille->model()->columnCount(); ++c)
        if (!DBGridGrille->isColumnHidden(c)) width += DBGridGrille->columnWidth(c);
    int height = DBGridGrille->horizontalHeader()->height() + 2 * DBGridGrille->frameWidth() +
                 DBGridGrille->horizontalScrollBar()->sizeHint().height();
    for (int r = 0; r < DBGridGrille->model()->rowCount(); ++r) height += DBGridGrille->rowHeight(r);
    // The difference between the window and the grid view is what the tool row and the margins
    // take. It assumes the layout has already placed the view.
    const QSize extra = size() - DBGridGrille->size();  // the tool row and the margins
    // Never narrower than the tool row, so every button stays visible.
    QSize wanted(std::max(width + extra.width(), Panel1->sizeHint().width()), height + extra.height());
    // Inside an MDI sub-window, the sub-window's frame is added and the size is clipped to the MDI
    // area before the sub-window is resized.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        const QSize frame = sub->size() - size();
        wanted += frame;
        if (QWidget* area = sub->parentWidget()) wanted = wanted.boundedTo(area->size());
        sub->resize(wanted);
    } else {
        resize(wanted);
    }
}

void TFrmGrille::FormActivate() {
    applyCaptions();
    if (!grid_) return;
    // Rows another window (or program) wrote since are read again.
    try {
        // The refresh happens only while no row is being edited, so what is typed stays in place.
        // The model is reloaded even when the refresh fails.
        if (grid_->rows().state() == dbase::Dataset::State::Browse) grid_->rows().refresh();
    } catch (const std::exception& e) {
        showError(e);
    }
    gridModel_->reload();
}

bool TFrmGrille::FormCreate() {
    const auto folder = ctx_.path("GRIDS");
    auto file = dialogs_.fileName(tx("Ouvrir une grille", "Rooster openen"), "Grids (*G.DBF)|*G.DBF|*G.dbf", folder.string(), false);
    // The user cancelled the dialog: false, and grid_ is left as it was.
    if (!file) return false;
    return openGrid(q(*file));
}

bool TFrmGrille::openGrid(const QString& file) {
    try {
        // grid_ is replaced only after the Grid is built, so a failed open keeps the previous
        // grid.
        grid_ = std::make_unique<games::Grid>(ctx_.dataRoot, games::Grid::idFromFileName(file.toStdString()));
    } catch (const games::GridOpenError& e) {
        dialogs_.message(shell::userMessage(e), shell::MessageStyle::Warning);
        return false;
    } catch (const std::exception& e) {
        showError(e);
        return false;
    }
    // The Grid reports progress through the window title. processEvents repaints it without
    // handling user input during the work.
    grid_->onStatus = [this](const std::string& caption) {
        setWindowTitle(q(caption));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // The first five columns must stay in this order to match kName to kNumber. Titles left empty
    // here are filled in by applyCaptions.
    std::vector<DatasetModel::Column> cols{{"NOM_PRENOM", ""}, {"ELO_CALCUL", "ELO"}, {"MATRICULE", ""}, {"FORFAIT", "Ff"},
                                           {"NUM", QString::fromUtf8("N°")}};
    const int n = grid_->players();
    // Result titles give the opponent's number. In the second cycle column c is titled c - n, so
    // with n = 10, J13 is titled "3".
    for (int c = 1; c <= games::kGridResultColumns; ++c)
        cols.push_back({QString("J%1").arg(c), QString::number(c <= n ? c : c - n)});
    cols.push_back({"TOTAL", "Tot."});
    cols.push_back({"DEPARTAG", q(shell::tx("Dep.", "Tb."))});
    // The player count and the cycle flag are set before the dataset is attached, so the first
    // paint already tints the second cycle.
    gridModel_->players = n;
    gridModel_->doubleRoundRobin = grid_->doubleRoundRobin();
    gridModel_->setDataset(&grid_->rows(), cols);
    gridModel_->attachView(DBGridGrille);
    DBGridGrille->setColumnWidth(kName, 200);
    for (int c = 1; c <= games::kGridResultColumns; ++c) {
        // Result columns past the grid's own column count are hidden.
        DBGridGrille->setColumnHidden(resultViewColumn(c), c > grid_->columns());
        DBGridGrille->setColumnWidth(resultViewColumn(c), 30);
    }
    DBGridGrille->setColumnWidth(kElo, 45);
    DBGridGrille->setColumnWidth(kMatricule, 60);
    DBGridGrille->setColumnWidth(kForfait, 30);
    DBGridGrille->setColumnWidth(kNumber, 30);
    // The two columns after the 32 result columns are TOTAL and DEPARTAG.
    DBGridGrille->setColumnWidth(resultViewColumn(33), 45);
    DBGridGrille->setColumnWidth(resultViewColumn(34), 50);
    // Without a federation file the look-up list gets no model, and DBGridGrilleDblClick never
    // opens the box.
    if (auto* players = grid_->federationPlayers()) {
        playerModel_->setDataset(players, {{"NOM_PRENOM", "NOM_PRENOM"}, {"MATRICULE", "MATRICULE"}, {"ELO_CALCUL", "ELO"}, {"CLUB", "CLUB"}});
        playerModel_->attachView(DBGridPlayer);
    }
    for (QToolButton* b : {SpeedButtonCalculTotaux, SpeedButtonForcerTransfert24L, SpeedButtonImprimerGrille, SpeedButtonEnvoiVERUGrille})
        b->setEnabled(true);
    applyCaptions();
    grid_->rows().first();
    gridModel_->reload();
    return true;
}

TFrmReports* TFrmGrille::reportHolder() {
    // A holder passed in is used only while it still exists (the QPointer becomes null when it is
    // deleted) and its catalogue has the grid report.
    if (reports_ && reports_->catalogue().contains(games::kReportGrille)) return reports_;
    if (!ownReports_) {
        reports::Catalogue catalogue = TFrmReports::programCatalogue();
        if (!catalogue.contains(games::kReportGrille)) games::addGridReports(catalogue);
        // Built once from the program catalogue, with the grid reports added when they are
        // missing. It is parented to the window, which owns it.
        ownReports_ = new TFrmReports(std::move(catalogue), this, this);
    }
    return ownReports_;
}

void TFrmGrille::showError(const std::exception& e) { dialogs_.message(shell::userMessage(e), shell::MessageStyle::Error); }

// The grid and the tool row are disabled while busy. Qt stacks override cursors, so every true
// call needs a matching false.
void TFrmGrille::setBusy(bool busy) {
    DBGridGrille->setEnabled(!busy);
    Panel1->setEnabled(!busy);
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

void TFrmGrille::afterChange() {
    // MenuTotauxSBClick posts the row itself and reloads, so this reload covers the case where
    // Totaux Auto is unchecked.
    if (grid_ && CheckBoxTotauxAuto->isChecked()) MenuTotauxSBClick();
    gridModel_->reload();
}

bool TFrmGrille::postRow() {
    // With no grid, or no row in edit, there is nothing to post, and that counts as success.
    if (!grid_ || grid_->rows().state() == dbase::Dataset::State::Browse) return true;
    try {
        gridModel_->postPending();
    } catch (const std::exception& e) {
        // Refused: the row stays as typed, to be completed or abandoned (Escape).
        if (*e.what()) dialogs_.message(shell::userMessage(e), shell::MessageStyle::Error);
        gridModel_->currentRowChanged();
        return false;
    }
    gridModel_->reload();
    return true;
}

void TFrmGrille::MenuTotauxSBClick() {
    if (!grid_ || !postRow()) return;
    setBusy(true);
    try {
        grid_->recompute();
    } catch (const std::exception& e) {
        setBusy(false);
        showError(e);
        return;
    }
    setBusy(false);
    gridModel_->reload();
}

void TFrmGrille::DBGridGrilleCellClick(const QModelIndex& index) {
    if (!grid_ || !index.isValid()) return;
    // Only clicks on the forfait, number, result and total columns post the row first. A click in
    // the name, ELO or matricule cells leaves the typing under way.
    if (index.column() >= kForfait && !postRow()) return;
    // Players are numbered from their view row, so row 0 is player 1.
    const int player = index.row() + 1;
    const QPoint at = DBGridGrille->viewport()->mapToGlobal(DBGridGrille->visualRect(index).center());
    if (index.column() == kForfait) {
        PopupMenuForfait->clear();
        QAction* yes = PopupMenuForfait->addAction(q(tx("Oui", "Ja")));
        PopupMenuForfait->addAction(q(tx("Non", "Neen")));
        QAction* chosen = execMenu(*PopupMenuForfait, at + QPoint(22, 100));
        if (!chosen) return;
        try {
            // "Oui" withdraws the player and "Non" reinstates them; dismissing the menu changes
            // nothing.
            grid_->setWithdrawn(player, chosen == yes);
        } catch (const std::exception& e) {
            showError(e);
        }
        // The view is refreshed, with the totals when automatic, even after a refused change, so
        // it shows the Grid's actual state.
        afterChange();
        return;
    }
    // With kFirstResult = 5, view column 7 is result column 3. The number column gives 0 and the
    // columns after the results give values past columns(), so both are ignored.
    const int column = index.column() - kFirstResult + 1;
    if (column < 1 || column > grid_->columns()) return;
    // Results can be entered only once every player row is complete.
    if (!grid_->playersComplete()) {
        dialogs_.message(games::Grid::incompletePlayersMessage(), shell::MessageStyle::Warning);
        DBGridGrille->setFocus();
        return;
    }
    const auto opponent = grid_->opponentForClick(player, column);
    // When the Grid names no opponent for this cell, no menu is shown.
    if (!opponent) return;
    // Players are named by their row of the grid (player k is row k - 1), whatever their record numbers.
    auto nameOf = [this](int k) { return gridModel_->index(k - 1, kName).data().toString().trimmed(); };
    PopupMenuScores->clear();
    // The first items are disabled labels naming both players, followed by a disabled "-" line.
    PopupMenuScores->addAction(nameOf(player))->setEnabled(false);
    PopupMenuScores->addAction(nameOf(*opponent))->setEnabled(false);
    PopupMenuScores->addAction(QStringLiteral("-"))->setEnabled(false);
    for (const auto& entry : games::scoreEntries()) {
        // A disabled "---GSM---" label goes just before the "0-½" entry to split the list.
        if (std::string(entry.text) == "0-½") PopupMenuScores->addAction(QStringLiteral("---GSM---"))->setEnabled(false);
        PopupMenuScores->addAction(q(entry.text));
    }
    QAction* chosen = execMenu(*PopupMenuScores, at + QPoint(23, 0));
    // Disabled labels are never passed on. The chosen item's text is the result handed to
    // enterResult.
    if (!chosen || !chosen->isEnabled()) return;
    try {
        grid_->enterResult(player, column, chosen->text().toStdString());
    } catch (const std::exception& e) {
        showError(e);
        return;
    }
    afterChange();
}

void TFrmGrille::DBGridGrilleDblClick(const QModelIndex& index) {
    if (!grid_ || !index.isValid()) return;
    // A double click on a name opens the federation look-up. Anywhere else it only moves the
    // current cell to the row's matricule.
    if (index.column() == kName && grid_->federationPlayers()) {
        GroupBoxPlayer->show();
        EditNom->clear();
        EditNom->setFocus();
        return;
    }
    DBGridGrille->setCurrentIndex(gridModel_->index(index.row(), kMatricule));
}

void TFrmGrille::EditNomChange(const QString& text) {
    auto* players = grid_ ? grid_->federationPlayers() : nullptr;
    if (!players) return;
    // The typed start is upper-cased before seeking, then the list is reloaded and its selection
    // follows the record found.
    players->seekNearest(dbase::Value::text(text.toUpper().toStdString()));
    playerModel_->reload();
    playerModel_->syncSelection();
}

void TFrmGrille::DBGridPlayerDblClick() {
    auto* players = grid_ ? grid_->federationPlayers() : nullptr;
    // With no record under the file's cursor, nothing is chosen and the box stays open.
    if (!players || players->eof()) return;
    // The player is put into the current grid row, or into row 0 when no cell is current.
    const int row = DBGridGrille->currentIndex().isValid() ? DBGridGrille->currentIndex().row() : 0;
    try {
        grid_->choosePlayer(row, players->record());
    } catch (const std::exception& e) {
        // On failure, a row left in edit by choosePlayer is cancelled so the grid returns to
        // browsing. An empty message is not shown.
        if (grid_->rows().state() != dbase::Dataset::State::Browse) grid_->rows().cancel();
        if (*e.what()) dialogs_.message(shell::userMessage(e), shell::MessageStyle::Error);
    }
    gridModel_->reload();
    HidePlayerBox();
}

void TFrmGrille::HidePlayerBox() {
    GroupBoxPlayer->hide();
    const int row = DBGridGrille->currentIndex().isValid() ? DBGridGrille->currentIndex().row() : 0;
    // Focus goes back to the matricule cell of the same row.
    DBGridGrille->setCurrentIndex(gridModel_->index(row, kMatricule));
    DBGridGrille->setFocus();
}

bool TFrmGrille::eventFilter(QObject* watched, QEvent* event) {
    // Escape is taken only while a row is being edited; while browsing it passes on to the view
    // and the window.
    if (watched == DBGridGrille && event->type() == QEvent::KeyPress && grid_ &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && grid_->rows().state() != dbase::Dataset::State::Browse) {
        // Escape abandons what was typed in the row.
        grid_->rows().cancel();
        gridModel_->reload();
        return true;
    }
    if ((watched == EditNom || watched == DBGridPlayer) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter in the name box or in the list takes the current player, just as a double click
        // does.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            DBGridPlayerDblClick();
            return true;
        }
        if (key == Qt::Key_Escape) {
            HidePlayerBox();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmGrille::printGrid(const std::filesystem::path& table, bool zoomAllowed) {
    TFrmReports* holder = reportHolder();
    games::GridReportSetup setup = games::gridReportSetup(*grid_, ctx_.club, ctx_.today);
    // zoomAllowed false forces the plain grid report even when the setup asks for zoom.
    if (!zoomAllowed) setup.zoom = false;
    const std::string name = setup.zoom ? games::kReportGrilleZoom : games::kReportGrille;
    try {
        holder->setTextDensity(18, 5);
        holder->openProject();
        games::setReportGrille(holder->report(name), setup, grid_->tournament(), games::gridConnection(table));
    } catch (const std::exception& e) {
        showError(e);
        return;
    }
    holder->runReport(name);
}

void TFrmGrille::MenuImprimerGrilleClubClick() {
    if (!grid_ || !postRow()) return;
    try {
        setBusy(true);
        // The busy state is cleared before printGrid, so its messages and the report appear with
        // the normal cursor. The catch clears it when preparing fails.
        games::GridPrintSource source = games::prepareGridPrint(*grid_, dialogs_);
        setBusy(false);
        printGrid(source.table, true);
    } catch (const std::exception& e) {
        setBusy(false);
        showError(e);
    }
    gridModel_->reload();
}

void TFrmGrille::Transfert24LpourELO1Click() {
    if (!grid_ || !postRow()) return;
    try {
        games::transferGridEarly(*grid_, ctx_.today, dialogs_);
    } catch (const std::exception& e) {
        showError(e);
    }
}

void TFrmGrille::MenuEnvoiVERUClick() {
    if (!grid_ || !postRow()) return;
    games::GridSendOptions o;
    o.club = ctx_.club;
    o.programVersion = shell::GetProgramVersion();
    o.today = ctx_.today;
    o.ratings = &ctx_.ratings;
    // When sending asks for a print, it gets the plain report built on the Grid's gridFile('T')
    // table, never the zoomed one.
    o.print = [this](games::Grid& g) { printGrid(g.gridFile('T'), false); };
    try {
        games::sendGrid(*grid_, o, dialogs_);
    } catch (const std::exception& e) {
        showError(e);
    }
    // onStatus may have left a progress caption in the title, so the grid's own caption is
    // restored.
    if (grid_) setWindowTitle(windowCaption());
    gridModel_->reload();
}

void TFrmGrille::SpeedButton6Click() { TFrmHelp::showHelp(10); }

void TFrmGrille::MenuQuitterClick() {
    // A refused row keeps the window and its grid open.
    if (!postRow()) return;
    // The models are detached before grid_ is destroyed, because they read the Grid's datasets.
    gridModel_->setDataset(nullptr);
    playerModel_->setDataset(nullptr);
    grid_.reset();
    // In an MDI sub-window the sub-window is closed. Either way closeEvent then finds no grid, so
    // postRow succeeds at once.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
    else close();
}

void TFrmGrille::closeEvent(QCloseEvent* event) {
    // A row being typed is posted first; a refusal keeps the window open.
    if (!postRow()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void registerGrilleWindow() {
    // Every request builds a new window with the main window's context and dialogs and no report
    // holder, so reportHolder builds its own.
    TFrmMain::registerChildWindow(QStringLiteral("TFrmGrille"), [](TFrmMain& main) -> QWidget* {
        auto* w = new TFrmGrille(main.context(), main.dialogs());
        w->FormCreate();  // cancelled: the window stays empty, only closing is possible
        return w;
    });
}

}  // namespace gui
