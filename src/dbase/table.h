#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codepage.h"
#include "error.h"
#include "field.h"
#include "value.h"

namespace dbase {

class ProductionIndex;
class Table;

// The shared pack of every pack button: reopens the table exclusively, removes the deleted rows,
// rebuilds its indexes; the table stays open exclusively. Errors: "Table must be opened to pack"
// for no table, "Table must be opened exclusively to pack" when another opener holds it.
void packTable(Table* table);

enum class OpenMode { Shared, Exclusive };

struct OpenOptions {
    OpenMode mode = OpenMode::Shared;
    bool readOnly = false;
    // When false the production index is not opened even if the header announces one
    // (raw dumps, repairs); writes are then refused so that the index cannot go stale.
    bool openIndex = true;
};

struct CreateOptions {
    uint8_t languageId = kLanguageIdDb850Fr;
    int memoBlockSize = 1024;
    // When false (bulk loads), writes are not forced to disk one by one; call Table::flush() at the end.
    bool syncWrites = true;
};

// One row of a table: its raw bytes in the table's code page plus the texts of its memos.
// Values are decoded on demand; setting a value encodes it at once and refuses what does not fit.
class Record {
public:
    Record() = default;
    Record(std::shared_ptr<const Layout> layout);

    const Layout& layout() const { return *layout_; }
    bool deleted() const { return !raw_.empty() && raw_[0] == '*'; }
    void setDeleted(bool d) { raw_[0] = d ? '*' : ' '; }

    Value get(int field) const;
    Value get(std::string_view name) const { return get(indexOrThrow(name)); }
    // Throws Error when the value does not fit the field (a number too wide, a wrong kind).
    void set(int field, const Value& value);
    void set(std::string_view name, const Value& value) { set(indexOrThrow(name), value); }
    // True when decoding the field's bytes failed (the value then reads as null).
    bool isDamaged(int field) const;

    std::string_view raw() const { return raw_; }
    std::string& rawMutable() { return raw_; }
    int indexOrThrow(std::string_view name) const;

private:
    friend class Table;
    std::shared_ptr<const Layout> layout_;
    std::string raw_;
    // Memo texts (UTF-8) by field index: filled when read, changed by set(). A field absent from
    // the map was not loaded; `memoDirty_` lists the memos to write on the next post.
    std::map<int, std::optional<std::string>> memos_;
    std::vector<int> memoDirty_;
};

// One open dBase table: the .DBF, its .DBT memo file and its production .MDX index.
// Tables are opened shared (several openers) or exclusive (a second exclusive or shared opener,
// in this process or another, gets an Error). Every write keeps the file readable after a crash:
// a record is complete on disk before the header counts it.
class Table {
public:
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    static std::unique_ptr<Table> open(const std::filesystem::path& path, OpenOptions options = {});
    // Creates a new level-4 table (version 0x03, or 0x8B with memos) and its production index when
    // tags are given, then opens it with `options`. An existing file is an error.
    static std::unique_ptr<Table> create(const std::filesystem::path& path, const std::vector<FieldDef>& fields,
                                         const std::vector<TagDef>& tags = {}, CreateOptions create = {},
                                         OpenOptions options = {OpenMode::Exclusive, false});
    static bool exists(const std::filesystem::path& path);
    // Deletes the .DBF with its .DBT and .MDX.
    static void remove(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return path_; }
    std::string displayName() const;
    const Layout& layout() const { return *layout_; }
    std::shared_ptr<const Layout> sharedLayout() const { return layout_; }
    const std::vector<FieldDef>& fields() const { return layout_->fields; }
    int fieldIndex(std::string_view name) const { return layout_->indexOf(name); }
    bool isExclusive() const { return mode_ == OpenMode::Exclusive; }
    bool isReadOnly() const { return readOnly_; }

