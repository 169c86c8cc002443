#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "field.h"
#include "index.h"
#include "keyexpr.h"

namespace dbase {

// The records a production index is built from: a table, or a test double.
struct RecordSource {
    uint32_t count = 0;
    // Reads record `recno` (1-based) as raw bytes: deletion flag, then the fields (code page 850).
    std::function<void(uint32_t recno, std::string& out)> read;
};

// The engine's error for a table whose header says it has a production index that is missing
// (the start sequence of the program relies on it).
std::string missingIndexMessage(const std::filesystem::path& mdxPath);

// One tag of an MDX file as read from its header.
struct MdxTagInfo {
    std::string name;
    std::string expression;
    char keyType = 'C';
    int keyLength = 0;
    int itemLength = 0;
    int maxKeys = 0;
    bool descending = false;
    bool unique = false;
    bool hasFor = false;
    uint32_t headerPage = 0;
};

// A dBase IV production index file (formats/dbase-iv.md section 3), 1024-byte blocks:
// tags on fields or key expressions, ascending or descending, C/N/D keys, B-trees of any depth.
// Keys are maintained one by one (insert, remove) or built in bulk (sort, then bottom-up write).
// Before its first change the file is marked as being changed and the mark is cleared when the
// change is complete, so that an index left mid-change by a crash is found stale when reopened.
class MdxFile {
public:
    ~MdxFile();
    MdxFile(const MdxFile&) = delete;
    MdxFile& operator=(const MdxFile&) = delete;

    // Opens an existing file. Tags whose expression cannot be parsed for `layout` stay readable
    // (walk, seek on raw keys) but cannot be maintained. Throws Error (missing or damaged file).
    static std::unique_ptr<MdxFile> open(const std::filesystem::path& path, const Layout& layout, bool writable);
    // Writes a new file with `tags` filled from `records` (beside the target, then renamed over it).
    static std::unique_ptr<MdxFile> create(const std::filesystem::path& path, const Layout& layout, uint8_t languageId,
                                           const std::vector<TagDef>& tags, const RecordSource& records);

    const std::filesystem::path& path() const { return path_; }
    // The file was marked as being changed when it was opened or last reloaded (a crash left it
    // stale, or another process is changing it).
    bool wasStale() const { return wasStale_; }

    // What other processes did to the file. Every change is bracketed by the "being changed" mark
    // and bumps a change counter (both in header bytes other programs ignore); a file replaced by a
    // rebuild is marked as replaced before it is closed.
    // The file is marked as being changed by someone else than this object.
    bool markedByOther() const;
    // The counter on disk is the one this object's state reflects, and the file was not replaced.
    bool current() const;
    // Reloads the header, the tags and drops the block cache when another process changed the file
    // (reopening the path when the file was replaced). Returns true when something was reloaded.
    // `checkPath` also compares the path's file with the open one (writers do, under the table's
    // write lock: it catches a replacement whose writer died before it could mark the old file).
    bool refresh(bool checkPath = false);
    // After a new file was renamed over this one: tells the other openers to reopen the path.
    void markReplaced();
    uint8_t languageId() const { return header_[31]; }

    int tagCount() const { return static_cast<int>(tags_.size()); }
    const MdxTagInfo& tagInfo(int tag) const;
    int findTag(std::string_view name) const;  // case-insensitive; -1 when absent
    std::vector<TagDef> tagDefs() const;
    // The parsed key expression of a tag; throws Error when it could not be parsed.
    const KeyExpression& expression(int tag) const;

    // Key order of a tag: <0, 0, >0 (descending tags reversed). Character keys by DB850FR0.
    int compareKeys(int tag, std::string_view a, std::string_view b) const;

