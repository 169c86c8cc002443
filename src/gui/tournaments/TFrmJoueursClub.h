#pragma once
// The club players window: the club's member list (Datas\JrClub.DBF, opened exclusively) with
// the federation player file's values of the current member beside it, four sort orders, the
// search by name, the three printed lists and pack. Every rule is in
// tournaments::ClubPlayersRegister; the window binds its controls to the members dataset.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "shell/app_context.h"
#include "shell/user_dialogs.h"
#include "tournaments/club_players.h"
#include "tournaments/club_players_reports.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMdiSubWindow;
class QPlainTextEdit;
class QRadioButton;
class QTableView;
class QToolButton;
class TFrmReports;

namespace gui {

class DatasetModel;
class DBNavigator;

class TFrmJoueursClub : public QWidget {
    Q_OBJECT
public:
    // Opens the club players table (engine errors reach the caller: a missing table, another user
    // holding it). `reports` is the report holder; without one the window makes its own.
    TFrmJoueursClub(shell::AppContext& ctx, shell::UserDialogs& dialogs, TFrmReports* reports = nullptr,
                    QWidget* parent = nullptr);
    ~TFrmJoueursClub() override;

    tournaments::ClubPlayersRegister& clubRegister() { return *register_; }
    TFrmReports* reportHolder();

public slots:
    void FormActivate();
    void RadioGroupTriClick(int index);
    void EditRechercheEnter();
    void EditRechercheChange(const QString& text);
    void EditRechercheKeyEnter();
    void EditRechercheExit();
    void DBEditMatriculeExit();
    void SpeedButtonImprimerAlphaClick();
    void SpeedButtonImprimerELOClick();
    void SpeedButtonImprimerListeForceClick();
    void SpeedButtonImprimerSuiviInterclubsClick();
    void SpeedButtonPackClick();
    void SpeedButtonAideClick();
    void SpeedButtonQuitterClick();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding {
        QWidget* widget;
        const char* field;
    };
    void buildWidgets();
    void applyTexts();
    void loadFields();
    // Writes the controls into the row being edited; throws when a text is not a value of its field.
    void takeFields();
    // The same, showing the refusal: false when refused.
    bool flushFields();
    bool postPending();
    void autoEdit();
    void afterMove();
    void printList(tournaments::ClubList list);
    void showError(const QString& text);

    shell::AppContext& ctx_;
    shell::UserDialogs& dialogs_;
    std::unique_ptr<tournaments::ClubPlayersRegister> register_;
    QPointer<TFrmReports> reports_;
    bool loading_ = false;
    bool numberTyped_ = false;
    bool inSearch_ = false;
    bool shown_ = false;
    QPointer<QMdiSubWindow> lastActive_;  // the main window's active child window when last seen
    QString savedTitle_;
    std::string savedTag_;
    std::vector<Binding> bindings_;

    DatasetModel* model_;
    DBNavigator* navigator_;
    QTableView* grid_;
    QGroupBox *sortGroup_, *searchGroup_, *roundsGroup_;
    std::vector<QRadioButton*> sortItems_;
    QLineEdit *search_, *matricule_, *cotisation_, *num_, *adresse_, *codePost_, *localite_, *telephone_, *auto_, *equipe_,
        *eloAdapte_;
    std::vector<QLineEdit*> rounds_;
    QPlainTextEdit *note_, *noteInter_;
    QCheckBox *autorise_, *bulletin_;
    QLabel *labelMat_, *labelNom_, *labelAdr_, *labelCp_, *labelLoc_, *labelNaiss_, *labelGain_, *labelCotis_, *labelParties_,
        *labelTel_, *labelEquipe_, *labelEloAdapte_, *labelClub_, *labelElo_;
    QLabel *playerNom_, *playerElo_, *playerNaiss_, *playerGain_, *playerParties_, *playerClub_;
    QToolButton *printAlpha_, *printElo_, *printForce_, *printSuivi_, *pack_, *help_, *quit_;
};

// The factory the main window uses for "TFrmJoueursClub".
void registerJoueursClubWindow();

}  // namespace gui
