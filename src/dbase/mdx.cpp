/*
 * Reads and maintains dBase IV production index files. Such a file is a 2048-byte header with the
 * tag table, then for each tag a header block and a B-tree of 1024-byte blocks, addressed by
 * 512-byte page numbers. open and create parse or build the header into Tag records, and walk and
 * seekKey read the trees through a small LRU block cache. insertKey, removeKey and addTag run
 * inside a change bracket (ChangeScope calling beginChange and endChange) that marks the header
 * and bumps a counter. Other processes, reading the header through a shared mapping, can thus see
 * an index in change or replaced. create and addTag build trees in bulk from sorted keys, and
 * checkTag verifies a tree's structure.
 */
#include "mdx.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>
#include <numeric>
#include <unordered_set>

#include "codepage.h"
#include "collation.h"
#include "error.h"
#include "fault.h"
#include "keys.h"

namespace dbase {

namespace {

constexpr int kPage = 512;
constexpr int kBlock = 1024;
// Node and tag-header addresses are page numbers. A block spans two pages, so every block starts
// on an even page.
constexpr uint32_t kPagesPerBlock = kBlock / kPage;
constexpr int kHeaderBytes = 2048;  // pages 0-3: file header and tag table
// 47 entries of 32 bytes starting at byte 544 end exactly at byte 2048.
constexpr int kMaxTags = 47;
// The block cache holds at most 256 blocks, 256 KiB.
constexpr size_t kCacheBlocks = 256;
// "Being changed" mark, in the unused part of the file header (bytes 48-511, which other
// programs ignore); cleared when a change is complete.
constexpr int kMarkOffset = 48;
// These eight bytes at offset 48 are only ever compared as a whole.
constexpr char kChangeMark[8] = {'G', 'M', 'B', 'T', 'C', 'H', 'G', '!'};
// Change counter (4 bytes, bumped when a change starts and when it ends) and the "replaced" mark
// written into a file once a rebuilt one has been renamed over it; same unused part of the header.
constexpr int kCounterOffset = 56;
constexpr int kReplacedOffset = 64;
constexpr char kReplacedMark[8] = {'G', 'M', 'B', 'T', 'G', 'O', 'N', 'E'};

// Integers in the file are little-endian. These helpers read and write them byte by byte, whatever
// the host's byte order.
uint32_t rd32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t rd16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void wr32(uint8_t* p, uint32_t v) {
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
    p[2] = (v >> 16) & 0xFF;
    p[3] = (v >> 24) & 0xFF;
}
void wr16(uint8_t* p, uint16_t v) {
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
}

std::string upperName(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}

// Stores a three-byte date: years since 1900, month 1-12 and day of month.
void writeToday(uint8_t* p) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    p[0] = static_cast<uint8_t>(tm.tm_year);  // year - 1900
    p[1] = static_cast<uint8_t>(tm.tm_mon + 1);
    p[2] = static_cast<uint8_t>(tm.tm_mday);
}

// Loops because pwrite may write fewer bytes than asked. EINTR is retried, and any other error
// throws with the path.
void pwriteAll(int fd, const void* data, size_t n, off_t off, const std::filesystem::path& path) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = ::pwrite(fd, p, n, off);
        if (w < 0) {
            if (errno == EINTR) continue;
            throw Error("Cannot write the index file " + path.string() + ": " + std::strerror(errno));
        }
        p += w;
        n -= static_cast<size_t>(w);
        off += w;
    }
}

// Returns false on an error or on reaching end of file before n bytes, leaving the reaction to the
// caller. EINTR is retried.
bool preadAll(int fd, void* data, size_t n, off_t off) {
    char* p = static_cast<char*>(data);
    while (n > 0) {
        ssize_t r = ::pread(fd, p, n, off);
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (r == 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
        off += r;
    }
    return true;
}

}  // namespace

std::string missingIndexMessage(const std::filesystem::path& mdxPath) {
    return "Index does not exist.\nFile: " + mdxPath.string();
}

// One cached block: its first page number and a private copy of its 1024 bytes.
struct MdxFile::Block {
    uint32_t page;
    std::vector<uint8_t> data;
};

// In-memory state of one tag: its parsed info and a copy of its tag header block. The header holds
// the root page at offset 0, the page count at 4, the expression at 24 and the leaf bounds at 248
// and 252. The Tag also keeps the parsed key expression or, when none could be made, the reason.
struct MdxFile::Tag {
    MdxTagInfo info;
    std::vector<uint8_t> header = std::vector<uint8_t>(kBlock, 0);
    std::optional<KeyExpression> expr;
    std::string exprError;
    uint32_t root() const { return rd32(header.data()); }
};

// A decoded node. ptrs holds record numbers in a leaf and child pages in an interior node, where
// keys[i] is the last key of child ptrs[i]. right is the last child, or 0 in a leaf.
struct MdxFile::Node {
    uint32_t page = 0;
    bool leaf = true;
    std::vector<std::string> keys;
    std::vector<uint32_t> ptrs;
    uint32_t right = 0;
};

MdxFile::~MdxFile() {
    unmap();
    if (fd_ >= 0) ::close(fd_);  // a change left open keeps its mark: the index is rebuilt when next opened
}

// Only page 0 is ever mapped, so only that length is unmapped.
void MdxFile::unmap() {
    if (map_) ::munmap(const_cast<uint8_t*>(map_), kPage);
    map_ = nullptr;
}

// Reads the shared part of the file header as another process may just have written it. It uses
// volatile byte reads between fences through the mapping, or pread without a mapping. A failed
// read gives zeros, which reads as no mark and counter 0.
void MdxFile::readShared(size_t off, void* out, size_t n) const {
    if (map_) {
        std::atomic_thread_fence(std::memory_order_acquire);
        const volatile uint8_t* p = map_ + off;
        auto* o = static_cast<uint8_t*>(out);
        for (size_t i = 0; i < n; ++i) o[i] = p[i];
        std::atomic_thread_fence(std::memory_order_acquire);
        return;
    }
    if (!preadAll(fd_, out, n, static_cast<off_t>(off))) std::memset(out, 0, n);
}

uint32_t MdxFile::diskCounter() const {
    uint8_t b[4];
    readShared(kCounterOffset, b, 4);
    return rd32(b);
}

bool MdxFile::diskMarked() const {
    char b[8];
    readShared(kMarkOffset, b, 8);
    return std::memcmp(b, kChangeMark, 8) == 0;
}

bool MdxFile::diskReplaced() const {
    char b[8];
    readShared(kReplacedOffset, b, 8);
    return std::memcmp(b, kReplacedMark, 8) == 0;
}

// Our own open change writes the same mark, so the mark counts only when no change of ours is in
// progress.
bool MdxFile::markedByOther() const { return changeDepth_ == 0 && (diskMarked() || diskReplaced()); }

// seen_ is the counter value this object last loaded or produced. Any other value on disk means
// another writer has changed the file since.
bool MdxFile::current() const { return !diskReplaced() && diskCounter() == seen_; }

// A file renamed over ours is detected by its replaced mark or, with checkPath, by comparing the
// inode and device of the path with those of fd_. In that case the file is reopened. Any counter
// change reloads the header and empties the cache. Returns true when state was reloaded, and false
// when nothing changed or while we are the writer.
bool MdxFile::refresh(bool checkPath) {
    if (changeDepth_ > 0) return false;  // we are the writer
    bool replaced = diskReplaced();
    if (!replaced && checkPath) {
        struct stat a {}, b {};
        replaced = ::stat(path_.c_str(), &a) == 0 && ::fstat(fd_, &b) == 0 && (a.st_ino != b.st_ino || a.st_dev != b.st_dev);
    }
    if (!replaced && diskCounter() == seen_) return false;
    if (replaced) {
        unmap();
        ::close(fd_);
        fd_ = -1;
        openFile(writable_);
    }
    loadHeader();
    // After a reload, a failed change of ours no longer stops later endChange calls from clearing
    // the mark.
    broken_ = false;
    dirtyOnDisk_ = false;
    return true;
}

// Tells processes still holding this file open that a rebuilt file has taken its path. One write
// covers bytes 56-71: the bumped counter, the in-memory header bytes 60-63 and the replaced mark.
// The write is then synced.
void MdxFile::markReplaced() {
    if (!writable_ || fd_ < 0) return;
    wr32(header_.data() + kCounterOffset, rd32(header_.data() + kCounterOffset) + 1);
    std::memcpy(header_.data() + kReplacedOffset, kReplacedMark, sizeof kReplacedMark);
    pwriteAll(fd_, header_.data() + kCounterOffset, kReplacedOffset + sizeof kReplacedMark - kCounterOffset, kCounterOffset, path_);
    ::fdatasync(fd_);
}

