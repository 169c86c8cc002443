/*
 * A window for entering and browsing the games register. The games dataset, taken from the
 * register object, is shown in a grid through a DatasetModel, and its current row is also copied
 * into a row of boxes by loadFields. Typing in a box calls autoEdit, which moves the dataset into
 * Edit or Insert. Each box's text is written into its field by flushEdit or flushFields when the
 * box loses focus, and always before a post, a navigator move or a tool-bar action, so nothing
 * typed is lost. Player numbers are looked up in the register, with a name search list when a
 * number is unknown. The filter panel builds a GamesFilter for the register, and the loading_ flag
 * keeps box refills from counting as user edits.
 */
#include "gui/games/TFrmPart24L.h"
#include "gui/common/Reactivation.h"
#include "gui/common/Widgets.h"
#include "dbase/value.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "dbase/error.h"
#include "dbase/paths.h"
#include "dbase/table.h"
#include "games/report_part24l.h"
#include "games/results.h"
#include "gui/common/DBNavigator.h"
#include "gui/common/RecordKeys.h"
#include "gui/common/DatasetModel.h"
#include "gui/reports/tfrmreportpreview.h"
#include "gui/reports/tfrmreports.h"
#include "gui/shell/TFrmHelp.h"
#include "shell/engine_messages.h"
#include "shell/texts.h"
#include "tournaments/register.h"

namespace gui {

using games::Side;
using shell::tx;
using State = dbase::Dataset::State;

namespace {

// Wraps a UTF-8 byte string (the texts from shell::tx and the register) as a QString, so accented
// captions keep their letters.
QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// The help context number passed to TFrmHelp::showHelp by the help button.
constexpr int kHelpContext = 9;

// The date box: the year in two digits (the program's two-digit-year window) or in four.
const QString kDateMask = QStringLiteral("99/99/9999;_");
// The filter's date box uses its own constant, so either mask can be changed without touching the
// other.
const QString kFilterDateMask = QStringLiteral("99/99/9999;_");

// Grey, read-only boxes are filled by the look-ups; white ones take the user's typing.
const QString kGrey = QStringLiteral("QLineEdit { background-color: #d4d0c8; }");


// A box that accepts only whole numbers from 0 to 10^digits − 1, so 2 digits allow 0..99 and 6
// digits allow 0..999999. std::pow returns a double, which is cast back to int for the validator's
// upper bound.
QLineEdit* makeNumber(QWidget* parent, const char* name, int digits) {
    QLineEdit* e = makeEdit(parent, name, digits);
    e->setValidator(new QIntValidator(0, static_cast<int>(std::pow(10, digits)) - 1, e));
    return e;
}



// A named check box. The object name follows the same scheme as the other widgets' names.
QCheckBox* makeCheck(QWidget* parent, const char* name, const QString& text = {}) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// Letters a-z typed anywhere in a box become capitals; other characters stay as typed.
QString upperAscii(QString text) {
    // Only the ASCII range is mapped, so accented letters keep their case. The string's length
    // never changes, which lets upperCaseWhileTyping put the cursor back at the same position.
    for (QChar& c : text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = c.toUpper();
    return text;
}

// textEdited fires only for user typing, not for setText, so the setText below cannot call this
// handler again. setText moves the cursor to the end and clears the modified flag, so both are
// restored afterwards. Without setModified(true), flushEdit would treat the box as unchanged and
// never write it.
void upperCaseWhileTyping(QLineEdit* e) {
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
        const QString up = upperAscii(text);
        if (up == text) return;
        const int pos = e->cursorPosition();
        e->setText(up);
        e->setCursorPosition(pos);
        e->setModified(true);
    });
}

// Both the main Return key and the keypad Enter key count as Enter.
bool isEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// The games grid capitalises what is typed into its cells.
class UpperCaseDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Capitalises only the text of line-edit editors as the cell is written. Any other editor,
    // such as a spin box or a combo box, keeps the default behaviour.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            model->setData(index, upperAscii(e->text()), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

// A date box's text as a value text: "" when nothing but the fixed century was typed.
QString dateBoxText(const QLineEdit* e) {
    // Spaces are removed before the test. A box left empty, or holding only separators and the
    // fixed century, therefore gives an empty value and not a broken date. A full date such as
    // "12/03/" plus a year is returned unchanged.
    QString t = e->text();
    t.remove(QLatin1Char(' '));
    if (t == QStringLiteral("//20") || t == QStringLiteral("//")) return {};
    return t;
}

}  // namespace

// The order of steps matters. The register must exist before buildWidgets, because the grids bind
// to its datasets. The tournaments table must be open before fillTournaments. The widgets must
// exist before connectSignals and applyScreenScale. The first game is selected and the model
// reloaded before loadFields copies that row into the boxes. Import, player update and
// FIDE-tournament entry are offered only at access level 5.
TFrmPart24L::TFrmPart24L(shell::AppContext& ctx, shell::UserDialogs& dialogs, TFrmReports* reports, QWidget* parent)
    : QWidget(parent), ctx_(ctx), dialogs_(dialogs), reports_(reports) {
    setObjectName(QStringLiteral("TFrmPart24L"));
    setProperty("maximizedInMdi", true);  // the games register is maximised in the main window
    register_ = std::make_unique<games::GamesRegister>(ctx_.dataRoot, dialogs_);
    tournamentsTable_ = dbase::Table::open(dbase::resolvePath(ctx_.dataRoot, tournaments::kTournamentsTable),
                                           {dbase::OpenMode::Shared, true});
    buildWidgets();
    connectSignals();
    applyScreenScale();
    import_->setEnabled(ctx_.accessLevel == 5);
    updateDatas_->setVisible(ctx_.accessLevel == 5);
    tournoisFide_->setVisible(ctx_.accessLevel == 5);
    res_->setToolTip(q(games::resultKeysHint()));
    applyTexts();
    fillTournaments();
    games().first();
    model_->reload();
    loadFields();
    // Back from another window: the rows and the tournament list are read again.
    new Reactivation(this, [this] { FormActivate(); });
}

// Both models are detached first, because the register member is destroyed after this body runs
// and takes its datasets with it.
TFrmPart24L::~TFrmPart24L() {
    // The grids let go of the datasets before the register closes them.
    model_->setDataset(nullptr);
    playerModel_->setDataset(nullptr);
}

// The register's filter description, used as the window title while a filter is on and passed to
// the printed list.
QString TFrmPart24L::filterExpression() const { return q(register_->filterText()); }

// The report window is built on first use only, and later calls return the same one. The
// games-list report is added to the program catalogue only when that catalogue does not already
// hold it, so it is never added twice.
TFrmReports* TFrmPart24L::reportHolder() {
    if (!reports_) {
        reports::Catalogue catalogue = TFrmReports::programCatalogue();
        if (!catalogue.contains(games::kReportPart24L)) games::addReportPart24L(catalogue);
        reports_ = new TFrmReports(std::move(catalogue), this, this);
    }
    return reports_;
}

