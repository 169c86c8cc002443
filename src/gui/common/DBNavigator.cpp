/*
 * Builds a bar of nine tool buttons and turns each click into one operation on the attached
 * dataset. Buttons are created in `Button` order from a static text table, and each one calls
 * `click` with its own index. `click` runs the window's `beforeAction` hook, then either the
 * dataset's operation or the window's override. Any exception is sent to `onError`, and the grid
 * model is reloaded. After that, `updateButtons` recomputes which buttons are enabled from the
 * dataset's state, the table's read-only flag and whether there is a current record, and `clicked`
 * is emitted.
 */
#include "gui/common/DBNavigator.h"

#include <QHBoxLayout>
#include <QToolButton>

#include "gui/common/DatasetModel.h"
#include "shell/engine_messages.h"

namespace gui {

namespace {

struct ButtonText {
    const char* name;
    const char* glyph;
    const char* fr;
    const char* nl;
};

// Rows are read by the `Button` value used as an index, so they must stay in the enum's order.
constexpr ButtonText kTexts[DBNavigator::kButtons] = {
    {"First", "|◀", "Premier enregistrement", "Eerste record"},
    {"Prior", "◀", "Enregistrement précédent", "Vorige record"},
    {"Next", "▶", "Enregistrement suivant", "Volgende record"},
    {"Last", "▶|", "Dernier enregistrement", "Laatste record"},
    {"Insert", "+", "Insérer enregistrement", "Record invoegen"},
    {"Delete", "−", "Supprimer l'enregistrement", "Record verwijderen"},
    {"Edit", "▲", "Modifier l'enregistrement", "Record wijzigen"},
    {"Post", "✓", "Valider modifications", "Wijzigingen bewaren"},
    {"Cancel", "✗", "Annuler modifications", "Wijzigingen annuleren"},
};

}  // namespace

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (int i = 0; i < kButtons; ++i) {
        auto* b = new QToolButton(this);
        // The object name comes from the table, so a button can be found by that name; the glyph
        // is decoded as UTF-8 because the glyphs are not ASCII.
        b->setObjectName(QString::fromLatin1(kTexts[i].name));
        b->setText(QString::fromUtf8(kTexts[i].glyph));
        b->setMinimumSize(26, 24);
        b->setAutoRaise(false);
        // `i` is captured by value, so each button passes its own index to `click`.
        connect(b, &QToolButton::clicked, this, [this, i] { click(static_cast<Button>(i)); });
        layout->addWidget(b);
        buttons_[i] = b;
    }
    // The stretch after the last button keeps the buttons packed at the left edge.
    layout->addStretch(1);
    // Tooltips start in French. With no dataset yet, `updateButtons` disables every button.
    setHints(false);
    updateButtons();
}

void DBNavigator::setDataset(dbase::Dataset* dataset, DatasetModel* model) {
    dataset_ = dataset;
    model_ = model;
    updateButtons();
}

void DBNavigator::setHints(bool dutch) {
    for (int i = 0; i < kButtons; ++i) buttons_[i]->setToolTip(QString::fromUtf8(dutch ? kTexts[i].nl : kTexts[i].fr));
}

void DBNavigator::updateButtons() {
    using State = dbase::Dataset::State;
    const bool has = dataset_ != nullptr;
    const bool browsing = has && dataset_->state() == State::Browse;
    const bool writable = has && !dataset_->table().isReadOnly();
    // A record number of 0 is taken as "no current record" and disables moving, Delete and Edit.
    const bool onRow = has && dataset_->recNo() != 0;
    for (Button b : {First, Prior, Next, Last}) buttons_[b]->setEnabled(browsing && onRow);
    // Insert depends only on the table being writable, so it stays enabled during an edit or
    // insert.
    buttons_[Insert]->setEnabled(writable);
    buttons_[Delete]->setEnabled(writable && onRow && browsing);
    buttons_[Edit]->setEnabled(writable && onRow && browsing);
    // Post and Cancel are enabled only outside Browse, that is, while a row is being edited or
    // inserted.
    buttons_[Post]->setEnabled(has && !browsing);
    buttons_[Cancel]->setEnabled(has && !browsing);
}

void DBNavigator::click(Button b) {
    // With no dataset the click does nothing at all: no reload, no button update and no `clicked`
    // signal.
    if (!dataset_) return;
    try {
        // If `beforeAction` throws, the action is skipped and the error goes to `onError` like an
        // engine error.
        if (beforeAction) beforeAction(b);
        switch (b) {
            case First: dataset_->first(); break;
            case Prior: dataset_->prior(); break;
            case Next: dataset_->next(); break;
            case Last: dataset_->last(); break;
            case Insert:
                if (insertAction)
                    insertAction();
                else
                    dataset_->append();
                break;
            case Delete:
                // A declined confirmation only leaves the switch; the reload, the button update
                // and the signal still follow.
                if (confirmDelete && !confirmDelete()) break;
                if (deleteAction)
                    deleteAction();
                else
                    dataset_->deleteRecord();
                break;
            case Edit: dataset_->edit(); break;
            case Post: dataset_->post(); break;
            case Cancel: dataset_->cancel(); break;
        }
    } catch (const std::exception& e) {
        // After a caught exception the code below still runs, so the grid and the buttons reflect
        // whatever state the dataset was left in.
        if (onError) onError(QString::fromStdString(shell::userMessage(e)));
    }
    // The reload runs after every outcome because any action may move the cursor or change the row
    // count.
    if (model_) model_->reload();
    updateButtons();
    emit clicked(b);
}

}  // namespace gui
