/*
 * Edits the club's member list held by a `tournaments::ClubPlayersRegister`, with the player
 * file's values of the current member shown beside the boxes. The table `bindings_` ties each box
 * to a field. `loadFields` copies the current row into the boxes and `takeFields` writes them
 * back. The first user edit puts the row into Edit state through `autoEdit`. Sorting, searching,
 * printing, packing, quitting and closing all post a pending row first, and a refused post stops
 * them. The name search switches the index tag to NOM_PRENOM for its duration and then returns to
 * the saved tag on the found row.
 */
#include "gui/tournaments/TFrmJoueursClub.h"
#include "gui/common/Widgets.h"
#include "dbase/value.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "dbase/error.h"
#include "gui/common/DBNavigator.h"
#include "gui/common/RecordKeys.h"
#include "gui/common/DatasetModel.h"
#include "gui/reports/tfrmreportpreview.h"
#include "gui/reports/tfrmreports.h"
#include "gui/shell/TFrmHelp.h"
#include "gui/shell/TFrmMain.h"
#include "shell/engine_messages.h"
#include "shell/texts.h"

namespace gui {

using shell::tx;
using State = dbase::Dataset::State;
using tournaments::ClubList;
using tournaments::ClubSort;

namespace {




// A framed, mouse-selectable label for a player-file value; the user cannot type into it.
QLabel* makeValue(QWidget* parent, const char* name) {
    auto* l = makeLabel(parent, name);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(60);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}


// French/Dutch captions of the sort buttons. The index is cast to `ClubSort` in
// `RadioGroupTriClick`, so the order must follow that enum's values.
constexpr const char* kSortItems[][2] = {{"Alpha", "Alfa"}, {"ELO", "ELO"}, {"ELO Adapté", "Aangepast ELO"}, {"Matricule", "Stamnr"}};

}  // namespace

// The window opens sorted by number: its title uses `ClubSort::Matricule` and `buildWidgets`
// checks sort item 3.
TFrmJoueursClub::TFrmJoueursClub(shell::AppContext& ctx, shell::UserDialogs& dialogs, TFrmReports* reports, QWidget* parent)
    : QWidget(parent), ctx_(ctx), dialogs_(dialogs), reports_(reports) {
    setObjectName(QStringLiteral("TFrmJoueursClub"));
    // Must come before `buildWidgets`, which hands `register_->members()` to the model and the
    // navigator.
    register_ = std::make_unique<tournaments::ClubPlayersRegister>(ctx_.dataRoot, ctx_.club.number);
    buildWidgets();
    setWindowTitle(q(tournaments::clubSortTitle(ClubSort::Matricule)));
    applyTexts();
    loadFields();
}

TFrmJoueursClub::~TFrmJoueursClub() = default;

// Built once, on the first print, when the window was given no report holder. It joins the
// program's report catalogue with the club players' reports.
TFrmReports* TFrmJoueursClub::reportHolder() {
    if (!reports_) {
        reports::Catalogue catalogue = TFrmReports::programCatalogue();
        tournaments::addClubPlayersReports(catalogue);
        reports_ = new TFrmReports(std::move(catalogue), this, this);
    }
    return reports_;
}

void TFrmJoueursClub::buildWidgets() {
    auto* root = new QVBoxLayout(this);

    // Tool bar: navigator, sort, search, lists, pack, help, quit.
    auto* tools = new QHBoxLayout;
    navigator_ = new DBNavigator(this);
    navigator_->setObjectName(QStringLiteral("DBNavigator1"));
    tools->addWidget(navigator_);
    sortGroup_ = new QGroupBox(this);
    sortGroup_->setObjectName(QStringLiteral("RadioGroupTri"));
    auto* sortLayout = new QHBoxLayout(sortGroup_);
    // Four buttons, one per entry of `kSortItems`; each click passes its index.
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(qtx(kSortItems[i][0], kSortItems[i][1]), sortGroup_);
        r->setObjectName(QStringLiteral("RadioGroupTriItem%1").arg(i));
        sortLayout->addWidget(r);
        sortItems_.push_back(r);
        connect(r, &QRadioButton::clicked, this, [this, i] { RadioGroupTriClick(i); });
    }
    sortItems_[3]->setChecked(true);
    tools->addWidget(sortGroup_);
    searchGroup_ = new QGroupBox(this);
    searchGroup_->setObjectName(QStringLiteral("GroupBoxRecherche"));
    search_ = makeEdit(searchGroup_, "EditRecherche", 32);
    (new QHBoxLayout(searchGroup_))->addWidget(search_);
    tools->addWidget(searchGroup_);
    printAlpha_ = makeButton(this, "SpeedButtonImprimerAlpha", qtx("Alpha", "Alfa"));
    printElo_ = makeButton(this, "SpeedButtonImprimerELO", QStringLiteral("ELO"));
    printForce_ = makeButton(this, "SpeedButtonImprimerListeForce", qtx("Force", "Sterkte"));
    printSuivi_ = makeButton(this, "SpeedButtonImprimerSuiviInterclubs", qtx("Suivi", "Opvolging"));
    pack_ = makeButton(this, "SpeedButtonPack", QStringLiteral("Pack"));
    help_ = makeButton(this, "SpeedButtonAide", QStringLiteral("?"));
    quit_ = makeButton(this, "SpeedButtonQuitter", qtx("Quitter", "Verlaten"));
    for (QToolButton* b : {printAlpha_, printElo_, printForce_, printSuivi_, pack_, help_, quit_}) tools->addWidget(b);
    tools->addStretch(1);
    root->addLayout(tools);

