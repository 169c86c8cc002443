#pragma once
// The raw table editor: any dBase table chosen with a file dialog, shown whole in a grid and
// edited in place with a navigator, without any of the program's rules. One at a time, as an MDI
// child of the main window, maximised.
#include <QWidget>
#include <memory>

#include "dbase/dataset.h"
#include "shell/user_dialogs.h"

class QTableView;
class QToolButton;

namespace gui {

class DatasetModel;
class DBNavigator;

class TFrmEditDBF : public QWidget {
    Q_OBJECT
public:
    explicit TFrmEditDBF(shell::UserDialogs& dialogs, QWidget* parent = nullptr);
    ~TFrmEditDBF() override;

    // The open table, when there is one.
    dbase::Table* table() const { return table_.get(); }
    dbase::Dataset* dataset() const { return dataset_.get(); }
    // Closes the open table and opens `path` in its place; the engine's error is shown when the
    // file cannot be opened, and the window then stays without a table. False then.
    bool openTable(const std::string& path);
    void closeTable();

public slots:
    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateCaption();

    shell::UserDialogs& dialogs_;
    QString tableFile_;  // the open table's file name, for the caption
    std::shared_ptr<dbase::Table> table_;
    std::unique_ptr<dbase::Dataset> dataset_;
    DatasetModel* model_;
    DBNavigator* navigator_;
    QTableView* grid_;
    QToolButton* open_;
    QToolButton* close_;
};

// The factory the main window uses for "Edition *.DBF".
void registerEditDbfWindow();

}  // namespace gui
