/*
 * Edits the club record and its tournament director's details in a modal dialog that can only be
 * left by OK or Quit. The number, designation and director name are required. They are checked
 * when focus leaves their fields, and those checks decide whether OK is enabled. The number and
 * both postal codes are kept in members as last accepted values, and the record is built from
 * those members plus the field texts. OK writes the club file and passes the record to the
 * context. Quit asks the program to end.
 */
#include "gui/shell/TFrmClub.h"

#include "gui/common/Widgets.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/shell/QtTranslations.h"
#include "gui/shell/TFrmHelp.h"
#include "shell/texts.h"
#include "shell/engine_messages.h"

namespace gui {

using shell::tx;

namespace {

// Converts a UTF-8 C string for the widgets.
QString q(const char* utf8) { return QString::fromUtf8(utf8); }



// Yellow base with black text marks a required field, whatever the current style's colours are.
void markRequired(QLineEdit* e) {
    QPalette p = e->palette();
    p.setColor(QPalette::Base, QColor(Qt::yellow));
    p.setColor(QPalette::Text, QColor(Qt::black));
    e->setPalette(p);
}

}  // namespace

// The title-bar flags omit the close button, and reject() below is empty, so neither the title bar
// nor Escape can close the dialog.
TFrmClub::TFrmClub(shell::AppContext& ctx, shell::UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ctx_(ctx), dialogs_(dialogs) {
    setObjectName(QStringLiteral("TFrmClub"));
    setModal(true);

    groupClub_ = new QGroupBox(QStringLiteral("Club"), this);
    groupClub_->setObjectName(QStringLiteral("GroupBoxClub"));
    labelNumClub_ = makeLabel(groupClub_, "LabelNumClub", shell::tx("N° Club:", "Clubnr.:"));
    labelAbrevClub_ = makeLabel(groupClub_, "LabelAbrevClub", "Abréviation:");
    labelDesignClub_ = makeLabel(groupClub_, "LabelDesignClub", "Désignation:");
    labelAdrClub_ = makeLabel(groupClub_, "LabelAdrClub", "Adresse:");
    labelCodePostalClub_ = makeLabel(groupClub_, "LabelCodePostalClub", "Code postal:");
    labelLocaliteClub_ = makeLabel(groupClub_, "LabelLocaliteClub", "Localité:");
    labelTelClub_ = makeLabel(groupClub_, "LabelTelClub", "Tél.:");
    numClub_ = makeEdit(groupClub_, "MaskEditNumClub");
    // Each 9 requires a digit, so the mask holds three digits. fillFromRecord pads the number to
    // match.
    numClub_->setInputMask(QStringLiteral("999;_"));  // three digits
    numClub_->setFixedWidth(60);
    abrevClub_ = makeEdit(groupClub_, "EditAbrevClub", 4);
    abrevClub_->setFixedWidth(60);
    designClub_ = makeEdit(groupClub_, "EditDesignClub");
    adrClub_ = makeEdit(groupClub_, "EditAdrClub");
    codePostalClub_ = makeEdit(groupClub_, "MaskEditCodePostalClub");
    // Each 0 allows but does not require a digit, so a postal code may be shorter than four digits
    // or empty.
    codePostalClub_->setInputMask(QStringLiteral("0000;_"));  // up to four digits
    codePostalClub_->setFixedWidth(60);
    localiteClub_ = makeEdit(groupClub_, "EditLocaliteClub");
    telClub_ = makeEdit(groupClub_, "EditTelClub");
    quit_ = new QPushButton(groupClub_);
    quit_->setObjectName(QStringLiteral("BitBtn1"));
    quit_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    quit_->setText(QString::fromUtf8(shell::tx("Quitter", "Verlaten")));
    // Auto-default is off so that Enter in a field does not trigger Quit.
    quit_->setAutoDefault(false);

    auto* gc = new QGridLayout(groupClub_);
    gc->addWidget(labelNumClub_, 0, 0);
    gc->addWidget(numClub_, 0, 1);
    gc->addWidget(labelAbrevClub_, 0, 2);
    gc->addWidget(abrevClub_, 0, 3);
    gc->addWidget(quit_, 0, 4, Qt::AlignRight);
    gc->addWidget(labelDesignClub_, 1, 0);
    gc->addWidget(designClub_, 1, 1, 1, 4);
    gc->addWidget(labelAdrClub_, 2, 0);
    gc->addWidget(adrClub_, 2, 1, 1, 4);
    gc->addWidget(labelCodePostalClub_, 3, 0);
    gc->addWidget(codePostalClub_, 3, 1);
    gc->addWidget(labelLocaliteClub_, 3, 2);
    gc->addWidget(localiteClub_, 3, 3, 1, 2);
    gc->addWidget(labelTelClub_, 4, 0);
    gc->addWidget(telClub_, 4, 1, 1, 4);
    gc->setColumnStretch(3, 1);

    groupDT_ = new QGroupBox(groupClub_->parentWidget());
    groupDT_->setObjectName(QStringLiteral("GroupBoxDT"));
    labelDT_ = makeLabel(groupDT_, "LabelDT", "DT");
    labelAdrDT_ = makeLabel(groupDT_, "LabelAdrDT", "Adresse:");
    labelCodePostalDT_ = makeLabel(groupDT_, "LabelCodePostalDT", "Code postal:");
    labelLocaliteDT_ = makeLabel(groupDT_, "LabelLocaliteDT", "Localité:");
    labelTelDT_ = makeLabel(groupDT_, "LabelTelDT", "Tél.:");
    labelEmailDT_ = makeLabel(groupDT_, "LabelEmailDT", "E-mail:");
    dt_ = makeEdit(groupDT_, "EditDT");
    adrDT_ = makeEdit(groupDT_, "EditAdrDT");
    codePostalDT_ = makeEdit(groupDT_, "MaskEditCodePostalDT");
    codePostalDT_->setInputMask(QStringLiteral("0000;_"));
    codePostalDT_->setFixedWidth(60);
    localiteDT_ = makeEdit(groupDT_, "EditLocaliteDT");
    telDT_ = makeEdit(groupDT_, "EditTelDT");
    emailDT_ = makeEdit(groupDT_, "EditEmailDT");
    auto* gd = new QGridLayout(groupDT_);
    gd->addWidget(labelDT_, 0, 0);
    gd->addWidget(dt_, 0, 1, 1, 3);
    gd->addWidget(labelAdrDT_, 1, 0);
    gd->addWidget(adrDT_, 1, 1, 1, 3);
    gd->addWidget(labelCodePostalDT_, 2, 0);
    gd->addWidget(codePostalDT_, 2, 1);
    gd->addWidget(labelLocaliteDT_, 2, 2);
    gd->addWidget(localiteDT_, 2, 3);
    gd->addWidget(labelTelDT_, 3, 0);
    gd->addWidget(telDT_, 3, 1, 1, 3);
    gd->addWidget(labelEmailDT_, 4, 0);
    gd->addWidget(emailDT_, 4, 1, 1, 3);
    gd->setColumnStretch(3, 1);

    // These are the three fields that updateOkState checks.
    for (QLineEdit* e : {numClub_, designClub_, dt_}) markRequired(e);

    radioGroupLang_ = new QGroupBox(this);
    radioGroupLang_->setObjectName(QStringLiteral("RadioGroupLang"));
    radioFr_ = new QRadioButton(radioGroupLang_);
    radioFr_->setObjectName(QStringLiteral("RadioGroupLangItem0"));
    radioNl_ = new QRadioButton(radioGroupLang_);
    radioNl_->setObjectName(QStringLiteral("RadioGroupLangItem1"));
    auto* rl = new QHBoxLayout(radioGroupLang_);
    rl->addWidget(radioFr_);
    rl->addWidget(radioNl_);

    help_ = new QToolButton(this);
    help_->setObjectName(QStringLiteral("SpeedButton3"));
    help_->setText(QStringLiteral("?"));
    help_->setMinimumSize(28, 28);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("BitBtnOK"));
    ok_->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    // OK starts disabled, and only updateOkState turns it on once the required fields hold values.
    ok_->setEnabled(false);
    ok_->setAutoDefault(false);
    ok_->setDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(radioGroupLang_, 1);
    bottom->addWidget(help_);
    bottom->addWidget(ok_);
    auto* main = new QVBoxLayout(this);
    main->addWidget(groupClub_);
    main->addWidget(groupDT_);
    main->addLayout(bottom);

    setTabOrder(numClub_, abrevClub_);
    setTabOrder(abrevClub_, designClub_);
    setTabOrder(designClub_, adrClub_);
    setTabOrder(adrClub_, codePostalClub_);
    setTabOrder(codePostalClub_, localiteClub_);
    setTabOrder(localiteClub_, telClub_);
    setTabOrder(telClub_, dt_);
    setTabOrder(dt_, adrDT_);
    setTabOrder(adrDT_, codePostalDT_);
    setTabOrder(codePostalDT_, localiteDT_);
    setTabOrder(localiteDT_, telDT_);
    setTabOrder(telDT_, emailDT_);
    setTabOrder(emailDT_, ok_);

    // The filter catches focus leaving the checked fields, and focus entering OK, which re-checks
    // whether it can be used.
    for (QWidget* w : {static_cast<QWidget*>(numClub_), static_cast<QWidget*>(designClub_),
                       static_cast<QWidget*>(dt_), static_cast<QWidget*>(codePostalClub_),
                       static_cast<QWidget*>(codePostalDT_), static_cast<QWidget*>(ok_)})
        w->installEventFilter(this);

    // textEdited fires only on user typing, not on setText, so filling the dialog does not disable
    // OK.
    connect(numClub_, &QLineEdit::textEdited, this, &TFrmClub::MaskEditNumClubChange);
    connect(radioFr_, &QRadioButton::clicked, this, &TFrmClub::RadioGroupLangClick);
    connect(radioNl_, &QRadioButton::clicked, this, &TFrmClub::RadioGroupLangClick);
    connect(ok_, &QPushButton::clicked, this, &TFrmClub::BitBtnOKClick);
    connect(quit_, &QPushButton::clicked, this, &TFrmClub::BitBtn1Click);
    connect(help_, &QToolButton::clicked, this, &TFrmClub::SpeedButton3Click);

    setMinimumWidth(520);
    fillFromRecord();
}

void TFrmClub::fillFromRecord() {
    const shell::ClubRecord& c = ctx_.club;
    // The number and postal codes start from the saved record. recordFromControls falls back on
    // them when a field's text does not parse.
    number_ = c.number;
    postalCode_ = c.postalCode;
    dtPostalCode_ = c.dtPostalCode;
    // Zero shows as an empty field. Other numbers are padded to three digits, so 7 shows as "007".
    numClub_->setText(c.number ? QStringLiteral("%1").arg(c.number, 3, 10, QLatin1Char('0')) : QString());
    abrevClub_->setText(q(c.abbreviation));
    designClub_->setText(q(c.designation));
    adrClub_->setText(q(c.address));
    codePostalClub_->setText(c.postalCode ? QString::number(c.postalCode) : QString());
    localiteClub_->setText(q(c.town));
    telClub_->setText(q(c.telephone));
    dt_->setText(q(c.dtName));
    adrDT_->setText(q(c.dtAddress));
    codePostalDT_->setText(c.dtPostalCode ? QString::number(c.dtPostalCode) : QString());
    localiteDT_->setText(q(c.dtTown));
    telDT_->setText(q(c.dtTelephone));
    emailDT_->setText(q(c.dtEmail));
    radioFr_->setChecked(c.language != shell::Dutch);
    radioNl_->setChecked(c.language == shell::Dutch);
    // Captions are applied after the radio buttons are set, in the current program language.
    ApplyCaptions();
}

void TFrmClub::ApplyCaptions() {
    setWindowTitle(q(tx("Informations Club", "Onderzoek Club")));
    labelAbrevClub_->setText(q(tx("Abréviation:", "Afkorting:")));
    labelDesignClub_->setText(q(tx("Désignation:", "Aanduiding:")));
    labelAdrClub_->setText(q(tx("Adresse:", "Adres:")));
    labelAdrDT_->setText(q(tx("Adresse:", "Adres:")));
    labelCodePostalClub_->setText(q(tx("Code postal:", "Postcode:")));
    labelCodePostalDT_->setText(q(tx("Code postal:", "Postecode:")));
    labelLocaliteClub_->setText(q(tx("Localité:", "Plaats:")));
    labelLocaliteDT_->setText(q(tx("Localité:", "Plaats:")));
    labelTelClub_->setText(q(tx("Tél.:", "Tel.:")));
    labelTelDT_->setText(q(tx("Tél.:", "Tel.:")));
    groupDT_->setTitle(q(tx("Directeur de Tournois", "Toernooi Directeur")));
    labelDT_->setText(q(tx("DT", "TD")));
    dt_->setToolTip(q(tx("Nom & Prénom du DT (obligatoire)", "Naam en Voornaam TD (verplicht)")));
    telDT_->setToolTip(q(tx("N° téléphone DT", "Telefoonnr TD")));
    telClub_->setToolTip(q(tx("N° téléphone local de jeu", "Telnr. speellokaal")));
    radioGroupLang_->setTitle(q(tx("Langue", "Taal")));
    radioFr_->setText(q(tx("Français", "Frans")));
    radioNl_->setText(q(tx("Néerlandais", "Nederlands")));
}

shell::ClubRecord TFrmClub::recordFromControls() const {
    shell::ClubRecord c;
    // The field text is used when it parses. Otherwise the last accepted number is kept, for
    // example when the field is blank.
    c.number = shell::parseInteger(numClub_->text().toStdString()).value_or(number_);
    c.abbreviation = abrevClub_->text().toStdString();
    c.designation = designClub_->text().toStdString();
    c.address = adrClub_->text().toStdString();
    // The postal codes come from the members, which change only when their fields are left. A code
    // typed but not yet left is not taken.
    c.postalCode = postalCode_;
    c.town = localiteClub_->text().toStdString();
    c.telephone = telClub_->text().toStdString();
    c.dtName = dt_->text().toStdString();
    c.dtAddress = adrDT_->text().toStdString();
    c.dtPostalCode = dtPostalCode_;
    c.dtTown = localiteDT_->text().toStdString();
    c.dtTelephone = telDT_->text().toStdString();
    c.dtEmail = emailDT_->text().toStdString();
    c.language = radioNl_->isChecked() ? shell::Dutch : shell::French;
    return c;
}

void TFrmClub::updateOkState() {
    // A throwaway record holding just the number, designation and director name. complete() on it
    // decides whether OK is enabled.
    shell::ClubRecord c;
    c.number = number_;
    c.designation = designClub_->text().toStdString();
    c.dtName = dt_->text().toStdString();
    ok_->setEnabled(c.complete());
}

bool TFrmClub::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // Focus lost to a message box or another window is not leaving the field.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus moving to a message box, another window or a popup is not leaving the field.
        // Without this check, the message a check shows would trigger the same check again. Hidden
        // dialogs are skipped too.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible()) {
            if (watched == numClub_) MaskEditNumClubExit();
            else if (watched == designClub_) EditDesignClubExit();
            else if (watched == dt_) EditDTExit();
            else if (watched == codePostalClub_) MaskEditCodePostalClubExit();
            else if (watched == codePostalDT_) MaskEditCodePostalDTExit();
        }
    } else if (event->type() == QEvent::FocusIn && watched == ok_) {
        BitBtnOKEnter();
    }
    // Events are never swallowed here, so the fields still receive their focus events.
    return QDialog::eventFilter(watched, event);
}