    // The member's fields, with the player file's values beside them.
    auto* form = new QGridLayout;
    matricule_ = makeEdit(this, "DBEditMatricule", 6);
    cotisation_ = makeEdit(this, "DBEditCotisation", 4);
    num_ = makeEdit(this, "DBEditNum", 8);
    adresse_ = makeEdit(this, "DBEditAdresse", 30);
    codePost_ = makeEdit(this, "DBEditCodePost", 4);
    localite_ = makeEdit(this, "DBEditLocalite", 25);
    telephone_ = makeEdit(this, "DBEditTelephone", 13);
    auto_ = makeEdit(this, "DBEditAuto", 6);
    equipe_ = makeEdit(this, "DBEditEquipe", 4);
    eloAdapte_ = makeEdit(this, "DBEdit8", 4);
    autorise_ = new QCheckBox(this);
    autorise_->setObjectName(QStringLiteral("DBCheckBoxAutorise"));
    bulletin_ = new QCheckBox(this);
    bulletin_->setObjectName(QStringLiteral("DBCheckBoxBulletin"));
    note_ = new QPlainTextEdit(this);
    note_->setObjectName(QStringLiteral("DBMemo1"));
    note_->setMaximumHeight(56);
    noteInter_ = new QPlainTextEdit(this);
    noteInter_->setObjectName(QStringLiteral("DBMemo2"));
    noteInter_->setMaximumHeight(56);
    labelMat_ = makeLabel(this, "LabelMatricule");
    labelNom_ = makeLabel(this, "LabelNom");
    labelAdr_ = makeLabel(this, "LabelAdresse");
    labelCp_ = makeLabel(this, "LabelCodePost");
    labelLoc_ = makeLabel(this, "LabelLocalite");
    labelNaiss_ = makeLabel(this, "LabelDateNaiss");
    labelGain_ = makeLabel(this, "LabelGain");
    labelCotis_ = makeLabel(this, "LabelCotisation");
    labelParties_ = makeLabel(this, "LabelParties");
    labelTel_ = makeLabel(this, "LabelTelephone");
    labelEquipe_ = makeLabel(this, "LabelEquipe");
    labelEloAdapte_ = makeLabel(this, "LabelEloAdapte");
    labelClub_ = makeLabel(this, "LabelClub");
    labelElo_ = makeLabel(this, "LabelElo");
    playerNom_ = makeValue(this, "DBTextNomPlayer");
    playerNom_->setMinimumWidth(220);
    playerElo_ = makeValue(this, "DBTextEloPlayer");
    playerNaiss_ = makeValue(this, "DBTextDateNaissPlayer");
    playerGain_ = makeValue(this, "DBTextGainPlayer");
    playerParties_ = makeValue(this, "DBTextPartiesPlayer");
    playerClub_ = makeValue(this, "DBTextClubPlayer");

