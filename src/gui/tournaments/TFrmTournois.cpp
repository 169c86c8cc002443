/*
 * Edits the tournaments table in a modal dialog: a read-only list of tournaments, with edit boxes
 * bound to the current row, and for grid-form tournaments a pairing schedule shown in the list's
 * place. Values go from the current record into the boxes through loadFields and back through
 * flushFields before navigator buttons, list moves, posts and closing; typing in a browsed row
 * calls autoEdit to start the edit, and loading_ silences those reactions while boxes are being
 * filled. After each move or change, DBNavigator1Click reapplies the view, reloads the boxes and
 * recomputes which controls are enabled. The schedule table is closed before deletes, packs,
 * imports and closing; the register applies the rules for form types, start dates and imports.
 */
#include "gui/tournaments/TFrmTournois.h"
#include "gui/common/Reactivation.h"
#include "gui/common/Widgets.h"
#include "dbase/value.h"
#include "gui/tournaments/JoueursClubPerformances.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "dbase/error.h"
#include "dbase/table.h"
#include "gui/common/DBNavigator.h"
#include "gui/common/RecordKeys.h"
#include "gui/common/DatasetModel.h"
#include "gui/reports/tfrmreportpreview.h"
#include "gui/reports/tfrmreports.h"
#include "gui/shell/TFrmHelp.h"
#include "gui/shell/TFrmMain.h"
#include "shell/engine_messages.h"
#include "shell/texts.h"
#include "tournaments/berger.h"
#include "tournaments/report_appar.h"

