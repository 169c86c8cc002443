#pragma once
// The tournament register: the modal window where tournaments are created, edited, listed and
// deleted. It binds its controls to the register's tournaments dataset and leaves every rule to
// tournaments::TournamentRegister: the identifier, the field rules, the grid tables and their
// Berger schedule, the deletion rules and the import. For a grid tournament it shows the grid
// settings with the pairing schedule, which it prints as the report "ReportAppar".
#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "dbase/dataset.h"
#include "shell/app_context.h"
#include "shell/user_dialogs.h"
#include "tournaments/register.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QStatusBar;
class QTableView;
class QToolButton;
class TFrmReports;

namespace gui {

class DatasetModel;
class DBNavigator;

class TFrmTournois : public QDialog {
    Q_OBJECT
public:
    // Creates the games table and the tournaments table when they are missing and opens the
    // tournaments table (engine errors reach the caller). `reports` is the report holder; without
    // one the window makes its own.
    TFrmTournois(shell::AppContext& ctx, shell::UserDialogs& dialogs, TFrmReports* reports = nullptr,
                 QWidget* parent = nullptr);
    ~TFrmTournois() override;

    tournaments::TournamentRegister& tournamentRegister() { return *register_; }
    dbase::Dataset* schedule() const { return schedule_.get(); }
    TFrmReports* reportHolder();

    // The performance actions (performance list, games of a player, rating list), run by the code that
    // computes them; while none is given the buttons say the function is not available.
    std::function<void(TFrmTournois&)> performancesAction, playerGamesAction, playerRatingAction;

public slots:
    void FormActivate();
    void DBNavigator1Click();
    void DBRadioGroupFormulaireClick(int index);
    void DBEditDebutExit();
    void DBComboBoxTypeChange();
    void SpeedButton1Click();
    void SpeedButtonImprimerAppariementsClick();
    void SpeedButtonPackClick();
    void SpeedButtonImport24LClick();
    void SpeedButtonHelpClick();
    void SpeedButtonQuitterClick();
    void SpeedButtonPerformancesPartClick();
    void SpeedButtonPartiesJoueurClick();
    void SpeedButtonELOClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding {
        QWidget* widget;
        const char* field;
    };
    void buildWidgets();
    void applyTexts();
    // The view of the current tournament: the list, or the grid group box with its schedule.
    void applyGridView();
    void openSchedule();
    void closeSchedule();
    void showList(bool list);
    void setGridRequired(bool required);
    // Control values from the current row, and back into the row being edited.
    void loadFields();
    void flushFields();
    void autoEdit();
    void updateStates();
    void afterChange();
    void showError(const QString& text);
    void setStatusHint(QWidget* w);
    int formIndex() const;

    shell::AppContext& ctx_;
    shell::UserDialogs& dialogs_;
    std::unique_ptr<tournaments::TournamentRegister> register_;
    QPointer<TFrmReports> reports_;
    std::shared_ptr<dbase::Table> scheduleTable_;
    std::unique_ptr<dbase::Dataset> schedule_;
    bool loading_ = false;
    bool settingsEnabled_ = false;
    std::vector<Binding> bindings_;

    DatasetModel* model_;
    DatasetModel* scheduleModel_;
    DBNavigator* navigator_;
    DBNavigator* scheduleNavigator_;
    QTableView* grid_;
    QTableView* scheduleGrid_;
    QLabel* textId_;
    QGroupBox* formGroup_;
    std::vector<QRadioButton*> formItems_;
    QLineEdit *abrev_, *div_, *ser_, *debut_, *fin_, *intitule_, *timing_, *organis_, *endroit_, *editMat_;
    QPlainTextEdit* note_;
    QCheckBox* veru_;
    QGroupBox *gridGroup_, *matGroup_, *pairingGroup_, *tieGroup_;
    QSpinBox* nbrJou_;
    QComboBox *type_, *pairing_, *tieBreak_;
    QLabel *labelId_, *labelIntitule_, *labelDebut_, *labelFin_, *labelOrganis_, *labelEndroit_, *labelAbrev_,
        *labelNbrJou_, *labelDiv_, *labelSer_, *labelNote_, *labelTiming_, *labelType_;
    QToolButton *toggle_, *print_, *perf_, *games_, *elo_, *pack_, *import_, *help_, *quit_;
    QStatusBar* status_;
};

// The factory the main window uses for the register (created once, at start).
void registerTournamentWindow();

}  // namespace gui