    // Eight grid columns. The player file's values sit in columns 3 to 7 beside the member's own
    // boxes.
    int row = 0;
    form->addWidget(labelMat_, row, 0);
    form->addWidget(matricule_, row, 1);
    form->addWidget(labelNom_, row, 2);
    form->addWidget(playerNom_, row, 3, 1, 3);
    form->addWidget(labelElo_, row, 6);
    form->addWidget(playerElo_, row, 7);
    ++row;
    form->addWidget(labelAdr_, row, 0);
    form->addWidget(num_, row, 1);
    form->addWidget(adresse_, row, 2, 1, 2);
    form->addWidget(labelNaiss_, row, 4);
    form->addWidget(playerNaiss_, row, 5);
    form->addWidget(labelGain_, row, 6);
    form->addWidget(playerGain_, row, 7);
    ++row;
    form->addWidget(labelCp_, row, 0);
    form->addWidget(codePost_, row, 1);
    form->addWidget(labelLoc_, row, 2);
    form->addWidget(localite_, row, 3);
    form->addWidget(labelParties_, row, 4);
    form->addWidget(playerParties_, row, 5);
    form->addWidget(labelClub_, row, 6);
    form->addWidget(playerClub_, row, 7);
    ++row;
    form->addWidget(labelTel_, row, 0);
    form->addWidget(telephone_, row, 1);
    form->addWidget(labelCotis_, row, 2);
    form->addWidget(cotisation_, row, 3);
    form->addWidget(autorise_, row, 4);
    form->addWidget(bulletin_, row, 5);
    form->addWidget(new QLabel(QStringLiteral("Auto"), this), row, 6);
    form->addWidget(auto_, row, 7);
    ++row;
    form->addWidget(note_, row, 0, 1, 8);
    root->addLayout(form);

    // Interclubs: team, adapted rating, availability per round, notes.
    roundsGroup_ = new QGroupBox(this);
    roundsGroup_->setObjectName(QStringLiteral("GroupBoxInterclubs"));
    auto* rl = new QGridLayout(roundsGroup_);
    rl->addWidget(labelEquipe_, 0, 0);
    rl->addWidget(equipe_, 0, 1);
    rl->addWidget(labelEloAdapte_, 0, 2);
    rl->addWidget(eloAdapte_, 0, 3);
    auto* roundsRow = new QHBoxLayout;
    // Eleven one-character boxes, R1 to R11, one per interclub round; `bindings_` later relies on
    // exactly 11.
    for (int r = 1; r <= 11; ++r) {
        auto* e = makeEdit(roundsGroup_, ("DBEditR" + std::to_string(r)).c_str(), 1);
        e->setMaximumWidth(28);
        e->setToolTip(QStringLiteral("R, E, -"));
        rounds_.push_back(e);
        roundsRow->addWidget(new QLabel(QStringLiteral("R%1").arg(r), roundsGroup_));
        roundsRow->addWidget(e);
    }
    roundsRow->addStretch(1);
    rl->addLayout(roundsRow, 1, 0, 1, 4);
    rl->addWidget(noteInter_, 0, 4, 2, 1);
    root->addWidget(roundsGroup_);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->setDefaultSectionSize(20);
    model_ = new DatasetModel(this);
    // The grid only shows and selects rows. Editing happens in the boxes above, which
    // `beforeLeave` writes back before the row changes.
    model_->setReadOnly(true);
    model_->setDataset(&register_->members(), {{"MATRICULE", qtx("Matricule", "Stamnr")},
                                                {"NOM_PRENOM", qtx("NOM Prénom", "NAAM Voornaam")},
                                                {"COTISATION", qtx("Cot.", "Bijdr.")},
                                                {"INTERCLUBS", "IC"},
                                                {"ELO", "ELO"},
                                                {"ELO_ADAPTE", qtx("ELO Ad.", "ELO Aang.")},
                                                {"PARTIES", "Part."},
                                                {"GAIN", qtx("Gain", "Winst")},
                                                {"CLUB", "Club"},
                                                {"LOCALITE", qtx("Localité", "Plaats")},
                                                {"TELEPHONE", qtx("Téléphone", "Telefoon")}});
    grid_->setModel(model_);
    model_->attachView(grid_);
    grid_->setColumnWidth(1, 240);
    grid_->horizontalHeader()->setStretchLastSection(true);
    root->addWidget(grid_, 1);

