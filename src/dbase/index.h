#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "field.h"
#include "value.h"

namespace dbase {

class Table;

// Result of a key search on a tag.
struct SeekResult {
    bool found = false;        // a key equal to the searched one exists (for a partial text key: starts with it)
    uint32_t recno = 0;        // the first record at or after the key in tag order; 0 when past the end
};

// The production index of a table (its .MDX), as the table layer and datasets see it. The table
// calls the record hooks while it writes so that every tag stays right; the MDX module implements it.
class ProductionIndex {
public:
    virtual ~ProductionIndex() = default;

    virtual std::vector<TagDef> tags() const = 0;
    // Key type of a tag: 'C', 'N' or 'D'.
    virtual char keyType(std::string_view tag) const = 0;

    // Throws Error when a tag cannot be maintained (an expression from another program that the
    // parser does not understand). The table calls it before it writes a record, so that a refused
    // change leaves the table and its index as they were.
    virtual void checkWritable() const {}
    // A record was appended (its bytes as now on disk, deletion flag included).
    virtual void recordAppended(uint32_t recno, std::string_view record) = 0;
    // A record was rewritten in place. Keys whose value did not change need no work.
    virtual void recordChanged(uint32_t recno, std::string_view oldRecord, std::string_view newRecord) = 0;
    // Rebuild every tag from the table's records (after a pack, or to repair).
    virtual void rebuild(const Table& table) = 0;
    // Adds a tag (and fills it from the table's records).
    virtual void addTag(const TagDef& tag, const Table& table) = 0;
    virtual void flush() = 0;
    // When false (bulk loads), index writes are not forced to disk one by one (the "being changed"
    // mark still protects against a crash); flush() forces them. Default: true.
    virtual void setSyncWrites(bool /*sync*/) {}

    // Change bracket of the table's writes, taken under the table's write lock: the "being changed"
    // mark is on disk before the table's row, count or deletion flag changes, and cleared when both
    // the table and the index are complete. abandonChange() ends a bracket whose change failed: the
    // mark stays and the index is rebuilt before its next use.
    virtual void beginChange() {}
    virtual void endChange() {}
    virtual void abandonChange() {}
    // Under the table's write lock, before a change: catches up with changes made by other processes
    // and rebuilds an index that a dead writer left marked as being changed.
    virtual void prepareWrite() {}
    // The index is marked as being changed by another opener (a live writer or a dead one).
    virtual bool markedByOther() const { return false; }
    // The table file was replaced (a pack): the index is now the one of the new file.
    virtual void tableReplaced() {}
    // Structural check of a tag's tree (order, separators, leaf depths); throws Error naming the file.
    virtual void checkTag(std::string_view /*tag*/) const {}

    // Every record number of the tag in its order (deleted rows included, as the tag holds them).
    virtual std::vector<uint32_t> orderedRecnos(std::string_view tag) const = 0;
    // Key search on a tag. `key` is a text (character tags; with `partial` a prefix such as "DUP"),
    // a number (numeric tags) or a date (date tags).
    virtual SeekResult seek(std::string_view tag, const Value& key, bool partial) const = 0;
};

// Opens the production index of a table (NAME.MDX beside NAME.DBF). Throws Error when it is missing
// or damaged beyond repair. Every opener of the same table file in this process shares one index
// state (tag headers, page count, block cache), so that each sees the others' changes at once.
std::unique_ptr<ProductionIndex> openProductionIndex(const std::filesystem::path& mdxPath, const Table& table);
// Creates a new production index with the given tags and fills it from the table's records.
std::unique_ptr<ProductionIndex> createProductionIndex(const std::filesystem::path& mdxPath, const Table& table,
                                                       const std::vector<TagDef>& tags);

}  // namespace dbase