void MdxFile::damaged(const std::string& what) const {
    throw Error("The index file " + path_.string() + " is damaged (" + what + "); rebuild it with 'reindex'", ErrorKind::Damaged,
                path_.filename().string());
}

// ---- block I/O ---------------------------------------------------------------------------

const uint8_t* MdxFile::block(uint32_t page) const {
    // On a cache hit, splice moves the entry to the front without invalidating the iterators
    // stored in cacheIndex_.
    auto it = cacheIndex_.find(page);
    if (it != cacheIndex_.end()) {
        cache_.splice(cache_.begin(), cache_, it->second);
        return cache_.front().data.data();
    }
    const uint32_t pages = rd32(header_.data() + 32);
    // Pages 0-3 are the file header, blocks start on even pages, and a block must end within the
    // page count at header offset 32. Anything else is reported as damage instead of being read.
    if (page < 4 || page % 2 != 0 || page + kPagesPerBlock > pages) damaged("node page " + std::to_string(page) + " outside the file");
    Block b{page, std::vector<uint8_t>(kBlock)};
    if (!preadAll(fd_, b.data.data(), kBlock, static_cast<off_t>(page) * kPage)) damaged("cannot read page " + std::to_string(page));
    // The returned pointer is valid only until a later block() call evicts it. readNode and walk
    // copy the bytes for that reason.
    cache_.push_front(std::move(b));
    cacheIndex_[page] = cache_.begin();
    // Evicts the least recently used block, at the back of the list.
    if (cache_.size() > kCacheBlocks) {
        cacheIndex_.erase(cache_.back().page);
        cache_.pop_back();
    }
    return cache_.front().data.data();
}

// Writes through to disk. A cached copy is updated and made most recent, but an uncached page is
// not loaded.
void MdxFile::writeBlock(uint32_t page, const uint8_t* data) {
    pwriteAll(fd_, data, kBlock, static_cast<off_t>(page) * kPage, path_);
    auto it = cacheIndex_.find(page);
    if (it != cacheIndex_.end()) {
        std::memcpy(it->second->data.data(), data, kBlock);
        cache_.splice(cache_.begin(), cache_, it->second);
    }
}

// Bump allocation: the header's page count at offset 32 is the next free page. It grows only in
// memory until writeFileHeader runs, and freed blocks are never reused.
uint32_t MdxFile::allocBlock() {
    const uint32_t page = rd32(header_.data() + 32);
    wr32(header_.data() + 32, page + kPagesPerBlock);
    return page;
}

// The date at offset 44 is refreshed on every header write. The whole 2048 bytes, tag table
// included, go out in one write.
void MdxFile::writeFileHeader() {
    writeToday(header_.data() + 44);
    pwriteAll(fd_, header_.data(), kHeaderBytes, 0, path_);
}

void MdxFile::writeTagHeader(Tag& t) {
    t.header[20] = static_cast<uint8_t>(t.header[20] + 1);  // update counter
    pwriteAll(fd_, t.header.data(), kBlock, static_cast<off_t>(t.info.headerPage) * kPage, path_);
    // Any cached copy of the tag header page is dropped, so a later block() reads the new bytes
    // from disk.
    auto it = cacheIndex_.find(t.info.headerPage);
    if (it != cacheIndex_.end()) {
        cache_.erase(it->second);
        cacheIndex_.erase(it);
    }
}

// Writes the change mark (or zeros) and the counter in one 12-byte write. Setting the mark is
// synced when sync_ is on, so the mark reaches disk before any tree block changes.
void MdxFile::markDirty(bool dirty) {
    if (dirty)
        std::memcpy(header_.data() + kMarkOffset, kChangeMark, sizeof kChangeMark);
    else
        std::memset(header_.data() + kMarkOffset, 0, sizeof kChangeMark);
    // The mark and the counter go together (bytes 48-59).
    pwriteAll(fd_, header_.data() + kMarkOffset, kCounterOffset + 4 - kMarkOffset, kMarkOffset, path_);
    if (dirty && sync_) ::fdatasync(fd_);
    dirtyOnDisk_ = dirty;
}

// Change brackets nest; only the outermost one bumps the counter and marks the file. seen_ takes
// the new value so that current() and refresh() do not see our own change as foreign. Example:
// counter 7 becomes 8 here and 9 in endChange.
void MdxFile::beginChange() {
    if (!writable_) throw Error("The index file " + path_.string() + " is open read-only");
    if (changeDepth_++ == 0) {
        seen_ = rd32(header_.data() + kCounterOffset) + 1;
        wr32(header_.data() + kCounterOffset, seen_);
        markDirty(true);
    }
}

void MdxFile::abandonChange() {
    // A change failed half-way: the mark stays, so the index is rebuilt when next opened.
    broken_ = true;
    // The depth still unwinds so nested ChangeScopes stay balanced. broken_ makes the outermost
    // endChange skip clearing the mark.
    if (changeDepth_ > 0) --changeDepth_;
}

// Only the outermost, unbroken bracket completes. It clears the mark in memory, bumps the counter
// again and writes the whole header, which also stores the pages allocated during the change.
void MdxFile::endChange() {
    if (changeDepth_ <= 0) return;
    if (--changeDepth_ > 0) return;
    if (broken_) return;
    fault::point("index-before-clear");
    std::memset(header_.data() + kMarkOffset, 0, sizeof kChangeMark);
    seen_ = rd32(header_.data() + kCounterOffset) + 1;
    wr32(header_.data() + kCounterOffset, seen_);
    if (sync_) ::fdatasync(fd_);  // every block is on disk before the mark is cleared
    writeFileHeader();
    dirtyOnDisk_ = false;
}

void MdxFile::flush() {
    if (fd_ >= 0 && writable_) ::fdatasync(fd_);
}

namespace {
// Opens a change bracket for the duration of one maintenance call.
struct ChangeScope {
    MdxFile& f;
    int exceptions;
    // Records the number of in-flight exceptions at construction, so the destructor can tell
    // unwinding from a normal exit.
    explicit ChangeScope(MdxFile& file) : f(file), exceptions(std::uncaught_exceptions()) { f.beginChange(); }
    ~ChangeScope() {
        // Leaving by exception abandons the change, and the mark stays on disk.
        if (std::uncaught_exceptions() > exceptions) {
            f.abandonChange();
            return;
        }
        // A destructor must not throw, so a failure while completing the change is turned into an
        // abandoned change.
        try {
            f.endChange();
        } catch (...) {
            f.abandonChange();
        }
    }
};
}  // namespace

// ---- tags --------------------------------------------------------------------------------

const MdxTagInfo& MdxFile::tagInfo(int tag) const { return tags_.at(static_cast<size_t>(tag))->info; }

// Tag names are stored upper-cased, so the lookup is case-insensitive. Returns -1 when no tag
// matches.
int MdxFile::findTag(std::string_view name) const {
    const std::string n = upperName(name);
    for (size_t i = 0; i < tags_.size(); ++i)
        if (tags_[i]->info.name == n) return static_cast<int>(i);
    return -1;
}

// TagDef is filled in the order name, expression, descending, unique.
std::vector<TagDef> MdxFile::tagDefs() const {
    std::vector<TagDef> out;
    for (const auto& t : tags_) out.push_back({t->info.name, t->info.expression, t->info.descending, t->info.unique});
    return out;
}

// Throws for a tag whose expression did not parse, did not match the stored type and length, or
// has a FOR condition. walk and seekKey can still read such a tag.
const KeyExpression& MdxFile::expression(int tag) const {
    const Tag& t = *tags_.at(static_cast<size_t>(tag));
    if (!t.expr) throw Error("Index tag " + t.info.name + " of " + path_.string() + " cannot be maintained: " + t.exprError);
    return *t.expr;
}

// N and D keys compare by value and character keys by the DB850FR0 collation. A descending tag
// reverses every comparison, so its tree runs from highest to lowest.
int MdxFile::compareKeys(int tag, std::string_view a, std::string_view b) const {
    const Tag& t = *tags_[static_cast<size_t>(tag)];
    int c;
    switch (t.info.keyType) {
        case 'N': c = compareNumericKeys(a, b); break;
        case 'D': c = compareDateKeys(a, b); break;
        default: c = compareDb850Fr0(a, b); break;
    }
    return t.info.descending ? -c : c;
}

