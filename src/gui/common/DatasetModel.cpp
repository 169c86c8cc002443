/*
 * Bridges a `dbase::Dataset` and a `QTableView`. `fetchBlock` moves the dataset cursor to the
 * start of a 64-row block, copies the records into `cache_`, and returns to a saved bookmark.
 * `rowRecord` serves `data` from that cache, or from the dataset's live record for the row being
 * edited or inserted. A cell edit enters through `setData`, is converted by `parseText`, and
 * `setCell` then moves to the row, edits, sets the field and posts it (or leaves it pending when
 * post-on-leave is on). `moveTo` and the view's current-row handler keep the view's selection and
 * the dataset cursor in step. `rows_` is a snapshot, so any change made to the dataset elsewhere
 * needs `reload`.
 */
#include "gui/common/DatasetModel.h"
#include "gui/common/Widgets.h"

#include <QDate>
#include <QItemSelectionModel>
#include <QLocale>
#include <QRegularExpression>
#include <QTableView>
#include <cmath>

#include "dbase/error.h"
#include "shell/texts.h"
#include "shell/engine_messages.h"

namespace gui {

namespace {

// Block starts are multiples of 64: row 130 reads the block starting at 128, covering rows 128 to
// 191.
constexpr int kBlock = 64;           // rows read at a time
// The limit is checked only before a fetch, so the cache can exceed 4096 rows by one block before
// it is cleared wholesale.
constexpr size_t kCacheLimit = 4096;  // rows kept before the cache starts again


}  // namespace

DatasetModel::DatasetModel(QObject* parent) : QAbstractTableModel(parent) {}

DatasetModel::~DatasetModel() = default;

std::vector<DatasetModel::Column> DatasetModel::allFields(const dbase::Dataset& dataset) {
    std::vector<Column> out;
    // Each column's title is its field name.
    for (const auto& f : dataset.table().fields()) out.push_back({q(f.name), q(f.name)});
    return out;
}

void DatasetModel::setDataset(dbase::Dataset* dataset, std::vector<Column> columns) {
    beginResetModel();
    dataset_ = dataset;
    // An empty list with a dataset means every field. With a null dataset the given columns are
    // kept, each with field index -1.
    columns_ = dataset && columns.empty() ? allFields(*dataset) : std::move(columns);
    fieldIndexes_.clear();
    for (const Column& c : columns_) {
        int i = dataset ? dataset->table().fieldIndex(c.field.toStdString()) : -1;
        // A column naming a field the table does not have throws `dbase::Error`.
        if (dataset && i < 0) throw dbase::Error(dataset->table().displayName() + ": no field " + c.field.toStdString());
        fieldIndexes_.push_back(i);
    }
    // Titles are filled after the indexes are checked; a column with an empty title shows its
    // field name.
    for (Column& c : columns_)
        if (c.title.isEmpty()) c.title = c.field;
    cache_.clear();
    // `rowCount` uses this snapshot, not the dataset, until the next `setDataset` or `reload`.
    rows_ = dataset_ ? static_cast<int>(dataset_->rowCount()) : 0;
    endResetModel();
    // The reset drops the view's selection, so it is put back on the dataset's current row
    // afterwards.
    syncSelection();
}

void DatasetModel::setColumnTitle(int column, const QString& title) {
    if (column < 0 || column >= static_cast<int>(columns_.size())) return;
    columns_[column].title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void DatasetModel::reload() {
    beginResetModel();
    // While a row is being edited the others cannot be read (the cursor stays on the edited row)
    // nor can they have changed through this dataset: the rows already read are kept.
    const bool browsing = !dataset_ || dataset_->state() == dbase::Dataset::State::Browse;
    if (browsing) cache_.clear();
    rows_ = dataset_ ? static_cast<int>(dataset_->rowCount()) : 0;
    endResetModel();
    if (browsing && dataset_ && rows_ > 0) {
        // The rows on show are read now, so that they stay on show when an edit or an insert starts
        // before the next paint.
        try {
            // `currentRow` returns -1 when there is no position; this maps it to row 0. The
            // visible top row is fetched too, and a failure here leaves those rows to be read on
            // demand by `rowRecord`.
            fetchBlock(std::max(0, currentRow()));
            if (view_ && view_->rowAt(0) >= 0) fetchBlock(view_->rowAt(0));
        } catch (const std::exception&) {
            // Read again on demand.
        }
    }
    syncSelection();
}

void DatasetModel::currentRowChanged() {
    const int row = currentRow();
    if (row < 0 || columns_.empty()) return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int DatasetModel::currentRow() const {
    if (!dataset_) return -1;
    // While inserting, the new row appears as an extra row after the last one, at index `rows_`.
    if (dataset_->state() == dbase::Dataset::State::Insert) return rows_;
    auto p = dataset_->position();
    return p ? static_cast<int>(*p) : -1;
}

bool DatasetModel::moveTo(int row) {
    if (!dataset_ || row < 0 || row >= rowCount()) return false;
    // Choosing the current row again returns true and posts nothing.
    if (row == currentRow()) return true;
    // Leaving a row being edited posts it first, with what the window's boxes hold (a refusal
    // reaches the caller, the row stays).
    if (dataset_->state() != dbase::Dataset::State::Browse) {
        // If the post or `beforeLeave` throws, the exception leaves before `gotoRow`, so the
        // cursor stays on the pending row.
        postPending();
        reload();
        // The count read again after the post may be smaller than the requested row. For example,
        // a request for row 12 with 10 rows becomes row 9.
        if (row >= rows_) row = rows_ - 1;
    }
    const bool ok = dataset_->gotoRow(static_cast<size_t>(row));
    syncSelection();
    // `datasetChanged` is emitted even when `gotoRow` returned false.
    emit datasetChanged();
    return ok;
}

void DatasetModel::postPending() {
    if (!dataset_ || dataset_->state() == dbase::Dataset::State::Browse) return;
    // `beforeLeave` runs first so that the window's boxes are in the edit buffer before posting;
    // if it throws, nothing is posted.
    if (beforeLeave) beforeLeave();
    dataset_->post();
}

void DatasetModel::attachView(QTableView* view) {
    view_ = view;
    view->setModel(this);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                // `syncing_` is set while `syncSelection` moves the selection itself. Without it,
                // that move would call `moveTo` again and re-enter this handler.
                if (syncing_ || !current.isValid()) return;
                try {
                    moveTo(current.row());
                } catch (const std::exception& e) {
                    // A refused move is reported, and the selection goes back to the row the
                    // dataset still stands on.
                    refuse(QString::fromStdString(shell::userMessage(e)));
                    syncSelection();
                }
            });
    syncSelection();
}

void DatasetModel::syncSelection() {
    // `view_` is a `QPointer`, so it is null once the view is destroyed. A view that was given
    // another model is left alone.
    if (!view_ || !view_->selectionModel() || view_->model() != this) return;
    const int row = currentRow();
    syncing_ = true;
    if (row >= 0 && !columns_.empty()) {
        // The current column is kept when moving rows; with no current index (column -1), column 0
        // is used.
        const int col = std::max(0, view_->currentIndex().column());
        view_->selectionModel()->setCurrentIndex(index(row, col),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view_->scrollTo(index(row, col));
    } else {
        view_->selectionModel()->clear();
    }
    syncing_ = false;
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !dataset_) return 0;
    return rows_ + (dataset_->state() == dbase::Dataset::State::Insert ? 1 : 0);
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

int DatasetModel::fieldIndex(int column) const {
    return column >= 0 && column < static_cast<int>(fieldIndexes_.size()) ? fieldIndexes_[column] : -1;
}

void DatasetModel::fetchBlock(int row) const {
    if (cache_.size() > kCacheLimit) cache_.clear();
    const int start = row - row % kBlock;
    // Reading moves the dataset cursor, so it is put back on the bookmark afterwards. Without
    // this, simply painting the grid would change the current record. With an empty bookmark the
    // cursor stays where the reading stopped.
    const dbase::Dataset::Bookmark keep = dataset_->bookmark();
    if (dataset_->gotoRow(static_cast<size_t>(start))) {
        // The loop stops at the block end, at `rows_`, or when `next` fails; rows after a failed
        // `next` stay out of the cache.
        for (int r = start; r < start + kBlock && r < rows_; ++r) {
            cache_[r] = dataset_->record();
            if (!dataset_->next()) break;
        }
    }
    if (keep) dataset_->gotoBookmark(keep);
}

const dbase::Record* DatasetModel::rowRecord(int row) const {
    if (!dataset_ || row < 0) return nullptr;
    const auto state = dataset_->state();
    // The row being edited or inserted is read from the dataset's own record, so unposted values
    // show.
    if (state != dbase::Dataset::State::Browse && row == currentRow()) return &dataset_->record();
    if (row >= rows_) return nullptr;
    auto it = cache_.find(row);
    if (it == cache_.end()) {
        // A fetch would move the cursor off the row being edited, so uncached rows show empty
        // until the edit ends.
        if (state != dbase::Dataset::State::Browse) return nullptr;  // the cursor stays on the row being edited
        try {
            fetchBlock(row);
        } catch (const std::exception&) {
            return nullptr;
        }
        it = cache_.find(row);
        if (it == cache_.end()) return nullptr;
    }
    return &it->second;
}

QString DatasetModel::displayText(const dbase::FieldDef& field, const dbase::Value& value) {
    switch (value.kind()) {
        case dbase::Value::Kind::Null: return {};
        case dbase::Value::Kind::Text: return q(value.asText());
        case dbase::Value::Kind::Date: {
            const dbase::Date d = value.asDate();
            // Each part is zero-padded: day 5 shows as "05", and the year always has four digits.
            return QStringLiteral("%1/%2/%3")
                .arg(d.day, 2, 10, QLatin1Char('0'))
                .arg(d.month, 2, 10, QLatin1Char('0'))
                .arg(d.year, 4, 10, QLatin1Char('0'));
        }
        case dbase::Value::Kind::Logical: return value.asLogical() ? QStringLiteral("T") : QStringLiteral("F");
        case dbase::Value::Kind::Number: {
            const double n = value.asNumber();
            // A field with decimals shows them fixed: 3.5 in a 2-decimal field shows "3.50". A
            // whole number otherwise shows without a point ("12"); other numbers show up to 15
            // significant digits.
            if (field.decimals > 0) return QString::number(n, 'f', field.decimals);
            if (std::nearbyint(n) == n) return QString::number(static_cast<qlonglong>(n));
            return QString::number(n, 'g', 15);
        }
    }
    return {};
}

std::optional<dbase::Value> DatasetModel::parseDate(const QString& text) {
    const QString t = text.trimmed();
    // Empty text, and the blank date masks "/  /" and "//", give a null date rather than an error.
    if (t.isEmpty() || t == QStringLiteral("/  /") || t == QStringLiteral("//")) return dbase::Value::null();
    // Day and month take one or two digits, the year two or four, with "/", "." or "-" between
    // them.
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{2}|\\d{4})$"));
    const auto m = re.match(t);
    if (!m.hasMatch()) return std::nullopt;
    dbase::Date d{m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()};
    if (m.captured(3).size() == 2) {
        // The hundred years that start 90 years before the current year.
        const int first = QDate::currentDate().year() - 90;
        // With a current year of 2030, `first` is 1940. "45" gives 1945, which is kept; "12" gives
        // 1912, which is below 1940 and becomes 2012.
        int year = (first / 100) * 100 + d.year;
        if (year < first) year += 100;
        d.year = year;
    }
    // A day/month/year that `Date::valid` rejects gives nullopt, like unmatched text.
    if (!d.valid()) return std::nullopt;
    return dbase::Value::date(d);
}

dbase::Value DatasetModel::parseText(const dbase::FieldDef& field, const QString& text) {
    using shell::tx;
    const QString t = text.trimmed();
    switch (field.type) {
        case dbase::FieldType::Character:
        // Character and Memo values keep the text untrimmed, spaces included.
        case dbase::FieldType::Memo: return dbase::Value::text(text.toStdString());
        case dbase::FieldType::Numeric:
        case dbase::FieldType::Float: {
            if (t.isEmpty()) return dbase::Value::null();
            bool ok = false;
            // Commas become points and the C locale parses the result, so "3,5" and "3.5" both
            // give 3.5. Text that gives an infinite or NaN value is refused.
            const double n = QLocale::c().toDouble(QString(t).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
            if (!ok || !std::isfinite(n))
                throw dbase::Error("'" + t.toStdString() +
                                   tx("' n'est pas une valeur numérique correcte", "' is geen geldige numerieke waarde"));
            return dbase::Value::number(n);
        }
        case dbase::FieldType::Date: {
            auto v = parseDate(t);
            if (!v) throw dbase::Error("'" + t.toStdString() + tx("' n'est pas une date correcte", "' is geen geldige datum"));
            return *v;
        }
        case dbase::FieldType::Logical: {
            if (t.isEmpty() || t == QStringLiteral("?")) return dbase::Value::null();
            // Only the first character, upper-cased, decides: any of "TYOJ1" is true and any of
            // "FN0" is false, so "yes" gives true.
            const QChar c = t.at(0).toUpper();
            if (QStringLiteral("TYOJ1").contains(c)) return dbase::Value::logical(true);
            if (QStringLiteral("FN0").contains(c)) return dbase::Value::logical(false);
            throw dbase::Error("'" + t.toStdString() +
                               tx("' n'est pas une valeur logique correcte", "' is geen geldige logische waarde"));
        }
    }
    return dbase::Value::null();
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !dataset_) return {};
    const int f = fieldIndex(index.column());
    if (f < 0) return {};
    const dbase::FieldDef& def = dataset_->table().fields()[static_cast<size_t>(f)];
    if (role == Qt::TextAlignmentRole)
        return def.isNumeric() ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    // Only display, edit and check-state values are served; any other role gets an empty value.
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::CheckStateRole) return {};
    const dbase::Record* r = rowRecord(index.row());
    if (!r) return {};
    const dbase::Value v = r->get(f);
    if (def.type == dbase::FieldType::Logical) {
        // Logical cells have no text, only a check box, and a null value shows unchecked.
        if (role == Qt::CheckStateRole) return v.logicalOr(false) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::CheckStateRole) return {};
    return displayText(def, v);
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // The vertical header numbers rows from 1.
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= static_cast<int>(columns_.size())) return {};
    return columns_[section].title;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // The cells are not editable when either the model or the table is read-only.
    if (readOnly_ || !dataset_ || dataset_->table().isReadOnly()) return fl;
    const int f = fieldIndex(index.column());
    if (f < 0) return fl;
    // Logical cells are toggled by check box instead of being edited as text.
    if (dataset_->table().fields()[static_cast<size_t>(f)].type == dbase::FieldType::Logical) return fl | Qt::ItemIsUserCheckable;
    return fl | Qt::ItemIsEditable;
}