namespace gui {

using shell::tx;
using State = dbase::Dataset::State;

namespace {

// Converts a UTF-8 C string, such as the accented literals below or an engine message, to a
// QString.
QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Form types: the stored value and the item captions.
struct FormItem {
    // The text stored in FORMUL; formIndex compares the trimmed field with it, so the array order
    // is the radio index, and index 1, the grid, is the one the whole window tests for.
    const char* value;
    const char* fr;
    const char* nl;
};
// Four entries, matching the four radio buttons built in buildWidgets and the bound checks of 4 in
// formIndex and DBRadioGroupFormulaireClick.
constexpr FormItem kForms[] = {
    {tournaments::kForm24L, "24 L", "24 L"},
    {tournaments::kFormGrid, "Grille", "Rooster"},
    {tournaments::kFormNone, "Sans", "Zonder"},
    {tournaments::kFormInterclubs, "Int Nat", "IntNat"},
};

// Hints (French, Dutch).
struct Hint {
    // Used as a tooltip and, for some controls, as the status bar text; hint picks the language.
    const char* fr;
    const char* nl;
};
constexpr Hint kHintId{"Identifie les fichiers", "Identificeert de bestanden"};
constexpr Hint kHintIntitule{"Description, intitulé tournoi", "Beschrijving, opschrift toernooi"};
constexpr Hint kHintTiming{"Cadence de jeu", "Speeltempo"};
constexpr Hint kHintNote{"Descriptions, notes, remarques diverses", "Beschrijvingen, nota's, allerlei opmerkingen"};
constexpr Hint kHintDebut{"Date de début tournoi", "Begindatum toernooi"};
constexpr Hint kHintFin{"Date fin de tournoi", "Einddatum toernooi"};
constexpr Hint kHintAbrev{
    "Abréviation tournoi: \n\n3 caractères alphanumériques\nd'identification OBLIGATOIRES\nPas d'accentués !!!",
    "Afkorting toernooi: \n\n3 alfanumerieke tekens\nter identificatie VERPLICHT\nGeen accenten !!!"};
constexpr Hint kHintVeru{"S'il s'agit d'une grille, coché si envoyée VERU",
                         "Indien het een rooster betreft, aangevinkt indien verzonden naar de ZUVE"};
constexpr Hint kHintForm{"Désigne le formulaire d'encodage", "Duidt het invoerformulier aan"};
constexpr Hint kHintOrganis{"Cercle organisateur", "Inrichtende kring"};
constexpr Hint kHintEndroit{"Endroit où se joue le tournoi", "Plaats waar het toernooi gespeeld wordt"};
// The 2 to 32 range is the single round-robin limit checked by DBComboBoxTypeChange; the spin box
// itself accepts 0 to 99.
constexpr Hint kHintNbrJou{"Nombre de joueurs de 2 à 32 (16\t)", "Aantal spelers van 2 tot 32 (16\t)"};
constexpr Hint kHintDiv{"Entrez un chiffre de 1 à 9", "Geef een cijfer van 1 tot 9"};
constexpr Hint kHintSer{"Entrez une lettre de A à Z", "Geef een letter van A tot Z"};
constexpr Hint kHintPack{"Packer la table Tournois.dbf", "De tabel Tournois.dbf packen"};
// Also shown in the status bar while the type box has focus.
constexpr Hint kHintType{"Simple: tournoi fermé simples rondes (aller) \nDouble: tournoi fermé doubles rondes (aller et retour)",
                         "Enkel: gesloten toernooi enkele ronden (heen) \nDubbel: gesloten toernooi dubbele ronden (heen en terug)"};
// Shown in the status bar while the pairing box has focus; N is the number of players.
constexpr Hint kHintPairing{"Normal: 1-(N), 2-(N-1), 3-(N-2), ... à la premère ronde \nInverse: (N)-1, (N-1)-2, (N-2)-3, ... à la premère ronde ",
                            "Normal: 1-(N), 2-(N-1), 3-(N-2), ... in de eerste ronde \nInverse: (N)-1, (N-1)-2, (N-2)-3, ... in de eerste ronde "};
constexpr Hint kHintPrint{"Imprimer Appariements", "Paringen afdrukken"};
constexpr Hint kHintQuit{"Fermer la fiche (la fenêtre)", "Het venster sluiten"};

// Returns the French or Dutch text, as chosen by qtx for the current interface language.
QString hint(const Hint& h) { return qtx(h.fr, h.nl); }

// Shown untranslated when a key beyond "z" is pressed in the abbreviation box.
const char* kAbrevKeyMessage = "Only\nA --> Z\na --> z\n0 --> 9";




// Required fields have a pale yellow background.
void markRequired(QWidget* w, bool required) {
    // An empty style sheet clears the widget's own sheet, so unmarking removes the yellow together
    // with any other style set directly on that widget.
    w->setStyleSheet(required ? QStringLiteral("background-color: #ffffbe;") : QString());
}

}  // namespace

// The order matters: the register opens the table first (its errors leave the constructor and are
// reported by registerTournamentWindow), the widgets must exist before applyTexts and setDataset,
// and the dataset is placed on its first row before the grid reloads and the boxes load.
TFrmTournois::TFrmTournois(shell::AppContext& ctx, shell::UserDialogs& dialogs, TFrmReports* reports, QWidget* parent)
    : QDialog(parent), ctx_(ctx), dialogs_(dialogs), reports_(reports) {
    setObjectName(QStringLiteral("TFrmTournois"));
    setModal(true);
    register_ = std::make_unique<tournaments::TournamentRegister>(ctx_.dataRoot, dialogs_);
    buildWidgets();
    applyTexts();
    // Each pair is a field name and its column header; the list shows every field bound below plus
    // ID and FORMUL.
    model_->setDataset(&register_->tournaments(),
                       {{"ID", "ID"}, {"ABREV", qtx("Abr.", "Afk.")}, {"DIVISION", "D"}, {"SERIE", "S"},
                        {"INTITULE", qtx("Intitulé", "Opsch.")}, {"DEBUT", qtx("Début", "Begin")}, {"FIN", qtx("Fin", "Einde")}, {"FORMUL", qtx("Fr.", "Fo.")},
                        {"NBRJOU", qtx("Jr.", "Sp.")}, {"TIMING", "Timing"}, {"ENDROIT", qtx("Endroit", "Plaats")}, {"ORGANIS", qtx("Organis.", "Inricht.")},
                        {"VERU", "F"}, {"APPARIEM", qtx("Ap", "Pa")}, {"TYPE", "Tp"}, {"DEPARTAG", qtx("Dp", "Tb")}});
    model_->setReadOnly(true);  // the list shows; the fields edit
    // The navigator is given the model as well as the dataset.
    navigator_->setDataset(&register_->tournaments(), model_);
    register_->tournaments().first();
    model_->reload();
    // The Reactivation object, parented to this window, is handed FormActivate as its callback.
    new Reactivation(this, [this] { FormActivate(); });
    // Import is only enabled at access level 5; FormActivate repeats the test, so a change of
    // level shows on the next activation.
    import_->setEnabled(ctx_.accessLevel == 5);
    // applyGridView runs before loadFields because it chooses list or schedule from FORMUL, and
    // updateStates runs last since it depends on both the form and the dataset state.
    applyGridView();
    loadFields();
    updateStates();
}

// Detaches the schedule model and navigator before schedule_ is destroyed; they are child objects
// that the base destructor deletes later and would otherwise still hold the dataset.
TFrmTournois::~TFrmTournois() { closeSchedule(); }

// Builds the report holder on first use, adding the pairing report to the program catalogue when
// it is missing; the QPointer resets if the holder is destroyed, and the next call builds another.
TFrmReports* TFrmTournois::reportHolder() {
    if (!reports_) {
        reports::Catalogue catalogue = TFrmReports::programCatalogue();
        if (!catalogue.contains(tournaments::kReportAppar)) tournaments::addReportAppar(catalogue);
        reports_ = new TFrmReports(std::move(catalogue), this, this);
    }
    return reports_;
}

void TFrmTournois::buildWidgets() {
    navigator_ = new DBNavigator(this);
    navigator_->setObjectName(QStringLiteral("DBNavigator1"));
    // append leaves the dataset inserting; settingsEnabled_ lets updateStates enable player count,
    // type, pairing and tie-break for the new row.
    navigator_->insertAction = [this] {
        register_->append();
        // The grid defaults: the first item of the type and pairing lists.
        settingsEnabled_ = true;
    };
    // The schedule is closed first so its table is not open while the register deletes the current
    // tournament.
    navigator_->deleteAction = [this] {
        closeSchedule();
        register_->deleteCurrent();
    };
    navigator_->confirmDelete = [this] { return dialogs_.confirm(tx("Supprimer l'enregistrement ?", "Record verwijderen?")); };
    // Every button except Cancel writes the boxes into the row first, so Post saves what was typed
    // and a move posts it; Cancel skips it and the typed text is dropped.
    navigator_->beforeAction = [this](DBNavigator::Button b) {
        if (b != DBNavigator::Cancel) flushFields();
    };
    navigator_->onError = [this](const QString& text) { showError(text); };
    // A new row gets its own path: the list is shown and focus goes to the first form radio, since
    // the form type is chosen before the rest; every other click rebuilds the view from the
    // current row.
    connect(navigator_, &DBNavigator::clicked, this, [this](DBNavigator::Button b) {
        if (b == DBNavigator::Insert && register_->tournaments().state() == State::Insert) {
            settingsEnabled_ = true;
            loadFields();
            showList(true);
            updateStates();
            if (!formItems_.empty()) formItems_[0]->setFocus();
            return;
        }
        DBNavigator1Click();
    });

    toggle_ = makeButton(this, "SpeedButton1", q("⇄"));
    perf_ = makeButton(this, "SpeedButtonPerformancesPart", qtx("Perf.", "Prest."));
    games_ = makeButton(this, "SpeedButtonPartiesJoueur", qtx("Parties", "Partijen"));
    elo_ = makeButton(this, "SpeedButtonELO", QStringLiteral("ELO"));
    pack_ = makeButton(this, "SpeedButtonPack", QStringLiteral("Pack"));
    import_ = makeButton(this, "SpeedButtonImport24L", QStringLiteral("Import"));
    help_ = makeButton(this, "SpeedButtonHelp", QStringLiteral("?"));
    quit_ = makeButton(this, "SpeedButtonQuitter", qtx("Quitter", "Verlaten"));

    // Identification of the tournament.
    labelId_ = makeLabel(this, "LabelId");
    textId_ = makeLabel(this, "DBTextId");
    // The ID is shown in a label and is not in bindings_, so this window never writes it.
    textId_->setMinimumWidth(90);
    textId_->setFixedHeight(26);
    textId_->setFrameShape(QFrame::StyledPanel);
    textId_->setStyleSheet(QStringLiteral("font-weight: bold;"));
    formGroup_ = new QGroupBox(this);
    formGroup_->setObjectName(QStringLiteral("DBRadioGroupFormulaire"));
    auto* fl = new QHBoxLayout(formGroup_);
    // One radio per kForms entry, in the same order; clicked passes that index and is not emitted
    // by the setChecked calls in loadFields.
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(formGroup_);
        r->setObjectName(QStringLiteral("DBRadioGroupFormulaireItem%1").arg(i));
        fl->addWidget(r);
        formItems_.push_back(r);
        connect(r, &QRadioButton::clicked, this, [this, i] { DBRadioGroupFormulaireClick(i); });
    }
    veru_ = new QCheckBox(this);
    veru_->setObjectName(QStringLiteral("DBCheckBoxVERU"));