void TFrmClub::MaskEditNumClubExit() {
    // An unparsable number disables OK, returns focus to the field and tells the user. number_
    // keeps its old value.
    if (auto n = shell::parseInteger(numClub_->text().toStdString())) {
        number_ = *n;
    } else {
        ok_->setEnabled(false);
        numClub_->setFocus();
        dialogs_.message("N° club invalide");
        return;
    }
    updateOkState();
}

void TFrmClub::EditDesignClubExit() {
    if (designClub_->text().isEmpty()) {
        ok_->setEnabled(false);
        dialogs_.message("La désignation du club est obligatoire!");
        designClub_->setFocus();
        return;
    }
    updateOkState();
}

void TFrmClub::EditDTExit() {
    if (dt_->text().isEmpty()) {
        ok_->setEnabled(false);
        dialogs_.message("Le nom du DT est obligatoire!");
        dt_->setFocus();
        return;
    }
    updateOkState();
}

void TFrmClub::MaskEditCodePostalClubExit() {
    if (auto n = shell::parseInteger(codePostalClub_->text().toStdString())) {
        postalCode_ = *n;
    } else {
        // An invalid postal code is stored as 0, which fillFromRecord shows as an empty field.
        // Focus is not forced back.
        postalCode_ = 0;
        dialogs_.message("Code postal club invalide");
    }
}

