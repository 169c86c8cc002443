/*
 * Puts a cursor over a table: a current record, a position in an order, and a Browse, Edit or
 * Insert state with a write buffer. The order is physical record numbers, an index tag's record
 * list, or an ORDER BY list sorted in memory; loadOrder builds it, and moves go through moveTo,
 * which skips deleted rows and rows the filter rejects. visible_ caches the filtered list for row
 * counts and positions and is reset when the order, filter or data change. Moves and seeks made
 * while editing post the buffer first; setTag, setOrderBy and setFilter throw instead.
 */
#include "dataset.h"

#include <algorithm>
#include <unordered_map>

#include "error.h"
#include "index.h"

namespace dbase {

// first() either lands on the first visible row or leaves an empty dataset with eof and bof both
// set.
Dataset::Dataset(std::shared_ptr<Table> table)
    : table_(std::move(table)), row_(table_->newRecord()), probe_(table_->newRecord()) {
    first();
}

// Tag names compare case-insensitively, and an empty tag goes back to physical order. The current
// record is kept if it is still reachable in the new order; otherwise the cursor goes to the first
// row.
void Dataset::setTag(std::string_view tag) {
    if (state_ != State::Browse) throw Error(table_->displayName() + ": finish editing before changing the order");
    if (!tag.empty()) {
        if (!table_->index()) throw Error(table_->displayName() + ": the table has no index");
        bool known = false;
        for (const auto& t : table_->tags()) {
            std::string a = t.name, b(tag);
            std::transform(a.begin(), a.end(), a.begin(), ::toupper);
            std::transform(b.begin(), b.end(), b.begin(), ::toupper);
            if (a == b) known = true;
        }
        if (!known) throw Error(table_->displayName() + ": the index has no tag " + std::string(tag));
    }
    uint32_t keep = current_;
    tag_ = std::string(tag);
    orderBy_.clear();
    loadOrder();
    if (!keep || !gotoBookmark(keep)) first();
}

// Every field is checked before anything changes, so an unknown field leaves the old order in
// place. A new ORDER BY drops the tag and always goes to the first row.
void Dataset::setOrderBy(std::vector<OrderTerm> terms) {
    if (state_ != State::Browse) throw Error(table_->displayName() + ": finish editing before changing the order");
    for (const auto& t : terms)
        if (table_->fieldIndex(t.field) < 0) throw Error(table_->displayName() + ": no field " + t.field + " to order by");
    tag_.clear();
    orderBy_ = std::move(terms);
    loadOrder();
    first();
}

void Dataset::setFilter(Filter filter) {
    if (state_ != State::Browse) throw Error(table_->displayName() + ": finish editing before changing the filter");
    filter_ = std::move(filter);
    uint32_t keep = current_;
    // An ORDER BY list holds only rows that matched the filter when it was loaded, so it is
    // rebuilt here. Physical and tag orders are filtered step by step by visible().
    if (!orderBy_.empty()) loadOrder();
    visible_.reset();
    if (!keep || !gotoBookmark(keep)) first();
}

void Dataset::refresh() {
    uint32_t keep = current_;
    loadOrder();
    if (!keep || !gotoBookmark(keep)) first();
}

void Dataset::loadOrder() {
    visible_.reset();
    order_.clear();
    // In physical order recnoAt(i) is simply i+1 and order_ stays empty, so no list is kept for a
    // large table.
    physical_ = tag_.empty() && orderBy_.empty();
    if (!tag_.empty()) {
        order_ = table_->index()->orderedRecnos(tag_);
        return;
    }
    if (orderBy_.empty()) return;
    // ORDER BY: read the matching rows' sort values once, then sort (stable, record number last).
    struct Row {
        uint32_t recno;
        std::vector<Value> keys;
    };
    std::vector<int> idx;
    for (const auto& t : orderBy_) idx.push_back(table_->fieldIndex(t.field));
    std::vector<Row> rows;
    const uint32_t n = table_->recordCount();
    Record r = table_->newRecord();
    for (uint32_t i = 1; i <= n; ++i) {
        table_->readRaw(i, r.rawMutable());
        // Deleted rows and filtered-out rows never enter an ORDER BY list.
        if (r.deleted() || !filter_.matches(r)) continue;
        Row row{i, {}};
        for (int f : idx) row.keys.push_back(r.get(f));
        rows.push_back(std::move(row));
    }
    // Rows arrive in ascending record number, so stable_sort keeps that order for equal keys.
    // descending reverses only the key comparison: two equal keys at records 3 and 9 still come
    // out 3 then 9.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        for (size_t k = 0; k < idx.size(); ++k) {
            int c = compareValues(a.keys[k], b.keys[k]);
            if (c != 0) return orderBy_[k].descending ? c > 0 : c < 0;
        }
        return false;
    });
    order_.reserve(rows.size());
    for (const auto& row : rows) order_.push_back(row.recno);
}