void DatasetModel::refuse(const QString& text) {
    // Empty texts are dropped, since they stand for refusals already shown.
    if (onRefusal && !text.isEmpty()) onRefusal(text);
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Passing the flags check means the column has a field (`f` is at least 0), so the field list
    // can be indexed below.
    if (!index.isValid() || !dataset_ || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) return false;
    const int f = fieldIndex(index.column());
    const dbase::FieldDef& def = dataset_->table().fields()[static_cast<size_t>(f)];
    dbase::Value v;
    if (def.type == dbase::FieldType::Logical) {
        // A check-state change maps directly to true or false; typed text goes through `parseText`
        // like the other types.
        if (role == Qt::CheckStateRole)
            v = dbase::Value::logical(value.toInt() == Qt::Checked);
        else if (role == Qt::EditRole) {
            try {
                v = parseText(def, value.toString());
            } catch (const dbase::Error& e) {
                refuse(QString::fromStdString(shell::userMessage(e)));
                return false;
            }
        } else
            return false;
    } else {
        if (role != Qt::EditRole) return false;
        try {
            v = parseText(def, value.toString());
        } catch (const dbase::Error& e) {
            refuse(QString::fromStdString(shell::userMessage(e)));
            return false;
        }
    }
    return setCell(index.row(), f, v);
}

