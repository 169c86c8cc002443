#pragma once
// The round-robin grid window ("Grille" / "Rooster"): a crosstable of one "Grid" tournament, one
// row per player and one result column per opponent (two in a double round-robin, the second
// cycle light cyan). Players are completed from the federation player file, results entered by a
// click and a pop-up menu, the totals and Sonneborn-Berger computed, the grid printed, transferred
// early to the games table and sent. The rules are games::Grid's; the window binds and shows them.
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "games/grid_model.h"
#include "shell/app_context.h"
#include "shell/user_dialogs.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QModelIndex;
class QTableView;
class QToolButton;
class QFrame;
class TFrmReports;

namespace gui {

class DatasetModel;
class GridTableModel;

class TFrmGrille : public QWidget {
    Q_OBJECT
public:
    TFrmGrille(shell::AppContext& ctx, shell::UserDialogs& dialogs, TFrmReports* reports = nullptr, QWidget* parent = nullptr);
    ~TFrmGrille() override;

    // Opening from the main window: the open dialog, then openGrid. False when nothing was opened.
    bool FormCreate();
    // Opens the grid named by a grid file (its identifier is taken from the name and checked against
    // the tournaments table). Shows the refusal and returns false when it cannot be opened.
    bool openGrid(const QString& file);
    games::Grid* grid() { return grid_.get(); }
    TFrmReports* reportHolder();

    // The view column of a result column (1..32), and of the other columns.
    static int resultViewColumn(int column) { return kFirstResult + column - 1; }
    static constexpr int kName = 0, kElo = 1, kMatricule = 2, kForfait = 3, kNumber = 4, kFirstResult = 5;

    // Shows a pop-up menu at a point and returns the chosen action (null: none). Replaced by tests.
    std::function<QAction*(QMenu&, const QPoint&)> execMenu;

public slots:
    void FormActivate();
    void MenuTotauxSBClick();
    void Transfert24LpourELO1Click();
    void MenuImprimerGrilleClubClick();
    void MenuEnvoiVERUClick();
    void SpeedButton6Click();
    void MenuQuitterClick();
    // A click in a cell of the grid (view row and column) at a position of the view's viewport.
    void DBGridGrilleCellClick(const QModelIndex& index);
    void DBGridGrilleDblClick(const QModelIndex& index);
    void EditNomChange(const QString& text);
    void DBGridPlayerDblClick();
    void HidePlayerBox();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool sized_ = false;  // fitted to its grid once, when first shown
    // Posts the row being typed; a refusal is shown and the row stays as typed (false).
    bool postRow();
    void buildUi();
    void applyCaptions();
    QString windowCaption() const;
    void fitToGrid();
    void afterChange();
    void showError(const std::exception& e);
    void printGrid(const std::filesystem::path& table, bool zoomAllowed);
    void setBusy(bool busy);

    shell::AppContext& ctx_;
    shell::UserDialogs& dialogs_;
    QPointer<TFrmReports> reports_;
    TFrmReports* ownReports_ = nullptr;
    std::unique_ptr<games::Grid> grid_;
    QPoint lastClick_;

    QFrame* Panel1 = nullptr;
    QToolButton* SpeedButtonCalculTotaux = nullptr;
    QCheckBox* CheckBoxTotauxAuto = nullptr;
    QToolButton* SpeedButtonForcerTransfert24L = nullptr;
    QToolButton* SpeedButtonImprimerGrille = nullptr;
    QToolButton* SpeedButtonEnvoiVERUGrille = nullptr;
    QToolButton* SpeedButton6 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QTableView* DBGridGrille = nullptr;
    GridTableModel* gridModel_ = nullptr;
    QGroupBox* GroupBoxPlayer = nullptr;
    QLineEdit* EditNom = nullptr;
    QTableView* DBGridPlayer = nullptr;
    DatasetModel* playerModel_ = nullptr;
    QMenu* PopupMenuScores = nullptr;
    QMenu* PopupMenuForfait = nullptr;
};

// Registers the window with the main window ("TFrmGrille").
void registerGrilleWindow();

}  // namespace gui
