#pragma once
// The games register ("24 Lignes"): the window where the club types its rated games, one row per
// game, with look-ups in the federation player file, the filter panel, the printed list and the
// pack of the games table. Every rule is games::GamesRegister's; the window binds its boxes to the
// register's games dataset, walks the keyboard path and shows what the rules refuse.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "dbase/dataset.h"
#include "games/games_register.h"
#include "shell/app_context.h"
#include "shell/user_dialogs.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableView;
class QToolButton;
class TFrmReports;

namespace gui {

class DatasetModel;
class DBNavigator;

class TFrmPart24L : public QWidget {
    Q_OBJECT
public:
    // Opens the games, tournament and player tables (engine errors reach the caller). `reports` is
    // the report holder; without one the window makes its own when it first prints.
    TFrmPart24L(shell::AppContext& ctx, shell::UserDialogs& dialogs, TFrmReports* reports = nullptr,
                QWidget* parent = nullptr);
    ~TFrmPart24L() override;

    games::GamesRegister& gamesRegister() { return *register_; }
    dbase::Dataset& games() { return register_->games(); }
    // The text of the filter built with "Filtre ON" ("" when none), read by the results file writer.
    QString filterExpression() const;
    TFrmReports* reportHolder();

    // Tools of other parts of the program, set by the code that provides them; while one is missing
    // its button says the function is not available yet.
    // Takes the boxes into the game being edited and posts it; a refusal is shown and the game stays
    // as typed (false). True when nothing is pending.
    bool postPending() { return post(); }
    // After a writer changed the games table behind the window: the filter is removed and the rows
    // are read again.
    void afterWriter();

    std::function<void(TFrmPart24L&)> envoiVeruAction, updateDatasAction, importAction, tournoisFideAction,
        fideNewAction;

public slots:
    void FormActivate();
    void MenuEnvoiVERUClick();
    void MenuQuitterClick();
    void ButtonONClick();
    void MenuFiltreOFFClick();
    void SpeedButton1Click();
    void SpeedButtonHelpClick();
    void ImprimerListeClick();
    void SpeedButtonPackClick();
    void SpeedButtonUpDateDatasClick();
    void SpeedButtonImport24LClick();
    void SpeedButtonTournoisFideClick();
    void SpeedButtonFIDENEWClick();
    void PanelDblClick();
    void DBEditMat_BExit();
    void DBEditMat_NExit();
    void DBEditNomBlancsDblClick();
    void DBEditNomNoirsDblClick();
    void DBEditEloNDblClick();
    void DBGridPlayerDblClick();
    void SpeedButtonPlayerXClick();

signals:
    // The user asked for the results file of the unsent games (the writer is connected later).
    void envoiVeruRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding {
        QLineEdit* edit;
        const char* field;
    };
    enum class TournamentList { Form24L, Form24LOrNone, All };

    void buildWidgets();
    void applyTexts();
    void applyScreenScale();
    void connectSignals();
    // Dataset -> boxes (all but `keep`, which the user is typing in).
    void loadFields(QWidget* keep = nullptr);
    // Boxes the user changed -> dataset. Throws dbase::Error when a text is not a value of its field.
    void flushFields();
    void flushEdit(QLineEdit* edit);
    bool flushSafely();
    // Typing in a box of a browsed game edits it; on an empty register it starts a new game.
    void autoEdit(QWidget* typing = nullptr);
    void afterChange();
    void updateRecNo();
    void showError(const QString& text);
    bool post();
    void plusKey();
    void newGameStarted();
    void setResult(const std::string& result);
    void commitTournament();
    void fillTournaments();
    void fillFilterTournaments();
    void setNameEditable(QLineEdit* name, bool editable);
    void showPlayerSearch(games::Side side, const QString& caption);
    void hidePlayerSearch();
    void lookup(games::Side side);
    QWidget* nextOnEnter(QWidget* from) const;
    void notAvailable();

    shell::AppContext& ctx_;
    shell::UserDialogs& dialogs_;
    TFrmReports* reports_ = nullptr;
    std::unique_ptr<games::GamesRegister> register_;
    std::shared_ptr<dbase::Table> tournamentsTable_;
    TournamentList tournamentList_ = TournamentList::Form24L;
    bool filterTournamentsFilled_ = false;
    std::optional<games::Side> lookupTarget_;
    bool loading_ = false;

    // Tool bar.
    QFrame* panel_;
    QToolButton *envoiVeru_, *quit_, *filterOn_, *filterOff_, *resetFilter_, *help_, *print_, *pack_, *updateDatas_,
        *import_, *tournoisFide_, *fideNew_;
    QLabel* recNo_;
    QFrame* shape3_;
    DBNavigator* navigator_;

    // Entry of a game.
    QGroupBox* entryGroup_;
    QLabel *labelDate_, *labelTournoi_, *labelRonde_, *labelDivision_, *labelSerie_, *labelTableau_, *labelRes_,
        *labelFormul_;
    QLineEdit *date_, *ronde_, *division_, *serie_, *tableau_, *formulaire_;
    QComboBox *tournoi_, *tournoiTitle_, *res_;
    QCheckBox *sending_, *elo_, *sendFide_;
    QGroupBox *whiteGroup_, *blackGroup_;
    QLabel *labelMatB_, *labelNomB_, *labelEloB_, *labelClubB_, *labelEquipeB_;
    QLabel *labelMatN_, *labelNomN_, *labelEloN_, *labelClubN_, *labelEquipeN_;
    QLineEdit *matB_, *nomB_, *eloB_, *clubB_, *equipeB_, *numEquB_, *clbIcnB_;
    QLineEdit *matN_, *nomN_, *eloN_, *clubN_, *equipeN_, *numEquN_, *clbIcnN_;
    std::vector<Binding> bindings_;

    // Player search.
    QGroupBox* playerGroup_;
    QTableView* playerGrid_;
    DatasetModel* playerModel_;
    QToolButton* playerX_;

    // Filter.
    QGroupBox* filterGroup_;
    QCheckBox *cbDate_, *cbTournoi_, *cbDiv_, *cbSer_, *cbRonde_, *cbAp_, *cbTbl_, *cbB_, *cbN_, *cbForm_, *cbSending_,
        *cbElo_, *cbFide_;
    QLineEdit *fDate_, *fDiv_, *fSer_, *fRonde_, *fAp_, *fTbl_, *fMat_;
    QLabel* labelMatricule_;
    QComboBox *fTournoi_, *fForm_;
    QRadioButton *sendingYes_, *sendingNo_, *eloYes_, *eloNo_, *fideYes_, *fideNo_;

    // The games.
    QTableView* grid_;
    DatasetModel* model_;
};

}  // namespace gui