size_t Dataset::orderSize() const { return physical_ ? table_->recordCount() : order_.size(); }
uint32_t Dataset::recnoAt(size_t i) const { return physical_ ? static_cast<uint32_t>(i + 1) : order_[i]; }

// Reads into the shared probe_, so no record is made per step. locate relies on probe_ holding
// this row right after the call.
bool Dataset::visible(uint32_t recno) {
    Record& r = probe_;
    table_->readRaw(recno, r.rawMutable());
    if (r.deleted()) return false;
    return filter_.matchesAll() || filter_.matches(r);
}

void Dataset::loadCurrent() { row_ = table_->read(current_); }

// Fails without moving for a position past the end, a record number of 0 or beyond the table, or a
// row that is not visible. On success it clears eof and bof and reads row_.
bool Dataset::moveTo(size_t orderPos) {
    if (orderPos >= orderSize()) return false;
    uint32_t recno = recnoAt(orderPos);
    if (recno == 0 || recno > table_->recordCount() || !visible(recno)) return false;
    pos_ = orderPos;
    current_ = recno;
    loadCurrent();
    eof_ = bof_ = false;
    return true;
}

// With no visible row, the dataset is left empty: current_ is 0, row_ is blank, and eof and bof
// are both set.
bool Dataset::first() {
    if (state_ != State::Browse) post();
    const size_t n = orderSize();
    for (size_t i = 0; i < n; ++i)
        if (moveTo(i)) return true;
    current_ = 0;
    row_ = table_->newRecord();
    eof_ = bof_ = true;
    return false;
}

bool Dataset::last() {
    if (state_ != State::Browse) post();
    for (size_t i = orderSize(); i-- > 0;)
        if (moveTo(i)) return true;
    current_ = 0;
    row_ = table_->newRecord();
    eof_ = bof_ = true;
    return false;
}

// With no current row, next fails and leaves the flags unchanged. At the end it sets eof but stays
// on the last visible row.
bool Dataset::next() {
    if (state_ != State::Browse) post();
    if (!current_) return false;
    const size_t n = orderSize();
    for (size_t i = pos_ + 1; i < n; ++i)
        if (moveTo(i)) return true;
    eof_ = true;
    return false;
}

bool Dataset::prior() {
    if (state_ != State::Browse) post();
    if (!current_) return false;
    // Counts down from pos_-1 to 0; the test-then-decrement form avoids unsigned wrap-around when
    // pos_ is 0.
    for (size_t i = pos_; i-- > 0;)
        if (moveTo(i)) return true;
    bof_ = true;
    return false;
}

// Returns the signed number of steps actually taken. For example, moveBy(5) with three visible
// rows after the current one returns 3.
int Dataset::moveBy(int n) {
    int moved = 0;
    while (n > 0 && next()) { --n; ++moved; }
    while (n < 0 && prior()) { ++n; --moved; }
    return moved;
}

// May move the cursor to the first row when there was no current row.
bool Dataset::isEmpty() {
    if (current_) return false;
    return !first();
}

// Built at most once until reset. In physical order the list comes out ascending, which position()
// relies on for its binary search.
void Dataset::buildVisible() {
    if (visible_) return;
    std::vector<uint32_t> v;
    const size_t n = orderSize();
    v.reserve(n);
    Record r = table_->newRecord();
    for (size_t i = 0; i < n; ++i) {
        uint32_t recno = recnoAt(i);
        if (recno == 0 || recno > table_->recordCount()) continue;
        table_->readRaw(recno, r.rawMutable());
        if (r.deleted() || (!filter_.matchesAll() && !filter_.matches(r))) continue;
        v.push_back(recno);
    }
    visible_ = std::move(v);
}