void TFrmPart24L::buildWidgets() {
    // Tool bar.
    panel_ = new QFrame(this);
    // A styled frame holding the tool bar. Double-clicking it shows or hides the record counter
    // (see PanelDblClick).
    panel_->setObjectName(QStringLiteral("Panel"));
    panel_->setFrameShape(QFrame::StyledPanel);
    envoiVeru_ = makeButton(panel_, "SpeedButtonEnvoiVERU24L", QStringLiteral("VERU"));
    quit_ = makeButton(panel_, "SpeedButtonQuitter", q("✕"));
    filterOn_ = makeButton(panel_, "SpeedButtonFiltreON", QStringLiteral("ON"));
    filterOff_ = makeButton(panel_, "SpeedButtonFiltreOFF", QStringLiteral("OFF"));
    resetFilter_ = makeButton(panel_, "SpeedButton1", QStringLiteral("Reset"));
    help_ = makeButton(panel_, "SpeedButtonHelp", QStringLiteral("?"));
    print_ = makeButton(panel_, "ImprimerListePartiesAffichees", q("Imprimer"));
    pack_ = makeButton(panel_, "SpeedButtonPack", QStringLiteral("Pack"));
    updateDatas_ = makeButton(panel_, "SpeedButtonUpDateDatas", QStringLiteral("PLAYER"));
    import_ = makeButton(panel_, "SpeedButtonImport24L", QStringLiteral("Import"));
    tournoisFide_ = makeButton(panel_, "SpeedButtonTournoisFide", QStringLiteral("FIDE Trn"));
    fideNew_ = makeButton(panel_, "SpeedButtonFIDENEW", QStringLiteral("FIDE"));
    navigator_ = new DBNavigator(panel_);
    navigator_->setObjectName(QStringLiteral("DBNavigator1"));
    recNo_ = makeLabel(panel_, "LabelRecNo");
    recNo_->setMinimumWidth(150);
    // A small red-bordered frame shown next to the record counter and toggled with it.
    shape3_ = new QFrame(panel_);
    shape3_->setObjectName(QStringLiteral("Shape3"));
    shape3_->setFixedSize(12, 24);
    shape3_->setStyleSheet(QStringLiteral("QFrame#Shape3 { border: 2px solid red; }"));
    auto* tools = new QHBoxLayout(panel_);
    tools->setContentsMargins(4, 2, 4, 2);
    for (QToolButton* b : {envoiVeru_, filterOn_, filterOff_, resetFilter_, print_, pack_}) tools->addWidget(b);
    tools->addWidget(navigator_);
    tools->addWidget(shape3_);
    tools->addWidget(recNo_);
    tools->addStretch(1);
    for (QToolButton* b : {updateDatas_, import_, tournoisFide_, fideNew_, help_, quit_}) tools->addWidget(b);
    // Watched so that a double click on the bare panel reaches eventFilter.
    panel_->installEventFilter(this);

    // Entry of a game.
    entryGroup_ = new QGroupBox(this);
    entryGroup_->setObjectName(QStringLiteral("GroupBoxEncoIndiv"));
    labelDate_ = makeLabel(entryGroup_, "LabelDate");
    date_ = makeEdit(entryGroup_, "DBEditDate");
    date_->setInputMask(kDateMask);
    date_->setFixedWidth(90);
    labelTournoi_ = makeLabel(entryGroup_, "LabelTournoi");
    tournoi_ = new QComboBox(entryGroup_);
    tournoi_->setObjectName(QStringLiteral("DBLookupComboBoxTournoi"));
    // The tournament ID can be typed as well as picked. NoInsert keeps typed IDs out of the list,
    // so the list always mirrors the tournaments table and stays index-aligned with tournoiTitle_.
    tournoi_->setEditable(true);
    tournoi_->setInsertPolicy(QComboBox::NoInsert);
    tournoi_->lineEdit()->setMaxLength(10);
    tournoi_->setMinimumWidth(100);
    upperCaseWhileTyping(tournoi_->lineEdit());
    // Holds the tournament titles in the same order as tournoi_'s IDs, so picking a title at index
    // i picks the ID at index i. Click focus keeps it out of the Tab and Enter path.
    tournoiTitle_ = new QComboBox(entryGroup_);
    tournoiTitle_->setObjectName(QStringLiteral("DBLookupComboBox2"));
    tournoiTitle_->setMinimumWidth(220);
    tournoiTitle_->setFocusPolicy(Qt::ClickFocus);
    labelRonde_ = makeLabel(entryGroup_, "LabelRonde");
    ronde_ = makeNumber(entryGroup_, "DBEditRonde", 2);
    labelDivision_ = makeLabel(entryGroup_, "LabelDivision");
    division_ = makeNumber(entryGroup_, "DBEditDivision", 2);
    labelSerie_ = makeLabel(entryGroup_, "LabelSerie");
    // One character for the series, capitalised while it is typed.
    serie_ = makeEdit(entryGroup_, "DBEditSerie", 1);
    upperCaseWhileTyping(serie_);
    labelTableau_ = makeLabel(entryGroup_, "LabelTableau");
    tableau_ = makeNumber(entryGroup_, "DBEditTableau", 2);
    for (QLineEdit* e : {ronde_, division_, serie_, tableau_}) e->setFixedWidth(36);
    labelRes_ = makeLabel(entryGroup_, "LabelRes");
    res_ = new QComboBox(entryGroup_);
    res_->setObjectName(QStringLiteral("DBComboBoxRes"));
    // The result list holds the register's result texts. The printable keys handled in eventFilter
    // choose among them.
    for (const std::string& r : games::resultTexts()) res_->addItem(q(r));
    labelFormul_ = makeLabel(entryGroup_, "LabelFormul", QStringLiteral("Formul."));
    formulaire_ = makeEdit(entryGroup_, "DBEdit5", 1);
    // The form code is shown only and is never typed. Its field changes only through the register,
    // and the box is refreshed by loadFields.
    formulaire_->setReadOnly(true);
    formulaire_->setFocusPolicy(Qt::NoFocus);
    formulaire_->setStyleSheet(kGrey);
    formulaire_->setFixedWidth(30);
    sending_ = makeCheck(entryGroup_, "DBCheckBoxSending", qtx("Sending", "Verzonden"));
    elo_ = makeCheck(entryGroup_, "DBCheckBoxELO", QStringLiteral("ELO"));
    sendFide_ = makeCheck(entryGroup_, "DBCheckBox1", qtx("Send FIDE", "Naar FIDE"));

    // Builds one player's group box and returns the new widgets through the pointer arguments, so
    // the same layout serves White and Black. Only the matricule box (6 digits, so 0..999999)
    // takes typing. The name, rating, club and team boxes are grey and unfocusable until
    // setNameEditable opens a name or rating for a foreign or unknown player.
    auto playerBox = [this](const char* group, const char* labelMat, const char* mat, const char* labelNom, const char* nom,
                            const char* labelElo, const char* eloName, const char* labelClub, const char* club,
                            const char* labelEquipe, const char* equipe, const char* numEqu, const char* clbIcn,
                            QLabel** lm, QLineEdit** em, QLabel** ln, QLineEdit** en, QLabel** le, QLineEdit** ee,
                            QLabel** lc, QLineEdit** ec, QLabel** lq, QLineEdit** eq, QLineEdit** enu, QLineEdit** eci) {
        auto* g = new QGroupBox(entryGroup_);
        g->setObjectName(QString::fromLatin1(group));
        *lm = makeLabel(g, labelMat);
        *em = makeNumber(g, mat, 6);
        (*em)->setFixedWidth(70);
        *ln = makeLabel(g, labelNom);
        *en = makeEdit(g, nom, 32);
        (*en)->setMinimumWidth(200);
        *le = makeLabel(g, labelElo, QStringLiteral("ELO"));
        *ee = makeNumber(g, eloName, 4);
        (*ee)->setFixedWidth(50);
        *lc = makeLabel(g, labelClub, QStringLiteral("Club"));
        *ec = makeNumber(g, club, 6);
        (*ec)->setFixedWidth(60);
        *lq = makeLabel(g, labelEquipe);
        *eq = makeEdit(g, equipe, 20);
        *enu = makeNumber(g, numEqu, 4);
        (*enu)->setFixedWidth(45);
        *eci = makeNumber(g, clbIcn, 6);
        (*eci)->setFixedWidth(60);
        // The boxes locked here are filled from the player look-up, not typed.
        for (QLineEdit* e : {*en, *ee, *ec, *eq, *enu, *eci}) {
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
            e->setStyleSheet(kGrey);
        }
        auto* l = new QGridLayout(g);
        l->addWidget(*lm, 0, 0);
        l->addWidget(*em, 0, 1);
        l->addWidget(*ln, 0, 2);
        l->addWidget(*en, 0, 3, 1, 3);
        l->addWidget(*le, 1, 0);
        l->addWidget(*ee, 1, 1);
        l->addWidget(*lc, 1, 2);
        l->addWidget(*ec, 1, 3);
        l->addWidget(*lq, 1, 4);
        auto* team = new QHBoxLayout;
        team->addWidget(*eq, 1);
        team->addWidget(*enu);
        team->addWidget(*eci);
        l->addLayout(team, 1, 5);
        l->setColumnStretch(5, 1);
        return g;
    };
    whiteGroup_ = playerBox("GroupBoxBlancs", "LabelMatriculeB", "DBEditMat_B", "LabelNomBlancs", "DBEditNomBlancs",
                            "LabelEloB", "DBEditEloB", "LabelClubB", "DBEditClubB", "LabelEquipeB", "DBEditEquipeB",
                            "DBEditNumEquB", "DBEditClbIcnB", &labelMatB_, &matB_, &labelNomB_, &nomB_, &labelEloB_,
                            &eloB_, &labelClubB_, &clubB_, &labelEquipeB_, &equipeB_, &numEquB_, &clbIcnB_);
    blackGroup_ = playerBox("GroupBoxNoirs", "LabelMatriculeN", "DBEditMat_N", "LabelNomNoirs", "DBEditNomNoirs",
                            "LabelEloN", "DBEditEloN", "LabelClubN", "DBEditClubN", "LabelEquipeN", "DBEditEquipeN",
                            "DBEditNumEquN", "DBEditClbIcnN", &labelMatN_, &matN_, &labelNomN_, &nomN_, &labelEloN_,
                            &eloN_, &labelClubN_, &clubN_, &labelEquipeN_, &equipeN_, &numEquN_, &clbIcnN_);

    // The first row holds the game fields across both columns. White's box sits below on the left
    // and Black's on the right.
    auto* entry = new QGridLayout(entryGroup_);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(labelDate_);
    row1->addWidget(date_);
    row1->addWidget(labelTournoi_);
    row1->addWidget(tournoi_);
    row1->addWidget(tournoiTitle_, 1);
    row1->addWidget(labelRonde_);
    row1->addWidget(ronde_);
    row1->addWidget(labelDivision_);
    row1->addWidget(division_);
    row1->addWidget(labelSerie_);
    row1->addWidget(serie_);
    row1->addWidget(labelTableau_);
    row1->addWidget(tableau_);
    row1->addWidget(labelRes_);
    row1->addWidget(res_);
    row1->addWidget(labelFormul_);
    row1->addWidget(formulaire_);
    row1->addWidget(sending_);
    row1->addWidget(elo_);
    row1->addWidget(sendFide_);
    entry->addLayout(row1, 0, 0, 1, 2);
    entry->addWidget(whiteGroup_, 1, 0);
    entry->addWidget(blackGroup_, 1, 1);

    // Ties each line edit to its field. loadFields, flushEdit, flushFields and the textEdited
    // connections walk this list. The tournament combo, the result combo and the three check boxes
    // are not in it and are handled one by one. Field names must exist in the games table, because
    // fieldIndex is used without a check.
    bindings_ = {{date_, "DATE"},         {ronde_, "RONDE"},         {division_, "DIVISION"},   {serie_, "SERIE"},
                 {tableau_, "TABLEAU"},   {formulaire_, "FORMULAIRE"}, {matB_, "MAT_B"},       {nomB_, "NOM_B"},
                 {eloB_, "ELO_B"},        {clubB_, "CLUB_B"},        {equipeB_, "EQUIPE_B"},   {numEquB_, "NUM_EQU_B"},
                 {clbIcnB_, "CLB_ICN_B"}, {matN_, "MAT_N"},          {nomN_, "NOM_N"},         {eloN_, "ELO_N"},
                 {clubN_, "CLUB_N"},      {equipeN_, "EQUIPE_N"},    {numEquN_, "NUM_EQU_N"},  {clbIcnN_, "CLB_ICN_N"}};

    // Player search by name.
    playerGroup_ = new QGroupBox(this);
    // Hidden until a look-up misses or a name box is double-clicked. Its grid lists the register's
    // players, so a row can be chosen for the side in lookupTarget_.
    playerGroup_->setObjectName(QStringLiteral("GroupBoxPlayer"));
    playerGrid_ = new QTableView(playerGroup_);
    playerGrid_->setObjectName(QStringLiteral("DBGridPlayer"));
    playerModel_ = new DatasetModel(this);
    playerModel_->setReadOnly(true);
    // The register may have no players dataset. The model is then left without one and the search
    // list stays empty.
    if (register_->players())
        playerModel_->setDataset(register_->players(), {{"NOM_PRENOM", {}}, {"MATRICULE", {}}, {"CLUB", QStringLiteral("Club")},
                                                         {"ELO_CALCUL", QStringLiteral("ELO")}});
    playerModel_->attachView(playerGrid_);
    playerGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    playerGrid_->verticalHeader()->setDefaultSectionSize(20);
    playerGrid_->setMinimumHeight(140);
    playerX_ = makeButton(playerGroup_, "SpeedButtonPlayerX", QStringLiteral("X"));
    auto* pl = new QHBoxLayout(playerGroup_);
    pl->addWidget(playerGrid_, 1);
    pl->addWidget(playerX_, 0, Qt::AlignTop);
    playerGroup_->hide();

    // Filter panel.
    filterGroup_ = new QGroupBox(this);
    // Each criterion applies only while its check box is ticked. The boxes clear themselves when
    // clicked or entered (see eventFilter).
    filterGroup_->setObjectName(QStringLiteral("GroupBoxFiltre"));
    cbDate_ = makeCheck(filterGroup_, "CheckBoxDate");
    fDate_ = makeEdit(filterGroup_, "MaskEditDate");
    fDate_->setInputMask(kFilterDateMask);
    fDate_->setFixedWidth(90);
    cbTournoi_ = makeCheck(filterGroup_, "CheckBoxTournoi");
    fTournoi_ = new QComboBox(filterGroup_);
    fTournoi_->setObjectName(QStringLiteral("ComboBoxFiltreTournoi"));
    fTournoi_->setEditable(true);
    fTournoi_->setInsertPolicy(QComboBox::NoInsert);
    fTournoi_->setMinimumWidth(100);
    upperCaseWhileTyping(fTournoi_->lineEdit());
    cbDiv_ = makeCheck(filterGroup_, "CheckBoxDiv");
    fDiv_ = makeNumber(filterGroup_, "MaskEditDiv", 1);
    cbSer_ = makeCheck(filterGroup_, "CheckBoxSer");
    fSer_ = makeEdit(filterGroup_, "MaskEditSer", 1);
    // The mask takes one letter, shown in capitals.
    fSer_->setInputMask(QStringLiteral(">A;_"));
    cbRonde_ = makeCheck(filterGroup_, "CheckBoxRonde");
    fRonde_ = makeNumber(filterGroup_, "MaskEditRonde", 2);
    // Round and board start at "0". ButtonONClick puts "0" back into an empty round box.
    fRonde_->setText(QStringLiteral("0"));
    cbAp_ = makeCheck(filterGroup_, "CheckBoxAp");
    fAp_ = makeEdit(filterGroup_, "MaskEditAp", 1);
    fAp_->setValidator(new QIntValidator(1, 6, fAp_));  // the match number of an interclub game
    cbTbl_ = makeCheck(filterGroup_, "CheckBoxTbl");
    fTbl_ = makeNumber(filterGroup_, "MaskEditTbl", 2);
    fTbl_->setText(QStringLiteral("0"));
    for (QLineEdit* e : {fDiv_, fSer_, fRonde_, fAp_, fTbl_}) e->setFixedWidth(32);
    labelMatricule_ = makeLabel(filterGroup_, "LabelMatricule");
    fMat_ = makeNumber(filterGroup_, "MaskEditMatricule", 5);
    fMat_->setFixedWidth(60);
    cbB_ = makeCheck(filterGroup_, "CheckBoxB");
    cbN_ = makeCheck(filterGroup_, "CheckBoxN");
    cbForm_ = makeCheck(filterGroup_, "CheckBoxFormulaire");
    fForm_ = new QComboBox(filterGroup_);
    fForm_->setObjectName(QStringLiteral("ComboBoxForm"));
    // The first item, "2", is also the one restored by "Reset filtre".
    fForm_->addItems({QStringLiteral("2"), QStringLiteral("G"), QStringLiteral("I"), QStringLiteral("-")});
    // Builds a yes/no pair of radio buttons in its own widget, so each pair forms its own
    // exclusive group. "No" starts checked, so ticking the criterion alone filters on "not set".
    auto radioPair = [this](const char* yes, const char* no, QRadioButton** y, QRadioButton** n) {
        auto* box = new QWidget(filterGroup_);
        auto* l = new QHBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        *y = new QRadioButton(box);
        (*y)->setObjectName(QString::fromLatin1(yes));
        *n = new QRadioButton(box);
        (*n)->setObjectName(QString::fromLatin1(no));
        (*n)->setChecked(true);
        l->addWidget(*y);
        l->addWidget(*n);
        return box;
    };
    cbSending_ = makeCheck(filterGroup_, "CheckBoxSending", qtx("Sending", "Verzonden"));
    QWidget* sendingPair = radioPair("RadioButtonSendingO", "RadioButtonSendingN", &sendingYes_, &sendingNo_);
    cbElo_ = makeCheck(filterGroup_, "CheckBoxELO", QStringLiteral("ELO"));
    QWidget* eloPair = radioPair("RadioButtonELOO", "RadioButtonELON", &eloYes_, &eloNo_);
    cbFide_ = makeCheck(filterGroup_, "CheckBoxFide", QStringLiteral("FIDE"));
    QWidget* fidePair = radioPair("RadioButtonFideO", "RadioButtonFideN", &fideYes_, &fideNo_);
    auto* fl = new QGridLayout(filterGroup_);
    int col = 0;
    // Puts a check box above its input in the next column and moves on. The matricule column is
    // laid out by hand, because its label goes with the White and Black check boxes.
    auto put = [&](QWidget* check, QWidget* input) {
        fl->addWidget(check, 0, col);
        fl->addWidget(input, 1, col);
        ++col;
    };
    put(cbDate_, fDate_);
    put(cbTournoi_, fTournoi_);
    put(cbDiv_, fDiv_);
    put(cbSer_, fSer_);
    put(cbRonde_, fRonde_);
    put(cbAp_, fAp_);
    put(cbTbl_, fTbl_);
    auto* mat = new QHBoxLayout;
    mat->addWidget(labelMatricule_);
    mat->addWidget(cbB_);
    mat->addWidget(cbN_);
    fl->addLayout(mat, 0, col);
    fl->addWidget(fMat_, 1, col++);
    put(cbForm_, fForm_);
    put(cbSending_, sendingPair);
    put(cbElo_, eloPair);
    put(cbFide_, fidePair);
    fl->setColumnStretch(col, 1);

    // The games.
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DBGridP24L"));
    grid_->setItemDelegate(new UpperCaseDelegate(grid_));
    model_ = new DatasetModel(this);
    // Nineteen columns. Their order fixes the indexes used by the width table in applyScreenScale
    // and the title table in applyTexts.
    model_->setDataset(&games(), {{"DATE", {}},      {"TOURNOI", {}},  {"RONDE", {}},      {"DIVISION", qtx("Div", "Afd")},
                                  {"SERIE", QStringLiteral("S")}, {"TABLEAU", qtx("Tb", "Bd")}, {"RES", {}},
                                  {"MAT_B", {}},     {"NOM_B", {}},    {"ELO_B", QStringLiteral("ELO")},
                                  {"MAT_N", {}},     {"NOM_N", {}},    {"ELO_N", QStringLiteral("ELO")},
                                  {"SENDING", {}},   {"FORMULAIRE", QStringLiteral("F")}, {"ELO", QStringLiteral("E")},
                                  {"SENDFIDE", QStringLiteral("FIDE")}, {"EQUIPE_B", {}}, {"EQUIPE_N", {}}});
    model_->attachView(grid_);
    grid_->verticalHeader()->setDefaultSectionSize(20);
    // The grid is watched so that lower-case letters typed in it can be resent as capitals.
    grid_->installEventFilter(this);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->addWidget(panel_);
    main->addWidget(entryGroup_);
    main->addWidget(playerGroup_);
    main->addWidget(filterGroup_);
    main->addWidget(grid_, 1);
    resize(1100, 720);

    // The keyboard path and the look-ups watch these boxes.
    for (QWidget* w : std::initializer_list<QWidget*>{date_, tournoi_, tournoi_->lineEdit(), ronde_, division_, serie_, tableau_, res_,
                                                      matB_, matN_, nomB_, nomN_, eloN_, playerGrid_})
        w->installEventFilter(this);
    // The filter boxes are watched only so that they clear when entered or clicked.
    for (QWidget* w : std::initializer_list<QWidget*>{fDate_, fDiv_, fSer_, fRonde_, fAp_, fTbl_, fMat_, fTournoi_, fTournoi_->lineEdit()})
        w->installEventFilter(this);
    // Tab follows the same order as the Enter path in nextOnEnter, from the date through to the
    // Black matricule.
    setTabOrder(date_, tournoi_);
    setTabOrder(tournoi_, ronde_);
    setTabOrder(ronde_, division_);
    setTabOrder(division_, serie_);
    setTabOrder(serie_, tableau_);
    setTabOrder(tableau_, res_);
    setTabOrder(res_, matB_);
    setTabOrder(matB_, matN_);
}