    // Walks every key of a tag in order; stop by returning false. What is read is checked: each node
    // is visited once, keys come in order and, when `maxRecno` is given, record numbers are within
    // 1..maxRecno; a damaged tree throws Error naming the file, never a short or repeated walk.
    void walk(int tag, const std::function<bool(std::string_view key, uint32_t recno)>& visit, uint32_t maxRecno = 0) const;
    std::vector<uint32_t> orderedRecnos(int tag, uint32_t maxRecno = 0) const;
    // First entry at or after `key` in tag order. With `prefix`, only the first key.size() bytes of
    // every key take part (character tags). Returns the record number (0 past the end) and whether
    // that entry's key equals `key` (starts with it, for a prefix). The entry found is checked
    // against its neighbours and `maxRecno` (when given); a tag without keys for a table that
    // has rows (`maxRecno` > 0, no FOR condition) is damaged.
    SeekResult seekKey(int tag, std::string_view key, bool prefix, uint32_t maxRecno = 0) const;

    // Incremental maintenance. `key` is the raw key (keyLength bytes).
    void insertKey(int tag, std::string_view key, uint32_t recno);
    bool removeKey(int tag, std::string_view key, uint32_t recno);

    // Appends a tag to the file, filled from `records`. Throws when the name exists or 47 tags are there.
    void addTag(const TagDef& tag, const Layout& layout, const RecordSource& records);

    // Change bracket: the first begin marks the file as being changed (forced to disk), the
    // matching end clears the mark. Maintenance calls outside a bracket open their own.
    void beginChange();
    void endChange();
    // Ends a bracket whose change failed half-way: the mark is left set for good.
    void abandonChange();
    bool changing() const { return changeDepth_ > 0; }
    void setSyncWrites(bool sync) { sync_ = sync; }
    void flush();

    // Consistency check of a tag's tree (order, separators, leaf flags); throws Error with the fault.
    void checkTag(int tag) const;

private:
    struct Tag;
    struct Node;
    struct Block;
    MdxFile() = default;
    void openFile(bool writable);
    void loadHeader();
    void unmap();
    uint32_t diskCounter() const;
    bool diskMarked() const;
    bool diskReplaced() const;
    void readShared(size_t off, void* out, size_t n) const;

    const uint8_t* block(uint32_t page) const;
    void writeBlock(uint32_t page, const uint8_t* data);
    uint32_t allocBlock();
    void writeFileHeader();
    void writeTagHeader(Tag& t);
    Node readNode(const Tag& t, uint32_t page) const;
    void writeNode(const Tag& t, const Node& n);
    void checkNode(const Tag& t, const uint8_t* b, uint32_t page) const;
    uint32_t subtreeMaxRecno(const Tag& t, uint32_t page) const;
    bool isLeafBlock(const Tag& t, const uint8_t* b, uint32_t page) const;
    void refreshLeafEnds(Tag& t);
    void propagateMax(Tag& t, std::vector<std::pair<uint32_t, int>>& path, size_t level, const std::string& newMax);
    void removeChild(Tag& t, std::vector<std::pair<uint32_t, int>>& path, size_t level);
    void buildTree(Tag& t, const std::vector<char>& keys, const std::vector<uint32_t>& recnos, const std::vector<uint32_t>& order);
    void fillTag(Tag& t, const RecordSource& records);
    void fillTags(const std::vector<Tag*>& tags, const RecordSource& records);
    void parseTags(const Layout& layout);
    void rebuildNameTree();
    void markDirty(bool dirty);
    [[noreturn]] void damaged(const std::string& what) const;

    std::filesystem::path path_;
    int fd_ = -1;
    bool writable_ = false;
    bool wasStale_ = false;
    bool sync_ = true;
    int changeDepth_ = 0;
    bool dirtyOnDisk_ = false;
    bool broken_ = false;
    std::vector<uint8_t> header_;  // pages 0-3
    Layout layout_;
    // The first page of the file, mapped shared: the mark and the change counter of other processes
    // are read from it without a system call (null when it could not be mapped: read with pread).
    const uint8_t* map_ = nullptr;
    uint32_t seen_ = 0;  // the change counter this object's header, tags and cache reflect
    std::vector<std::unique_ptr<Tag>> tags_;

    // A small cache of node blocks (least recently used dropped first).
    mutable std::unordered_map<uint32_t, std::list<Block>::iterator> cacheIndex_;
    mutable std::list<Block> cache_;
};

}  // namespace dbase