size_t Dataset::rowCount() {
    buildVisible();
    return visible_->size();
}

bool Dataset::gotoRow(size_t position) {
    buildVisible();
    if (position >= visible_->size()) return false;
    return gotoBookmark((*visible_)[position]);
}

std::optional<size_t> Dataset::position() {
    if (!current_) return std::nullopt;
    buildVisible();
    // Ascending list in physical order, so lower_bound applies; other orders need a linear search.
    if (physical_) {
        auto it = std::lower_bound(visible_->begin(), visible_->end(), current_);
        if (it != visible_->end() && *it == current_) return static_cast<size_t>(it - visible_->begin());
        return std::nullopt;
    }
    auto it = std::find(visible_->begin(), visible_->end(), current_);
    if (it == visible_->end()) return std::nullopt;
    return static_cast<size_t>(it - visible_->begin());
}

// Gives a position in the full order, not in the visible list. A record that is present but hidden
// still gets a position, and moveTo then refuses it.
std::optional<size_t> Dataset::orderPositionOf(uint32_t recno) {
    if (physical_) {
        if (recno == 0 || recno > table_->recordCount()) return std::nullopt;
        return recno - 1;
    }
    auto it = std::find(order_.begin(), order_.end(), recno);
    if (it == order_.end()) return std::nullopt;
    return static_cast<size_t>(it - order_.begin());
}

bool Dataset::gotoBookmark(Bookmark b) {
    if (state_ != State::Browse) post();
    auto p = orderPositionOf(b);
    if (!p) return false;
    return moveTo(*p);
}

bool Dataset::seekExact(const Value& key) {
    if (tag_.empty()) throw Error(table_->displayName() + ": a key search needs an active tag");
    if (state_ != State::Browse) post();
    SeekResult r = table_->index()->seek(tag_, key, false);
    if (!r.found) return false;
    auto p = orderPositionOf(r.recno);
    if (!p) {
        // A row another opener added since the order was read: the order is read again.
        refresh();
        p = orderPositionOf(r.recno);
    }
    if (!p) return false;
    // The index holds deleted rows and ignores the filter: on a tag over a bare field, walk on to the
    // first visible row that still has the key; on an expression tag only the first row is taken.
    int field = -1;
    // The tag is found by name without regard to case. field is a field index only when the tag's
    // expression is a bare field name; otherwise fieldIndex gives a negative value.
    for (const auto& t : table_->tags())
        if (t.name == tag_ || std::equal(t.name.begin(), t.name.end(), tag_.begin(), tag_.end(),
                                         [](char a, char b) { return ::toupper(a) == ::toupper(b); }))
            field = table_->fieldIndex(t.expression);
    Record probe = table_->newRecord();
    for (size_t i = *p; i < order_.size(); ++i) {
        uint32_t recno = order_[i];
        if (i != *p) {
            // On an expression tag the walk stops at the first index position.
            if (field < 0) break;
            table_->readRaw(recno, probe.rawMutable());
            Value v = probe.get(field);
            // Trailing spaces are trimmed from a text key before it is compared with the row's
            // value.
            Value want = key;
            if (v.isText() && want.isText()) {
                std::string w = want.asText();
                while (!w.empty() && w.back() == ' ') w.pop_back();
                want = Value::text(w);
            }
            if (compareValues(v, want) != 0) break;
        }
        if (moveTo(i)) return true;
    }
    return false;
}

// An index record number of 0 means no key at or after the given one: the cursor goes to the last
// row, eof is set and the call returns false. Otherwise it walks forward from the found position
// to the first visible row.
bool Dataset::seekNearest(const Value& key) {
    if (tag_.empty()) throw Error(table_->displayName() + ": a key search needs an active tag");
    if (state_ != State::Browse) post();
    SeekResult r = table_->index()->seek(tag_, key, true);
    if (r.recno == 0) {
        if (!last()) return false;
        eof_ = true;
        return false;
    }
    auto p = orderPositionOf(r.recno);
    if (!p) {
        refresh();
        p = orderPositionOf(r.recno);
    }
    if (!p) return false;
    for (size_t i = *p; i < order_.size(); ++i)
        if (moveTo(i)) return true;
    eof_ = true;
    return false;
}