// A failure is stored per tag rather than thrown, so one unusable tag does not stop the file from
// opening. Example: a tag stored as C length 10 whose expression now yields length 12 gets a
// mismatch message and no expression.
void MdxFile::parseTags(const Layout& layout) {
    for (auto& t : tags_) {
        try {
            KeyExpression e = KeyExpression::parse(t->info.expression, layout);
            if (e.type() != t->info.keyType || e.keyLength() != t->info.keyLength) {
                t->exprError = std::string("its expression gives a key of type ") + e.type() + " and length " +
                               std::to_string(e.keyLength()) + ", the tag holds type " + t->info.keyType + " and length " +
                               std::to_string(t->info.keyLength);
            } else {
                t->expr = std::move(e);
            }
        } catch (const Error& e) {
            t->exprError = e.what();
        }
    }
}

// Rebuilds the binary search tree over tag names kept in the tag table. Bytes 16 and 17 of an
// entry are its left and right child and byte 18 its parent, as 1-based entry numbers with 0 for
// none. Entry 0 is the root, and the other entries are inserted in table order by byte comparison.
void MdxFile::rebuildNameTree() {
    const size_t n = tags_.size();
    for (size_t i = 0; i < n; ++i) {
        uint8_t* e = header_.data() + 544 + 32 * i;
        e[16] = e[17] = e[18] = 0;
    }
    for (size_t i = 1; i < n; ++i) {
        size_t cur = 0;
        for (;;) {
            uint8_t* ce = header_.data() + 544 + 32 * cur;
            // Example: for names B, A, C in that order, A goes left of B (B byte 16 = 2, A byte 18
            // = 1), and C goes right of B (B byte 17 = 3).
            const bool left = tags_[i]->info.name < tags_[cur]->info.name;
            uint8_t& link = left ? ce[16] : ce[17];
            if (link == 0) {
                link = static_cast<uint8_t>(i + 1);
                header_[544 + 32 * i + 18] = static_cast<uint8_t>(cur + 1);
                break;
            }
            cur = static_cast<size_t>(link - 1);
        }
    }
}

// ---- open / create -----------------------------------------------------------------------

void MdxFile::openFile(bool writable) {
    writable_ = writable;
    // O_CLOEXEC closes the descriptor across exec.
    fd_ = ::open(path_.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd_ < 0) {
        if (errno == ENOENT) throw Error(missingIndexMessage(path_));
        throw Error("Cannot open the index file " + path_.string() + ": " + std::strerror(errno));
    }
}

// Reloads everything from disk and discards previous tags and cached blocks. Any pointer obtained
// from block() is invalid afterwards.
void MdxFile::loadHeader() {
    tags_.clear();
    cache_.clear();
    cacheIndex_.clear();
    header_.assign(kHeaderBytes, 0);
    struct stat st {};
    ::fstat(fd_, &st);
    if (st.st_size < kHeaderBytes || !preadAll(fd_, header_.data(), kHeaderBytes, 0)) damaged("file too short");
    // Page 0 is mapped once per descriptor and kept across reloads; refresh unmaps it before
    // reopening. Without a mapping, readShared falls back to pread.
    if (!map_) {
        void* m = ::mmap(nullptr, kPage, PROT_READ, MAP_SHARED, fd_, 0);
        if (m != MAP_FAILED) map_ = static_cast<const uint8_t*>(m);
    }
    const uint8_t* h = header_.data();
    // Only version byte 0x02 and 1024-byte blocks of two pages are accepted. Other block sizes get
    // their own message asking for a rebuild.
    if (h[0] != 0x02) damaged("not a dBase IV production index, version byte " + std::to_string(h[0]));
    if (rd16(h + 22) != kBlock || rd16(h + 20) != kPagesPerBlock)
        throw Error("The index file " + path_.string() + " uses " + std::to_string(rd16(h + 22)) +
                    "-byte blocks; only 1024-byte blocks are supported (rebuild it with 'reindex')");
    const uint32_t pages = rd32(h + 32);
    // The header's page count may not reach past the end of the file, so later checks against it
    // hold for the real size.
    if (static_cast<uint64_t>(pages) * kPage > static_cast<uint64_t>(st.st_size)) damaged("shorter than its header says");
    const int count = rd16(h + 28);
    // The table may hold at most 47 entries, and byte 26 must give 32-byte entries whenever any
    // exist.
    if (count > kMaxTags || (h[26] != 32 && count > 0)) damaged("bad tag table");
    // A mark present at open means a change was left unfinished.
    wasStale_ = std::memcmp(h + kMarkOffset, kChangeMark, sizeof kChangeMark) == 0;
    seen_ = rd32(h + kCounterOffset);
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = h + 544 + 32 * i;
        auto t = std::make_unique<Tag>();
        t->info.headerPage = rd32(e);
        // A tag name takes at most 11 bytes, ends early at a NUL and is kept upper-cased.
        t->info.name = upperName(std::string(reinterpret_cast<const char*>(e + 4), strnlen(reinterpret_cast<const char*>(e + 4), 11)));
        if (t->info.headerPage < 4 || t->info.headerPage + 1 > pages) damaged("tag " + t->info.name + " header outside the file");
        if (!preadAll(fd_, t->header.data(), kBlock, static_cast<off_t>(t->info.headerPage) * kPage)) damaged("cannot read tag " + t->info.name);
        const uint8_t* th = t->header.data();
        // The key type comes from the tag header, or from the table entry when that header byte is
        // 0.
        t->info.keyType = static_cast<char>(th[9] ? th[9] : e[20]);
        t->info.keyLength = rd16(th + 12);
        t->info.maxKeys = rd16(th + 14);
        t->info.itemLength = rd16(th + 18);
        t->info.descending = (th[8] & 0x08) != 0;
        // The tag is unique if byte 23 or flag bit 0x40 says so. Descending is flag bit 0x08, the
        // same bits that create and addTag write.
        t->info.unique = th[23] != 0 || (th[8] & 0x40) != 0;
        t->info.hasFor = th[245] != 0;
        // At most 220 bytes of expression are read, with trailing spaces trimmed below.
        t->info.expression = std::string(reinterpret_cast<const char*>(th + 24), strnlen(reinterpret_cast<const char*>(th + 24), 220));
        while (!t->info.expression.empty() && t->info.expression.back() == ' ') t->info.expression.pop_back();
        const char kt = t->info.keyType;
        // Every later offset computation depends on these limits. An item holds a 4-byte pointer
        // and the key, and a full node (8-byte prefix, maxKeys items, 4-byte right pointer) must
        // fit a block. N and D keys must also have their fixed lengths. Example: key 12, item 16
        // and maxKeys 63 give 8 + 1008 + 4 = 1020 bytes.
        if ((kt != 'C' && kt != 'N' && kt != 'D') || t->info.keyLength < 1 || t->info.keyLength > 254 ||
            t->info.itemLength < t->info.keyLength + 4 || 12 + t->info.itemLength > kBlock || t->info.maxKeys < 2 ||
            8 + t->info.itemLength * t->info.maxKeys + 4 > kBlock ||
            (kt == 'N' && t->info.keyLength != kNumericKeyLength) || (kt == 'D' && t->info.keyLength != kDateKeyLength))
            damaged("bad header of tag " + t->info.name);
        // A FOR tag can be read but not maintained. Its expression is parsed with the others and
        // then discarded, and a parse error replaces this text.
        if (t->info.hasFor) t->exprError = "FOR conditions are not supported";
        tags_.push_back(std::move(t));
    }
    parseTags(layout_);
    for (auto& t : tags_)
        if (t->info.hasFor) t->expr.reset();
}

// Opens an existing index and keeps a copy of the layout for reparsing tags when refresh reloads
// the header.
std::unique_ptr<MdxFile> MdxFile::open(const std::filesystem::path& path, const Layout& layout, bool writable) {
    std::unique_ptr<MdxFile> f(new MdxFile());
    f->path_ = path;
    f->layout_ = layout;
    f->openFile(writable);
    f->loadHeader();
    return f;
}