    // Drives `loadFields`, `takeFields` and `autoEdit`. A box missing here is neither filled,
    // saved nor able to start an edit.
    bindings_ = {{matricule_, "MATRICULE"}, {cotisation_, "COTISATION"}, {num_, "NUM"},          {adresse_, "ADRESSE"},
                 {codePost_, "CODE_POST"},  {localite_, "LOCALITE"},     {telephone_, "TELEPHONE"}, {auto_, "AUTO"},
                 {equipe_, "EQUIPE"},       {eloAdapte_, "ELO_ADAPTE"}, {autorise_, "INTERCLUBS"}, {bulletin_, "BULLETIN"},
                 {note_, "NOTE"},           {noteInter_, "NOTE_INTER"}};
    static const char* const kRounds[] = {"R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8", "R9", "R10", "R11"};
    // Round fields R1 to R11 follow the fixed fields, in the order of `rounds_`.
    for (size_t r = 0; r < 11; ++r) bindings_.push_back({rounds_[r], kRounds[r]});

    // Line edits use `textEdited` and check boxes use `clicked`, which fire only on user input.
    // `textChanged` of the notes also fires on `setPlainText` in `loadFields`, which is why
    // `autoEdit` ignores calls while `loading_` is set.
    for (const Binding& b : bindings_) {
        if (auto* e = qobject_cast<QLineEdit*>(b.widget)) connect(e, &QLineEdit::textEdited, this, [this] { autoEdit(); });
        else if (auto* m = qobject_cast<QPlainTextEdit*>(b.widget))
            connect(m, &QPlainTextEdit::textChanged, this, [this] { autoEdit(); });
        else if (auto* c = qobject_cast<QCheckBox*>(b.widget)) connect(c, &QCheckBox::clicked, this, [this] { autoEdit(); });
    }
    // Read by `DBEditMatriculeExit`. `loadFields` and a new row reset it, so only a number typed
    // on the current row counts.
    connect(matricule_, &QLineEdit::textEdited, this, [this] { numberTyped_ = true; });
    // The focus changes of the number box and the search box are handled in `eventFilter`.
    matricule_->installEventFilter(this);
    search_->installEventFilter(this);
    connect(search_, &QLineEdit::textEdited, this, &TFrmJoueursClub::EditRechercheChange);
    connect(search_, &QLineEdit::returnPressed, this, &TFrmJoueursClub::EditRechercheKeyEnter);

    navigator_->setDataset(&register_->members(), model_);
    // Every way of leaving the row (navigator, grid click) first takes the boxes into it; a text that
    // is no value of its field keeps the row and the boxes as they are.
    navigator_->beforeAction = [this](DBNavigator::Button b) {
        // Cancel skips `takeFields`, so the boxes' input is dropped rather than written into the
        // row being cancelled.
        if (b != DBNavigator::Cancel) takeFields();
    };
    model_->beforeLeave = [this] { takeFields(); };
    model_->onRefusal = [this](const QString& text) { showError(text); };
    // The new row is in Insert state, so leaving the number box copies the number even though
    // `numberTyped_` is false.
    navigator_->insertAction = [this] {
        register_->members().append();
        numberTyped_ = false;
        matricule_->setFocus();
    };
    navigator_->confirmDelete = [this] { return dialogs_.confirm(tx("Supprimer l'enregistrement ?", "Record verwijderen?")); };
    navigator_->onError = [this](const QString& text) { showError(text); };
    installRecordKeys(this, navigator_);
    // After any navigator button the grid selection and the boxes follow the dataset's new
    // position.
    connect(navigator_, &DBNavigator::clicked, this, [this] { afterMove(); });
    connect(model_, &DatasetModel::datasetChanged, this, [this] { loadFields(); });