    labelIntitule_ = makeLabel(this, "LabelIntitule");
    intitule_ = makeEdit(this, "DBEditIntitule", 50);
    labelTiming_ = makeLabel(this, "LabelTiming");
    timing_ = makeEdit(this, "DBEditTiming", 35);
    labelOrganis_ = makeLabel(this, "LabelOrganis");
    organis_ = makeEdit(this, "DBEditOrganis", 35);
    labelEndroit_ = makeLabel(this, "LabelEndroit");
    endroit_ = makeEdit(this, "DBEditEndroit", 35);
    labelAbrev_ = makeLabel(this, "LabelAbrev");
    abrev_ = makeEdit(this, "DBEditAbrev");
    // Up to three letters or digits, turned to upper case; an empty place shows as "_".
    abrev_->setInputMask(QStringLiteral(">nnn;_"));  // letters and digits, upper case
    abrev_->setFixedWidth(60);
    labelDiv_ = makeLabel(this, "LabelDiv");
    div_ = makeEdit(this, "DBEditDiv");
    // A single digit.
    div_->setInputMask(QStringLiteral("9;_"));
    div_->setFixedWidth(36);
    labelSer_ = makeLabel(this, "LabelSer");
    ser_ = makeEdit(this, "DBEditSer");
    // A single letter, turned to upper case.
    ser_->setInputMask(QStringLiteral(">a;_"));
    ser_->setFixedWidth(36);
    labelDebut_ = makeLabel(this, "LabelDebut");
    debut_ = makeEdit(this, "DBEditDebut");
    // Two, two and four digits between slashes; whether they make a date is decided by parseDate
    // when the field is written or posted.
    debut_->setInputMask(QStringLiteral("99/99/9999;_"));
    debut_->setFixedWidth(100);
    labelFin_ = makeLabel(this, "LabelFin");
    fin_ = makeEdit(this, "DBEditFin");
    fin_->setInputMask(QStringLiteral("99/99/9999;_"));
    fin_->setFixedWidth(100);
    labelNote_ = makeLabel(this, "LabelNote");
    note_ = new QPlainTextEdit(this);
    note_->setObjectName(QStringLiteral("MemoNote"));
    note_->setMaximumHeight(70);

    // The tournament list and the grid group box share one area.
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    model_ = new DatasetModel(this);
    model_->attachView(grid_);
    model_->onRefusal = [this](const QString& text) { showError(text); };
    // Clicking another tournament takes the boxes into the row being edited before it is posted.
    model_->beforeLeave = [this] { flushFields(); };
    // A click on another tournament in the list reloads the view and boxes just as a navigator
    // move does.
    connect(model_, &DatasetModel::datasetChanged, this, [this] { DBNavigator1Click(); });
    grid_->verticalHeader()->setDefaultSectionSize(22);
    grid_->horizontalHeader()->setStretchLastSection(true);

    gridGroup_ = new QGroupBox(this);
    gridGroup_->setObjectName(QStringLiteral("GroupBoxGrille"));
    labelNbrJou_ = makeLabel(gridGroup_, "LabelNbrJou");
    nbrJou_ = new QSpinBox(gridGroup_);
    nbrJou_->setObjectName(QStringLiteral("DBEditNbrJou"));
    // The box shows every value the field can hold: the player limit of the type is the rule's, never
    // a display limit that would change the stored count.
    nbrJou_->setRange(0, 99);
    // Shows 0 as a blank; flushFields stores 0 as null and loadFields reads null as 0, so the pair
    // keeps "not entered" unchanged.
    nbrJou_->setSpecialValueText(QStringLiteral(" "));  // 0: not entered
    labelType_ = makeLabel(gridGroup_, "LabelType");
    type_ = new QComboBox(gridGroup_);
    type_->setObjectName(QStringLiteral("DBComboBoxType"));
    // loadFields selects with findText on the stored TYPE, so these captions are the stored
    // values; DBComboBoxTypeChange also compares with "Double". A value not in the list leaves no
    // selection, which flushFields writes back as null.
    type_->addItems({QStringLiteral("Simple"), QStringLiteral("Double")});
    pairingGroup_ = new QGroupBox(gridGroup_);
    pairingGroup_->setObjectName(QStringLiteral("GroupBoxAppariement"));
    pairing_ = new QComboBox(pairingGroup_);
    pairing_->setObjectName(QStringLiteral("DBComboBoxAppariement"));
    pairing_->addItems({QStringLiteral("Normal"), QStringLiteral("Inverse")});
    (new QHBoxLayout(pairingGroup_))->addWidget(pairing_);
    tieGroup_ = new QGroupBox(gridGroup_);
    tieGroup_->setObjectName(QStringLiteral("GroupBoxDepartage"));
    tieBreak_ = new QComboBox(tieGroup_);
    tieBreak_->setObjectName(QStringLiteral("DBComboBoxDepartage"));
    tieBreak_->addItem(QStringLiteral("SonneBorn Berger"));
    (new QHBoxLayout(tieGroup_))->addWidget(tieBreak_);
    scheduleGrid_ = new QTableView(gridGroup_);
    scheduleGrid_->setObjectName(QStringLiteral("DBGridAppariem"));
    scheduleModel_ = new DatasetModel(this);
    scheduleModel_->attachView(scheduleGrid_);
    scheduleModel_->onRefusal = [this](const QString& text) { showError(text); };
    scheduleGrid_->verticalHeader()->setDefaultSectionSize(22);
    scheduleNavigator_ = new DBNavigator(gridGroup_);
    // The record keys act on the tournaments, not on the schedule shown beside them.
    installRecordKeys(this, navigator_, {gridGroup_});
    scheduleNavigator_->setObjectName(QStringLiteral("DBNavigatorAppariem"));
    scheduleNavigator_->setHints(false);  // French only
    // Unlike the tournaments navigator, this confirmation is not translated.
    scheduleNavigator_->confirmDelete = [this] { return dialogs_.confirm("Supprimer l'enregistrement ?"); };
    scheduleNavigator_->onError = [this](const QString& text) { showError(text); };
    print_ = makeButton(gridGroup_, "SpeedButtonImprimerAppariements", QString());
    // Settings on the first row, then the schedule navigator and grid spanning all seven columns;
    // column 5, the tie-break, takes the spare width.
    auto* gl = new QGridLayout(gridGroup_);
    gl->addWidget(labelNbrJou_, 0, 0);
    gl->addWidget(nbrJou_, 0, 1);
    gl->addWidget(labelType_, 0, 2);
    gl->addWidget(type_, 0, 3);
    gl->addWidget(pairingGroup_, 0, 4);
    gl->addWidget(tieGroup_, 0, 5);
    gl->addWidget(print_, 0, 6);
    gl->addWidget(scheduleNavigator_, 1, 0, 1, 7);
    gl->addWidget(scheduleGrid_, 2, 0, 1, 7);
    gl->setColumnStretch(5, 1);