void TFrmPart24L::connectSignals() {
    // Each tool-bar button calls its handler directly. Most handlers post the game being typed
    // before doing anything else.
    connect(envoiVeru_, &QToolButton::clicked, this, &TFrmPart24L::MenuEnvoiVERUClick);
    connect(quit_, &QToolButton::clicked, this, &TFrmPart24L::MenuQuitterClick);
    connect(filterOn_, &QToolButton::clicked, this, &TFrmPart24L::ButtonONClick);
    connect(filterOff_, &QToolButton::clicked, this, &TFrmPart24L::MenuFiltreOFFClick);
    connect(resetFilter_, &QToolButton::clicked, this, &TFrmPart24L::SpeedButton1Click);
    connect(help_, &QToolButton::clicked, this, &TFrmPart24L::SpeedButtonHelpClick);
    connect(print_, &QToolButton::clicked, this, &TFrmPart24L::ImprimerListeClick);
    connect(pack_, &QToolButton::clicked, this, &TFrmPart24L::SpeedButtonPackClick);
    connect(updateDatas_, &QToolButton::clicked, this, &TFrmPart24L::SpeedButtonUpDateDatasClick);
    connect(import_, &QToolButton::clicked, this, &TFrmPart24L::SpeedButtonImport24LClick);
    connect(tournoisFide_, &QToolButton::clicked, this, &TFrmPart24L::SpeedButtonTournoisFideClick);
    connect(fideNew_, &QToolButton::clicked, this, &TFrmPart24L::SpeedButtonFIDENEWClick);
    connect(playerX_, &QToolButton::clicked, this, &TFrmPart24L::SpeedButtonPlayerXClick);
    connect(playerGrid_, &QTableView::doubleClicked, this, [this] { DBGridPlayerDblClick(); });

    // The navigator moves the games dataset and keeps model_ in step with it.
    navigator_->setDataset(&games(), model_);
    // Inserting goes through the register, not a plain dataset insert.
    navigator_->insertAction = [this] { register_->append(); };
    // Every button except Cancel first writes the boxes into the row, so moving or posting keeps
    // what was typed and Cancel throws it away.
    navigator_->beforeAction = [this](DBNavigator::Button b) {
        if (b != DBNavigator::Cancel) flushFields();
    };
    navigator_->confirmDelete = [this] { return dialogs_.confirm(tx("Supprimer l'enregistrement ?", "Record verwijderen?")); };
    navigator_->onError = [this](const QString& text) { showError(text); };
    installRecordKeys(this, navigator_, {playerGroup_});
    // After any button the grid and boxes are refreshed. Only an Insert that really left the
    // dataset in Insert state sends the cursor to a new game's date.
    connect(navigator_, &DBNavigator::clicked, this, [this](DBNavigator::Button b) {
        afterChange();
        if (b == DBNavigator::Insert && games().state() == State::Insert) newGameStarted();
    });
    model_->onRefusal = [this](const QString& text) { showError(text); };
    // Clicking another game takes the boxes into the game being edited before it is posted.
    model_->beforeLeave = [this] { flushFields(); };
    connect(model_, &DatasetModel::datasetChanged, this, [this] { afterChange(); });

    // Typing in a box edits the game, as a data-aware box does.
    for (const Binding& b : bindings_) {
        QLineEdit* e = b.edit;
        connect(e, &QLineEdit::textEdited, this, [this, e] { autoEdit(e); });
    }
    connect(tournoi_->lineEdit(), &QLineEdit::textEdited, this, [this] { autoEdit(tournoi_); });
    // Picking an ID from the list writes it at once. A typed ID is written on Enter or when the
    // box loses focus.
    connect(tournoi_, &QComboBox::activated, this, [this] { commitTournament(); });
    // Title and ID lists share indexes, so the chosen title picks its ID at the same index before
    // it is written.
    connect(tournoiTitle_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= tournoi_->count()) return;
        tournoi_->setCurrentIndex(index);
        commitTournament();
    });
    // This fires for code changes too. loading_ stops loadFields and setResult from writing back
    // the index they set themselves.
    connect(res_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!loading_ && index >= 0) setResult(res_->itemText(index).toStdString());
    });
    // clicked, unlike toggled, fires only for the user, so loadFields' setChecked writes nothing.
    // The game is opened for editing first, and the field then takes the box's new state.
    for (auto [box, field] : {std::pair{sending_, "SENDING"}, std::pair{elo_, "ELO"}, std::pair{sendFide_, "SENDFIDE"}}) {
        QCheckBox* c = box;
        const char* f = field;
        connect(c, &QCheckBox::clicked, this, [this, c, f](bool on) {
            try {
                autoEdit(c);
                games().setField(f, dbase::Value::logical(on));
                model_->currentRowChanged();
            } catch (const std::exception& e) {
                showError(q(shell::userMessage(e).c_str()));
            }
        });
    }
    // The name search follows every change of the name box while the search list is shown.
    for (QLineEdit* e : {nomB_, nomN_}) {
        connect(e, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (!playerGroup_->isVisible()) return;
            // The player file's names are in capitals: the search is made on the typed text in capitals.
            register_->searchName(text.toUpper().toStdString());
            playerModel_->syncSelection();
        });
    }
}