    connect(printAlpha_, &QToolButton::clicked, this, &TFrmJoueursClub::SpeedButtonImprimerAlphaClick);
    connect(printElo_, &QToolButton::clicked, this, &TFrmJoueursClub::SpeedButtonImprimerELOClick);
    connect(printForce_, &QToolButton::clicked, this, &TFrmJoueursClub::SpeedButtonImprimerListeForceClick);
    connect(printSuivi_, &QToolButton::clicked, this, &TFrmJoueursClub::SpeedButtonImprimerSuiviInterclubsClick);
    connect(pack_, &QToolButton::clicked, this, &TFrmJoueursClub::SpeedButtonPackClick);
    connect(help_, &QToolButton::clicked, this, &TFrmJoueursClub::SpeedButtonAideClick);
    connect(quit_, &QToolButton::clicked, this, &TFrmJoueursClub::SpeedButtonQuitterClick);
    resize(980, 620);
}

void TFrmJoueursClub::applyTexts() {
    labelMat_->setText(qtx("Matricule", "Stamnr"));
    labelNom_->setText(qtx("Nom Pr.", "Naam V."));
    labelAdr_->setText(qtx("Adresse", "Adres"));
    labelCp_->setText(qtx("Code Postal", "Postcode"));
    labelLoc_->setText(qtx("Localité", "Plaats"));
    labelNaiss_->setText(qtx("Date Naiss.", "Geboortedatum"));
    labelGain_->setText(qtx("Gain", "Winst"));
    labelCotis_->setText(qtx("Cotisation", "Bijdrage"));
    labelParties_->setText(qtx("Parties", "Partijen"));
    labelTel_->setText(qtx("Téléphone", "Telefoon"));
    labelEquipe_->setText(qtx("Equipe", "Ploeg"));
    labelEloAdapte_->setText(qtx("ELO Adapté", "Aangepast ELO"));
    labelElo_->setText(QStringLiteral("ELO"));
    labelClub_->setText(QStringLiteral("Club"));
    roundsGroup_->setTitle(qtx("N° équipe / Disponibilité (R, E, -)", "Nr Ploeg / Beschikbaarheid (R,E,-)"));
    searchGroup_->setTitle(qtx("Recherche par Nom", "Zoek op Naam"));
    sortGroup_->setTitle(QString());
    autorise_->setText(qtx("Autorisé", "Toegestaan"));
    bulletin_->setText(qtx("Bulletin", "Bulletijn"));
    cotisation_->setToolTip(qtx("1 premier club, 2 deuxième club", "1 eerste club,2 tweede club"));
    printAlpha_->setToolTip(qtx("Imprimer liste alphabétique", "Alfabetische lijst afdrukken"));
    printElo_->setToolTip(qtx("Imprimer liste ELO", "ELO-lijst afdrukken"));
    printForce_->setToolTip(qtx("Imprimer liste de force", "Sterktelijst afdrukken"));
    printSuivi_->setToolTip(qtx("Imprimer suivi interclubs", "Opvolging interclubs afdrukken"));
    autorise_->setToolTip(qtx("Peut disputer les Interclubs", "Mag de interclubs spelen"));
    bulletin_->setToolTip(qtx("Le joueur à rentrer son bulletin d'inscription", "De speler heeft zijn inschrijvingsformulier ingediend"));
    equipe_->setToolTip(qtx("N° d'équipe interclubs dans liste de force", "Nr interclubploeg in de sterktelijst"));
    pack_->setToolTip(qtx("Packer la table JrClub", "De tabel JrClub packen"));
    help_->setToolTip(qtx("Aide", "Help"));
    quit_->setToolTip(qtx("Fermer la fiche (la fenêtre)", "De fiche (het venster) sluiten"));
    navigator_->setHints(shell::Texts::dutch());
}