    matGroup_ = new QGroupBox(this);
    matGroup_->setObjectName(QStringLiteral("GroupBoxMat"));
    editMat_ = makeEdit(matGroup_, "EditMat", 7);
    // Removes any validator the box has, so any text can be typed.
    editMat_->setValidator(nullptr);
    (new QHBoxLayout(matGroup_))->addWidget(editMat_);

    status_ = new QStatusBar(this);
    status_->setObjectName(QStringLiteral("StatusBar1"));
    status_->setSizeGripEnabled(false);

    // Layout: tool row, the tournament's fields, the shared area, the status bar.
    auto* tools = new QHBoxLayout;
    tools->addWidget(navigator_);
    tools->addSpacing(8);
    for (QToolButton* b : {toggle_, pack_, import_}) tools->addWidget(b);
    tools->addStretch(1);
    for (QToolButton* b : {perf_, games_, elo_}) tools->addWidget(b);
    tools->addWidget(matGroup_);
    tools->addWidget(help_);
    tools->addWidget(quit_);

    auto* fields = new QGridLayout;
    fields->addWidget(labelId_, 0, 0);
    fields->addWidget(textId_, 0, 1);
    fields->addWidget(formGroup_, 0, 2, 1, 6);
    fields->addWidget(veru_, 0, 8);
    fields->addWidget(labelIntitule_, 1, 0);
    fields->addWidget(intitule_, 1, 1, 1, 8);
    fields->addWidget(labelAbrev_, 2, 0);
    fields->addWidget(abrev_, 2, 1);
    fields->addWidget(labelDiv_, 2, 2);
    fields->addWidget(div_, 2, 3);
    fields->addWidget(labelSer_, 2, 4);
    fields->addWidget(ser_, 2, 5);
    fields->addWidget(labelDebut_, 2, 6);
    auto* dates = new QHBoxLayout;
    dates->addWidget(debut_);
    dates->addWidget(labelFin_);
    dates->addWidget(fin_);
    dates->addStretch(1);
    fields->addLayout(dates, 2, 7, 1, 2);
    fields->addWidget(labelTiming_, 3, 0);
    fields->addWidget(timing_, 3, 1, 1, 8);
    fields->addWidget(labelOrganis_, 4, 0);
    fields->addWidget(organis_, 4, 1, 1, 3);
    fields->addWidget(labelEndroit_, 4, 4);
    fields->addWidget(endroit_, 4, 5, 1, 4);
    fields->addWidget(labelNote_, 5, 0, Qt::AlignTop);
    fields->addWidget(note_, 5, 1, 1, 8);
    fields->setColumnStretch(8, 1);

    auto* main = new QVBoxLayout(this);
    main->addLayout(tools);
    main->addLayout(fields);
    // The list and the grid group each get a stretch of 1; showList keeps exactly one of them
    // visible.
    main->addWidget(grid_, 1);
    main->addWidget(gridGroup_, 1);
    main->addWidget(status_);
    resize(900, 640);

    // The pairs drive loadFields and flushFields, and the widget's class picks the conversion. ID
    // and FORMUL are absent: ID is shown only, and FORMUL goes through the radio group and
    // chooseFormType instead.
    bindings_ = {{intitule_, "INTITULE"}, {timing_, "TIMING"},  {organis_, "ORGANIS"}, {endroit_, "ENDROIT"},
                 {abrev_, "ABREV"},       {div_, "DIVISION"},   {ser_, "SERIE"},       {debut_, "DEBUT"},
                 {fin_, "FIN"},           {note_, "NOTE"},      {veru_, "VERU"},       {nbrJou_, "NBRJOU"},
                 {type_, "TYPE"},         {pairing_, "APPARIEM"}, {tieBreak_, "DEPARTAG"}};

    // Typing in a field of a browsed row starts its edit, as a data-aware control does.
    for (QLineEdit* e : {intitule_, timing_, organis_, endroit_, abrev_, div_, ser_, debut_, fin_})
        connect(e, &QLineEdit::textEdited, this, [this] { autoEdit(); });
    // textChanged also fires for setPlainText and valueChanged for setValue, so loading_ is what
    // keeps loadFields from starting an edit through these two; textEdited, clicked and activated
    // fire only on user actions.
    connect(note_, &QPlainTextEdit::textChanged, this, [this] { autoEdit(); });
    connect(veru_, &QCheckBox::clicked, this, [this] { autoEdit(); });
    connect(nbrJou_, &QSpinBox::valueChanged, this, [this] { autoEdit(); });
    // A type chosen by the user also checks the player count against the new type's limit.
    connect(type_, &QComboBox::activated, this, [this] {
        autoEdit();
        DBComboBoxTypeChange();
    });
    connect(pairing_, &QComboBox::activated, this, [this] { autoEdit(); });
    connect(tieBreak_, &QComboBox::activated, this, [this] { autoEdit(); });

    connect(toggle_, &QToolButton::clicked, this, &TFrmTournois::SpeedButton1Click);
    connect(print_, &QToolButton::clicked, this, &TFrmTournois::SpeedButtonImprimerAppariementsClick);
    connect(pack_, &QToolButton::clicked, this, &TFrmTournois::SpeedButtonPackClick);
    connect(import_, &QToolButton::clicked, this, &TFrmTournois::SpeedButtonImport24LClick);
    connect(help_, &QToolButton::clicked, this, &TFrmTournois::SpeedButtonHelpClick);
    connect(quit_, &QToolButton::clicked, this, &TFrmTournois::SpeedButtonQuitterClick);
    connect(perf_, &QToolButton::clicked, this, &TFrmTournois::SpeedButtonPerformancesPartClick);
    connect(games_, &QToolButton::clicked, this, &TFrmTournois::SpeedButtonPartiesJoueurClick);
    connect(elo_, &QToolButton::clicked, this, &TFrmTournois::SpeedButtonELOClick);