// Builds a complete index in a temporary file next to the target and renames it into place, so the
// target path holds either the old file or the finished new one.
std::unique_ptr<MdxFile> MdxFile::create(const std::filesystem::path& path, const Layout& layout, uint8_t languageId,
                                         const std::vector<TagDef>& tags, const RecordSource& records) {
    if (tags.size() > static_cast<size_t>(kMaxTags)) throw Error("A production index holds at most 47 tags");
    std::unique_ptr<MdxFile> f(new MdxFile());
    f->path_ = path;
    f->layout_ = layout;
    f->writable_ = true;
    f->sync_ = false;  // one fsync at the end
    // Parse every expression before touching the disk.
    std::vector<KeyExpression> exprs;
    for (size_t i = 0; i < tags.size(); ++i) {
        const TagDef& d = tags[i];
        const std::string name = upperName(d.name);
        // A name must have 1 to 10 characters after upper-casing, and duplicates are found
        // case-insensitively.
        if (name.empty() || name.size() > 10) throw Error("Invalid index tag name \"" + d.name + "\" (1 to 10 characters)");
        for (size_t j = 0; j < i; ++j)
            if (upperName(tags[j].name) == name) throw Error("Duplicate index tag name " + name);
        exprs.push_back(KeyExpression::parse(d.expression, layout));
        const char type = exprs.back().type();
        if (type != 'C' && type != 'N' && type != 'D') throw Error("Index tag " + name + ": a logical expression cannot be a key");
        if (d.expression.size() > 219) throw Error("Index tag " + name + ": the expression is longer than 219 characters");
    }
    std::filesystem::path tmp = path;
    tmp += ".new";
    // Any existing .new file is truncated.
    f->fd_ = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (f->fd_ < 0) throw Error("Cannot create the index file " + tmp.string() + ": " + std::strerror(errno));
    try {
        f->header_.assign(kHeaderBytes, 0);
        uint8_t* h = f->header_.data();
        h[0] = 0x02;
        writeToday(h + 1);
        // The table name is the target's stem upper-cased, at most 15 bytes at offset 4.
        const std::string table = upperName(path.stem().string()).substr(0, 15);
        std::memcpy(h + 4, table.data(), table.size());
        wr16(h + 20, kPagesPerBlock);
        wr16(h + 22, kBlock);
        h[24] = 0x01;
        h[25] = 48;
        h[26] = 32;
        h[31] = languageId;
        // Pages 0-3 hold the header, so the first free page is 4.
        wr32(h + 32, 4);
        writeToday(h + 44);
        h[529] = 0x01;
        std::memcpy(h + kMarkOffset, kChangeMark, sizeof kChangeMark);  // complete only once renamed
        // Depth 1 is set without calling beginChange. fillTags and writeTagHeader then run as
        // inside a change, and the mark is already in the header written below.
        f->changeDepth_ = 1;
        f->dirtyOnDisk_ = true;
        std::vector<Tag*> fresh;
        for (size_t i = 0; i < tags.size(); ++i) {
            auto t = std::make_unique<Tag>();
            t->info.name = upperName(tags[i].name);
            t->info.expression = tags[i].expression;
            t->info.keyType = exprs[i].type();
            t->info.keyLength = exprs[i].keyLength();
            // An item is the key plus a 4-byte pointer, rounded up to a multiple of 4. For
            // example, key length 30 gives 36 bytes and maxKeys (1024-12)/36 = 28.
            t->info.itemLength = (t->info.keyLength + 4 + 3) / 4 * 4;
            t->info.maxKeys = (kBlock - 12) / t->info.itemLength;
            t->info.descending = tags[i].descending;
            t->info.unique = tags[i].unique;
            // Tag header blocks are allocated first, on pages 4, 6, 8 and so on, before any tree
            // block.
            t->info.headerPage = f->allocBlock();
            t->expr = exprs[i];
            fresh.push_back(t.get());
            f->tags_.push_back(std::move(t));
        }
        wr16(h + 28, static_cast<uint16_t>(tags.size()));
        for (Tag* t : fresh) {
            uint8_t* th = t->header.data();
            th[8] = static_cast<uint8_t>(0x10 | (t->info.descending ? 0x08 : 0) | (t->info.unique ? 0x40 : 0));
            th[9] = static_cast<uint8_t>(t->info.keyType);
            th[11] = languageId;
            wr16(th + 12, static_cast<uint16_t>(t->info.keyLength));
            wr16(th + 14, static_cast<uint16_t>(t->info.maxKeys));
            wr16(th + 16, t->info.keyType == 'D' ? 1 : 0);
            wr16(th + 18, static_cast<uint16_t>(t->info.itemLength));
            th[23] = t->info.unique ? 1 : 0;
            std::memcpy(th + 24, t->info.expression.data(), t->info.expression.size());
            writeToday(th + 257);
        }
        for (size_t i = 0; i < f->tags_.size(); ++i) {
            uint8_t* e = h + 544 + 32 * i;
            const Tag& t = *f->tags_[i];
            wr32(e, t.info.headerPage);
            std::memcpy(e + 4, t.info.name.data(), t.info.name.size());
            e[15] = 0x10;
            e[19] = 0x02;
            e[20] = static_cast<uint8_t>(t.info.keyType);
        }
        f->rebuildNameTree();
        // All new tags are filled in a single pass over the records.
        f->fillTags(fresh, records);
        fault::point("reindex");
        for (Tag* t : fresh) f->writeTagHeader(*t);
        // This header is written while the mark is still set. A crash before the rename leaves
        // only the .new file, and one after it leaves the renamed file still marked.
        f->writeFileHeader();
        // A full fsync comes before the rename, so the content is on disk before the file takes
        // the target's name.
        if (::fsync(f->fd_) != 0) throw Error("Cannot write the index file " + tmp.string() + ": " + std::strerror(errno));
        std::error_code ec;
        std::filesystem::rename(tmp, path, ec);
        if (ec) throw Error("Cannot replace the index file " + path.string() + ": " + ec.message());
        // The rename keeps the inode, so fd_ now refers to the file at path. endChange clears the
        // mark, bumps the counter and rewrites the header, with sync on.
        f->changeDepth_ = 1;
        f->sync_ = true;
        f->endChange();  // clears the mark
        ::fsync(f->fd_);
        void* m = ::mmap(nullptr, kPage, PROT_READ, MAP_SHARED, f->fd_, 0);
        if (m != MAP_FAILED) f->map_ = static_cast<const uint8_t*>(m);
    } catch (...) {
        ::close(f->fd_);
        f->fd_ = -1;
        // On any failure the temporary file is removed and the error is rethrown.
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        throw;
    }
    return f;
}

// ---- nodes -------------------------------------------------------------------------------

bool MdxFile::isLeafBlock(const Tag& t, const uint8_t* b, uint32_t page) const {
    // A block is a leaf when the 4 bytes after its last item, the right-pointer slot, are zero.
    checkNode(t, b, page);
    const uint32_t n = rd32(b);
    return rd32(b + 8 + t.info.itemLength * n) == 0;
}

// The item count must let the items and the trailing right pointer fit one block, and it may
// exceed maxKeys by one.
void MdxFile::checkNode(const Tag& t, const uint8_t* b, uint32_t page) const {
    const uint32_t n = rd32(b);
    if (n > static_cast<uint32_t>(t.info.maxKeys) + 1 || 8 + t.info.itemLength * n + 4 > static_cast<uint32_t>(kBlock))
        damaged("tag " + t.info.name + ": node at page " + std::to_string(page) + " holds " + std::to_string(n) + " keys");
}

// Copies the block into a Node, so the result survives later cache evictions.
MdxFile::Node MdxFile::readNode(const Tag& t, uint32_t page) const {
    const uint8_t* b = block(page);
    checkNode(t, b, page);
    Node node;
    node.page = page;
    const uint32_t n = rd32(b);
    const int item = t.info.itemLength;
    node.right = rd32(b + 8 + item * n);
    node.leaf = node.right == 0;
    node.keys.reserve(n);
    node.ptrs.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* e = b + 8 + item * i;
        node.ptrs.push_back(rd32(e));
        node.keys.emplace_back(reinterpret_cast<const char*>(e + 4), static_cast<size_t>(t.info.keyLength));
    }
    return node;
}

// The buffer starts zeroed, so a leaf gets a zero right pointer and unused bytes are cleared.
void MdxFile::writeNode(const Tag& t, const Node& n) {
    uint8_t buf[kBlock] = {};
    const int item = t.info.itemLength;
    if (8 + item * n.keys.size() + 4 > static_cast<size_t>(kBlock)) throw Error("internal error: index node over capacity");
    wr32(buf, static_cast<uint32_t>(n.keys.size()));
    for (size_t i = 0; i < n.keys.size(); ++i) {
        uint8_t* e = buf + 8 + item * i;
        wr32(e, n.ptrs[i]);
        std::memcpy(e + 4, n.keys[i].data(), static_cast<size_t>(t.info.keyLength));
    }
    if (!n.leaf) wr32(buf + 8 + item * n.keys.size(), n.right);
    writeBlock(n.page, buf);
}