// A row exists when the dataset is editing or inserting, or in Browse on a nonzero record number.
// With no row every box is set empty and disabled. `loading_` stays set throughout so that the
// notes' `textChanged` does not start an edit.
void TFrmJoueursClub::loadFields() {
    loading_ = true;
    dbase::Dataset& ds = register_->members();
    const bool hasRow = ds.state() != State::Browse || ds.recNo() != 0;
    const auto& fields = ds.table().fields();
    for (const Binding& b : bindings_) {
        const int fi = ds.table().fieldIndex(b.field);
        const dbase::Value v = hasRow ? ds.field(fi) : dbase::Value::null();
        if (auto* e = qobject_cast<QLineEdit*>(b.widget)) {
            QString text = DatasetModel::displayText(fields[static_cast<size_t>(fi)], v);
            // Text values lose their padding blanks; other types are formatted by the field's
            // definition.
            if (v.isText()) text = q(dbase::trimBlanks(v.asText()));
            e->setText(text);
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(b.widget)) {
            m->setPlainText(q(v.textOr()));
        } else if (auto* c = qobject_cast<QCheckBox*>(b.widget)) {
            c->setChecked(v.logicalOr(false));
        }
        b.widget->setEnabled(hasRow);
    }
    // The player file's values of the current member.
    const std::optional<dbase::Record> p = hasRow ? register_->currentPlayer() : std::nullopt;
    auto show = [&](QLabel* l, const char* field) {
        if (!p) {
            l->clear();
            return;
        }
        const dbase::Value v = p->get(field);
        const int fi = p->layout().indexOf(field);
        l->setText(v.isText() ? q(dbase::trimBlanks(v.asText())) : DatasetModel::displayText(p->layout().fields[static_cast<size_t>(fi)], v));
    };
    show(playerNom_, "NOM_PRENOM");
    show(playerElo_, "ELO_CALCUL");
    show(playerNaiss_, "DATE_NAISS");
    show(playerGain_, "GAIN");
    show(playerParties_, "PART_CALCU");
    show(playerClub_, "CLUB");
    numberTyped_ = false;
    loading_ = false;
    // The buttons are updated last, once the boxes show the row's state.
    navigator_->updateButtons();
}

// Does nothing in Browse. `parseText` or `setField` may throw on text that is no value of its
// field, and the exception reaches the caller; `flushFields` turns it into a message.
void TFrmJoueursClub::takeFields() {
    dbase::Dataset& ds = register_->members();
    if (ds.state() == State::Browse) return;
    const auto& fields = ds.table().fields();
    for (const Binding& b : bindings_) {
        const int fi = ds.table().fieldIndex(b.field);
        dbase::Value v;
        if (auto* e = qobject_cast<QLineEdit*>(b.widget)) {
            QString text = e->text();
            // Only the round fields R1 to R11 match this test, so their input is upper-cased: "e"
            // is stored as "E".
            if (b.field[0] == 'R' && b.field[1] >= '0' && b.field[1] <= '9') text = text.toUpper();  // availability R, E, -
            v = DatasetModel::parseText(fields[static_cast<size_t>(fi)], text);
            if (v.isText()) v = dbase::Value::text(dbase::trimBlanks(v.asText()));
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(b.widget)) {
            v = dbase::Value::text(m->toPlainText().toStdString());
        } else if (auto* c = qobject_cast<QCheckBox*>(b.widget)) {
            v = dbase::Value::logical(c->isChecked());
        }
        ds.setField(fi, v);
    }
}

// Returns false after showing the message, and the row keeps the user's input.
bool TFrmJoueursClub::flushFields() {
    try {
        takeFields();
    } catch (const std::exception& e) {
        showError(q(shell::userMessage(e).c_str()));
        return false;
    }
    return true;
}

// Returns true at once when nothing is pending. It returns false when a box's text or the post is
// refused, and the row then stays in its edit state. After a post the model reloads so the grid
// shows the stored values.
bool TFrmJoueursClub::postPending() {
    dbase::Dataset& ds = register_->members();
    if (ds.state() == State::Browse) return true;
    if (!flushFields()) return false;
    try {
        ds.post();
    } catch (const std::exception& e) {
        showError(q(shell::userMessage(e).c_str()));
        return false;
    }
    model_->reload();
    return true;
}

// Starts editing only from Browse on an existing row. While loading, while already editing or
// inserting, or with no row, it does nothing. A refused edit is shown, and the buttons are updated
// either way.
void TFrmJoueursClub::autoEdit() {
    if (loading_) return;
    dbase::Dataset& ds = register_->members();
    if (ds.state() != State::Browse || ds.recNo() == 0) return;
    try {
        ds.edit();
    } catch (const std::exception& e) {
        showError(q(shell::userMessage(e).c_str()));
    }
    navigator_->updateButtons();
}

// The model reloads before its selection follows the current record, and only then are the boxes
// refilled.
void TFrmJoueursClub::afterMove() {
    model_->reload();
    model_->syncSelection();
    loadFields();
}