    // The abbreviation box is watched for keys and its hint, the start date for leaving it, the
    // other three for status hints.
    abrev_->installEventFilter(this);
    debut_->installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(intitule_), static_cast<QWidget*>(type_), static_cast<QWidget*>(pairing_)})
        w->installEventFilter(this);
}

// Called at construction and on each activation, so a language change shows the next time the
// window is activated.
void TFrmTournois::applyTexts() {
    setWindowTitle(qtx("Gestion des Tournois", "Beheer der toernooien"));
    labelIntitule_->setText(qtx("Intitulé", "Opsch."));
    labelDebut_->setText(qtx("Début", "Begin"));
    labelFin_->setText(qtx("Fin", "Einde"));
    labelOrganis_->setText(qtx("Organis.", "Inricht."));
    labelEndroit_->setText(qtx("Endroit", "Plaats"));
    labelAbrev_->setText(qtx("Abrév.", "Afkor."));
    labelId_->setText(qtx("Identificateur", "Identificatie"));
    labelNbrJou_->setText(qtx("Nombre de joueurs", "AantSpelers"));
    labelDiv_->setText(qtx("Division", "Afdeling"));
    labelSer_->setText(qtx("Série", "Reeks"));
    labelNote_->setText(qtx("Note", "Nota"));
    labelTiming_->setText(QStringLiteral("Timing"));
    labelType_->setText(QStringLiteral("Type"));
    formGroup_->setTitle(qtx("Formulaire", "Formulier"));
    gridGroup_->setTitle(qtx("Grille", "Rooster"));
    matGroup_->setTitle(qtx("Matricule?", "Stamnr?"));
    pairingGroup_->setTitle(qtx("Appariement", "Paring"));
    tieGroup_->setTitle(qtx("Départage", "Scheiding"));
    // formItems_ and kForms share their order and both hold four entries.
    for (size_t i = 0; i < formItems_.size(); ++i) formItems_[i]->setText(qtx(kForms[i].fr, kForms[i].nl));
    veru_->setText(qtx("VERU", "ZUVE"));
    print_->setText(qtx("Imprimer", "Afdrukken"));
    quit_->setText(qtx("Quitter", "Sluiten"));

    textId_->setToolTip(hint(kHintId));
    intitule_->setToolTip(hint(kHintIntitule));
    timing_->setToolTip(hint(kHintTiming));
    note_->setToolTip(hint(kHintNote));
    debut_->setToolTip(hint(kHintDebut));
    fin_->setToolTip(hint(kHintFin));
    abrev_->setToolTip(hint(kHintAbrev));
    veru_->setToolTip(hint(kHintVeru));
    formGroup_->setToolTip(hint(kHintForm));
    organis_->setToolTip(hint(kHintOrganis));
    endroit_->setToolTip(hint(kHintEndroit));
    nbrJou_->setToolTip(hint(kHintNbrJou));
    div_->setToolTip(hint(kHintDiv));
    ser_->setToolTip(hint(kHintSer));
    pack_->setToolTip(hint(kHintPack));
    type_->setToolTip(hint(kHintType));
    pairing_->setToolTip(hint(kHintPairing));
    print_->setToolTip(hint(kHintPrint));
    quit_->setToolTip(hint(kHintQuit));
    toggle_->setToolTip(qtx("Liste des tournois / grille", "Lijst der toernooien / rooster"));
    navigator_->setHints(shell::Texts::dutch());
    // Sets the first column's title again after the language is applied.
    model_->setColumnTitle(0, QStringLiteral("ID"));
}

// Each show goes through FormActivate, so the window is refreshed every time it is opened.
void TFrmTournois::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

// Refreshes the window: texts, table contents, schedule, list, boxes and states.
void TFrmTournois::FormActivate() {
    register_->activate();
    applyTexts();
    // applyGridView below reopens the schedule, so it is read again from disk.
    closeSchedule();
    dbase::Dataset& ds = register_->tournaments();
    // The table is only reopened and refreshed while no row is being edited or inserted.
    if (ds.state() == State::Browse) {
        try {
            // A pack leaves the table exclusive: it is shared again for the other windows.
            if (ds.table().isExclusive()) ds.table().reopen(dbase::OpenMode::Shared);
            ds.refresh();
        } catch (const std::exception& e) {
            showError(q(shell::userMessage(e).c_str()));
        }
    }
    import_->setEnabled(ctx_.accessLevel == 5);
    model_->reload();
    applyGridView();
    loadFields();
    updateStates();
    status_->showMessage(hint(kHintIntitule));
}

// Returns the index of the kForms entry equal to the trimmed FORMUL of the current row, or -1 when
// none matches; with -1 no radio is checked and applyGridView shows the list.
int TFrmTournois::formIndex() const {
    const std::string form = dbase::trimBlanks(register_->tournaments().field("FORMUL").textOr());
    for (int i = 0; i < 4; ++i)
        if (form == kForms[i].value) return i;
    return -1;
}

// true shows the tournament list and hides the grid group; false does the opposite.
void TFrmTournois::showList(bool list) {
    grid_->setVisible(list);
    gridGroup_->setVisible(!list);
}

// Marks in yellow the fields a grid tournament needs: division, series, player count and pairing.
void TFrmTournois::setGridRequired(bool required) {
    for (QWidget* w : {static_cast<QWidget*>(div_), static_cast<QWidget*>(ser_), static_cast<QWidget*>(nbrJou_),
                       static_cast<QWidget*>(pairing_)})
        markRequired(w, required);
}

// Detaches the views before the dataset is destroyed, and the dataset before its table, so nothing
// is left pointing at a freed object.
void TFrmTournois::closeSchedule() {
    scheduleModel_->setDataset(nullptr);
    scheduleNavigator_->setDataset(nullptr);
    schedule_.reset();
    scheduleTable_.reset();
}