// Fonts and column widths follow the screen height, with 1100 pixels used when no screen is known.
// On a 1080-pixel screen the scale is 0.98 and the font is round(7.85) = 8 points. At 720 pixels
// it is round(5.24) = 5, raised to the floor of 6. The player grid uses height/1000, so its first
// column becomes 240 × 1.08 ≈ 259 pixels at 1080.
void TFrmPart24L::applyScreenScale() {
    const int height = screen() ? screen()->geometry().height() : 1100;
    const double scale = height / 1100.0;
    QFont f = grid_->font();
    f.setPointSize(std::max(6, static_cast<int>(std::nearbyint(scale * 8))));
    grid_->setFont(f);
    playerGrid_->setFont(f);
    const int widths[] = {80, 80, 30, 30, 24, 30, 50, 60, 200, 45, 60, 200, 45, 24, 24, 24, 36, 120, 120};
    // Widths are set only for columns that both the model and the table have.
    for (int i = 0; i < model_->columnCount() && i < int(std::size(widths)); ++i)
        grid_->setColumnWidth(i, static_cast<int>(widths[i] * scale));
    const double playerScale = height / 1000.0;
    const int playerWidths[] = {240, 70, 60, 50};
    for (int i = 0; i < playerModel_->columnCount() && i < 4; ++i)
        playerGrid_->setColumnWidth(i, static_cast<int>(playerWidths[i] * playerScale));
}