// Follows right pointers down to the rightmost leaf and returns the record number of its last
// entry. Equal keys are kept in record-number order, so this is the largest record holding the
// subtree's maximum key. An empty leaf gives 0.
uint32_t MdxFile::subtreeMaxRecno(const Tag& t, uint32_t page) const {
    for (int depth = 0; depth < 64; ++depth) {
        const uint8_t* b = block(page);
        const bool leaf = isLeafBlock(t, b, page);
        const uint32_t n = rd32(b);
        if (leaf) return n ? rd32(b + 8 + t.info.itemLength * (n - 1)) : 0;
        page = rd32(b + 8 + t.info.itemLength * n);
    }
    damaged("tag " + t.info.name + ": tree too deep");
}

// Stores in the in-memory tag header the first leaf at offset 248, reached through first children,
// and the last leaf at 252, reached through right pointers. Byte 246 records whether any node on
// the left edge holds keys. The caller writes the header.
void MdxFile::refreshLeafEnds(Tag& t) {
    uint32_t page = t.root();
    bool any = false;
    for (int d = 0; d < 64; ++d) {
        const uint8_t* b = block(page);
        if (rd32(b) > 0) any = true;
        if (isLeafBlock(t, b, page)) break;
        page = rd32(b + 8);
    }
    wr32(t.header.data() + 248, page);
    page = t.root();
    for (int d = 0; d < 64; ++d) {
        const uint8_t* b = block(page);
        if (isLeafBlock(t, b, page)) break;
        page = rd32(b + 8 + t.info.itemLength * rd32(b));
    }
    wr32(t.header.data() + 252, page);
    t.header[246] = any ? 1 : 0;
}

// ---- reading -----------------------------------------------------------------------------

void MdxFile::walk(int tag, const std::function<bool(std::string_view, uint32_t)>& visit, uint32_t maxRecno) const {
    // Visits the leaf entries in tree order with an explicit depth-first stack, and a false return
    // from visit stops the walk. maxRecno 0 turns off the record-number range check, the duplicate
    // check and the empty-tree check.
    const Tag& t = *tags_.at(static_cast<size_t>(tag));
    const int item = t.info.itemLength;
    const size_t klen = static_cast<size_t>(t.info.keyLength);
    // Every node once: a page met twice (a node shared by two parents, a loop) is damage, and so the
    // walk can never hold more nodes than the file has blocks.
    std::unordered_set<uint32_t> seen;
    // Explicit stack of (node copy, next child) so that cache evictions cannot hurt.
    struct Frame {
        std::vector<uint8_t> data;
        uint32_t next;
    };
    std::vector<Frame> stack;
    auto push = [&](uint32_t page) {
        if (stack.size() > 64) damaged("tag " + t.info.name + ": tree too deep");
        if (!seen.insert(page).second) damaged("tag " + t.info.name + ": node page " + std::to_string(page) + " is reached twice");
        const uint8_t* b = block(page);
        checkNode(t, b, page);
        stack.push_back({std::vector<uint8_t>(b, b + kBlock), 0});
    };
    // Character keys are checked only in a file that declares our collation: another program's index
    // may order them by its own.
    const bool checkOrder = t.info.keyType != 'C' || header_[31] == kLanguageIdDb850Fr;
    std::string prevKey;
    bool havePrev = false;
    // Each record has one key in a tag: a record listed twice is damage too.
    std::vector<bool> listed(maxRecno > 0 ? static_cast<size_t>(maxRecno) + 1 : 0);
    push(t.root());
    while (!stack.empty()) {
        Frame& f = stack.back();
        const uint8_t* b = f.data.data();
        const uint32_t n = rd32(b);
        // Whether the node is a leaf is read from the frame's copy, which checkNode validated when
        // it was pushed.
        const bool leaf = rd32(b + 8 + item * n) == 0;
        if (leaf) {
            for (uint32_t i = 0; i < n; ++i) {
                const uint8_t* e = b + 8 + item * i;
                const std::string_view key(reinterpret_cast<const char*>(e + 4), klen);
                const uint32_t recno = rd32(e);
                if (maxRecno > 0 && (recno == 0 || recno > maxRecno))
                    damaged("tag " + t.info.name + ": record " + std::to_string(recno) + " is not in the table");
                if (maxRecno > 0) {
                    if (listed[recno]) damaged("tag " + t.info.name + ": record " + std::to_string(recno) + " is listed twice");
                    listed[recno] = true;
                }
                if (checkOrder && havePrev && compareKeys(tag, prevKey, key) > 0)
                    damaged("tag " + t.info.name + ": keys out of order before record " + std::to_string(recno));
                prevKey.assign(key);
                havePrev = true;
                if (!visit(key, recno)) return;
            }
            stack.pop_back();
            continue;
        }
        // next runs from 0 to n, and child n is the right pointer; after it the node is done.
        if (f.next > n) {
            stack.pop_back();
            continue;
        }
        const uint32_t child = rd32(b + 8 + item * f.next);  // for next == n this is the right pointer
        ++f.next;
        push(child);
    }
    // Every row has a key in a tag without a FOR condition (deleted rows included).
    if (!havePrev && maxRecno > 0 && !t.info.hasFor)
        damaged("tag " + t.info.name + " holds no key for a table of " + std::to_string(maxRecno) + " records");
}

std::vector<uint32_t> MdxFile::orderedRecnos(int tag, uint32_t maxRecno) const {
    std::vector<uint32_t> out;
    walk(tag, [&](std::string_view, uint32_t r) {
        out.push_back(r);
        return true;
    }, maxRecno);
    return out;
}