// Opens the current tournament's schedule file as a second dataset; without a path nothing opens
// and schedule_ stays null, which applyGridView turns into a disabled print button.
void TFrmTournois::openSchedule() {
    closeSchedule();
    auto path = register_->schedulePath();
    if (!path) return;
    try {
        scheduleTable_ = dbase::Table::open(*path);
        schedule_ = std::make_unique<dbase::Dataset>(scheduleTable_);
        // Rows are in the order of the DATERD tag, the same key the printed report reads through.
        schedule_->setTag("DATERD");
        schedule_->first();
    } catch (const std::exception& e) {
        schedule_.reset();
        scheduleTable_.reset();
        showError(q(shell::userMessage(e).c_str()));
        return;
    }
    const int players = static_cast<int>(register_->tournaments().field("NBRJOU").integerOr(0));
    // A count below 2 is raised to 2 before scheduleSize is asked, and half its result is the
    // number of board columns, capped at 16: a size of 10 would give T1 to T5 after Date and
    // Ronde, and any size over 32 still gives T1 to T16.
    const int boards = std::min(16, tournaments::scheduleSize(std::max(players, 2)) / 2);
    std::vector<DatasetModel::Column> columns = {{"DATERD", qtx("Date", "Datum")}, {"RONDE", qtx("Ronde", "Ronde")}};
    for (int b = 1; b <= boards; ++b) columns.push_back({QStringLiteral("T%1").arg(b), QStringLiteral("T%1").arg(b)});
    scheduleModel_->setDataset(schedule_.get(), columns);
    scheduleNavigator_->setDataset(schedule_.get(), scheduleModel_);
    scheduleGrid_->resizeColumnsToContents();
}

// Chooses the view for the current row: the list for any form but the grid, otherwise the
// schedule, with its fields marked as required.
void TFrmTournois::applyGridView() {
    const bool grid = formIndex() == 1;
    closeSchedule();
    if (!grid) {
        print_->setEnabled(false);
        showList(true);
        setGridRequired(false);
        return;
    }
    // A tournament still being inserted gets no schedule opened, and printing stays off until one
    // opens.
    if (register_->tournaments().state() != State::Insert) openSchedule();
    print_->setEnabled(schedule_ != nullptr);
    showList(false);
    setGridRequired(true);
    // Once the tournament is posted, its grid settings are locked again through updateStates.
    if (register_->tournaments().state() != State::Insert) settingsEnabled_ = false;
}

void TFrmTournois::DBNavigator1Click() {
    // Every click of the navigator closes the schedule and shows the current tournament's view.
    applyGridView();
    loadFields();
    updateStates();
}

// Used after changes to the whole table (pack, import, post on close): the rows are reloaded, the
// navigator buttons updated, and then the view and boxes rebuilt.
void TFrmTournois::afterChange() {
    model_->reload();
    navigator_->updateButtons();
    DBNavigator1Click();
}

// loading_ stays set while the boxes are filled, so their change signals neither start an edit nor
// choose a form.
void TFrmTournois::loadFields() {
    loading_ = true;
    const dbase::Dataset& ds = register_->tournaments();
    const dbase::Record& r = ds.record();
    const auto& fields = ds.table().fields();
    textId_->setText(q(dbase::trimBlanks(r.get("ID").textOr())));
    for (const Binding& b : bindings_) {
        const int fi = ds.table().fieldIndex(b.field);
        const dbase::Value v = r.get(fi);
        if (auto* e = qobject_cast<QLineEdit*>(b.widget)) {
            // Non-text fields are formatted for their type; text fields lose their pad blanks
            // instead, so a stored "Open   " shows as "Open".
            QString text = DatasetModel::displayText(fields[static_cast<size_t>(fi)], v);
            if (v.isText()) text = q(dbase::trimBlanks(v.asText()));
            e->setText(text);
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(b.widget)) {
            m->setPlainText(q(v.textOr()));
        } else if (auto* c = qobject_cast<QCheckBox*>(b.widget)) {
            // A null logical shows unchecked; a null number shows as 0, the blank special value.
            c->setChecked(v.logicalOr(false));
        } else if (auto* s = qobject_cast<QSpinBox*>(b.widget)) {
            s->setValue(static_cast<int>(v.integerOr(0)));
        } else if (auto* cb = qobject_cast<QComboBox*>(b.widget)) {
            // A value not among the captions leaves the combo without a selection (-1).
            cb->setCurrentIndex(cb->findText(q(dbase::trimBlanks(v.textOr()))));
        }
    }
    const int form = formIndex();
    for (int i = 0; i < static_cast<int>(formItems_.size()); ++i) {
        // With auto-exclusion on, the checked button of the group cannot be unchecked; turning it
        // off lets every radio be cleared when formIndex is -1.
        formItems_[i]->setAutoExclusive(false);
        formItems_[i]->setChecked(i == form);
        formItems_[i]->setAutoExclusive(true);
    }
    loading_ = false;
}

// Writes the enabled boxes into the row being edited or inserted; in Browse nothing is written.
// Errors from parseText or setField reach the caller: the form click ignores them and done() shows
// them and keeps the window open.
void TFrmTournois::flushFields() {
    dbase::Dataset& ds = register_->tournaments();
    if (ds.state() == State::Browse) return;
    const auto& fields = ds.table().fields();
    for (const Binding& b : bindings_) {
        // A disabled box cannot have been changed: its value stays as stored.
        if (!b.widget->isEnabled()) continue;
        const int fi = ds.table().fieldIndex(b.field);
        const auto& def = fields[static_cast<size_t>(fi)];
        dbase::Value v;
        if (auto* e = qobject_cast<QLineEdit*>(b.widget)) {
            v = DatasetModel::parseText(def, e->text());
            // Text values are trimmed before storing, the same as loadFields trims them for
            // display.
            if (v.isText()) v = dbase::Value::text(dbase::trimBlanks(v.asText()));
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(b.widget)) {
            // The note is stored as typed, without trimming.
            v = dbase::Value::text(m->toPlainText().toStdString());
        } else if (auto* c = qobject_cast<QCheckBox*>(b.widget)) {
            v = dbase::Value::logical(c->isChecked());
        } else if (auto* s = qobject_cast<QSpinBox*>(b.widget)) {
            // 0, the blank value, is stored as null rather than as a number.
            v = s->value() > 0 ? dbase::Value::number(s->value()) : dbase::Value::null();
        } else if (auto* cb = qobject_cast<QComboBox*>(b.widget)) {
            // With no selection the field is cleared, otherwise the caption itself is stored.
            v = cb->currentIndex() >= 0 ? dbase::Value::text(cb->currentText().toStdString()) : dbase::Value::null();
        }
        ds.setField(fi, v);
    }
}