// Sets every caption in the current language. It runs again on each activation, so a change of
// language shows the next time the window comes forward.
void TFrmPart24L::applyTexts() {
    whiteGroup_->setTitle(qtx("BLANCS", "WIT"));
    blackGroup_->setTitle(qtx("NOIRS", "ZWART"));
    entryGroup_->setTitle(QString());
    for (QLabel* l : {labelDate_}) l->setText(qtx("Date", "Datum"));
    cbDate_->setText(qtx("Date", "Datum"));
    labelTournoi_->setText(QStringLiteral("Trn."));
    cbTournoi_->setText(QStringLiteral("Trn."));
    labelDivision_->setText(qtx("Div.", "Afd."));
    cbDiv_->setText(qtx("Div.", "Afd."));
    labelSerie_->setText(qtx("Sér.", "Ser."));
    cbSer_->setText(qtx("Sér.", "Ser."));
    labelRonde_->setText(QStringLiteral("Rd"));
    cbRonde_->setText(QStringLiteral("Rd"));
    labelTableau_->setText(qtx("Tbl", "Bord"));
    cbTbl_->setText(qtx("Tbl", "Bord"));
    cbAp_->setText(qtx("Ap", "Pa"));
    labelRes_->setText(qtx("Rés.", "Uits."));
    labelMatB_->setText(qtx("Matr.", "Stam"));
    labelMatN_->setText(qtx("Matr.", "Stam"));
    labelMatricule_->setText(qtx("Matr.", "Stamnr"));
    labelEquipeB_->setText(qtx("Equipe", "Ploeg"));
    labelEquipeN_->setText(qtx("Equipe", "Ploeg"));
    labelNomB_->setText(qtx("Nom Pr", "Naam V."));
    labelNomN_->setText(qtx("Nom Pr", "Naam V."));
    cbB_->setText(qtx("B", "W"));
    cbN_->setText(qtx("N", "Z"));
    for (QRadioButton* r : {sendingYes_, eloYes_, fideYes_}) r->setText(qtx("O", "J"));
    for (QRadioButton* r : {sendingNo_, eloNo_, fideNo_}) r->setText(QStringLiteral("N"));
    filterGroup_->setTitle(qtx("Filtre", "Filter"));
    cbForm_->setText(QStringLiteral("Formul."));
    playerGroup_->setTitle(qtx("Recherche par NOM PRENOM dans PLAYER", "Opzoeken op NAAM VOORNAAM in PLAYER"));
    playerGrid_->setToolTip(qtx("Double click pour valider", "ENTER om te bevestigen"));
    // Titles are set only when the players model has its four columns, so an absent players
    // dataset is left alone.
    if (playerModel_->columnCount() == 4) {
        playerModel_->setColumnTitle(0, qtx("Nom Prénom", "Naam Voornaam"));
        playerModel_->setColumnTitle(1, qtx("Matricule", "Stamnr"));
    }
    // Column indexes follow the order given in buildWidgets, so 6 is the result and 17 and 18 are
    // the two teams. Columns not listed keep their field name or their short title.
    const std::pair<int, std::pair<const char*, const char*>> titles[] = {
        {0, {"Date", "Datum"}},       {1, {"Tournoi", "Toernooi"}}, {2, {"Rd", "Rd"}},         {6, {"Rés", "Res"}},
        {7, {"Matr.", "Stam"}},       {8, {"Nom Pr.", "Naam V."}},  {10, {"Matr.", "Stam"}},   {11, {"Nom Pr.", "Naam V."}},
        {13, {"S", "S"}},             {17, {"Equipe B", "Ploeg W"}}, {18, {"Equipe N", "Ploeg Z"}}};
    for (const auto& [column, text] : titles) model_->setColumnTitle(column, qtx(text.first, text.second));

    envoiVeru_->setToolTip(qtx("Envoi VERU 24L", "Zending ZUVE 24L"));
    quit_->setToolTip(qtx("Fermer la fiche (la fenêtre)", "De steekkaart sluiten (het venster)"));
    help_->setToolTip(qtx("Aide", "Help"));
    filterOn_->setToolTip(qtx("Filtre ON", "Filter ON"));
    filterOff_->setToolTip(qtx("Filtre OFF", "Filter OFF"));
    resetFilter_->setToolTip(qtx("Reset filtre", "Filter resetten"));
    pack_->setToolTip(qtx("Packer la table Part24L.dbf", "Samenvatten van de tabel Part24L.dbf"));
    print_->setToolTip(qtx("Imprimer liste des parties affichées", "Drukken lijst van partijen"));
    print_->setText(qtx("Imprimer", "Drukken"));
    fideNew_->setToolTip(qtx("Fichier ELO FIDE (01/10/2005)", "File ELO FIDE nieuw (01/10/2005)"));
    import_->setToolTip(qtx("Import 24L", "24L importeren"));
    updateDatas_->setToolTip(q("Copie le Nom, ELO, Club de PLAYER dans Part24L"));
    tournoisFide_->setToolTip(q("Encodage global de tournois ETRANGERS FIDE"));
    // The navigator's hints are French; the Dutch window shows none.
    navigator_->setHints(shell::Texts::dutch());
    if (shell::Texts::dutch())
        for (int i = 0; i < DBNavigator::kButtons; ++i) navigator_->button(static_cast<DBNavigator::Button>(i))->setToolTip({});
}

void TFrmPart24L::showEvent(QShowEvent* event) {
    // Each time the window is shown it refreshes as it does on reactivation.
    QWidget::showEvent(event);
    FormActivate();
}

// The FIDE button needs access above level 3. Rows and tournaments are read again only while
// browsing, so a game being typed is never overwritten by a refresh. The boxes and buttons are
// refreshed in every case.
void TFrmPart24L::FormActivate() {
    applyTexts();
    fideNew_->setEnabled(ctx_.accessLevel > 3);
    dbase::Dataset& ds = games();
    if (ds.state() == State::Browse) {
        try {
            // A pack leaves the table exclusive: it is shared again for the other windows.
            if (ds.table().isExclusive()) ds.table().reopen(dbase::OpenMode::Shared);
            // Games and tournaments another window (or program) wrote since.
            ds.refresh();
        } catch (const std::exception& e) {
            showError(q(shell::userMessage(e).c_str()));
        }
        fillTournaments();
    }
    afterChange();
}

// ---------------------------------------------------------------------------------------------
// Boxes and the dataset.

void TFrmPart24L::loadFields(QWidget* keep) {
    // keep names the box being typed in. It is not overwritten, so autoEdit can reload the other
    // boxes without losing the user's text. With no current row (record 0 and not inserting) every
    // box is cleared. Numeric boxes, the series, the form code and the White matricule are trimmed
    // of the field's padding, and the other boxes show the text as the model gives it.
    loading_ = true;
    dbase::Dataset& ds = games();
    const bool onRow = ds.recNo() != 0 || ds.state() == State::Insert;
    const auto& defs = ds.table().fields();
    for (const Binding& b : bindings_) {
        if (b.edit == keep) continue;
        QString text;
        if (onRow) {
            const int i = ds.table().fieldIndex(b.field);
            text = DatasetModel::displayText(defs[static_cast<size_t>(i)], ds.field(i));
            if (b.edit->validator() || b.edit == serie_ || b.edit == formulaire_ || b.edit == matB_) text = text.trimmed();
        }
        b.edit->setText(text);
        b.edit->setModified(false);
    }
    if (keep != tournoi_) {
        // An ID that is not in the list gives index −1, so both combos show no item, but the ID
        // text is still shown in the edit part.
        const QString id = onRow ? q(dbase::trimBlanks(ds.field("TOURNOI").textOr())) : QString();
        const int index = tournoi_->findText(id);
        tournoi_->setCurrentIndex(index);
        tournoi_->setEditText(id);
        tournoiTitle_->setCurrentIndex(index);
    }
    // A stored result that is not among the list's texts leaves the combo with no item.
    if (keep != res_) res_->setCurrentIndex(onRow ? res_->findText(q(dbase::trimBlanks(ds.field("RES").textOr())), Qt::MatchExactly) : -1);
    sending_->setChecked(onRow && ds.field("SENDING").logicalOr(false));
    elo_->setChecked(onRow && ds.field("ELO").logicalOr(false));
    sendFide_->setChecked(onRow && ds.field("SENDFIDE").logicalOr(false));
    // A foreign Black player's rating and name are typed; a known player's are looked up.
    const bool foreign = onRow && matN_->text().trimmed() == QStringLiteral("0");
    if (keep != eloN_) setNameEditable(eloN_, foreign);
    // While Black's name search is open, the name box is left editable so the search typing goes
    // on.
    if (keep != nomN_ && !(lookupTarget_ == Side::Black && playerGroup_->isVisible())) setNameEditable(nomN_, foreign);
    loading_ = false;
    // The counter is refreshed after loading_ is cleared.
    updateRecNo();
}

void TFrmPart24L::flushEdit(QLineEdit* edit) {
    // Unchanged boxes and boxes with no binding are skipped. A browsing dataset is opened for
    // editing first. If that fails, the box stays modified and is retried at the next flush.
    if (!edit->isModified()) return;
    auto it = std::find_if(bindings_.begin(), bindings_.end(), [edit](const Binding& b) { return b.edit == edit; });
    if (it == bindings_.end()) return;
    dbase::Dataset& ds = games();
    if (ds.state() == State::Browse) autoEdit(edit);
    if (ds.state() == State::Browse) return;
    const int i = ds.table().fieldIndex(it->field);
    const dbase::FieldDef& def = ds.table().fields()[static_cast<size_t>(i)];
    const QString text = edit == date_ ? dateBoxText(date_) : edit->text();
    // The modified flag is cleared only after the value is accepted, so a refused text is tried
    // again later and not dropped.
    ds.setField(i, DatasetModel::parseText(def, text));  // throws dbase::Error for a text that is no value
    edit->setModified(false);
    // Redraws the grid's current row with the new value.
    model_->currentRowChanged();
}

void TFrmPart24L::flushFields() {
    // Matricule boxes are never written as plain text. A changed matricule goes through lookup,
    // which also fills in the player's name, rating and club. The tournament ID goes last through
    // commitTournament, because its combo is not in the bindings.
    for (const Binding& b : bindings_) {
        if (b.edit == matB_ || b.edit == matN_) {
            if (b.edit->isModified()) lookup(b.edit == matB_ ? Side::White : Side::Black);
            continue;
        }
        flushEdit(b.edit);
    }
    commitTournament();
}