void TFrmClub::MaskEditCodePostalDTExit() {
    if (auto n = shell::parseInteger(codePostalDT_->text().toStdString())) {
        dtPostalCode_ = *n;
    } else {
        dtPostalCode_ = 0;
        dialogs_.message("Code postal DT invalide");
    }
}

// Any typing in the number field disables OK until the field is left and checked.
void TFrmClub::MaskEditNumClubChange() { ok_->setEnabled(false); }

void TFrmClub::RadioGroupLangClick() {
    // The language is set for the whole program, not just this record. Qt's own texts and this
    // dialog's captions are then redone in it.
    shell::Texts::setLanguage(radioNl_->isChecked() ? shell::Dutch : shell::French);
    applyQtTranslations(shell::Texts::language());
    ApplyCaptions();
}

void TFrmClub::BitBtnOKEnter() { updateOkState(); }

void TFrmClub::BitBtnOKClick() {
    // The values of fields still being edited count as left.
    if (auto n = shell::parseInteger(numClub_->text().toStdString())) number_ = *n;
    updateOkState();
    if (!ok_->isEnabled()) return;
    shell::ClubRecord rec = recordFromControls();
    rec.number = number_;
    try {
        // If the write fails the dialog stays open with its values, and the context is not told.
        shell::writeClubFile(ctx_.path(shell::kClubFileName), rec);
    } catch (const std::exception& e) {
        dialogs_.message(shell::userMessage(e), shell::MessageStyle::Error);
        return;  // the record stays in the dialog; nothing is taken as saved
    }
    // The context receives the record only after the file was written, and then the dialog closes
    // as accepted.
    ctx_.clubDialogClosed(rec);
    accept();
}

void TFrmClub::BitBtn1Click() {
    emit endProgramRequested();
    // done() is called directly because reject() is emptied and would not close the dialog.
    QDialog::done(QDialog::Rejected);
}

// Opens help topic 3.
void TFrmClub::SpeedButton3Click() { TFrmHelp::showHelp(3); }

void TFrmClub::FormActivate() {
    // OK is enabled on showing only when the saved record is already complete. A new club's dialog
    // opens with OK disabled.
    if (ctx_.clubRecordComplete()) updateOkState();
}

// Empty so that Escape and other reject paths leave the dialog open. Only OK and Quit close it.
void TFrmClub::reject() {}

void TFrmClub::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

}  // namespace gui