// Starts an edit once, on the first user change to a browsed row; recNo 0, which updateStates also
// treats as having no row, and rows already being edited are left alone.
void TFrmTournois::autoEdit() {
    if (loading_) return;
    dbase::Dataset& ds = register_->tournaments();
    if (ds.state() != State::Browse || ds.recNo() == 0) return;
    try {
        // A failed edit is shown, yet the states are still recomputed, so the controls show the
        // dataset's real state.
        ds.edit();
    } catch (const std::exception& e) {
        showError(q(shell::userMessage(e).c_str()));
    }
    updateStates();
    // Tells the list that the current row changed state, so it shows the edit.
    model_->currentRowChanged();
}

void TFrmTournois::updateStates() {
    const dbase::Dataset& ds = register_->tournaments();
    const bool editing = ds.state() != State::Browse;
    const bool inserting = ds.state() == State::Insert;
    // A row exists when one is being edited or inserted, or the dataset has a current record.
    const bool hasRow = editing || ds.recNo() != 0;
    // The key fields can only be changed during an edit, so typing cannot start one from them; the
    // free-text fields below are enabled on any row and start the edit through autoEdit.
    for (QWidget* w : {static_cast<QWidget*>(abrev_), static_cast<QWidget*>(div_), static_cast<QWidget*>(ser_),
                       static_cast<QWidget*>(debut_), static_cast<QWidget*>(fin_)})
        w->setEnabled(editing);
    // The form type is fixed once the tournament is posted.
    formGroup_->setEnabled(inserting && dbase::trimBlanks(ds.field("ID").textOr()).empty());
    for (QWidget* w : {static_cast<QWidget*>(intitule_), static_cast<QWidget*>(timing_), static_cast<QWidget*>(organis_),
                       static_cast<QWidget*>(endroit_), static_cast<QWidget*>(note_), static_cast<QWidget*>(veru_)})
        w->setEnabled(hasRow);
    // The player count, type, pairing and tie-break can only be set while a grid tournament is
    // inserted; otherwise they are disabled and flushFields keeps their stored values.
    const bool settings = inserting && settingsEnabled_ && formIndex() == 1;
    for (QWidget* w : {static_cast<QWidget*>(nbrJou_), static_cast<QWidget*>(type_), static_cast<QWidget*>(pairing_),
                       static_cast<QWidget*>(tieBreak_)})
        w->setEnabled(settings);
    // The list/schedule switch is for posted grid tournaments only.
    toggle_->setEnabled(formIndex() == 1 && !inserting);
    // Packing is only offered in Browse, which SpeedButtonPackClick checks again.
    pack_->setEnabled(!editing);
    navigator_->updateButtons();
}

// A click outside the insertion of a row without an ID is undone by reloading the boxes, which
// checks the stored form again.
void TFrmTournois::DBRadioGroupFormulaireClick(int index) {
    if (loading_ || index < 0 || index >= 4) return;
    dbase::Dataset& ds = register_->tournaments();
    if (ds.state() != State::Insert || !dbase::trimBlanks(ds.field("ID").textOr()).empty()) {
        loadFields();
        return;
    }
    try {
        // Writes what was typed into the row before the register handles the form choice.
        flushFields();
    } catch (const std::exception&) {
        // A field not yet complete (a date being typed) is checked on post.
    }
    // After a refusal the form and key fields stay disabled until the next navigator action
    // recomputes the states.
    if (!register_->chooseFormType(kForms[index].value)) {
        // "Int Nat" is refused and the insertion cancelled.
        model_->reload();
        showList(true);
        loadFields();
        updateStates();
        for (QWidget* w : {static_cast<QWidget*>(formGroup_), static_cast<QWidget*>(abrev_),
                           static_cast<QWidget*>(div_), static_cast<QWidget*>(ser_)})
            w->setEnabled(false);
        return;
    }
    switch (index) {
        // Both show the list; 24 L keeps the grid group enabled while Sans disables it.
        case 0:  // 24 L
        case 2:  // Sans
            print_->setEnabled(false);
            gridGroup_->setEnabled(index == 0);
            showList(true);
            setGridRequired(false);
            break;
        case 1:  // Grille
            print_->setEnabled(true);
            gridGroup_->setEnabled(true);
            settingsEnabled_ = true;
            showList(false);
            setGridRequired(true);
            openSchedule();
            // Unset combos get their first item, the default that insertAction refers to.
            if (type_->currentIndex() < 0) type_->setCurrentIndex(0);
            if (pairing_->currentIndex() < 0) pairing_->setCurrentIndex(0);
            if (tieBreak_->currentIndex() < 0) tieBreak_->setCurrentIndex(0);
            break;
        default: break;
    }
    updateStates();
}

// On leaving the start date, a valid date is written and the register is told; it may change FIN
// and ABREV, so those two boxes are read back from the row.
void TFrmTournois::DBEditDebutExit() {
    dbase::Dataset& ds = register_->tournaments();
    if (ds.state() == State::Browse) return;
    auto v = DatasetModel::parseDate(debut_->text());
    if (!v) return;  // checked on post
    ds.setField("DEBUT", *v);
    register_->startDateEntered();
    loading_ = true;
    const auto& fields = ds.table().fields();
    fin_->setText(DatasetModel::displayText(fields[static_cast<size_t>(ds.table().fieldIndex("FIN"))], ds.field("FIN")));
    abrev_->setText(q(dbase::trimBlanks(ds.field("ABREV").textOr())));
    loading_ = false;
}

void TFrmTournois::DBComboBoxTypeChange() {
    // 16 players at most in a double round-robin (the grid table has 32 result columns): a count
    // over the type's limit is pointed out at once and refused by the post, never cut.
    if (loading_) return;
    // Example: with 20 players and Double chosen, the limit is 16 and the message reads "between 2
    // and 16"; the count stays 20 for the post to refuse.
    const int max = type_->currentText() == QStringLiteral("Double") ? 16 : 32;
    if (nbrJou_->value() > max)
        showError(q((tx("Le nombre de joueurs doit être compris entre 2 et ", "Het aantal spelers moet liggen tussen 2 en ") +
                     std::to_string(max) + ".").c_str()));
}

// Only a grid tournament switches between the list and its schedule.
void TFrmTournois::SpeedButton1Click() {
    if (formIndex() != 1) return;
    showList(!grid_->isVisible());
}