// The current order is searched from the top. where is tested against probe_, which visible() has
// just filled, so no second read is needed. When nothing matches, the cursor does not move.
bool Dataset::locate(const Filter& where) {
    if (state_ != State::Browse) post();
    const size_t n = orderSize();
    for (size_t i = 0; i < n; ++i) {
        uint32_t recno = recnoAt(i);
        if (!visible(recno) || !where.matches(probe_)) continue;
        return moveTo(i);
    }
    return false;
}

// In Browse the stored row is seen; while editing or inserting, the buffer with its pending values
// is seen.
const Record& Dataset::record() const { return state_ == State::Browse ? row_ : buffer_; }

void Dataset::setField(std::string_view name, const Value& value) { setField(record().indexOrThrow(name), value); }

void Dataset::setField(int index, const Value& value) {
    if (state_ == State::Browse) throw Error(table_->displayName() + ": the row is not being edited");
    buffer_.set(index, value);
}

// Does nothing when already editing or inserting, so a pending insert is never replaced by a read
// of the current row.
void Dataset::edit() {
    if (state_ != State::Browse) return;
    if (!current_) throw Error(table_->displayName() + ": there is no row to edit");
    buffer_ = table_->read(current_);
    state_ = State::Edit;
}

// onNewRecord runs once the state is Insert, so it can fill defaults through setField.
void Dataset::append() {
    if (state_ != State::Browse) post();
    buffer_ = table_->newRecord();
    state_ = State::Insert;
    if (onNewRecord) onNewRecord(*this);
}

// Order of steps: beforePost, write, rebuild the order, reposition, afterPost. append returns the
// new record number, which is then used to find the row again.
void Dataset::post() {
    if (state_ == State::Browse) return;
    // A refusal propagates from here: nothing has been written and the buffer keeps the input.
    if (beforePost) beforePost(*this);
    uint32_t recno;
    if (state_ == State::Insert) {
        recno = table_->append(buffer_);
    } else {
        recno = current_;
        table_->update(recno, buffer_);
    }
    state_ = State::Browse;
    // A tag or ORDER BY order can change with the written values, so it is reloaded; physical
    // order has no list to rebuild.
    if (!physical_) loadOrder();
    visible_.reset();
    auto p = orderPositionOf(recno);
    if (!p || !moveTo(*p)) {
        // The row no longer matches the filter: stay near it.
        current_ = recno;
        row_ = table_->read(recno);
    }
    if (afterPost) afterPost(*this);
}

void Dataset::cancel() {
    if (state_ == State::Browse) return;
    if (beforeCancel) beforeCancel(*this);
    state_ = State::Browse;
    // The buffer is dropped and row_ is read again from the table.
    buffer_ = Record();
    if (current_) loadCurrent();
}

// Deleting while inserting only discards the new row, and deleting while editing first drops the
// pending changes. Afterwards the cursor takes the next visible row at or after the old position,
// else the nearest one before it, else the dataset becomes empty.
void Dataset::deleteRecord() {
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (state_ == State::Edit) cancel();
    if (!current_) throw Error(table_->displayName() + ": there is no row to delete");
    if (beforeDelete) beforeDelete(*this);
    uint32_t gone = current_;
    size_t at = pos_;
    table_->setDeleted(gone, true);
    visible_.reset();
    // Only a tag order is reloaded. An ORDER BY list keeps the deleted record number, and moveTo
    // skips it.
    if (!physical_ && !tag_.empty()) loadOrder();
    const size_t n = orderSize();
    for (size_t i = at; i < n; ++i)
        if (moveTo(i)) return;
    // std::min(at, n) keeps the backward scan inside a reloaded tag list that may have become
    // shorter.
    for (size_t i = std::min(at, n); i-- > 0;)
        if (moveTo(i)) return;
    current_ = 0;
    row_ = table_->newRecord();
    eof_ = bof_ = true;
}

// The filter is applied before the ORDER BY, so the sorted list is built only from matching rows.
std::unique_ptr<Dataset> query(std::shared_ptr<Table> table, Filter where, std::vector<OrderTerm> orderBy) {
    auto ds = std::make_unique<Dataset>(std::move(table));
    ds->setFilter(std::move(where));
    if (!orderBy.empty()) ds->setOrderBy(std::move(orderBy));
    return ds;
}

}  // namespace dbase
