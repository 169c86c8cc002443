/*
 * Hosts a raw dBase table editor. SpeedButton1Click asks for a file, and openTable opens it as a
 * Table, wraps it in a Dataset placed on the first record, and hands that dataset to the grid's
 * DatasetModel and to the DBNavigator. The model's datasetChanged signal keeps the navigator's
 * buttons in step with edits made in the grid. closeTable is the one teardown path: it runs before
 * each open and from the destructor, posts any pending edit, and detaches model and navigator
 * before releasing the dataset and table. Engine errors are reported through the shared
 * UserDialogs.
 */
#include "gui/shell/TFrmEditDBF.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "dbase/table.h"
#include "gui/common/DBNavigator.h"
#include "gui/common/RecordKeys.h"
#include "gui/common/DatasetModel.h"
#include "gui/shell/TFrmMain.h"
#include "shell/texts.h"
#include "shell/engine_messages.h"

namespace gui {

TFrmEditDBF::TFrmEditDBF(shell::UserDialogs& dialogs, QWidget* parent) : QWidget(parent), dialogs_(dialogs) {
    setObjectName(QStringLiteral("TFrmEditDBF"));
    updateCaption();

    open_ = new QToolButton(this);
    open_->setObjectName(QStringLiteral("SpeedButton1"));
    open_->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    open_->setToolTip(QString::fromUtf8(shell::tx("Ouvrir", "Openen")));
    close_ = new QToolButton(this);
    close_->setObjectName(QStringLiteral("SpeedButton2"));
    close_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    close_->setToolTip(QString::fromUtf8(shell::tx("Fermer la fiche", "Venster sluiten")));
    navigator_ = new DBNavigator(this);
    navigator_->setObjectName(QStringLiteral("DBNavigator1"));
    navigator_->setHints(shell::Texts::dutch());
    // The navigator's delete confirmation and error reports, and the model's refusals below, all
    // go through the shared dialogs rather than message boxes built here.
    navigator_->confirmDelete = [this] { return dialogs_.confirm("Supprimer l'enregistrement ?"); };
    navigator_->onError = [this](const QString& text) { dialogs_.message(text.toStdString(), shell::MessageStyle::Error); };
    installRecordKeys(this, navigator_);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->verticalHeader()->setDefaultSectionSize(22);
    model_ = new DatasetModel(this);
    model_->attachView(grid_);
    model_->onRefusal = [this](const QString& text) { dialogs_.message(text.toStdString(), shell::MessageStyle::Error); };
    // Each change the model reports makes the navigator re-evaluate which of its buttons apply.
    connect(model_, &DatasetModel::datasetChanged, navigator_, &DBNavigator::updateButtons);

    auto* tools = new QHBoxLayout;
    tools->addWidget(open_);
    tools->addWidget(navigator_, 1);
    tools->addWidget(close_);
    auto* main = new QVBoxLayout(this);
    main->addLayout(tools);
    main->addWidget(grid_, 1);

    connect(open_, &QToolButton::clicked, this, &TFrmEditDBF::SpeedButton1Click);
    connect(close_, &QToolButton::clicked, this, &TFrmEditDBF::SpeedButton2Click);
}

// Closing on destruction posts or cancels any pending edit, so a window that goes away does not
// leave a record half-edited.
TFrmEditDBF::~TFrmEditDBF() { closeTable(); }

void TFrmEditDBF::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // When hosted in an MDI sub-window it is maximised on show; the isMaximized test stops the
    // request from being repeated on every later show.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && !sub->isMaximized()) sub->showMaximized();
}

void TFrmEditDBF::closeTable() {
    // A dataset still editing or inserting is posted first. If posting throws, the error is shown
    // and the edit is cancelled, so the release below starts from a browsing dataset.
    if (dataset_ && dataset_->state() != dbase::Dataset::State::Browse) {
        try {
            dataset_->post();
        } catch (const std::exception& e) {
            dialogs_.message(shell::userMessage(e), shell::MessageStyle::Error);
            dataset_->cancel();
        }
    }
    // Model and navigator are detached before dataset_ is reset, so neither keeps a pointer to a
    // freed dataset; dataset_ goes before table_ because it was built over that table.
    model_->setDataset(nullptr);
    navigator_->setDataset(nullptr);
    dataset_.reset();
    table_.reset();
    tableFile_.clear();
    updateCaption();
}

void TFrmEditDBF::updateCaption() {
    // The menu item's name, then the table being edited.
    const QString base = QString::fromUtf8(shell::tx("Edition *.DBF", "Bewerken *.DBF"));
    // For example the title reads "Edition *.DBF – JRCLUB.DBF" while that file is open, and just
    // the menu name when nothing is open.
    setWindowTitle(tableFile_.isEmpty() ? base : base + QStringLiteral(" \u2013 ") + tableFile_);
}

bool TFrmEditDBF::openTable(const std::string& path) {
    // The current table is closed before the new one is tried, so a failed open leaves no table at
    // all rather than the old one.
    closeTable();
    try {
        // Table and dataset are built in locals and moved into the members only after first()
        // succeeds, so an exception part way leaves table_ and dataset_ both empty.
        std::shared_ptr<dbase::Table> table = dbase::Table::open(path);
        auto dataset = std::make_unique<dbase::Dataset>(table);
        dataset->first();
        table_ = std::move(table);
        dataset_ = std::move(dataset);
    } catch (const std::exception& e) {
        dialogs_.message(shell::userMessage(e), shell::MessageStyle::Error);
        return false;
    }
    // Model and navigator are attached only on success, and the grid's columns are then sized to
    // the records first shown.
    model_->setDataset(dataset_.get());
    navigator_->setDataset(dataset_.get(), model_);
    grid_->resizeColumnsToContents();
    // Only the file name, without its folder, goes into the caption.
    tableFile_ = QString::fromStdString(std::filesystem::path(path).filename().string());
    updateCaption();
    return true;
}

void TFrmEditDBF::SpeedButton1Click() {
    // The program never changes its current folder, so there is nothing to restore afterwards.
    auto file = dialogs_.fileName("Choisir le fichier d'envoi à éditer", "DBase|*.dbf", {}, false);
    if (!file) return;
    openTable(*file);
}

void TFrmEditDBF::SpeedButton2Click() {
    // Inside an MDI sub-window the frame is closed, so that it and this widget go away together; a
    // standalone widget closes itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

// Registers the factory under the key TFrmEditDBF, which EditionDBF1Click passes to openChild.
// Each call of the factory makes a new editor bound to the main window's dialogs.
void registerEditDbfWindow() {
    TFrmMain::registerChildWindow(QStringLiteral("TFrmEditDBF"),
                                  [](TFrmMain& main) -> QWidget* { return new TFrmEditDBF(main.dialogs()); });
}

}  // namespace gui
