#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filter.h"
#include "table.h"

namespace dbase {

// One term of an ORDER BY: a field, ascending or descending.
struct OrderTerm {
    std::string field;
    bool descending = false;
};

// A cursor over a table, as the windows and the rules work with it: rows in physical order, in the
// order of an index tag or in the order of a query's ORDER BY; an optional typed filter on top;
// deleted rows hidden. States browse / edit / insert; the row events of a data-aware table.
// A validation refuses a post or a delete by throwing Refusal from beforePost / beforeDelete: the
// operation is cancelled, nothing is written and the row stays as the user left it (in edit or
// insert state for a post), and the Refusal reaches the caller.
class Dataset {
public:
    enum class State { Browse, Edit, Insert };
    using Bookmark = uint32_t;  // a record number; 0 = none
    using Event = std::function<void(Dataset&)>;

    explicit Dataset(std::shared_ptr<Table> table);

    Table& table() const { return *table_; }
    std::shared_ptr<Table> sharedTable() const { return table_; }

    // Order: a tag of the production index ("" = physical order), or an ORDER BY list.
    void setTag(std::string_view tag);
    const std::string& tag() const { return tag_; }
    void setOrderBy(std::vector<OrderTerm> terms);
    void setFilter(Filter filter);
    const Filter& filter() const { return filter_; }
    // Re-reads the order after changes made elsewhere; keeps the current row when it is still visible.
    void refresh();

    // Navigation over the visible rows. Each returns false when there is no such row.
    bool first();
    bool last();
    bool next();   // past the last row: eof() becomes true and the cursor stays on the last row
    bool prior();  // before the first row: bof() becomes true
    int moveBy(int n);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty();
    uint32_t recNo() const { return current_; }

    // Positions 0..rowCount()-1 of the visible rows in the current order (for grids).
    size_t rowCount();
    bool gotoRow(size_t position);
    std::optional<size_t> position();

    // Key search on the active tag: seekExact positions on the first row whose key equals `key`
    // (returns false and leaves the cursor where it was when there is none); seekNearest positions on
    // the first row at or after `key` (a text key may be partial: "DUP" finds DUPONT), or at the end.
    bool seekExact(const Value& key);
    bool seekNearest(const Value& key);
    // The first row of the current order that matches.
    bool locate(const Filter& where);

    Bookmark bookmark() const { return current_; }
    bool gotoBookmark(Bookmark b);

    // The current row (the edit buffer while editing or inserting).
    const Record& record() const;
    Value field(std::string_view name) const { return record().get(name); }
    Value field(int index) const { return record().get(index); }
    // Only in edit or insert state. Throws Error when the value does not fit its field.
    void setField(std::string_view name, const Value& value);
    void setField(int index, const Value& value);

    State state() const { return state_; }
    void edit();
    void append();  // insert state on a blank row; onNewRecord may fill it
    void post();
    void cancel();
    void deleteRecord();

    Event beforePost, beforeDelete, beforeCancel, afterPost, onNewRecord;

private:
    void loadOrder();
    size_t orderSize() const;
    uint32_t recnoAt(size_t i) const;
    bool visible(uint32_t recno);
    bool moveTo(size_t orderPos);
    std::optional<size_t> orderPositionOf(uint32_t recno);
    void loadCurrent();
    void buildVisible();

    std::shared_ptr<Table> table_;
    std::string tag_;
    std::vector<OrderTerm> orderBy_;
    Filter filter_;
    bool physical_ = true;
    std::vector<uint32_t> order_;            // record numbers in order (unused in physical order)
    std::optional<std::vector<uint32_t>> visible_;  // visible record numbers, built on demand
    size_t pos_ = 0;                         // index into the order of the current row
    uint32_t current_ = 0;
    bool eof_ = true, bof_ = true;
    State state_ = State::Browse;
    Record row_;      // the current row as read
    Record buffer_;   // the edit / insert buffer
    Record probe_;    // rows read while looking for a visible one
};

// A query: a table, a typed filter and an ORDER BY list. Its rows are the table's rows (live).
std::unique_ptr<Dataset> query(std::shared_ptr<Table> table, Filter where, std::vector<OrderTerm> orderBy = {});

}  // namespace dbase
