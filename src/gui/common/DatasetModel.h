#pragma once
// The grid model of every data-aware grid: a table model over a dbase::Dataset. Rows are the
// dataset's visible rows in its order, read on demand in small blocks (a table of a million rows
// opens at once); columns are chosen fields with their titles. Dates show as dd/mm/yyyy, logicals
// as check boxes, numbers with their field's decimals. An edit made in a cell goes through the
// dataset (edit, set field, post) so that every validation hooked on the dataset runs; a refusal
// is shown to the user through `onRefusal` and nothing is written.
#include <QAbstractTableModel>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "dbase/dataset.h"

class QItemSelectionModel;
class QTableView;

namespace gui {

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;  // the dBase field name
        QString title;  // header text; the field name when empty
    };

    explicit DatasetModel(QObject* parent = nullptr);
    ~DatasetModel() override;

    // Shows a dataset (null: nothing); no columns means every field of the table in its order.
    void setDataset(dbase::Dataset* dataset, std::vector<Column> columns = {});
    dbase::Dataset* dataset() const { return dataset_; }
    const std::vector<Column>& columns() const { return columns_; }
    static std::vector<Column> allFields(const dbase::Dataset& dataset);
    void setColumnTitle(int column, const QString& title);

    // A read-only model refuses every edit (the cells are not editable).
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool isReadOnly() const { return readOnly_; }

    // Shows a refused edit or a value that cannot be stored (the text as the engine or the rule gives it).
    // An empty text is a refusal already shown to the user.
    std::function<void(const QString&)> onRefusal;
    // Runs before a row being edited is left: a window takes its entry boxes into the row here. An
    // exception cancels the move (the row and the boxes stay as the user left them).
    std::function<void()> beforeLeave;
    // Cells of a row are collected while the user stays on the row and posted together when the row
    // is left (a grid whose rules check the row as a whole); otherwise each cell is posted at once.
    void setPostOnLeave(bool on) { postOnLeave_ = on; }
    // Takes the pending row through beforeLeave and posts it; a refusal reaches the caller.
    void postPending();

    // The rows changed (a post, a delete, a move made elsewhere, a new state): reads them again.
    void reload();
    // Only the current row's values changed (an edit buffer being filled).
    void currentRowChanged();

    // The grid row of the dataset's current row: the extra last row while inserting; -1 when none.
    int currentRow() const;
    // Moves the dataset to a grid row (posting a pending edit, as a data-aware grid does).
    bool moveTo(int row);

    // A view follows the dataset: selecting a row moves the dataset there, and `syncSelection`
    // (called after reload) puts the selection on the dataset's current row.
    void attachView(QTableView* view);
    void syncSelection();

    // Value conversions used by the cells (and by the windows' own edits).
    static QString displayText(const dbase::FieldDef& field, const dbase::Value& value);
    // Throws dbase::Error with a message for the user when the text is not a value of the field.
    static dbase::Value parseText(const dbase::FieldDef& field, const QString& text);
    // dd/mm/yyyy, or dd/mm/yy with the program's two-digit-year window (the hundred years that start
    // 90 years before the current year); nullopt when the text is not a date. Empty: a null date.
    static std::optional<dbase::Value> parseDate(const QString& text);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // The model moved the dataset or wrote to it (a row chosen in the view, a cell posted).
    void datasetChanged();

private:
    // The row's values as stored (the current row's edit buffer while editing); null when unreadable.
    const dbase::Record* rowRecord(int row) const;
    void fetchBlock(int row) const;
    int fieldIndex(int column) const;
    bool setCell(int row, int column, const dbase::Value& value);
    void refuse(const QString& text);

    dbase::Dataset* dataset_ = nullptr;
    std::vector<Column> columns_;
    std::vector<int> fieldIndexes_;
    bool readOnly_ = false;
    bool postOnLeave_ = false;
    mutable int rows_ = 0;  // visible rows of the dataset when last read
    mutable std::unordered_map<int, dbase::Record> cache_;
    QPointer<QTableView> view_;
    bool syncing_ = false;
};

}  // namespace gui