bool DatasetModel::setCell(int row, int field, const dbase::Value& value) {
    using State = dbase::Dataset::State;
    bool started = false;
    try {
        // A row that is already being edited or inserted takes the value into its buffer without
        // moving or posting.
        if (dataset_->state() != State::Browse && row == currentRow()) {
            // The row is being edited or inserted: the value joins the edit buffer; the post is the
            // navigator's (or the next move's).
            dataset_->setField(field, value);
            currentRowChanged();
            return true;
        }
        // `moveTo` may post a pending row and throw; `started` is still false then, so nothing is
        // cancelled below.
        if (!moveTo(row)) return false;
        // Once the edit starts, `rowRecord` cannot fetch, so with post-on-leave every uncached
        // block is read first. Tables over 4096 rows skip this, and their unread rows show empty
        // while the row is pending.
        if (postOnLeave_ && rows_ <= static_cast<int>(kCacheLimit)) {
            // The other rows stay on show while this one is edited: they are read now.
            for (int r = 0; r < rows_; r += kBlock)
                if (!cache_.count(r)) fetchBlock(r);
        }
        dataset_->edit();
        started = true;
        dataset_->setField(field, value);
        // The row stays in Edit; the post comes from `moveTo`, `postPending` or the navigator.
        if (postOnLeave_) {
            // The row is posted as a whole when the user leaves it.
            currentRowChanged();
            emit datasetChanged();
            return true;
        }
        dataset_->post();
    } catch (const std::exception& e) {
        // Refused by a rule or by the engine: nothing is written.
        if (started && dataset_->state() == State::Edit) dataset_->cancel();
        refuse(QString::fromStdString(shell::userMessage(e)));
        // The grid is read again so it shows the stored values, not the refused ones.
        reload();
        return false;
    }
    reload();
    emit datasetChanged();
    return true;
}

}  // namespace gui