// Prints the pairings of the open schedule: the holder is prepared, and the report is given the
// current tournament row and the schedule table read in DATERD order.
void TFrmTournois::SpeedButtonImprimerAppariementsClick() {
    if (!schedule_ || !scheduleTable_) return;
    TFrmReports* holder = reportHolder();
    try {
        holder->setTextDensity(18, 5);
        holder->openProject();
        tournaments::setReportAppar(holder->report(tournaments::kReportAppar), register_->tournaments().record(),
                                    std::make_shared<tournaments::TableConnection>(scheduleTable_, "DATERD"));
    } catch (const std::exception& e) {
        showError(q(shell::userMessage(e).c_str()));
        return;
    }
    // Runs only when setup succeeded; errors from the run itself are not caught here.
    holder->runReport(tournaments::kReportAppar);
}

// Packs the tournaments table in Browse only, with the schedule closed; the table is reopened
// shared after the pack, and afterChange runs even on failure, so the view matches the table.
void TFrmTournois::SpeedButtonPackClick() {
    dbase::Dataset& ds = register_->tournaments();
    if (ds.state() != State::Browse) return;
    closeSchedule();
    try {
        dbase::packTable(&ds.table());
        ds.table().reopen(dbase::OpenMode::Shared);
        ds.refresh();
    } catch (const std::exception& e) {
        showError(q(shell::userMessage(e).c_str()));
    }
    afterChange();
}

// Runs the register's import in Browse only; on failure any row left in edit is cancelled. A
// finished import reports the count and the lines it skipped, as a warning when any were skipped;
// a cancelled one shows nothing.
void TFrmTournois::SpeedButtonImport24LClick() {
    dbase::Dataset& ds = register_->tournaments();
    if (ds.state() != State::Browse) return;
    closeSchedule();
    tournaments::ImportReport report;
    try {
        report = register_->importTournaments();
    } catch (const std::exception& e) {
        if (ds.state() != State::Browse) ds.cancel();
        showError(q(shell::userMessage(e).c_str()));
        afterChange();
        return;
    }
    if (!report.cancelled) {
        std::string text = tx("Tournois importés: ", "Geïmporteerde toernooien: ") + std::to_string(report.imported.size());
        if (!report.skipped.empty()) {
            text += tx("\nTournois non importés:", "\nNiet geïmporteerde toernooien:");
            for (const std::string& line : report.skipped) text += "\n" + line;
        }
        dialogs_.message(text, report.skipped.empty() ? shell::MessageStyle::Information : shell::MessageStyle::Warning);
    }
    afterChange();
}

void TFrmTournois::SpeedButtonHelpClick() { TFrmHelp::showHelp(8); }

void TFrmTournois::SpeedButtonQuitterClick() { close(); }

// performancesAction, like the two actions below, is installed by installPerformanceActions;
// without it the user is told the function is not available.
void TFrmTournois::SpeedButtonPerformancesPartClick() {
    if (performancesAction)
        performancesAction(*this);
    else
        dialogs_.message(tx("Cette fonction n'est pas encore disponible dans cette version de Gambetto.",
                            "Deze functie is nog niet beschikbaar in deze versie van Gambetto."));
}

// Without its own action, this button shows the same message as the performances button.
void TFrmTournois::SpeedButtonPartiesJoueurClick() {
    if (playerGamesAction)
        playerGamesAction(*this);
    else
        SpeedButtonPerformancesPartClick();
}

// Same fallback as the games button.
void TFrmTournois::SpeedButtonELOClick() {
    if (playerRatingAction)
        playerRatingAction(*this);
    else
        SpeedButtonPerformancesPartClick();
}

// Quitter's close(), Esc and the title bar all reach done through reject; returning without
// calling QDialog::done leaves the dialog open and the close ignored.
void TFrmTournois::done(int result) {
    // A row being edited is posted when the window closes; a refusal keeps the window open.
    dbase::Dataset& ds = register_->tournaments();
    if (ds.state() != State::Browse) {
        try {
            flushFields();
            ds.post();
        } catch (const std::exception& e) {
            showError(q(shell::userMessage(e).c_str()));
            afterChange();
            return;
        }
        // The post succeeded: the list and boxes are rebuilt from the saved row.
        afterChange();
    }
    // The schedule table is closed before the dialog ends.
    closeSchedule();
    QDialog::done(result);
}

void TFrmTournois::showError(const QString& text) { dialogs_.message(text.toStdString(), shell::MessageStyle::Error); }

// Only these four controls have status-bar hints; focus on any other control leaves the bar as it
// is.
void TFrmTournois::setStatusHint(QWidget* w) {
    if (w == abrev_) status_->showMessage(hint(kHintAbrev));
    else if (w == intitule_) status_->showMessage(hint(kHintIntitule));
    else if (w == type_) status_->showMessage(hint(kHintType));
    else if (w == pairing_) status_->showMessage(hint(kHintPairing));
}

// Shows hints on focus, clears them on leaving, writes the start date when it loses focus, and
// filters the abbreviation keys.
bool TFrmTournois::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && event->type() == QEvent::FocusIn) setStatusHint(w);
    if (w && event->type() == QEvent::FocusOut) {
        if (w == abrev_ || w == intitule_ || w == type_ || w == pairing_) status_->clearMessage();
        if (w == debut_) DBEditDebutExit();
    }
    if (watched == abrev_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // 122 is the code of "z", so accented letters such as "é" land here; keys at or below it
        // are left to the input mask.
        if (!text.isEmpty() && text.at(0).unicode() > 122) {
            // Beyond "z": the key acts as a backspace, and the user is told what the field takes.
            abrev_->backspace();
            dialogs_.message(kAbrevKeyMessage);
            return true;
        }
    }
    // Every other event goes on to normal handling.
    return QDialog::eventFilter(watched, event);
}

// Registers the factory the main window calls; a constructor error, such as the table missing or
// held by another user, is shown and a null window returned, and the performance actions are
// installed on each window built.
void registerTournamentWindow() {
    TFrmMain::registerModalWindow(QStringLiteral("TFrmTournois"), [](TFrmMain& main) -> QDialog* {
        try {
            auto* w = new TFrmTournois(main.context(), main.dialogs(), nullptr, &main);
            installPerformanceActions(*w, main.context(), main.dialogs());
            return w;
        } catch (const std::exception& e) {
            main.dialogs().message(shell::userMessage(e), shell::MessageStyle::Error);
            return nullptr;
        }
    });
}

}  // namespace gui
