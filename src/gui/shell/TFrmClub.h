#pragma once
#include <QDialog>

#include "shell/app_context.h"
#include "shell/user_dialogs.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace gui {

// The club dialog: the club record and the language. Modal, created once at start; it closes only
// through BitBtnOK (which writes DATAS\Club.inf) or BitBtn1 (which ends the program).
class TFrmClub : public QDialog {
    Q_OBJECT
public:
    TFrmClub(shell::AppContext& ctx, shell::UserDialogs& dialogs, QWidget* parent = nullptr);

    // Fills every control from the club record.
    void fillFromRecord();
    // Captions and hints of the current language.
    void ApplyCaptions();
    // The record as the controls hold it.
    shell::ClubRecord recordFromControls() const;

signals:
    // BitBtn1: the user ends the program without saving.
    void endProgramRequested();

public slots:
    void MaskEditNumClubExit();
    void EditDesignClubExit();
    void EditDTExit();
    void MaskEditCodePostalClubExit();
    void MaskEditCodePostalDTExit();
    void MaskEditNumClubChange();
    void RadioGroupLangClick();
    void BitBtnOKClick();
    void BitBtnOKEnter();
    void BitBtn1Click();
    void SpeedButton3Click();
    void FormActivate();

    void reject() override;  // no way out but the two buttons

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateOkState();

    shell::AppContext& ctx_;
    shell::UserDialogs& dialogs_;
    int number_ = 0;
    int postalCode_ = 0;
    int dtPostalCode_ = 0;

    QGroupBox* groupClub_;
    QGroupBox* groupDT_;
    QGroupBox* radioGroupLang_;
    QRadioButton* radioFr_;
    QRadioButton* radioNl_;
    QLabel *labelNumClub_, *labelAbrevClub_, *labelDesignClub_, *labelAdrClub_, *labelCodePostalClub_,
        *labelLocaliteClub_, *labelTelClub_, *labelDT_, *labelAdrDT_, *labelCodePostalDT_, *labelLocaliteDT_,
        *labelTelDT_, *labelEmailDT_;
    QLineEdit *numClub_, *abrevClub_, *designClub_, *adrClub_, *codePostalClub_, *localiteClub_, *telClub_, *dt_,
        *adrDT_, *codePostalDT_, *localiteDT_, *telDT_, *emailDT_;
    QPushButton* ok_;
    QPushButton* quit_;
    QToolButton* help_;
};

}  // namespace gui