// The same flush, but an error is shown and false returned, so post and plusKey stop without
// writing anything.
bool TFrmPart24L::flushSafely() {
    try {
        flushFields();
        return true;
    } catch (const std::exception& e) {
        showError(q(shell::userMessage(e).c_str()));
        return false;
    }
}

// Called for the first keystroke in any box. It does nothing while loading_ is set or the game is
// already being edited. On a current row it starts an edit. With no row (record 0, empty register)
// it appends a game through the register. The other boxes are then reloaded from the row, keeping
// the box being typed in.
void TFrmPart24L::autoEdit(QWidget* typing) {
    if (loading_) return;
    dbase::Dataset& ds = games();
    if (ds.state() != State::Browse) return;
    try {
        if (ds.recNo()) {
            ds.edit();
        } else {
            // Typing into an empty register starts a new game.
            register_->append();
            model_->reload();
        }
    } catch (const std::exception& e) {
        showError(q(shell::userMessage(e).c_str()));
    }
    loadFields(typing);
    navigator_->updateButtons();
}

// Full refresh after any change of row or content: grid rows, boxes, then navigator buttons.
void TFrmPart24L::afterChange() {
    model_->reload();
    loadFields();
    navigator_->updateButtons();
}

void TFrmPart24L::updateRecNo() {
    const dbase::Dataset& ds = games();
    // Gives, for example, "  N°: 3 / 120" for the third record of 120. recordCount is the table's
    // count, not the filtered count.
    recNo_->setText(QStringLiteral("  N°: %1 / %2").arg(ds.recNo()).arg(ds.table().recordCount()));
}

void TFrmPart24L::showError(const QString& text) {
    if (text.isEmpty()) return;  // a refusal the user chose in a question, already answered
    dialogs_.message(text.toStdString(), shell::MessageStyle::Warning); }

// Returns true when there was nothing to write or the write succeeded. On a refusal the dataset
// stays in Edit or Insert and the boxes are reloaded, so the user can correct the game.
bool TFrmPart24L::post() {
    if (!flushSafely()) return false;
    if (games().state() == State::Browse) return true;
    try {
        games().post();
    } catch (const std::exception& e) {
        // Refused: the game stays as typed.
        showError(q(shell::userMessage(e).c_str()));
        loadFields();
        return false;
    }
    afterChange();
    return true;
}

// Closes any name search and puts the cursor on the new game's date, fully selected so typing
// replaces it.
void TFrmPart24L::newGameStarted() {
    hidePlayerSearch();
    loadFields();
    date_->setFocus(Qt::OtherFocusReason);
    date_->selectAll();
}

// The "+" key in the date box. The current boxes are written first. The register then decides what
// the key does and returns true when it has appended a game, which then gets the new-game focus.
void TFrmPart24L::plusKey() {
    if (!flushSafely()) return;
    bool appended = false;
    try {
        appended = register_->plusKey();
    } catch (const std::exception& e) {
        showError(q(shell::userMessage(e).c_str()));
        loadFields();
        return;
    }
    afterChange();
    if (appended) newGameStarted();
}

// Opens the game for editing and writes the result. If editing cannot start, nothing is written.
// loading_ is set around the combo update so currentIndexChanged does not call this method again,
// and it is cleared in the catch as well.
void TFrmPart24L::setResult(const std::string& result) {
    try {
        autoEdit(res_);
        if (games().state() == State::Browse) return;
        games().setField("RES", dbase::Value::text(result));
        loading_ = true;
        res_->setCurrentIndex(res_->findText(q(result), Qt::MatchExactly));
        loading_ = false;
        model_->currentRowChanged();
    } catch (const std::exception& e) {
        loading_ = false;
        showError(q(shell::userMessage(e).c_str()));
    }
}

// The typed ID is trimmed and capitalised. Nothing is written when there is no row and no ID, or
// when the stored ID, trimmed, is already equal to it. A stored "ABC   " and a typed "abc"
// therefore cause no edit.
void TFrmPart24L::commitTournament() {
    const QString id = upperAscii(tournoi_->currentText().trimmed());
    dbase::Dataset& ds = games();
    const bool onRow = ds.recNo() != 0 || ds.state() == State::Insert;
    if (!onRow && id.isEmpty()) return;
    if (onRow && q(dbase::trimBlanks(ds.field("TOURNOI").textOr())) == id) return;
    autoEdit(tournoi_);
    if (ds.state() == State::Browse) return;
    ds.setField("TOURNOI", dbase::Value::text(id.toStdString()));
    tournoiTitle_->setCurrentIndex(tournoi_->findText(id));
    model_->currentRowChanged();
}

// The tournaments offered for a game: those of form "24 L" (and "-" after "Reset filtre"; all of
// them while a user filter is on), in ID order.
void TFrmPart24L::fillTournaments() {
    // The current text is kept across the rebuild, so the ID typed or shown stays in place even
    // when it is no longer in the list.
    const QString current = tournoi_->currentText();
    loading_ = true;
    tournoi_->clear();
    tournoiTitle_->clear();
    try {
        // A separate dataset on the shared tournaments table, read in ID order. An error ends the
        // list where it stopped and is shown.
        dbase::Dataset t(tournamentsTable_);
        t.setTag("ID");
        for (bool ok = t.first(); ok; ok = t.next()) {
            const std::string form = dbase::trimBlanks(t.field("FORMUL").textOr());
            const bool listed = tournamentList_ == TournamentList::All || form == tournaments::kForm24L ||
                                (tournamentList_ == TournamentList::Form24LOrNone && form == tournaments::kFormNone);
            if (!listed) continue;
            // The ID and the title are added in pairs, which keeps both combos at the same
            // indexes.
            tournoi_->addItem(q(dbase::trimBlanks(t.field("ID").textOr())));
            tournoiTitle_->addItem(q(dbase::trimBlanks(t.field("INTITULE").textOr())));
        }
    } catch (const std::exception& e) {
        showError(q(shell::userMessage(e).c_str()));
    }
    tournoi_->setCurrentIndex(tournoi_->findText(current));
    tournoi_->setEditText(current);
    tournoiTitle_->setCurrentIndex(tournoi_->findText(current));
    loading_ = false;
}

void TFrmPart24L::fillFilterTournaments() {
    // Filled once, on the first visit to the filter's tournament box, with every tournament
    // whatever its form. The flag is set before reading, so a failed read is not tried again.
    if (filterTournamentsFilled_) return;
    filterTournamentsFilled_ = true;
    try {
        dbase::Dataset t(tournamentsTable_);
        t.setTag("ID");
        for (bool ok = t.first(); ok; ok = t.next()) fTournoi_->addItem(q(dbase::trimBlanks(t.field("ID").textOr())));
    } catch (const std::exception& e) {
        showError(q(shell::userMessage(e).c_str()));
    }
    fTournoi_->setCurrentIndex(-1);
}

// ---------------------------------------------------------------------------------------------
// Look-ups.

void TFrmPart24L::setNameEditable(QLineEdit* name, bool editable) {
    // An editable box is white and reachable by keyboard. A locked one is grey, read-only and
    // skipped by focus.
    name->setReadOnly(!editable);
    name->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    name->setStyleSheet(editable ? QString() : kGrey);
}

void TFrmPart24L::showPlayerSearch(Side side, const QString& caption) {
    // lookupTarget_ records which side the search list serves. The double click, Enter and Escape
    // in the list all use it.
    lookupTarget_ = side;
    playerGroup_->setTitle(caption);
    playerGroup_->show();
    playerModel_->reload();
}

void TFrmPart24L::hidePlayerSearch() { playerGroup_->hide(); }

// The modified flag is cleared first, so the focus-out and flush paths do not run the same look-up
// again. The game is opened for editing, and the register resolves the number and fills the side's
// fields. The outcome then decides which boxes open and where the cursor goes. On an error the
// boxes are not reloaded.
void TFrmPart24L::lookup(Side side) {
    const bool white = side == Side::White;
    QLineEdit* mat = white ? matB_ : matN_;
    QLineEdit* name = white ? nomB_ : nomN_;
    mat->setModified(false);
    const std::string text = mat->text().trimmed().toStdString();
    autoEdit(mat);
    games::LookupOutcome outcome;
    try {
        outcome = register_->lookupMatricule(side, text);
    } catch (const std::exception& e) {
        showError(q(shell::userMessage(e).c_str()));
        return;
    }
    loadFields();
    model_->currentRowChanged();
    using games::LookupOutcome;
    // Found locks the name (and Black's rating). NotFound opens the name and the search list.
    // ForeignRefused sends the user back to the number. Foreign beeps and opens Black's name and
    // rating for typing. Empty and Invalid change nothing more.
    switch (outcome) {
        case LookupOutcome::Found:
            setNameEditable(name, false);
            if (!white) setNameEditable(eloN_, false);
            break;
        case LookupOutcome::NotFound:
            setNameEditable(name, true);
            showPlayerSearch(side, white ? qtx("Nom joueur BLANCS", "Naam WITspeler") : qtx("Nom joueur NOIRS", "Naam ZWARTspeler"));
            name->setFocus(Qt::OtherFocusReason);
            break;
        case LookupOutcome::ForeignRefused:
            mat->setFocus(Qt::OtherFocusReason);
            break;
        case LookupOutcome::Foreign:
            QApplication::beep();
            setNameEditable(eloN_, true);
            setNameEditable(nomN_, true);
            break;
        case LookupOutcome::Empty:
        case LookupOutcome::Invalid: break;
    }
}