    // Records counted by the header (deleted ones included). Re-reads the header of a shared table.
    uint32_t recordCount() const;
    // The count as last read (no file access): a record number up to it exists.
    uint32_t knownRecordCount() const { return count_; }
    uint8_t versionByte() const { return header_[0]; }
    uint8_t languageId() const { return header_[29]; }
    std::optional<Date> lastUpdate() const;
    bool productionIndexFlag() const { return header_[28] == 1; }
    // Bytes 16-19 of the header: the application's version stamp.
    std::array<uint8_t, 4> versionStamp() const;
    void setVersionStamp(const std::array<uint8_t, 4>& stamp);

    Record newRecord() const;          // a blank row of this table
    Record read(uint32_t recno) const; // 1-based; memos loaded
    void readRaw(uint32_t recno, std::string& out) const;
    bool isDeleted(uint32_t recno) const;
    std::optional<std::string> readMemo(uint32_t recno, int field) const;

    uint32_t append(Record& record);              // returns the new record number
    void update(uint32_t recno, Record& record);   // rewrites the row in place
    void setDeleted(uint32_t recno, bool deleted); // delete / recall
    // Removes deleted rows: the new files are written beside the old ones and swapped by rename;
    // every index tag is rebuilt. Needs an exclusive open.
    void pack();
    void flush();
    // Closes and reopens the file in another mode (shared / exclusive), keeping this object, so that
    // datasets on it stay valid. Throws Error (and stays as it was) when the new mode cannot be had.
    void reopen(OpenMode mode);
    // Bulk loads turn off the per-row sync and call flush() at the end.
    void setSyncWrites(bool sync);

    // Production index (may be null when the table has none).
    ProductionIndex* index() const { return index_.get(); }
    std::vector<TagDef> tags() const;
    void addTag(const TagDef& tag);
    void rebuildIndex();
    // Builds a new production index with these tags beside the old one and puts it in place when it
    // is complete. This is the repair path: it works on a table opened with openIndex = false. A
    // build that fails (a tag expression that cannot be parsed) leaves the old index and the table's
    // index flag as they were, and throws an Error saying why.
    void replaceIndex(const std::vector<TagDef>& tags);

    // Device and inode of the open .DBF: openers of the same file share one index state.
    std::pair<uint64_t, uint64_t> fileId() const;
    // Another opener (in this process or another) holds the table's write lock: a write is under way.
    bool writerElsewhere() const;
    // Takes the write lock and lets the index catch up (rebuilding it when a dead writer left it
    // marked as being changed).
    void repairIndex() const;

    // Warnings collected while reading damaged values (field name, record number); cleared by the caller.
    std::vector<std::string>& warnings() const { return warnings_; }

private:
    Table() = default;
    struct Memo;
    void readHeader();
    static void finishInterruptedPack(const std::filesystem::path& dbf);
    void writeHeader(uint32_t count);
    void touchUpdateDate();
    void refreshCount() const;
    void lockForWrite() const;
    void unlockForWrite() const;
    void checkWritable() const;
    void writeMemos(Record& record, const std::string* oldRaw);
    [[noreturn]] void fail(const std::string& what) const;
    [[noreturn]] void failInUse(const std::string& what) const;
    [[noreturn]] void failAs(ErrorKind kind, const std::string& what) const;

    std::filesystem::path path_;
    int fd_ = -1;
    OpenMode mode_ = OpenMode::Shared;
    bool readOnly_ = false;
    bool indexSuspended_ = false;
    bool syncWrites_ = true;
    std::array<uint8_t, 32> header_{};
    uint16_t headerLength_ = 0;
    mutable uint32_t count_ = 0;
    uint64_t fileSize_ = 0;
    std::shared_ptr<const Layout> layout_;
    std::unique_ptr<Memo> memo_;
    std::unique_ptr<ProductionIndex> index_;
    mutable std::vector<std::string> warnings_;
    // Rows read ahead in one block, kept only on exclusive opens (nobody else can change them) and
    // dropped by every write through this table.
    mutable std::string readAhead_;
    mutable uint32_t readAheadFirst_ = 0, readAheadRows_ = 0;
    void dropReadAhead() const { readAheadRows_ = 0; }
    friend class Record;
};

}  // namespace dbase