// Finds the first entry at or after key. With prefix, key is cut to the key length and compared
// only with that many leading bytes of each entry. For example, in a C tag of length 32, "DUP"
// finds the first key that begins with DUP or the first one after such keys.
SeekResult MdxFile::seekKey(int tag, std::string_view key, bool prefix, uint32_t maxRecno) const {
    const Tag& t = *tags_.at(static_cast<size_t>(tag));
    const int item = t.info.itemLength;
    const size_t klen = static_cast<size_t>(t.info.keyLength);
    if (prefix && key.size() > klen) key = key.substr(0, klen);
    auto entryKey = [&](const uint8_t* b, uint32_t i) {
        std::string_view k(reinterpret_cast<const char*>(b + 8 + item * i + 4), klen);
        return prefix ? k.substr(0, key.size()) : k;
    };
    // Binary search for the first entry not below key. In an interior node, index n means the
    // right pointer.
    auto lowerBound = [&](const uint8_t* b, uint32_t n) {
        uint32_t lo = 0, hi = n;
        while (lo < hi) {
            const uint32_t mid = (lo + hi) / 2;
            if (compareKeys(tag, entryKey(b, mid), key) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    std::vector<std::pair<uint32_t, uint32_t>> path;  // page, child index taken
    uint32_t page = t.root();
    for (;;) {
        if (path.size() > 64) damaged("tag " + t.info.name + ": tree too deep");
        const uint8_t* b = block(page);
        const uint32_t n = rd32(b);
        const bool leaf = isLeafBlock(t, b, page);
        const uint32_t i = lowerBound(b, n);
        path.emplace_back(page, i);
        if (leaf) break;
        // Child i holds keys up to separator i, so the first separator not below key leads to the
        // right subtree. For i == n this offset reads the right pointer.
        page = rd32(b + 8 + item * i);
    }
    // At the leaf; when past its end (stale separators), move to the next leaf.
    for (;;) {
        auto [lp, li] = path.back();
        const uint8_t* b = block(lp);
        const uint32_t n = rd32(b);
        // An empty root leaf while the table has records is damage, unless the tag has a FOR
        // condition.
        if (path.size() == 1 && n == 0 && maxRecno > 0 && !t.info.hasFor)
            damaged("tag " + t.info.name + " holds no key for a table of " + std::to_string(maxRecno) + " records");
        if (li < n) {
            SeekResult r;
            r.recno = rd32(b + 8 + item * li);
            const int c = compareKeys(tag, entryKey(b, li), key);
            r.found = c == 0;
            // The binary search leaves the entry at or after the key and its left neighbour before it;
            // the first entry of a leaf reached by climbing to the next one must be at or after it too.
            const bool checkOrder = t.info.keyType != 'C' || header_[31] == kLanguageIdDb850Fr;
            if (checkOrder && c < 0) damaged("tag " + t.info.name + ": keys out of order at page " + std::to_string(lp));
            if (maxRecno > 0 && (r.recno == 0 || r.recno > maxRecno))
                damaged("tag " + t.info.name + ": record " + std::to_string(r.recno) + " is not in the table");
            return r;
        }
        path.pop_back();
        // climb to the first ancestor with a further child
        for (;;) {
            // No further entry exists anywhere: key lies past the last key, and a default
            // SeekResult is returned.
            if (path.empty()) return {};
            auto& [pp, pi] = path.back();
            const uint8_t* pb = block(pp);
            const uint32_t pn = rd32(pb);
            // pi + 1 may equal pn, which selects the right pointer.
            if (pi + 1 <= pn) {
                ++pi;
                uint32_t child = rd32(pb + 8 + item * pi);
                // leftmost descent
                for (;;) {
                    const uint8_t* cb = block(child);
                    const bool leaf = isLeafBlock(t, cb, child);
                    path.emplace_back(child, 0);
                    if (leaf) break;
                    if (path.size() > 64) damaged("tag " + t.info.name + ": tree too deep");
                    child = rd32(cb + 8);
                }
                break;
            }
            path.pop_back();
        }
    }
}

// ---- maintenance -------------------------------------------------------------------------

namespace {
using Path = std::vector<std::pair<uint32_t, int>>;
}

// Separators hold their child's last key. Walking up from level, the first ancestor that reached
// this subtree through a separator gets newMax. An ancestor reached through its right pointer has
// no separator for it, so the climb continues. Example: a leaf under the root's right pointer
// needs no update.
void MdxFile::propagateMax(Tag& t, Path& path, size_t level, const std::string& newMax) {
    for (size_t l = level; l > 0; --l) {
        auto [ppage, pidx] = path[l - 1];
        Node p = readNode(t, ppage);
        if (static_cast<size_t>(pidx) < p.keys.size()) {
            if (p.keys[static_cast<size_t>(pidx)] != newMax) {
                p.keys[static_cast<size_t>(pidx)] = newMax;
                writeNode(t, p);
            }
            return;
        }
    }
}

// Adds the entry (key, recno) inside a change bracket, splitting overfull nodes upward from the
// leaf.
void MdxFile::insertKey(int tag, std::string_view keyIn, uint32_t recno) {
    Tag& t = *tags_.at(static_cast<size_t>(tag));
    std::string key(keyIn);
    // Keys are padded to the tag's length, C keys with spaces and N or D keys with NULs, and
    // longer keys are cut, so comparisons see full-length keys.
    key.resize(static_cast<size_t>(t.info.keyLength), t.info.keyType == 'C' ? ' ' : '\0');
    ChangeScope scope(*this);
    // A unique tag keeps one entry per key, so an equal key already present makes the insert a
    // no-op.
    if (t.info.unique && seekKey(tag, key, false).found) return;
    // Descend to the position of (key, recno): duplicates are kept in record-number order.
    Path path;
    uint32_t page = t.root();
    Node node;
    for (;;) {
        if (path.size() > 64) damaged("tag " + t.info.name + ": tree too deep");
        node = readNode(t, page);
        const size_t n = node.keys.size();
        size_t i = 0;
        while (i < n && compareKeys(tag, node.keys[i], key) < 0) ++i;
        if (node.leaf) {
            while (i < n && compareKeys(tag, node.keys[i], key) == 0 && node.ptrs[i] < recno) ++i;
            path.emplace_back(page, static_cast<int>(i));
            break;
        }
        while (i < n && compareKeys(tag, node.keys[i], key) == 0 && subtreeMaxRecno(t, node.ptrs[i]) < recno) ++i;
        path.emplace_back(page, static_cast<int>(i));
        page = i < n ? node.ptrs[i] : node.right;
    }
    const size_t j = static_cast<size_t>(path.back().second);
    node.keys.insert(node.keys.begin() + static_cast<long>(j), key);
    node.ptrs.insert(node.ptrs.begin() + static_cast<long>(j), recno);
    bool structural = false;
    // When the entry is appended as the leaf's last, the leaf's maximum changed, so the ancestors'
    // separators are updated before any split.
    if (j + 1 == node.keys.size() && path.size() > 1) propagateMax(t, path, path.size() - 1, key);
    size_t level = path.size() - 1;
    while (node.keys.size() > static_cast<size_t>(t.info.maxKeys)) {
        structural = true;
        Node left;
        // The new block takes the lower half. The overfull node keeps its page, so the parent's
        // pointer to it stays valid and only the left half needs a new parent entry.
        left.page = allocBlock();
        left.leaf = node.leaf;
        std::string sep;
        const size_t n = node.keys.size();
        // Example with maxKeys 63: a leaf holding 64 keys keeps 32 and gives 32 to the left block.
        // An interior node of 64 keys gives 32 keys and child ptrs[32] (as its right pointer) to
        // the left, moves keys[32] up as the separator and keeps 31.
        const size_t m = n / 2;
        if (node.leaf) {
            left.keys.assign(node.keys.begin(), node.keys.begin() + static_cast<long>(m));
            left.ptrs.assign(node.ptrs.begin(), node.ptrs.begin() + static_cast<long>(m));
            node.keys.erase(node.keys.begin(), node.keys.begin() + static_cast<long>(m));
            node.ptrs.erase(node.ptrs.begin(), node.ptrs.begin() + static_cast<long>(m));
            sep = left.keys.back();
        } else {
            left.keys.assign(node.keys.begin(), node.keys.begin() + static_cast<long>(m));
            left.ptrs.assign(node.ptrs.begin(), node.ptrs.begin() + static_cast<long>(m));
            left.right = node.ptrs[m];
            sep = node.keys[m];
            node.keys.erase(node.keys.begin(), node.keys.begin() + static_cast<long>(m + 1));
            node.ptrs.erase(node.ptrs.begin(), node.ptrs.begin() + static_cast<long>(m + 1));
        }
        writeNode(t, left);
        writeNode(t, node);
        fault::point("node-split");
        // Offset 4 of the tag header counts the tree's pages, two for each added block.
        wr32(t.header.data() + 4, rd32(t.header.data() + 4) + kPagesPerBlock);
        // Splitting the root adds a level: a new root with one separator, the left half as its
        // first child and the old node as its right pointer.
        if (level == 0) {
            Node root;
            root.page = allocBlock();
            root.leaf = false;
            root.keys = {sep};
            root.ptrs = {left.page};
            root.right = node.page;
            writeNode(t, root);
            wr32(t.header.data(), root.page);
            wr32(t.header.data() + 4, rd32(t.header.data() + 4) + kPagesPerBlock);
            node = root;
            break;
        }
        --level;
        Node parent = readNode(t, path[level].first);
        const size_t idx = static_cast<size_t>(path[level].second);
        // The separator and the left page go in at the index of the path's child, in front of the
        // old node's entry, whose own separator still holds its maximum.
        parent.keys.insert(parent.keys.begin() + static_cast<long>(idx), sep);
        parent.ptrs.insert(parent.ptrs.begin() + static_cast<long>(idx), left.page);
        node = std::move(parent);
    }
    writeNode(t, node);
    // The leaf bounds and the tag header are rewritten only when the shape changed or the tag was
    // flagged empty. A plain insert writes just one node.
    if (structural || t.header[246] == 0) {
        refreshLeafEnds(t);
        writeTagHeader(t);
    }
}

void MdxFile::removeChild(Tag& t, Path& path, size_t level) {
    // The node at path[level] is empty: take it out of its parent.
    auto [ppage, pidxInt] = path[level - 1];
    const size_t idx = static_cast<size_t>(pidxInt);
    Node p = readNode(t, ppage);
    const uint32_t freed = path[level].first;
    uint8_t zeros[kBlock] = {};
    writeBlock(freed, zeros);  // abandoned (never reused), left zeroed
    // The tree's page count drops, although the block stays allocated in the file.
    wr32(t.header.data() + 4, rd32(t.header.data() + 4) - kPagesPerBlock);
    std::optional<std::string> newMax;
    const size_t n = p.keys.size();
    // A child reached by separator idx is erased together with that separator. A child reached by
    // the right pointer is replaced by the previous child, whose separator becomes the parent's
    // new maximum and is removed.
    if (idx < n) {
        p.keys.erase(p.keys.begin() + static_cast<long>(idx));
        p.ptrs.erase(p.ptrs.begin() + static_cast<long>(idx));
    } else {
        p.right = p.ptrs[n - 1];
        newMax = p.keys[n - 1];
        p.keys.pop_back();
        p.ptrs.pop_back();
    }
    if (p.keys.empty()) {
        // One child left: the node disappears and its child takes its place.
        writeBlock(p.page, zeros);
        wr32(t.header.data() + 4, rd32(t.header.data() + 4) - kPagesPerBlock);
        // When the parent was the root, its remaining child becomes the root. Otherwise the
        // grandparent's link to the parent, by separator or right pointer, is redirected to that
        // child.
        if (level - 1 == 0) {
            wr32(t.header.data(), p.right);
        } else {
            auto [gpage, gidx] = path[level - 2];
            Node g = readNode(t, gpage);
            if (static_cast<size_t>(gidx) < g.keys.size())
                g.ptrs[static_cast<size_t>(gidx)] = p.right;
            else
                g.right = p.right;
            writeNode(t, g);
            if (newMax) propagateMax(t, path, level - 1, *newMax);
        }
        return;
    }
    writeNode(t, p);
    if (newMax) propagateMax(t, path, level - 1, *newMax);
}

// Returns false when recno has no entry in the tag. The descent mirrors insertKey, so an entry
// stored under the key this record yields now is found directly.
bool MdxFile::removeKey(int tag, std::string_view keyIn, uint32_t recno) {
    Tag& t = *tags_.at(static_cast<size_t>(tag));
    std::string key(keyIn);
    key.resize(static_cast<size_t>(t.info.keyLength), t.info.keyType == 'C' ? ' ' : '\0');
    ChangeScope scope(*this);
    Path path;
    uint32_t page = t.root();
    Node node;
    bool found = false;
    for (;;) {
        if (path.size() > 64) damaged("tag " + t.info.name + ": tree too deep");
        node = readNode(t, page);
        const size_t n = node.keys.size();
        size_t i = 0;
        while (i < n && compareKeys(tag, node.keys[i], key) < 0) ++i;
        if (node.leaf) {
            while (i < n && compareKeys(tag, node.keys[i], key) == 0 && node.ptrs[i] < recno) ++i;
            path.emplace_back(page, static_cast<int>(i));
            found = i < n && node.ptrs[i] == recno && compareKeys(tag, node.keys[i], key) == 0;
            break;
        }
        while (i < n && compareKeys(tag, node.keys[i], key) == 0 && subtreeMaxRecno(t, node.ptrs[i]) < recno) ++i;
        path.emplace_back(page, static_cast<int>(i));
        page = i < n ? node.ptrs[i] : node.right;
    }
    if (!found) {
        // Not where its key says (a file written with other keys): look for the record number.
        path.clear();
        // Depth-first search of every leaf for recno, rebuilding path on the way. Each interior
        // node is tried child by child, right pointer included.
        std::function<bool(uint32_t)> search = [&](uint32_t pg) -> bool {
            if (path.size() > 64) damaged("tag " + t.info.name + ": tree too deep");
            Node nd = readNode(t, pg);
            if (nd.leaf) {
                for (size_t i = 0; i < nd.ptrs.size(); ++i)
                    if (nd.ptrs[i] == recno) {
                        path.emplace_back(pg, static_cast<int>(i));
                        node = std::move(nd);
                        return true;
                    }
                return false;
            }
            for (size_t i = 0; i <= nd.keys.size(); ++i) {
                path.emplace_back(pg, static_cast<int>(i));
                if (search(i < nd.keys.size() ? nd.ptrs[i] : nd.right)) return true;
                path.pop_back();
            }
            return false;
        };
        if (!search(t.root())) return false;
    }
    const size_t j = static_cast<size_t>(path.back().second);
    node.keys.erase(node.keys.begin() + static_cast<long>(j));
    node.ptrs.erase(node.ptrs.begin() + static_cast<long>(j));
    const size_t level = path.size() - 1;
    // An emptied leaf other than the root is unlinked from its parent, while the root leaf may
    // stay empty.
    if (node.keys.empty() && level > 0) {
        removeChild(t, path, level);
        refreshLeafEnds(t);
        writeTagHeader(t);
        return true;
    }
    writeNode(t, node);
    // Removing a leaf's last entry lowers its maximum, so the ancestors' separators are updated.
    if (j == node.keys.size() && !node.keys.empty() && level > 0) propagateMax(t, path, level, node.keys.back());
    // An emptied root leaf changes the tag's empty flag and its leaf bounds.
    if (node.keys.empty()) {
        refreshLeafEnds(t);
        writeTagHeader(t);
    }
    return true;
}

// ---- bulk build --------------------------------------------------------------------------

void MdxFile::buildTree(Tag& t, const std::vector<char>& keys, const std::vector<uint32_t>& recnos,
                        const std::vector<uint32_t>& order) {
    // Writes a tree bottom-up from keys already in order. keys holds klen bytes per record index,
    // order lists record indexes in tree order, and recnos maps an index to its record number. All
    // blocks are allocated consecutively, leaves first and root last.
    const size_t klen = static_cast<size_t>(t.info.keyLength);
    const int item = t.info.itemLength;
    const size_t maxKeys = static_cast<size_t>(t.info.maxKeys);
    uint32_t pagesUsed = 0;
    struct Child {
        uint32_t page;
        uint32_t maxEntry;  // index into keys of the subtree's last key
    };
    std::vector<Child> level;
    // Blocks are written in batches to keep system calls few.
    std::vector<uint8_t> batch;
    uint32_t batchFirst = 0;
    auto flushBatch = [&]() {
        if (!batch.empty()) pwriteAll(fd_, batch.data(), batch.size(), static_cast<off_t>(batchFirst) * kPage, path_);
        batch.clear();
    };
    // Allocates the next block inside the write batch and records it in level. The returned
    // pointer is valid only until the next call, which may resize or flush the batch. A batch
    // holds at most 256 blocks of consecutive pages.
    auto newBlock = [&]() -> uint8_t* {
        const uint32_t page = allocBlock();
        if (batch.empty()) batchFirst = page;
        if (batch.size() >= 256 * static_cast<size_t>(kBlock)) {
            flushBatch();
            batchFirst = page;
        }
        batch.resize(batch.size() + kBlock, 0);
        pagesUsed += kPagesPerBlock;
        level.push_back({page, 0});
        return batch.data() + batch.size() - kBlock;
    };
    const size_t total = order.size();
    // Entries are spread evenly over the fewest leaves: for example, 130 keys with maxKeys 63 make
    // 3 leaves of 44, 43 and 43. With no keys, one empty leaf becomes the root.
    const size_t leaves = total == 0 ? 1 : (total + maxKeys - 1) / maxKeys;
    size_t pos = 0;
    for (size_t l = 0; l < leaves; ++l) {
        const size_t cnt = total / leaves + (l < total % leaves ? 1 : 0);
        uint8_t* b = newBlock();
        wr32(b, static_cast<uint32_t>(cnt));
        for (size_t i = 0; i < cnt; ++i, ++pos) {
            uint8_t* e = b + 8 + item * i;
            const uint32_t k = order[pos];
            wr32(e, recnos[k]);
            std::memcpy(e + 4, keys.data() + static_cast<size_t>(k) * klen, klen);
            level.back().maxEntry = k;
        }
    }
    while (level.size() > 1) {
        std::vector<Child> children;
        children.swap(level);
        // An interior node takes up to maxKeys + 1 children. Each child but the last gets an item
        // with its last key, and the last child becomes the right pointer. The loop ends when a
        // single node, the root, remains.
        const size_t cap = maxKeys + 1;
        const size_t nodes = (children.size() + cap - 1) / cap;
        size_t c = 0;
        for (size_t nd = 0; nd < nodes; ++nd) {
            const size_t cnt = children.size() / nodes + (nd < children.size() % nodes ? 1 : 0);
            uint8_t* b = newBlock();
            wr32(b, static_cast<uint32_t>(cnt - 1));
            for (size_t i = 0; i + 1 < cnt; ++i, ++c) {
                uint8_t* e = b + 8 + item * i;
                wr32(e, children[c].page);
                std::memcpy(e + 4, keys.data() + static_cast<size_t>(children[c].maxEntry) * klen, klen);
            }
            wr32(b + 8 + item * (cnt - 1), children[c].page);
            // The node's maximum is its right child's maximum, used as its separator one level up.
            level.back().maxEntry = children[c].maxEntry;
            ++c;
        }
    }
    flushBatch();
    uint8_t* th = t.header.data();
    wr32(th, level[0].page);
    wr32(th + 4, pagesUsed);
    th[246] = total > 0 ? 1 : 0;
    // First and last leaf: the leaves were written first, in order.
    const uint32_t firstLeaf = level[0].page - (pagesUsed - kPagesPerBlock);
    wr32(th + 248, total > 0 || leaves > 0 ? firstLeaf : level[0].page);
    wr32(th + 252, static_cast<uint32_t>(firstLeaf + (leaves - 1) * kPagesPerBlock));
}

// Computes every tag's key for each of records 1 to count in one pass. Then, per tag, it sorts
// record indexes by sort key and hands them to buildTree. Each tag's buffers are released as soon
// as its tree is written.
void MdxFile::fillTags(const std::vector<Tag*>& tags, const RecordSource& records) {
    const size_t n = records.count;
    struct Work {
        Tag* t;
        size_t klen;
        std::vector<char> keys;
        std::vector<char> sortKeys;
    };
    std::vector<Work> work;
    for (Tag* t : tags) {
        Work w{t, static_cast<size_t>(t->info.keyLength), {}, {}};
        // Character keys are kept only as their DB850FR0 weights (the weights are a permutation
        // of the bytes, so the tree writer maps them back): half the memory on big tables.
        if (t->info.keyType != 'C') w.keys.resize(n * w.klen);
        w.sortKeys.resize(n * w.klen);
        work.push_back(std::move(w));
    }
    std::string raw;
    for (uint32_t r = 1; r <= n; ++r) {
        records.read(r, raw);
        for (auto& w : work) {
            const std::string k = w.t->expr->key(raw, r);
            char* sk = w.sortKeys.data() + (r - 1) * w.klen;
            if (w.t->info.keyType == 'C') {
                db850Fr0SortKey(k.data(), w.klen, sk);
                continue;
            }
            char* dst = w.keys.data() + (r - 1) * w.klen;
            std::memcpy(dst, k.data(), w.klen);
            if (w.t->info.keyType == 'N')
                numericSortKey(dst, sk);
            else
                dateSortKey(dst, sk);
        }
    }
    std::vector<uint32_t> recnos(n);
    std::iota(recnos.begin(), recnos.end(), 1u);
    for (auto& w : work) {
        std::vector<uint32_t> order(n);
        std::iota(order.begin(), order.end(), 0u);
        const char* sk = w.sortKeys.data();
        const size_t klen = w.klen;
        const bool desc = w.t->info.descending;
        // Ties keep record order, ascending even in a descending tag, which matches the (key,
        // record number) order that insertKey keeps.
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            const int c = std::memcmp(sk + a * klen, sk + b * klen, klen);
            if (c != 0) return desc ? c > 0 : c < 0;
            return a < b;
        });
        // A unique tag keeps only the first of each run of equal sort keys, which after the
        // tie-break is the lowest record number.
        if (w.t->info.unique) {
            std::vector<uint32_t> kept;
            for (size_t i = 0; i < order.size(); ++i)
                if (kept.empty() || std::memcmp(sk + kept.back() * klen, sk + order[i] * klen, klen) != 0) kept.push_back(order[i]);
            order.swap(kept);
        }
        if (w.t->info.keyType == 'C') {
            // Weights map back to bytes one for one, turning the sort keys into the stored keys in
            // place.
            for (char& c : w.sortKeys) c = static_cast<char>(db850Fr0ByteOfWeight(static_cast<uint8_t>(c)));
            w.keys.swap(w.sortKeys);
        }
        std::vector<char>().swap(w.sortKeys);
        buildTree(*w.t, w.keys, recnos, order);
        std::vector<char>().swap(w.keys);
    }
}

void MdxFile::fillTag(Tag& t, const RecordSource& records) { fillTags({&t}, records); }

// Validates the definition before opening a change. It then allocates the tag header block, fills
// the tree from records and adds the entry in the next table slot, after which the name tree and
// the file header are rewritten. A failure after the ChangeScope opens leaves the file marked.
void MdxFile::addTag(const TagDef& def, const Layout& layout, const RecordSource& records) {
    const std::string name = upperName(def.name);
    if (name.empty() || name.size() > 10) throw Error("Invalid index tag name \"" + def.name + "\" (1 to 10 characters)");
    if (findTag(name) >= 0) throw Error("The index " + path_.string() + " already has a tag " + name);
    if (tags_.size() >= static_cast<size_t>(kMaxTags)) throw Error("The index " + path_.string() + " already holds 47 tags");
    if (def.expression.size() > 219) throw Error("Index tag " + name + ": the expression is longer than 219 characters");
    KeyExpression e = KeyExpression::parse(def.expression, layout);
    if (e.type() != 'C' && e.type() != 'N' && e.type() != 'D') throw Error("Index tag " + name + ": a logical expression cannot be a key");
    ChangeScope scope(*this);
    auto t = std::make_unique<Tag>();
    t->info.name = name;
    t->info.expression = def.expression;
    t->info.keyType = e.type();
    t->info.keyLength = e.keyLength();
    t->info.itemLength = (t->info.keyLength + 4 + 3) / 4 * 4;
    t->info.maxKeys = (kBlock - 12) / t->info.itemLength;
    t->info.descending = def.descending;
    t->info.unique = def.unique;
    t->info.headerPage = allocBlock();
    t->expr = std::move(e);
    uint8_t* th = t->header.data();
    th[8] = static_cast<uint8_t>(0x10 | (def.descending ? 0x08 : 0) | (def.unique ? 0x40 : 0));
    th[9] = static_cast<uint8_t>(t->info.keyType);
    // The new tag copies the file's language byte, byte 31 of the header.
    th[11] = header_[31];
    wr16(th + 12, static_cast<uint16_t>(t->info.keyLength));
    wr16(th + 14, static_cast<uint16_t>(t->info.maxKeys));
    wr16(th + 16, t->info.keyType == 'D' ? 1 : 0);
    wr16(th + 18, static_cast<uint16_t>(t->info.itemLength));
    th[23] = def.unique ? 1 : 0;
    std::memcpy(th + 24, def.expression.data(), def.expression.size());
    writeToday(th + 257);
    fillTag(*t, records);
    writeTagHeader(*t);
    const size_t i = tags_.size();
    uint8_t* entry = header_.data() + 544 + 32 * i;
    std::memset(entry, 0, 32);
    wr32(entry, t->info.headerPage);
    std::memcpy(entry + 4, name.data(), name.size());
    entry[15] = 0x10;
    entry[19] = 0x02;
    entry[20] = static_cast<uint8_t>(t->info.keyType);
    tags_.push_back(std::move(t));
    wr16(header_.data() + 28, static_cast<uint16_t>(tags_.size()));
    rebuildNameTree();
    writeFileHeader();
}

// ---- consistency check -------------------------------------------------------------------

void MdxFile::checkTag(int tag) const {
    // Full structural check of one tag. It requires all leaves at one depth, no empty leaf except
    // the root, entries strictly ordered by key and then record number, a key in every interior
    // node, and each separator equal to its child's last key. The recursion returns a subtree's
    // last key, or an empty string for an empty leaf.
    const Tag& t = *tags_.at(static_cast<size_t>(tag));
    int leafDepth = -1;
    std::optional<std::pair<std::string, uint32_t>> prev;
    // Returns the subtree's last key.
    std::function<std::string(uint32_t, int)> visit = [&](uint32_t page, int depth) -> std::string {
        if (depth > 64) damaged("tag " + t.info.name + ": tree too deep");
        Node n = readNode(t, page);
        if (n.keys.size() > static_cast<size_t>(t.info.maxKeys)) damaged("node " + std::to_string(page) + " over capacity");
        if (n.leaf) {
            if (leafDepth < 0) leafDepth = depth;
            if (leafDepth != depth) damaged("leaves at different depths");
            if (n.keys.empty() && page != t.root()) damaged("empty leaf " + std::to_string(page));
            for (size_t i = 0; i < n.keys.size(); ++i) {
                if (prev) {
                    const int c = compareKeys(tag, prev->first, n.keys[i]);
                    if (c > 0 || (c == 0 && prev->second >= n.ptrs[i]))
                        damaged("keys out of order at page " + std::to_string(page) + " record " + std::to_string(n.ptrs[i]));
                }
                prev = std::make_pair(n.keys[i], n.ptrs[i]);
            }
            return n.keys.empty() ? std::string() : n.keys.back();
        }
        if (n.keys.empty()) damaged("interior node " + std::to_string(page) + " without keys");
        for (size_t i = 0; i < n.keys.size(); ++i) {
            const std::string last = visit(n.ptrs[i], depth + 1);
            if (compareKeys(tag, last, n.keys[i]) != 0)
                damaged("separator " + std::to_string(i) + " of node " + std::to_string(page) + " is not its child's last key");
        }
        // The right child is checked too, and its last key is the node's last key.
        return visit(n.right, depth + 1);
    };
    visit(t.root(), 0);
}

}  // namespace dbase