void TFrmJoueursClub::showError(const QString& text) { dialogs_.message(text.toStdString(), shell::MessageStyle::Error); }

// Only the first Show sets things up; later Show events go straight to `QWidget`.
bool TFrmJoueursClub::event(QEvent* e) {
    if (e->type() == QEvent::Show && !shown_) {
        // The window opens: its activation runs once now, then each time the user switches to it
        // from another child window. Message boxes and previews, which only take the focus of the
        // main window for a while, leave it alone.
        shown_ = true;
        auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
        if (QMdiArea* area = sub ? sub->mdiArea() : nullptr) {
            lastActive_ = sub;
            connect(area, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* active) {
                if (!active) return;
                // Say this window A is active and the user opens B, so `lastActive_` becomes B.
                // Coming back to A gives `switchedTo` true. When A stays active and is reported
                // again, `lastActive_` is already A and nothing runs. A null activation, when the
                // main window loses focus, keeps `lastActive_` unchanged.
                const bool switchedTo = active == sub && lastActive_ != sub;
                lastActive_ = active;
                if (switchedTo) FormActivate();
            });
        }
        FormActivate();
    }
    return QWidget::event(e);
}

void TFrmJoueursClub::closeEvent(QCloseEvent* event) {
    // A member being edited is posted first; a refusal keeps the window open with the user's input.
    if (!postPending()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// The texts are applied again on each activation, so a language change shows up here. A failed
// refresh is shown, but the grid and boxes are still reloaded.
void TFrmJoueursClub::FormActivate() {
    applyTexts();
    // A row being edited keeps the user's input; the copy waits for the next activation.
    if (register_->members().state() != State::Browse) return;
    try {
        register_->setOwnClub(ctx_.club.number);
        register_->refreshFromPlayerFile();
    } catch (const std::exception& e) {
        showError(q(shell::userMessage(e).c_str()));
    }
    afterMove();
}

// A row that cannot be posted keeps the current sort. If `setSort` throws, the title and the grid
// stay as they were.
void TFrmJoueursClub::RadioGroupTriClick(int index) {
    if (!postPending()) return;
    const auto sort = static_cast<ClubSort>(index);
    try {
        register_->setSort(sort);
    } catch (const std::exception& e) {
        showError(q(shell::userMessage(e).c_str()));
        return;
    }
    // Checks the chosen button and titles the window after the new sort.
    sortItems_[static_cast<size_t>(index)]->setChecked(true);
    setWindowTitle(q(tournaments::clubSortTitle(sort)));
    afterMove();
}

// Runs once per search. When the pending row cannot be posted, `inSearch_` stays false, and
// `EditRechercheChange` relies on that to skip the search.
void TFrmJoueursClub::EditRechercheEnter() {
    if (inSearch_) return;
    if (!postPending()) return;
    inSearch_ = true;
    savedTitle_ = windowTitle();
    // The tag and title are restored by `EditRechercheExit`. NOM_PRENOM is the order `searchName`
    // searches in.
    savedTag_ = register_->members().tag();
    setWindowTitle(q(tournaments::clubSortTitle(ClubSort::Alpha)));
    register_->members().setTag("NOM_PRENOM");
    search_->selectAll();
    afterMove();
}

// Typing "dup" shows "DUP" and the cursor stays where it was; the register is searched with the
// upper-case text.
void TFrmJoueursClub::EditRechercheChange(const QString& text) {
    const QString upper = text.toUpper();
    if (upper != text) {
        const int pos = search_->cursorPosition();
        search_->setText(upper);
        search_->setCursorPosition(pos);
    }
    if (!inSearch_) EditRechercheEnter();
    if (!inSearch_) return;  // the row being edited could not be posted: it stays, with the user's input
    register_->searchName(upper.toStdString());
    afterMove();
}

// Moving the focus to the number box may already end the search through `eventFilter`;
// `EditRechercheExit` then returns at once.
void TFrmJoueursClub::EditRechercheKeyEnter() {
    EditRechercheChange(search_->text());
    matricule_->setFocus();
    EditRechercheExit();
}

// Takes the bookmark of the found row before the tag changes, then returns to that row in the
// restored order. A zero bookmark or a failed return falls back to the first row.
void TFrmJoueursClub::EditRechercheExit() {
    if (!inSearch_) return;
    inSearch_ = false;
    dbase::Dataset& ds = register_->members();
    const auto here = ds.bookmark();
    ds.setTag(savedTag_);
    if (here == 0 || !ds.gotoBookmark(here)) ds.first();
    setWindowTitle(savedTitle_);
    afterMove();
}

// In Browse, a typed number first starts editing. In Edit the copy needs a typed number, while in
// Insert it always runs. It then runs only when the box holds a number, and `afterMove` shows what
// the register made of it.
void TFrmJoueursClub::DBEditMatriculeExit() {
    dbase::Dataset& ds = register_->members();
    // The copy runs when a number was typed, or for a new row.
    if (ds.state() == State::Browse && !numberTyped_) return;
    if (ds.state() == State::Browse) autoEdit();
    if (ds.state() != State::Insert && !numberTyped_) return;
    if (!flushFields()) return;
    if (!ds.field("MATRICULE").isNumber()) return;  // nothing typed yet
    try {
        register_->numberEntered();
    } catch (const std::exception& e) {
        showError(q(shell::userMessage(e).c_str()));
    }
    afterMove();
}

// Only watches these events and never consumes them; the base filter decides.
bool TFrmJoueursClub::eventFilter(QObject* watched, QEvent* e) {
    if (watched == search_ && e->type() == QEvent::FocusIn) EditRechercheEnter();
    if (watched == search_ && e->type() == QEvent::FocusOut) EditRechercheExit();
    if (watched == matricule_ && e->type() == QEvent::FocusOut) DBEditMatriculeExit();
    return QWidget::eventFilter(watched, e);
}

// A row that cannot be posted prints nothing, so the report never misses the user's last input.
// Any failure while building or running the report is shown as a message.
void TFrmJoueursClub::printList(ClubList list) {
    if (!postPending()) return;
    TFrmReports* holder = reportHolder();
    try {
        holder->setTextDensity(tournaments::clubListCharsPerInch(list), tournaments::kClubListLinesPerInch);
        holder->openProject();
        const char* name = tournaments::clubListReport(list);
        dbase::Date today = ctx_.today;
        // When the context's date is not valid, the system's current date is used.
        if (!today.valid()) {
            const QDate d = QDate::currentDate();
            today = {d.year(), d.month(), d.day()};
        }
        tournaments::setClubListReport(holder->report(name), list, register_->membersTable(), ctx_.club, today);
        holder->runReport(name);
    } catch (const std::exception& e) {
        showError(q(shell::userMessage(e).c_str()));
    }
}

void TFrmJoueursClub::SpeedButtonImprimerAlphaClick() { printList(ClubList::Alphabetical); }
void TFrmJoueursClub::SpeedButtonImprimerELOClick() { printList(ClubList::Rating); }
void TFrmJoueursClub::SpeedButtonImprimerListeForceClick() { printList(ClubList::Strength); }
void TFrmJoueursClub::SpeedButtonImprimerSuiviInterclubsClick() { printList(ClubList::FollowUp); }

// The grid and boxes reload even after a failed pack, so they show the table as it is.
void TFrmJoueursClub::SpeedButtonPackClick() {
    if (!postPending()) return;
    try {
        register_->pack();
    } catch (const std::exception& e) {
        showError(q(shell::userMessage(e)));
    }
    afterMove();
}

void TFrmJoueursClub::SpeedButtonAideClick() { TFrmHelp::showHelp(12); }

// When hosted in an MDI sub-window, that window is closed so the frame goes too. `closeEvent` then
// posts again, which passes because the row is already in Browse.
void TFrmJoueursClub::SpeedButtonQuitterClick() {
    if (!postPending()) return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
    else close();
}

// The factory shows a construction failure as an error and returns nullptr instead of a window.
void registerJoueursClubWindow() {
    TFrmMain::registerChildWindow(QStringLiteral("TFrmJoueursClub"), [](TFrmMain& main) -> QWidget* {
        try {
            return new TFrmJoueursClub(main.context(), main.dialogs());
        } catch (const std::exception& e) {
            main.dialogs().message(shell::userMessage(e), shell::MessageStyle::Error);
            return nullptr;
        }
    });
}

}  // namespace gui