// A White matricule typed and then left is looked up. An unchanged box is not looked up again.
void TFrmPart24L::DBEditMat_BExit() {
    if (matB_->isModified()) lookup(Side::White);
}

void TFrmPart24L::DBEditMat_NExit() {
    if (matN_->isModified()) lookup(Side::Black);
}

// Double-clicking White's name opens a search over all players. The name box is cleared and marked
// modified, so whatever is typed, even nothing, is written when the box is left. Nothing happens
// if the game cannot be edited.
void TFrmPart24L::DBEditNomBlancsDblClick() {
    autoEdit(nomB_);
    if (games().state() == State::Browse) return;
    register_->searchName("");
    showPlayerSearch(Side::White, qtx("Recherche par NOM PRENOM dans PLAYER", "Opzoeken op NAAM VOORNAAM in PLAYER"));
    setNameEditable(nomB_, true);
    nomB_->clear();
    nomB_->setModified(true);
    nomB_->setFocus(Qt::OtherFocusReason);
}

// The same search for Black's name.
void TFrmPart24L::DBEditNomNoirsDblClick() {
    autoEdit(nomN_);
    if (games().state() == State::Browse) return;
    register_->searchName("");
    showPlayerSearch(Side::Black, qtx("Recherche par NOM PRENOM dans PLAYER", "Opzoeken op NAAM VOORNAAM in PLAYER"));
    setNameEditable(nomN_, true);
    nomN_->clear();
    nomN_->setModified(true);
    nomN_->setFocus(Qt::OtherFocusReason);
}

// Black's rating opens for typing only when Black's matricule is "0".
void TFrmPart24L::DBEditEloNDblClick() {
    if (matN_->text().trimmed() == QStringLiteral("0")) setNameEditable(eloN_, true);
}

// Needs a side waiting for a choice and a current player row, otherwise the click is ignored. The
// register takes the chosen row for that side. The boxes are then reloaded and the name locked.
// Focus moves to Black's matricule after White, or back to the date after Black for the next game.
void TFrmPart24L::DBGridPlayerDblClick() {
    if (!lookupTarget_ || !register_->players() || !register_->players()->recNo()) return;
    const Side side = *lookupTarget_;
    try {
        autoEdit(playerGrid_);
        register_->choosePlayer(side);
    } catch (const std::exception& e) {
        showError(q(shell::userMessage(e).c_str()));
        return;
    }
    hidePlayerSearch();
    lookupTarget_.reset();
    loadFields();
    model_->currentRowChanged();
    QLineEdit* name = side == Side::White ? nomB_ : nomN_;
    setNameEditable(name, false);
    if (side == Side::White) {
        matN_->setFocus(Qt::OtherFocusReason);
        matN_->selectAll();
    } else {
        date_->setFocus(Qt::OtherFocusReason);
        date_->selectAll();
    }
}

// Closes the list and puts the cursor back on the matricule of the side being searched.
void TFrmPart24L::SpeedButtonPlayerXClick() {
    hidePlayerSearch();
    if (lookupTarget_) (*lookupTarget_ == Side::White ? matB_ : matN_)->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------------------------
// Keys.

QWidget* TFrmPart24L::nextOnEnter(QWidget* from) const {
    // The Enter path through the game: date, tournament, round, division, series, board, result,
    // White and Black matricules. A Black matricule of "0" goes on to the rating and name. Any
    // other Black matricule goes back to the date. Boxes not listed return null and keep Enter's
    // own behaviour.
    if (from == date_) return tournoi_;
    if (from == tournoi_ || from == tournoi_->lineEdit()) return ronde_;
    if (from == ronde_) return division_;
    if (from == division_) return serie_;
    if (from == serie_) return tableau_;
    if (from == tableau_) return res_;
    if (from == res_) return matB_;
    if (from == matB_) return matN_;
    if (from == matN_) return matN_->text().trimmed() == QStringLiteral("0") ? eloN_ : date_;
    if (from == eloN_) return nomN_;
    if (from == nomN_) return date_;
    return nullptr;
}

bool TFrmPart24L::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    auto* w = qobject_cast<QWidget*>(watched);
    // A double click on the tool bar toggles the record counter, and the click goes no further.
    if (watched == panel_ && type == QEvent::MouseButtonDblClick) {
        PanelDblClick();
        return true;
    }
    // Filter boxes are cleared when clicked or entered.
    const bool filterBox = watched == fDate_ || watched == fDiv_ || watched == fSer_ || watched == fRonde_ ||
                           watched == fAp_ || watched == fTbl_ || watched == fMat_ || watched == fTournoi_ ||
                           watched == fTournoi_->lineEdit();
    // On entering or clicking, a filter box is cleared, so a new value is typed over nothing. The
    // tournament box is filled first, on its first use. The event still goes on to the box.
    if (filterBox) {
        if (type == QEvent::FocusIn || type == QEvent::MouseButtonPress) {
            if (watched == fTournoi_ || watched == fTournoi_->lineEdit()) {
                fillFilterTournaments();
                fTournoi_->setCurrentIndex(-1);
                fTournoi_->setEditText({});
            } else {
                static_cast<QLineEdit*>(watched)->clear();
            }
        }
        return QWidget::eventFilter(watched, event);
    }
    if (type == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Enter jumps to White's matricule. A printable key chooses the result mapped to it, if
        // any. Every printable key is swallowed even when no result is mapped, so the combo's own
        // letter search never runs.
        if (watched == res_) {
            if (isEnter(k)) {
                matB_->setFocus(Qt::TabFocusReason);
                return true;
            }
            const QString text = k->text();
            // Printable keys only: Tab, Backspace and the other control keys keep their own work.
            if (text.size() == 1 && text[0].unicode() >= 0x20 && text[0].unicode() < 0x7F) {
                if (auto r = games::resultForKey(text[0].toLatin1())) setResult(*r);
                return true;  // the result keys replace the list's own search by letter
            }
            return false;
        }
        if (watched == date_ && k->key() == Qt::Key_Plus) {
            plusKey();
            return true;  // the key is swallowed in every case
        }
        // The resent event passes through this filter again, but its text is now in capitals, so
        // it is not caught a second time.
        if (watched == grid_ && k->text().size() == 1 && k->text()[0] >= QLatin1Char('a') && k->text()[0] <= QLatin1Char('z')) {
            QKeyEvent upper(QEvent::KeyPress, k->key(), k->modifiers(), k->text().toUpper());
            QApplication::sendEvent(grid_, &upper);
            return true;
        }
        // In the search list, Enter chooses the player as a double click does. Escape returns to
        // the side's matricule and leaves the list open.
        if (watched == playerGrid_) {
            if (isEnter(k)) {
                DBGridPlayerDblClick();
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                if (lookupTarget_) (*lookupTarget_ == Side::White ? matB_ : matN_)->setFocus(Qt::OtherFocusReason);
                return true;
            }
            return false;
        }
        // Enter moves along nextOnEnter with the target's text selected. Leaving the tournament
        // box with Enter writes the ID at once.
        if (isEnter(k)) {
            if (QWidget* next = nextOnEnter(w)) {
                next->setFocus(Qt::TabFocusReason);
                if (auto* e = qobject_cast<QLineEdit*>(next)) e->selectAll();
                if (next == tournoi_) tournoi_->lineEdit()->selectAll();
                if (w == tournoi_ || w == tournoi_->lineEdit()) commitTournament();
                return true;
            }
        }
        return false;
    }
    if (type == QEvent::FocusIn) {
        if (watched == date_) {
            hidePlayerSearch();
            // A click in the date selects it whole: a date typed over it never keeps digits of the old one.
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) QTimer::singleShot(0, date_, &QLineEdit::selectAll);
        }
        // Entering a matricule ends any name search, so a new look-up starts without a side
        // waiting.
        if (watched == matB_ || watched == matN_) {
            hidePlayerSearch();
            lookupTarget_.reset();
        }
        return false;
    }
    // Leaving a box writes it. Matricules are looked up, the tournament is committed, and other
    // line edits are flushed. A name box then locks again, except Black's while Black is foreign.
    // Errors are shown, and false lets focus move on anyway.
    if (type == QEvent::FocusOut) {
        try {
            if (watched == matB_)
                DBEditMat_BExit();
            else if (watched == matN_)
                DBEditMat_NExit();
            else if (watched == tournoi_ || watched == tournoi_->lineEdit())
                commitTournament();
            else if (auto* e = qobject_cast<QLineEdit*>(watched)) {
                flushEdit(e);
                if (e == nomB_ || e == nomN_) setNameEditable(e, e == nomN_ && matN_->text().trimmed() == QStringLiteral("0"));
            }
        } catch (const std::exception& e) {
            showError(q(shell::userMessage(e).c_str()));
        }
        return false;
    }
    // Double clicks on the two names and on Black's rating open the name search or the rating. The
    // event still goes on to the box.
    if (type == QEvent::MouseButtonDblClick) {
        if (watched == nomB_) DBEditNomBlancsDblClick();
        else if (watched == nomN_) DBEditNomNoirsDblClick();
        else if (watched == eloN_) DBEditEloNDblClick();
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Tool bar.

void TFrmPart24L::PanelDblClick() {
    // The counter and the red frame are shown or hidden together.
    const bool show = !recNo_->isVisible();
    recNo_->setVisible(show);
    shape3_->setVisible(show);
}

// Shown when a tool-bar action has no handler set.
void TFrmPart24L::notAvailable() {
    dialogs_.message(tx("Cette fonction n'est pas encore disponible dans cette version de Gambetto.",
                        "Deze functie is nog niet beschikbaar in deze versie van Gambetto."));
}

void TFrmPart24L::MenuEnvoiVERUClick() {
    // The game being typed is taken and posted first: a refusal is shown and nothing is sent.
    if (!post()) return;
    // The signal goes out after the post. The action callback is used when one is set. The "not
    // available" message appears only when there is neither a callback nor any receiver of the
    // signal.
    emit envoiVeruRequested();
    try {
        if (envoiVeruAction)
            envoiVeruAction(*this);
        else if (receivers(SIGNAL(envoiVeruRequested())) == 0)
            notAvailable();
    } catch (const std::exception& e) {
        showError(q(shell::userMessage(e).c_str()));
        // After a failed send the rows are read again, since the send may have changed some of
        // them.
        afterChange();
    }
}

// Brings the window back in step after another writer changed the games: the filter is off, every
// tournament is listed, and the rows are read again.
void TFrmPart24L::afterWriter() {
    register_->filterOff();
    setWindowTitle(QStringLiteral("Filtre OFF"));
    tournamentList_ = TournamentList::All;
    fillTournaments();
    try {
        games().refresh();
    } catch (const std::exception& e) {
        showError(q(shell::userMessage(e).c_str()));
    }
    afterChange();
}

// Each of these buttons runs its callback when one is set, otherwise the "not available" message.
void TFrmPart24L::SpeedButtonUpDateDatasClick() { updateDatasAction ? updateDatasAction(*this) : notAvailable(); }
void TFrmPart24L::SpeedButtonImport24LClick() { importAction ? importAction(*this) : notAvailable(); }
void TFrmPart24L::SpeedButtonTournoisFideClick() { tournoisFideAction ? tournoisFideAction(*this) : notAvailable(); }
void TFrmPart24L::SpeedButtonFIDENEWClick() { fideNewAction ? fideNewAction(*this) : notAvailable(); }

void TFrmPart24L::MenuQuitterClick() {
    // In the main window the frame closes with the form (and the "24" button opens it again).
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void TFrmPart24L::SpeedButtonHelpClick() { TFrmHelp::showHelp(kHelpContext); }

// Posts first, then defaults an empty round to 0 and an empty date to today. The program's date is
// used when valid, otherwise the system date. Day 5 and month 3 give "05/03/" followed by the
// four-digit year. Each ticked criterion then becomes a term of the filter. An unreadable date
// stops everything with a message.
void TFrmPart24L::ButtonONClick() {
    if (!post()) return;
    if (fRonde_->text().trimmed().isEmpty()) fRonde_->setText(QStringLiteral("0"));
    if (dateBoxText(fDate_).remove(QLatin1Char('/')).isEmpty()) {
        const dbase::Date t = ctx_.today.valid() ? ctx_.today
                                                 : dbase::Date{QDate::currentDate().year(), QDate::currentDate().month(),
                                                               QDate::currentDate().day()};
        fDate_->setText(QStringLiteral("%1/%2/%3").arg(t.day, 2, 10, QLatin1Char('0')).arg(t.month, 2, 10, QLatin1Char('0')).arg(t.year));
    }
    games::GamesFilter f;
    // A number box that is empty or unreadable gives no value. "07" gives 7.
    auto number = [](QLineEdit* e) -> std::optional<int> {
        bool ok = false;
        const int n = e->text().trimmed().toInt(&ok);
        return ok ? std::optional(n) : std::nullopt;  // a ticked box left empty adds no term
    };
    if (cbDate_->isChecked()) {
        auto v = DatasetModel::parseDate(fDate_->text());
        if (!v || v->isNull()) {
            showError(q("'" + fDate_->text().toStdString() + tx("' n'est pas une date correcte", "' is geen geldige datum")));
            return;
        }
        f.date = v->asDate();
    }
    if (cbTournoi_->isChecked()) f.tournament = upperAscii(fTournoi_->currentText().trimmed()).toStdString();
    if (cbDiv_->isChecked()) f.division = number(fDiv_);
    if (cbSer_->isChecked() && !fSer_->text().trimmed().isEmpty()) f.series = fSer_->text().trimmed().toStdString();
    if (cbRonde_->isChecked()) f.round = number(fRonde_);
    if (cbAp_->isChecked()) f.appar = number(fAp_);
    if (cbTbl_->isChecked()) f.board = number(fTbl_);
    // The matricule and its White and Black flags are always passed. Whether an empty matricule
    // adds a term is up to the register.
    f.white = cbB_->isChecked();
    f.black = cbN_->isChecked();
    f.matricule = fMat_->text().trimmed().toStdString();
    // The first character of the chosen form, such as '2' or 'G'.
    if (cbForm_->isChecked() && !fForm_->currentText().isEmpty()) f.gameCode = fForm_->currentText().toLatin1().at(0);
    // Each yes/no criterion is set only when ticked: true for "yes", false for "no".
    if (cbSending_->isChecked()) f.sending = sendingYes_->isChecked();
    if (cbElo_->isChecked()) f.rated = eloYes_->isChecked();
    if (cbFide_->isChecked()) f.sentFide = fideYes_->isChecked();
    register_->applyFilter(f);
    // While a filter is on, every tournament is offered, and the window title shows the filter.
    tournamentList_ = TournamentList::All;
    fillTournaments();
    setWindowTitle(filterExpression());
    games().first();
    afterChange();
}

// Posts first, then removes the filter. Every tournament is listed and the first row is shown.
void TFrmPart24L::MenuFiltreOFFClick() {
    if (!post()) return;
    setWindowTitle(QStringLiteral("Filtre OFF"));
    register_->filterOff();
    tournamentList_ = TournamentList::All;
    fillTournaments();
    games().first();
    afterChange();
}

// Posts first, then unticks every criterion and empties every box. The form combo is set back to
// its first item. After the register's reset, the tournament list offers only the tournaments
// whose form is 24L or none.
void TFrmPart24L::SpeedButton1Click() {
    if (!post()) return;
    for (QCheckBox* c : {cbDate_, cbTournoi_, cbDiv_, cbSer_, cbRonde_, cbAp_, cbTbl_, cbB_, cbN_, cbForm_, cbSending_, cbElo_, cbFide_})
        c->setChecked(false);
    for (QLineEdit* e : {fDate_, fDiv_, fSer_, fRonde_, fAp_, fTbl_, fMat_}) e->clear();
    fTournoi_->setCurrentIndex(-1);
    fTournoi_->setEditText({});
    fForm_->setCurrentIndex(0);  // '2'
    register_->resetFilter();
    setWindowTitle(QStringLiteral("Pas de filtre"));
    tournamentList_ = TournamentList::Form24LOrNone;
    fillTournaments();
    games().first();
    afterChange();
}

// Posts first, then sets up the report with the games dataset and the filter text. The report runs
// only when that setup succeeded.
void TFrmPart24L::ImprimerListeClick() {
    if (!post()) return;
    TFrmReports* holder = reportHolder();
    try {
        holder->setTextDensity(24, 6.667);
        holder->openProject();
        games::setReportPart24L(holder->report(games::kReportPart24L), games(), register_->filterText());
    } catch (const std::exception& e) {
        showError(q(shell::userMessage(e).c_str()));
        return;
    }
    holder->runReport(games::kReportPart24L);
}

// Posts first, then packs the games table. The table is made shared again and reread even if the
// pack failed, so the window never stays on an exclusive or stale table.
void TFrmPart24L::SpeedButtonPackClick() {
    if (!post()) return;
    dbase::Dataset& ds = games();
    try {
        dbase::packTable(&ds.table());
    } catch (const std::exception& e) {
        showError(q(shell::userMessage(e).c_str()));
    }
    try {
        if (ds.table().isExclusive()) ds.table().reopen(dbase::OpenMode::Shared);
        ds.refresh();
        ds.first();
    } catch (const std::exception& e) {
        showError(q(shell::userMessage(e).c_str()));
    }
    afterChange();
}

// A browsing dataset closes at once. A game being edited is posted. If the post is refused, the
// user either keeps the window open (the close is ignored) or gives up the changes, which cancels
// them before closing.
void TFrmPart24L::closeEvent(QCloseEvent* event) {
    if (games().state() != State::Browse && !post()) {
        // The game cannot be written as it stands: the user keeps it or gives it up.
        if (!dialogs_.question(tx("La partie en cours n'est pas enregistrée. Abandonner ses modifications ?",
                                  "De huidige partij is niet bewaard. De wijzigingen annuleren?"))) {
            event->ignore();
            return;
        }
        games().cancel();
    }
    QWidget::closeEvent(event);
}

}  // namespace gui
