/*
 * Reads and writes dBase III and IV tables: the table file with its 32-byte header, field
 * descriptors and fixed-length rows, the memo file through the nested Memo type, and the
 * production index through ProductionIndex calls. Table::open resolves the path, finishes or
 * discards an interrupted pack, takes a shared or exclusive flock, parses the header into a
 * Layout, then opens the memo file and the index. Every writer (append, update, setDeleted and the
 * index changes) first takes a one-byte fcntl lock on the table. Append, update and setDeleted
 * then write memos, then the row, then the header, inside an index change bracket, so a write that
 * stops half-way leaves the index marked for rebuild. Whole new files (create, pack) are written
 * under other names, forced to disk and renamed into place.
 */
#include "table.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>

#include "error.h"
#include "fault.h"
#include "index.h"
#include "paths.h"

namespace dbase {
namespace fs = std::filesystem;

namespace {

// Little-endian decode, as dBase stores every count and length: the bytes 0x34, 0x12 give 0x1234.
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Little-endian 32-bit decode; each byte is widened to uint32_t before shifting so the top byte
// cannot overflow a signed int.
uint32_t get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
// Inverse of get16: 0x1234 is stored as 0x34 then 0x12.
void put16(uint8_t* p, uint16_t v) { p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8); }
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Text for the current errno; it must be called before any other call can change errno.
std::string sysError() { return std::strerror(errno); }

// Reads exactly n bytes at off, looping over short reads and retrying on EINTR. A zero-byte read
// means the file ended first, which is reported as data the file announces but lacks rather than
// returned as a partial buffer.
void preadAll(int fd, void* buf, size_t n, uint64_t off, const std::string& name) {
    auto* p = static_cast<char*>(buf);
    while (n > 0) {
        ssize_t r = ::pread(fd, p, n, static_cast<off_t>(off));
        if (r < 0) {
            if (errno == EINTR) continue;
            throw Error(name + ": read error: " + sysError());
        }
        if (r == 0) throw Error(name + ": the file ends before the data it announces");
        p += r;
        n -= static_cast<size_t>(r);
        off += static_cast<uint64_t>(r);
    }
}

// Writes exactly n bytes at off, looping over short writes and retrying on EINTR; any other
// failure throws with the file name.
void pwriteAll(int fd, const void* buf, size_t n, uint64_t off, const std::string& name) {
    auto* p = static_cast<const char*>(buf);
    while (n > 0) {
        ssize_t r = ::pwrite(fd, p, n, static_cast<off_t>(off));
        if (r < 0) {
            if (errno == EINTR) continue;
            throw Error(name + ": write error: " + sysError());
        }
        p += r;
        n -= static_cast<size_t>(r);
        off += static_cast<uint64_t>(r);
    }
}

// Current size of the open file, or 0 when fstat fails, so a size check against it treats an
// unreadable size as an empty file.
uint64_t fileSizeOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

// Fills three bytes with today's local date as the dBase header stores it: 2024-03-05 gives 124,
// 3, 5.
void todayParts(uint8_t* out3) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    out3[0] = static_cast<uint8_t>(tm.tm_year);  // years since 1900
    out3[1] = static_cast<uint8_t>(tm.tm_mon + 1);
    out3[2] = static_cast<uint8_t>(tm.tm_mday);
}

// Writes a whole new file under a temporary name in the same folder, syncs it and renames it into place.
void writeFileAtomically(const fs::path& target, const std::string& bytes) {
    // The temporary name is the target plus a suffix, so it lies in the same folder and the rename
    // below moves it within one folder.
    fs::path tmp = target;
    tmp += ".tmp~";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw Error(target.filename().string() + ": cannot create the file: " + sysError(), ErrorKind::WriteFailed, target.filename().string());
    try {
        pwriteAll(fd, bytes.data(), bytes.size(), 0, target.filename().string());
        // The data is forced to disk before the rename, so the target name never points at bytes
        // that exist only in memory.
        if (::fsync(fd) != 0) throw Error(target.filename().string() + ": cannot write to disk: " + sysError(), ErrorKind::WriteFailed, target.filename().string());
    } catch (...) {
        ::close(fd);
        ::unlink(tmp.c_str());
        // On any failure the temporary file is removed and the existing target is left untouched.
        throw;
    }
    ::close(fd);
    // rename replaces an existing target in one step: a reader sees either the old file or the
    // whole new one.
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        // errno is saved before unlink can overwrite it.
        std::string why = sysError();
        ::unlink(tmp.c_str());
        throw Error(target.filename().string() + ": cannot put the new file in place: " + why, ErrorKind::WriteFailed, target.filename().string());
    }
}

// Writes a whole file and forces it to disk (no rename: the caller puts it in place).
void writeDurably(const fs::path& file, const std::string& bytes) {
    // On failure the partial file is deleted, so no incomplete pack file is left for the next open
    // to find.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw Error(file.filename().string() + ": cannot create the file: " + sysError(), ErrorKind::WriteFailed, file.filename().string());
    try {
        pwriteAll(fd, bytes.data(), bytes.size(), 0, file.filename().string());
        if (::fsync(fd) != 0) throw Error(file.filename().string() + ": cannot write to disk: " + sysError(), ErrorKind::WriteFailed, file.filename().string());
    } catch (...) {
        ::close(fd);
        ::unlink(file.c_str());
        throw;
    }
    ::close(fd);
}

// Forces the folder entry changes (renames, creations, removals) to disk; an empty parent means
// the current folder. Failures are ignored.
void syncFolder(const fs::path& file) {
    fs::path dir = file.parent_path();
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A pack writes the new table and memo file beside the old ones, then a marker, then renames them
// into place, rebuilds the index and removes the marker. An open that finds the marker finishes
// the pack (the new files are complete once the marker exists); one that finds new files without a
// marker throws them away (the old files are still whole).
fs::path packedName(const fs::path& file) {
    // "T.DBF" gives "T.DBF.pack~"; the same suffix serves the memo file.
    fs::path p = file;
    p += ".pack~";
    return p;
}
// "T.DBF" gives "T.DBF.packing~"; the marker is empty, only its existence counts.
fs::path packMarker(const fs::path& dbf) {
    fs::path p = dbf;
    p += ".packing~";
    return p;
}

// A 32-byte field descriptor: name in bytes 0-9 (cut to 10, the zero fill ends it), type letter at
// 11, width at 16, decimals at 17, and byte 31 set when a production-index tag indexes this field
// alone.
std::string fieldDescriptor(const FieldDef& f, bool indexFlag) {
    std::string d(32, '\0');
    std::memcpy(d.data(), f.name.data(), std::min<size_t>(f.name.size(), 10));
    d[11] = static_cast<char>(f.type);
    d[16] = static_cast<char>(f.width);
    d[17] = static_cast<char>(f.decimals);
    d[31] = indexFlag ? 1 : 0;
    return d;
}

// True when the tag's expression, upper-cased in ASCII, equals a field name (readHeader stores
// names upper-case): "name" matches field NAME, "NAME+CITY" matches none.
bool isBareField(const TagDef& t, const std::vector<FieldDef>& fields) {
    for (const auto& f : fields) {
        std::string e = t.expression;
        for (char& c : e) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        if (e == f.name) return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Memo file (.DBT), dBase IV layout (and dBase III for reading and appending to old tables).

struct Table::Memo {
    fs::path path;
    int fd = -1;
    // Bytes per block; memo pointers count blocks from the start of the file, so block n begins at
    // n * blockSize.
    uint32_t blockSize = 512;
    // dBase III layout: memos end at 0x1A, carry no length head, and blocks are always 512 bytes.
    bool dbase3 = false;
    bool readOnly = false;

    ~Memo() {
        if (fd >= 0) ::close(fd);
    }
    std::string name() const { return path.filename().string(); }

    // Opens the memo file and reads its 24-byte header. The layout is dBase III when the table
    // says so or header byte 16 holds 0x03.
    void open(const fs::path& p, bool ro, bool dbase3Table) {
        path = p;
        readOnly = ro;
        fd = ::open(p.c_str(), (ro ? O_RDONLY : O_RDWR) | O_CLOEXEC);
        if (fd < 0) throw Error(name() + ": the memo file cannot be opened: " + sysError());
        uint8_t h[24] = {};
        // The size is checked first, so a short file gets this message rather than preadAll's
        // generic one.
        if (fileSizeOf(fd) < 24) throw Error(name() + ": the memo file header is truncated");
        preadAll(fd, h, sizeof h, 0, name());
        dbase3 = dbase3Table || h[16] == 0x03;
        // Block size: header bytes 20-21 for dBase IV, forced to 512 for dBase III, 0 taken as
        // 512; it must be at least 64 and a multiple of 32.
        uint16_t bs = get16(h + 20);
        if (dbase3) bs = 512;
        if (bs == 0) bs = 512;  // some writers leave it out: dBase's own default
        if (bs < 64 || bs % 32 != 0) throw Error(name() + ": the memo file announces an impossible block size");
        blockSize = bs;
    }

    // One whole header block: next-free word 1 (block 0 is this header, so the first memo goes at
    // block 1), up to eight characters of the table name at byte 8, the bytes 17-19 shown, and the
    // block size at 20.
    static std::string freshHeader(const std::string& tableName, uint32_t blockSize) {
        std::string h(blockSize, '\0');
        auto* p = reinterpret_cast<uint8_t*>(h.data());
        put32(p, 1);
        std::string n = tableName.substr(0, 8);
        std::memcpy(p + 8, n.data(), n.size());
        p[17] = 0x00;
        p[18] = 0x02;
        p[19] = 0x01;
        put16(p + 20, static_cast<uint16_t>(blockSize));
        return h;
    }

    // Reads the memo starting at `block`; nullopt with *damaged set when the pointer or the memo is bad.
    std::optional<std::string> read(uint32_t block, bool* damaged) const {
        // With 512-byte blocks, block 3 starts at byte 1536. Block 0 is the header, and a start at
        // or past the end holds nothing, so both count as damaged.
        uint64_t size = fileSizeOf(fd);
        uint64_t off = static_cast<uint64_t>(block) * blockSize;
        if (block == 0 || off >= size) {
            *damaged = true;
            return std::nullopt;
        }
        uint8_t head[8] = {};
        size_t headLen = static_cast<size_t>(std::min<uint64_t>(8, size - off));
        preadAll(fd, head, headLen, off, name());
        // A dBase IV memo starts with FF FF 08 00 and a 32-bit length that counts those 8 head
        // bytes: a length of 108 gives 100 bytes of text.
        if (!dbase3 && headLen == 8 && head[0] == 0xFF && head[1] == 0xFF && head[2] == 0x08 && head[3] == 0x00) {
            uint32_t len = get32(head + 4);
            // A length below 8 or one that runs past the end of the file is damaged.
            if (len < 8 || off + len > size) {
                *damaged = true;
                return std::nullopt;
            }
            std::string text(len - 8, '\0');
            if (!text.empty()) preadAll(fd, text.data(), text.size(), off + 8, name());
            return text;
        }
        // dBase III memo: text up to 0x1A 0x1A (or a single 0x1A), bounded by the file.
        std::string text;
        std::string chunk;
        uint64_t pos = off;
        // Anything without the dBase IV head, in either layout, is read a block at a time up to
        // the first 0x1A; with none, the text runs to the end of the file.
        while (pos < size) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(blockSize, size - pos));
            chunk.resize(n);
            preadAll(fd, chunk.data(), n, pos, name());
            // Only the first 0x1A is needed, so a single one ends the text as well as the pair.
            size_t end = chunk.find('\x1A');
            if (end != std::string::npos) {
                text.append(chunk, 0, end);
                return text;
            }
            text += chunk;
            pos += n;
        }
        return text;
    }

    // Appends a memo and returns its first block. Old runs are left in place (a pack drops them),
    // so a memo on disk is never half-overwritten.
    uint32_t append(const std::string& bytes, bool sync) {
        uint8_t h[4];
        // The next-free word is the first four bytes of the memo header.
        preadAll(fd, h, 4, 0, name());
        uint32_t nextFree = get32(h);
        uint64_t size = fileSizeOf(fd);
        // File size in whole blocks, rounded up: 1500 bytes at 512 gives 3.
        uint32_t fileBlocks = static_cast<uint32_t>((size + blockSize - 1) / blockSize);
        // A next-free word below the end of file is the head of dBase's free chain: keep it valid
        // by appending at the end and leaving the word alone.
        bool chain = nextFree < fileBlocks;
        // With a 3-block file: next-free 3 writes at block 3 and the word then moves on; next-free
        // 1 is a chain, so the memo also goes to block 3 and the word stays 1.
        uint32_t block = chain ? fileBlocks : std::max<uint32_t>(nextFree, 1);
        std::string data;
        if (dbase3) {
            // dBase III memo: the text followed by two 0x1A.
            data = bytes + "\x1A\x1A";
        } else {
            data.resize(8);
            auto* p = reinterpret_cast<uint8_t*>(data.data());
            p[0] = 0xFF; p[1] = 0xFF; p[2] = 0x08; p[3] = 0x00;
            // The length word includes the 8-byte head: 100 bytes of text are stored as 108.
            put32(p + 4, static_cast<uint32_t>(bytes.size() + 8));
            data += bytes;
        }
        // Padded to whole blocks so the next memo starts on a boundary: 1000 text bytes plus the
        // head make 1008, two blocks, 1024 bytes written.
        size_t blocks = (data.size() + blockSize - 1) / blockSize;
        data.resize(blocks * blockSize, '\0');
        pwriteAll(fd, data.data(), data.size(), static_cast<uint64_t>(block) * blockSize, name());
        // With syncing on, the memo's bytes reach the disk before the next-free word moves past
        // them.
        if (sync) ::fdatasync(fd);
        if (!chain) {
            // The word moves just past the new run: start block 3 plus 2 blocks gives 5.
            put32(h, block + static_cast<uint32_t>(blocks));
            pwriteAll(fd, h, 4, 0, name());
        }
        return block;
    }
};

// ---------------------------------------------------------------------------------------------
// Record

Record::Record(std::shared_ptr<const Layout> layout) : layout_(std::move(layout)) {
    // A new row is all spaces: byte 0 blank means not deleted, and every field starts blank.
    raw_.assign(static_cast<size_t>(layout_->recordLength), ' ');
}

// Field index by name; an unknown name throws instead of returning -1.
int Record::indexOrThrow(std::string_view name) const {
    int i = layout_->indexOf(name);
    if (i < 0) throw Error("the table has no field " + std::string(name));
    return i;
}

// Memo fields come from memos_, filled by Table::read or set; a missing entry or empty optional
// reads as null. Other fields are decoded from their bytes in the row.
Value Record::get(int field) const {
    const FieldDef& f = layout_->fields.at(static_cast<size_t>(field));
    if (f.type == FieldType::Memo) {
        auto it = memos_.find(field);
        if (it == memos_.end() || !it->second) return Value::null();
        return Value::text(*it->second);
    }
    return decodeField(f, layout_->rawField(raw_, field));
}

// True when the field's bytes do not decode; memo fields never report damage here, since their
// text is already loaded.
bool Record::isDamaged(int field) const {
    const FieldDef& f = layout_->fields.at(static_cast<size_t>(field));
    bool damaged = false;
    if (f.type != FieldType::Memo) decodeField(f, layout_->rawField(raw_, field), &damaged);
    return damaged;
}

// A memo is kept as pending text: its pointer bytes in the row change only when Table::writeMemos
// stores it. Empty text is kept as no memo, so it reads back as null. memoDirty_ holds each field
// once, in the order first set.
void Record::set(int field, const Value& value) {
    const FieldDef& f = layout_->fields.at(static_cast<size_t>(field));
    if (f.type == FieldType::Memo) {
        if (!value.isNull() && !value.isText()) throw Error("field " + f.name + " takes a text");
        std::optional<std::string> text;
        if (value.isText() && !value.asText().empty()) text = value.asText();
        memos_[field] = text;
        if (std::find(memoDirty_.begin(), memoDirty_.end(), field) == memoDirty_.end()) memoDirty_.push_back(field);
        return;
    }
    // Other types are encoded and copied over the field's bytes at its offset in the row.
    std::string bytes = encodeField(f, value);
    raw_.replace(static_cast<size_t>(layout_->offsets[static_cast<size_t>(field)]), bytes.size(), bytes);
}

// ---------------------------------------------------------------------------------------------
// Table

Table::~Table() {
    // The index is flushed before the descriptor closes; its errors are swallowed because a
    // destructor must not throw.
    if (index_) {
        try {
            index_->flush();
        } catch (...) {
        }
    }
    if (fd_ >= 0) ::close(fd_);  // closing releases the flock
}

std::string Table::displayName() const { return path_.filename().string(); }

// Errors carry the table's file name; failAs adds a kind and failInUse the InUse kind, so callers
// can tell the cases apart.
void Table::fail(const std::string& what) const { throw Error(displayName() + ": " + what); }

void Table::failAs(ErrorKind kind, const std::string& what) const {
    throw Error(displayName() + ": " + what, kind, displayName());
}

void Table::failInUse(const std::string& what) const {
    throw Error(displayName() + ": " + what, ErrorKind::InUse, displayName());
}

// The path is resolved case-insensitively; the error-code overload makes a missing folder answer
// false instead of throwing.
bool Table::exists(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(resolveExisting(path), ec);
}

// Memo file and index go before the table. Each call resets ec, so only a failure to remove the
// table itself is reported; a file already absent is no failure.
void Table::remove(const fs::path& path) {
    fs::path dbf = resolveExisting(path);
    std::error_code ec;
    for (const char* ext : {".DBT", ".MDX"}) fs::remove(siblingWithExtension(dbf, ext), ec);
    fs::remove(dbf, ec);
    if (ec) throw Error(dbf.filename().string() + ": cannot delete the table: " + ec.message());
}

void Table::finishInterruptedPack(const fs::path& dbf) {
    // The open that rebuilds the index below must not come back here.
    static thread_local bool finishing = false;
    if (finishing) return;
    std::error_code ec;
    const fs::path marker = packMarker(dbf);
    const fs::path dbt = siblingWithExtension(dbf, ".DBT");
    // A marker means the new files were complete; packed files without it mean the pack stopped
    // before that point.
    const bool hasMarker = fs::exists(marker, ec);
    // Nothing left by a pack: the usual case returns without opening the file.
    if (!hasMarker && !fs::exists(packedName(dbf), ec) && !fs::exists(packedName(dbt), ec)) return;
    // Only with the table to ourselves: a pack may be running in another process.
    int fd = ::open(dbf.c_str(), O_RDONLY | O_CLOEXEC);
    // If the table cannot be opened here, the open that follows reports why.
    if (fd < 0) return;
    // The non-blocking exclusive flock fails while any other opener holds the table; the leftovers
    // are then left for a later open.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    // New files without a marker: the old files are whole, so the new ones are deleted.
    if (!hasMarker) {
        fs::remove(packedName(dbf), ec);
        fs::remove(packedName(dbt), ec);
        ::close(fd);
        return;
    }
    // The memo file is renamed before the table, as in pack. If the packed table is already gone,
    // both renames were done and only the index rebuild and marker removal remain.
    if (fs::exists(packedName(dbf), ec)) {
        if (fs::exists(packedName(dbt), ec) && ::rename(packedName(dbt).c_str(), dbt.c_str()) != 0) {
            ::close(fd);
            throw Error(dbf.filename().string() + ": an interrupted pack cannot be finished: " + sysError());
        }
        if (::rename(packedName(dbf).c_str(), dbf.c_str()) != 0) {
            ::close(fd);
            throw Error(dbf.filename().string() + ": an interrupted pack cannot be finished: " + sysError());
        }
        syncFolder(dbf);
    }
    ::close(fd);
    // The rows have new numbers: the index is rebuilt before anyone uses it.
    finishing = true;
    try {
        OpenOptions o;
        o.mode = OpenMode::Exclusive;
        // The table opened here closes at the end of this block, releasing its lock before the
        // marker is removed.
        auto t = open(dbf, o);
        if (t->index_) t->index_->rebuild(*t);
    } catch (...) {
        finishing = false;
        throw;
    }
    finishing = false;
    // The marker goes last: a crash before this makes the next open rebuild the index again.
    fs::remove(marker, ec);
    syncFolder(dbf);
}

std::unique_ptr<Table> Table::open(const fs::path& requested, OpenOptions options) {
    std::unique_ptr<Table> t(new Table());
    t->path_ = resolveExisting(requested);
    // Finishing a pack renames files and rebuilds the index, so a read-only open skips it.
    if (!options.readOnly) finishInterruptedPack(t->path_);
    t->mode_ = options.mode;
    t->readOnly_ = options.readOnly;
    t->fd_ = ::open(t->path_.c_str(), (options.readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (t->fd_ < 0) {
        // ENOENT is reported as Missing so callers can tell an absent table from other open
        // failures.
        if (errno == ENOENT) t->failAs(ErrorKind::Missing, "the table does not exist");
        t->fail("the table cannot be opened: " + sysError());
    }
    // Shared openers coexist; an exclusive one excludes all others. LOCK_NB means an open never
    // waits: a conflicting lock fails at once as InUse.
    int how = options.mode == OpenMode::Exclusive ? LOCK_EX : LOCK_SH;
    if (::flock(t->fd_, how | LOCK_NB) != 0) {
        if (options.mode == OpenMode::Exclusive) t->failInUse("the table is in use; it cannot be opened exclusively");
        t->failInUse("the table is open exclusively elsewhere");
    }
    t->readHeader();
    if (t->layout_->hasMemo()) {
        fs::path dbt = siblingWithExtension(t->path_, ".DBT");
        if (!fs::exists(dbt)) t->failAs(ErrorKind::Missing, "the memo file " + dbt.filename().string() + " is missing");
        t->memo_ = std::make_unique<Memo>();
        // A table version byte of 0x83 makes the memo file use the dBase III layout whatever its
        // own header says.
        t->memo_->open(dbt, options.readOnly, t->header_[0] == 0x83);
    }
    if (t->productionIndexFlag() && options.openIndex) {
        fs::path mdx = siblingWithExtension(t->path_, ".MDX");
        // When the header announces a production index and the caller wants it, a missing index
        // file stops the open.
        if (!fs::exists(mdx)) t->failAs(ErrorKind::Missing, "the production index " + mdx.filename().string() + " is missing");
        t->index_ = openProductionIndex(mdx, *t);
        t->index_->setSyncWrites(t->syncWrites_);
        // An index marked as being changed: a live writer holds the write lock until its change is
        // complete, so once we have the lock a mark still there was left by a writer that died, and
        // the index is rebuilt. A read-only opener cannot rebuild: its reads wait for a live writer
        // or answer from the rows.
        if (!options.readOnly && t->index_->markedByOther()) t->repairIndex();
    } else if (t->productionIndexFlag()) {
        t->indexSuspended_ = true;  // without its index the table must not be changed
    }
    return t;
}

void Table::readHeader() {
    fileSize_ = fileSizeOf(fd_);
    // At least the fixed 32-byte header must be there.
    if (fileSize_ < 32) failAs(ErrorKind::Damaged, "the header is truncated (the file holds " + std::to_string(fileSize_) + " bytes)");
    preadAll(fd_, header_.data(), 32, 0, displayName());
    uint8_t v = header_[0];
    // The version byte must be 0x03, 0x83 or 0x8B; its hex digits for the message are built by
    // hand.
    if (v != 0x03 && v != 0x83 && v != 0x8B)
        failAs(ErrorKind::Damaged, "not a dBase III or IV table (version byte 0x" + std::string(1, "0123456789ABCDEF"[v >> 4]) +
             std::string(1, "0123456789ABCDEF"[v & 15]) + ")");
    // Header length in bytes 8-9 and record length in bytes 10-11.
    headerLength_ = get16(header_.data() + 8);
    uint16_t recLen = get16(header_.data() + 10);
    // At least 33: the 32-byte header plus the 0x0D that ends the descriptors.
    if (headerLength_ < 33 || headerLength_ > fileSize_) failAs(ErrorKind::Damaged, "the header length is impossible");
    std::string desc(headerLength_ - 32, '\0');
    preadAll(fd_, desc.data(), desc.size(), 32, displayName());
    std::vector<FieldDef> fields;
    size_t pos = 0;
    bool terminated = false;
    // Descriptors are 32 bytes each until 0x0D; one that does not fit stops the loop, and the
    // missing terminator then refuses the table.
    while (pos < desc.size()) {
        if (static_cast<uint8_t>(desc[pos]) == 0x0D) {
            terminated = true;
            break;
        }
        if (pos + 32 > desc.size()) break;
        const char* d = desc.data() + pos;
        FieldDef f;
        size_t nameLen = 0;
        while (nameLen < 11 && d[nameLen] != '\0') ++nameLen;
        f.name.assign(d, std::min<size_t>(nameLen, 10));
        for (char& c : f.name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        char type = d[11];
        f.width = static_cast<uint8_t>(d[16]);
        f.decimals = static_cast<uint8_t>(d[17]);
        switch (type) {
            case 'C':
                f.type = FieldType::Character;
                // Clipper-style long character fields keep the high byte of the width in the decimals byte.
                break;
            case 'N': f.type = FieldType::Numeric; break;
            case 'F': f.type = FieldType::Float; break;
            case 'D': f.type = FieldType::Date; break;
            case 'L': f.type = FieldType::Logical; break;
            case 'M': f.type = FieldType::Memo; break;
            default:
                failAs(ErrorKind::Damaged, "field " + f.name + " has the type '" + std::string(1, type) +
                     "', which this program does not handle (C, N, F, D, L and M only)");
        }
        // Character fields keep a decimals value of 0 whatever the byte holds.
        if (f.type == FieldType::Character) f.decimals = 0;
        if (f.width == 0) failAs(ErrorKind::Damaged, "field " + f.name + " has a width of 0");
        if (f.name.empty()) failAs(ErrorKind::Damaged, "a field has no name");
        fields.push_back(f);
        pos += 32;
    }
    if (!terminated) failAs(ErrorKind::Damaged, "the field descriptors run past the header length");
    if (fields.empty()) fail("the table has no field");
    auto layout = std::make_shared<Layout>(std::move(fields));
    // The length the Layout computes from the fields must equal the header's record length, or
    // every row offset would be wrong.
    if (layout->recordLength != recLen)
        failAs(ErrorKind::Damaged, "the record length " + std::to_string(recLen) + " does not match the fields (" +
             std::to_string(layout->recordLength) + ")");
    layout_ = std::move(layout);
    count_ = get32(header_.data() + 4);
    // Header length 129 with 10 rows of 50 bytes needs 629 bytes.
    uint64_t need = headerLength_ + static_cast<uint64_t>(count_) * recLen;
    // The size was taken before the header was read: another opener may have appended a row and
    // counted it in between. A writer puts the row on disk before it counts it, so the size taken
    // again now covers every row the count names, unless the file is really short.
    if (need > fileSize_) fileSize_ = fileSizeOf(fd_);
    if (need > fileSize_)
        failAs(ErrorKind::Damaged, "the header counts " + std::to_string(count_) + " records but the file holds only " +
             std::to_string((fileSize_ - headerLength_) / recLen));
}

void Table::refreshCount() const {
    // An exclusive opener is the only writer, so its cached count stays right.
    if (mode_ == OpenMode::Exclusive) return;
    uint8_t b[4];
    preadAll(fd_, b, 4, 4, displayName());
    uint32_t c = get32(b);
    // A new count on disk is taken only when the file already holds that many rows; a count ahead
    // of the data keeps the old value.
    if (c != count_) {
        uint64_t size = fileSizeOf(fd_);
        uint64_t need = headerLength_ + static_cast<uint64_t>(c) * static_cast<uint64_t>(layout_->recordLength);
        if (need <= size) count_ = c;
    }
}

uint32_t Table::recordCount() const {
    refreshCount();
    return count_;
}

std::optional<Date> Table::lastUpdate() const {
    // Bytes 1-3 as todayParts writes them: 124, 3, 5 gives 2024-03-05; a date that is not valid
    // gives nullopt.
    Date d{1900 + header_[1], header_[2], header_[3]};
    if (!d.valid()) return std::nullopt;
    return d;
}

// Header bytes 16-19 carried as they are; setVersionStamp writes both the disk copy and the cached
// header.
std::array<uint8_t, 4> Table::versionStamp() const { return {header_[16], header_[17], header_[18], header_[19]}; }

void Table::setVersionStamp(const std::array<uint8_t, 4>& stamp) {
    checkWritable();
    std::copy(stamp.begin(), stamp.end(), header_.begin() + 16);
    pwriteAll(fd_, stamp.data(), 4, 16, displayName());
}

void Table::checkWritable() const {
    // The read-only check comes first, then the suspended index, then the index's own tags.
    if (readOnly_) fail("the table is open read-only");
    if (indexSuspended_) fail("the table was opened without its index and cannot be changed");
    // An index with a tag it cannot keep (an expression from another program that we do not
    // understand) refuses before the row is written, so the table and its index never disagree.
    if (index_) index_->checkWritable();
}

namespace {
// The writers' lock: one byte past any real data, so it serialises writers without blocking readers.
struct flock writeLockRange(short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0x7FFFFFF0;
    fl.l_len = 1;
    return fl;
}
}  // namespace

void Table::lockForWrite() const {
    struct flock fl = writeLockRange(F_WRLCK);
    // Open-file-description locks belong to this descriptor, not the process, so two tables open
    // on one file in the same process also wait for each other. F_OFD_SETLKW waits for the current
    // writer; EINTR is retried.
    while (::fcntl(fd_, F_OFD_SETLKW, &fl) != 0) {
        if (errno != EINTR) fail("cannot lock the table for writing: " + sysError());
    }
}

// Unlock failures are ignored: this runs from WriteLock's destructor.
void Table::unlockForWrite() const {
    struct flock fl = writeLockRange(F_UNLCK);
    ::fcntl(fd_, F_OFD_SETLK, &fl);
}

namespace {
// Releases the writers' lock through the member pointer when the scope ends, including when an
// exception leaves it.
struct WriteLock {
    const Table& t;
    void (Table::*unlock)() const;
    ~WriteLock() { (t.*unlock)(); }
};

// The index's change bracket around a write of the table: the "being changed" mark is on disk
// before the row is touched and cleared once the row, the count and the keys are all written; a
// write that fails half-way leaves the mark, so that the index is rebuilt.
struct IndexBracket {
    ProductionIndex* ix;
    // Taken at construction so the destructor can tell an exception thrown during the write from
    // one already in flight when the bracket began.
    int exceptions = std::uncaught_exceptions();
    explicit IndexBracket(ProductionIndex* i) : ix(i) {
        if (ix) ix->beginChange();
    }
    ~IndexBracket() {
        if (!ix) return;
        if (std::uncaught_exceptions() > exceptions) {
            ix->abandonChange();
            return;
        }
        try {
            ix->endChange();
        } catch (...) {
            ix->abandonChange();
        }
    }
};
}  // namespace

// Device and inode: the same file gives the same pair whatever path spelling opened it.
std::pair<uint64_t, uint64_t> Table::fileId() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) fail("cannot read the file's identity: " + sysError());
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// F_OFD_GETLK reports a lock held on another open description that would block ours; if the query
// itself fails, no writer is assumed.
bool Table::writerElsewhere() const {
    struct flock fl = writeLockRange(F_WRLCK);
    if (::fcntl(fd_, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

// Taking the writers' lock first means no live writer is in mid-change; prepareWrite then runs
// under it as before any write.
void Table::repairIndex() const {
    if (!index_ || readOnly_) return;
    lockForWrite();
    WriteLock guard{*this, &Table::unlockForWrite};
    index_->prepareWrite();
}

// Bytes 1-3 (date) and 4-7 (count) are adjacent, so one write covers both; the cached header and
// count change only after it succeeds.
void Table::writeHeader(uint32_t count) {
    uint8_t b[7];
    todayParts(b);
    put32(b + 3, count);
    pwriteAll(fd_, b, 7, 1, displayName());
    std::copy(b, b + 7, header_.begin() + 1);
    count_ = count;
}

// Only the date changes; the count on disk is left alone.
void Table::touchUpdateDate() {
    uint8_t b[3];
    todayParts(b);
    pwriteAll(fd_, b, 3, 1, displayName());
    std::copy(b, b + 3, header_.begin() + 1);
}

Record Table::newRecord() const { return Record(layout_); }

// Row numbers start at 1. A number past the cached count first re-reads the count, since another
// opener may have appended.
void Table::readRaw(uint32_t recno, std::string& out) const {
    if (recno == 0 || recno > count_) {
        refreshCount();
        if (recno == 0 || recno > count_) fail("record " + std::to_string(recno) + " does not exist");
    }
    const auto recLen = static_cast<size_t>(layout_->recordLength);
    out.resize(recLen);
    // Header 129, record length 50, row 3: offset 129 + 2 * 50 = 229.
    const uint64_t offset = headerLength_ + static_cast<uint64_t>(recno - 1) * recLen;
    // Shared openers read each row from disk, since other writers may change it at any time.
    if (mode_ != OpenMode::Exclusive) {
        preadAll(fd_, out.data(), recLen, offset, displayName());
        return;
    }
    if (recno < readAheadFirst_ || recno >= readAheadFirst_ + readAheadRows_) {
        // Exclusive openers read about 64 KiB of rows ahead from recno: record length 100 gives
        // 655 rows, fewer near the end, and at least one row when a row exceeds 64 KiB.
        const uint32_t rows = std::min<uint32_t>(count_ - recno + 1, std::max<uint32_t>(1, static_cast<uint32_t>(65536 / recLen)));
        readAhead_.resize(rows * recLen);
        preadAll(fd_, readAhead_.data(), readAhead_.size(), offset, displayName());
        readAheadFirst_ = recno;
        readAheadRows_ = rows;
    }
    std::memcpy(out.data(), readAhead_.data() + (recno - readAheadFirst_) * recLen, recLen);
}

bool Table::isDeleted(uint32_t recno) const {
    std::string raw;
    readRaw(recno, raw);
    // Byte 0 is '*' for a deleted row.
    return raw[0] == '*';
}

std::optional<std::string> Table::readMemo(uint32_t recno, int field) const {
    std::string raw;
    readRaw(recno, raw);
    Record r(layout_);
    r.raw_ = raw;
    std::string_view ptr = layout_->rawField(raw, field);
    (void)r;
    std::string t;
    // The pointer is the field's 10 bytes with spaces and NULs dropped; a blank pointer, or a
    // table without a memo file, gives no memo.
    for (char c : ptr)
        if (c != ' ' && c != '\0') t.push_back(c);
    if (t.empty() || !memo_) return std::nullopt;
    uint64_t block = 0;
    for (char c : t) {
        if (c < '0' || c > '9') {
            warnings_.push_back(displayName() + ": record " + std::to_string(recno) + ", field " +
                                layout_->fields[static_cast<size_t>(field)].name + ": bad memo pointer");
            return std::nullopt;
        }
        block = block * 10 + static_cast<uint64_t>(c - '0');
        // Accumulation stops once past 32 bits; such a pointer is then treated as damaged.
        if (block > 0xFFFFFFFFu) break;
    }
    // A pointer of 0 means no memo.
    if (block == 0) return std::nullopt;
    bool damaged = false;
    std::optional<std::string> bytes;
    if (block <= 0xFFFFFFFFu) bytes = memo_->read(static_cast<uint32_t>(block), &damaged);
    else damaged = true;
    if (damaged) {
        warnings_.push_back(displayName() + ": record " + std::to_string(recno) + ", field " +
                            layout_->fields[static_cast<size_t>(field)].name + ": the memo pointer is past the memo file");
        return std::nullopt;
    }
    // Memo bytes are taken as code page 850 and converted to UTF-8; writeMemos converts back.
    return cp850ToUtf8(*bytes);
}

Record Table::read(uint32_t recno) const {
    Record r(layout_);
    readRaw(recno, r.raw_);
    // Non-memo fields are decoded only to detect damage: a bad one adds a warning and the row is
    // still returned.
    for (size_t i = 0; i < layout_->fields.size(); ++i) {
        const FieldDef& f = layout_->fields[i];
        if (f.type == FieldType::Memo) {
            r.memos_[static_cast<int>(i)] = readMemo(recno, static_cast<int>(i));
        } else {
            bool damaged = false;
            decodeField(f, layout_->rawField(r.raw_, static_cast<int>(i)), &damaged);
            if (damaged)
                warnings_.push_back(displayName() + ": record " + std::to_string(recno) + ", field " + f.name +
                                    ": unreadable value, taken as empty");
        }
    }
    return r;
}

void Table::writeMemos(Record& record, const std::string* oldRaw) {
    // Each changed memo is appended as a new run and its pointer written zero-padded: block 7
    // becomes "0000000007"; null becomes ten spaces. Old runs stay until a pack.
    for (int field : record.memoDirty_) {
        const auto off = static_cast<size_t>(layout_->offsets[static_cast<size_t>(field)]);
        const auto& text = record.memos_[field];
        std::string ptr;
        if (!text) {
            ptr.assign(10, ' ');
        } else {
            if (!memo_) fail("the memo file is not open");
            uint32_t block = memo_->append(utf8ToCp850(*text), syncWrites_);
            ptr = std::to_string(block);
            ptr.insert(0, 10 - ptr.size(), '0');
        }
        record.raw_.replace(off, 10, ptr);
    }
    (void)oldRaw;
    record.memoDirty_.clear();
}

uint32_t Table::append(Record& record) {
    checkWritable();
    dropReadAhead();
    // A record made by another table is accepted when the field definitions are identical.
    if (record.layout_.get() != layout_.get() && record.layout_->fields != layout_->fields)
        fail("the record belongs to another table");
    lockForWrite();
    WriteLock guard{*this, &Table::unlockForWrite};
    if (index_) index_->prepareWrite();
    uint8_t b[4];
    // The count is read from disk, not the cache: under the writers' lock it is the latest, even
    // after another opener's append.
    preadAll(fd_, b, 4, 4, displayName());
    uint32_t count = get32(b);
    // Memos first, so a row on disk never points at a memo not yet written.
    writeMemos(record, nullptr);
    record.raw_[0] = record.deleted() ? '*' : ' ';
    const uint64_t recLen = static_cast<uint64_t>(layout_->recordLength);
    std::string bytes = record.raw_;
    // The 0x1A end-of-file mark follows the new row; the next append writes its row over it.
    bytes.push_back('\x1A');
    IndexBracket bracket(index_.get());
    // The row (and the end-of-file mark after it) is on disk before the header counts it.
    pwriteAll(fd_, bytes.data(), bytes.size(), headerLength_ + count * recLen, displayName());
    if (syncWrites_) ::fdatasync(fd_);
    fault::point("after-row");
    writeHeader(count + 1);
    if (syncWrites_) ::fdatasync(fd_);
    fault::point("after-count");
    uint32_t recno = count + 1;
    if (index_) index_->recordAppended(recno, record.raw_);
    return recno;
}

void Table::update(uint32_t recno, Record& record) {
    checkWritable();
    dropReadAhead();
    lockForWrite();
    WriteLock guard{*this, &Table::unlockForWrite};
    // The writers' lock is held first, so no other writer changes the row or index before the old
    // bytes are read.
    if (index_) index_->prepareWrite();
    std::string old;
    // Throws if the row does not exist; the old bytes let the index replace the row's old keys.
    readRaw(recno, old);
    writeMemos(record, &old);
    IndexBracket bracket(index_.get());
    // The whole row is overwritten, including its deletion byte as it stands in the record.
    pwriteAll(fd_, record.raw_.data(), record.raw_.size(),
              headerLength_ + static_cast<uint64_t>(recno - 1) * static_cast<uint64_t>(layout_->recordLength), displayName());
    dropReadAhead();  // the read of the old row above filled it
    if (syncWrites_) ::fdatasync(fd_);
    fault::point("after-row");
    touchUpdateDate();  // the count stays as it is on disk: another opener may have appended since
    if (index_) index_->recordChanged(recno, old, record.raw_);
}

void Table::setDeleted(uint32_t recno, bool deleted) {
    checkWritable();
    dropReadAhead();
    lockForWrite();
    WriteLock guard{*this, &Table::unlockForWrite};
    if (index_) index_->prepareWrite();
    std::string old;
    readRaw(recno, old);
    char flag = deleted ? '*' : ' ';
    IndexBracket bracket(index_.get());
    // Only byte 0 of the row is written, so concurrent readers never see a half-changed row.
    pwriteAll(fd_, &flag, 1, headerLength_ + static_cast<uint64_t>(recno - 1) * static_cast<uint64_t>(layout_->recordLength),
              displayName());
    dropReadAhead();
    if (syncWrites_) ::fdatasync(fd_);
    fault::point("after-row");
    touchUpdateDate();  // the count stays as it is on disk: another opener may have appended since
    if (index_) {
        // The index sees the old row and one differing only in the deletion byte.
        std::string now = old;
        now[0] = flag;
        index_->recordChanged(recno, old, now);
    }
}

void Table::setSyncWrites(bool sync) {
    // The index follows the same setting so all three files are synced alike.
    syncWrites_ = sync;
    if (index_) index_->setSyncWrites(sync);
}

void Table::flush() {
    // Forces table, memo file and index to disk.
    if (fd_ >= 0) ::fsync(fd_);
    if (memo_ && memo_->fd >= 0) ::fsync(memo_->fd);
    if (index_) index_->flush();
}

void Table::pack() {
    checkWritable();
    // Pack replaces the files, so no other opener may hold them.
    if (mode_ != OpenMode::Exclusive) fail("the table must be opened exclusively to be packed");
    const uint32_t count = recordCount();
    // The new table is built in memory: the old header and descriptors, then each row not deleted,
    // then 0x1A.
    std::string bytes(headerLength_, '\0');
    preadAll(fd_, bytes.data(), headerLength_, 0, displayName());
    // A dBase IV memo file is compacted: the memos of the rows kept are copied into a new one.
    const bool compactMemos = memo_ && !memo_->dbase3;
    std::string dbtBytes;
    if (compactMemos) {
        std::string stem = path_.stem().string();
        for (char& c : stem) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        dbtBytes = Memo::freshHeader(stem, memo_->blockSize);
        // Keep the header bytes of the old file that we do not own.
        std::string oldHeader(std::min<size_t>(memo_->blockSize, 24), '\0');
        preadAll(memo_->fd, oldHeader.data(), oldHeader.size(), 0, memo_->name());
        dbtBytes.replace(4, 4, oldHeader.substr(4, 4));
        dbtBytes.replace(16, 4, oldHeader.substr(16, 4));
    }
    std::string raw;
    uint32_t kept = 0;
    for (uint32_t r = 1; r <= count; ++r) {
        readRaw(r, raw);
        if (raw[0] == '*') continue;
        if (compactMemos) {
            for (size_t f = 0; f < layout_->fields.size(); ++f) {
                if (layout_->fields[f].type != FieldType::Memo) continue;
                const auto off = static_cast<size_t>(layout_->offsets[f]);
                std::string ptr;
                for (char c : raw.substr(off, 10))
                    if (c != ' ' && c != '\0') ptr.push_back(c);
                std::optional<std::string> text;
                // Only a pointer of digits is followed; a damaged or unreadable memo is dropped
                // and its field left blank.
                if (!ptr.empty() && ptr.find_first_not_of("0123456789") == std::string::npos && ptr.size() <= 10) {
                    const uint64_t block = std::stoull(ptr);
                    bool damaged = false;
                    if (block > 0 && block <= 0xFFFFFFFFu) text = memo_->read(static_cast<uint32_t>(block), &damaged);
                    if (damaged) text.reset();
                }
                std::string newPtr(10, ' ');
                if (text && !text->empty()) {
                    const size_t bs = memo_->blockSize;
                    // Memos go end to end: with 512-byte blocks the first lands at block 1, and
                    // one of 600 bytes takes 608 with its head, so two blocks, and the next starts
                    // at block 3.
                    const uint32_t block = static_cast<uint32_t>(dbtBytes.size() / bs);
                    std::string head(8, '\0');
                    auto* hp = reinterpret_cast<uint8_t*>(head.data());
                    hp[0] = 0xFF; hp[1] = 0xFF; hp[2] = 0x08; hp[3] = 0x00;
                    put32(hp + 4, static_cast<uint32_t>(text->size() + 8));
                    dbtBytes += head + *text;
                    dbtBytes.resize((dbtBytes.size() + bs - 1) / bs * bs, '\0');
                    newPtr = std::to_string(block);
                    newPtr.insert(0, 10 - newPtr.size(), '0');
                }
                raw.replace(off, 10, newPtr);
            }
        }
        bytes += raw;
        ++kept;
    }
    bytes.push_back('\x1A');
    auto* h = reinterpret_cast<uint8_t*>(bytes.data());
    todayParts(h + 1);
    // The new header carries today's date and the number of rows kept.
    put32(h + 4, kept);
    const fs::path dbt = memo_ ? memo_->path : fs::path();
    // The next-free word is the block count of the new memo file, just past its last memo.
    if (compactMemos) put32(reinterpret_cast<uint8_t*>(dbtBytes.data()), static_cast<uint32_t>(dbtBytes.size() / memo_->blockSize));

    // New files beside the old ones, then the marker, then the swap.
    writeDurably(packedName(path_), bytes);
    if (compactMemos) writeDurably(packedName(dbt), dbtBytes);
    writeDurably(packMarker(path_), std::string());
    syncFolder(path_);
    // From here on the index no longer matches the rows until it is rebuilt.
    if (index_) index_->beginChange();
    // The memo file is renamed before the table, as finishInterruptedPack expects; the marker
    // already exists, so a crash between the renames is finished by the next open.
    if (compactMemos && ::rename(packedName(dbt).c_str(), dbt.c_str()) != 0) failAs(ErrorKind::WriteFailed, "cannot put the packed memo file in place: " + sysError());
    if (::rename(packedName(path_).c_str(), path_.c_str()) != 0) failAs(ErrorKind::WriteFailed, "cannot put the packed table in place: " + sysError());
    syncFolder(path_);
    fault::point("pack");
    // Reopen the new files under the same lock mode.
    int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) fail("cannot reopen the packed table: " + sysError());
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        fail("cannot lock the packed table again");
    }
    ::close(fd_);
    fd_ = fd;
    dropReadAhead();
    // The header is read from the new file, so the count becomes the rows kept.
    readHeader();
    if (compactMemos) {
        auto m = std::make_unique<Memo>();
        // The memo file is reopened only when it was replaced; otherwise memo_ still has the same
        // file open.
        m->open(dbt, readOnly_, header_[0] == 0x83);
        memo_ = std::move(m);
    }
    if (index_) {
        // The index is told the table changed and rebuilt for the new row numbers before the
        // marker goes.
        index_->tableReplaced();
        index_->rebuild(*this);
    }
    std::error_code ec;
    fs::remove(packMarker(path_), ec);
    syncFolder(path_);
}

void Table::reopen(OpenMode mode) {
    // The same mode needs no new lock.
    if (mode == mode_) return;
    int fd = ::open(path_.c_str(), (readOnly_ ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) fail("the table cannot be opened again: " + sysError());
    // Our own lock is on another open file description: drop it first, then take the new one; if the
    // new one cannot be had, take the old kind back.
    ::flock(fd_, LOCK_UN);
    int how = mode == OpenMode::Exclusive ? LOCK_EX : LOCK_SH;
    if (::flock(fd, how | LOCK_NB) != 0) {
        ::close(fd);
        ::flock(fd_, (mode_ == OpenMode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
        if (mode == OpenMode::Exclusive) failInUse("the table is in use; it cannot be opened exclusively");
        failInUse("the table is open exclusively elsewhere");
    }
    ::close(fd_);
    fd_ = fd;
    mode_ = mode;
    dropReadAhead();
    // The header is read again so count and layout come from disk after the switch.
    readHeader();
}

void packTable(Table* table) {
    // Any Error from reopen, whatever its cause, is replaced by a fixed message before pack runs.
    if (!table) throw Error("Table must be opened to pack");
    try {
        table->reopen(OpenMode::Exclusive);
    } catch (const Error&) {
        throw Error("Table must be opened exclusively to pack");
    }
    table->pack();
}

// A table without an index has no tags.
std::vector<TagDef> Table::tags() const { return index_ ? index_->tags() : std::vector<TagDef>{}; }

void Table::addTag(const TagDef& tag) {
    checkWritable();
    fs::path mdx = siblingWithExtension(path_, ".MDX");
    lockForWrite();
    WriteLock guard{*this, &Table::unlockForWrite};
    // With an index the tag is added to it; otherwise a new index file is made with this one tag
    // and header byte 28 is set to 1.
    if (index_) {
        index_->prepareWrite();
        index_->addTag(tag, *this);
    } else {
        index_ = createProductionIndex(mdx, *this, {tag});
        index_->setSyncWrites(syncWrites_);
        header_[28] = 1;
        pwriteAll(fd_, &header_[28], 1, 28, displayName());
    }
    // A tag on a single field also sets byte 31 of that field's descriptor: the third field (index
    // 2) is at byte 32 + 64 + 31 = 127.
    if (isBareField(tag, layout_->fields)) {
        int fi = layout_->indexOf(tag.expression);
        uint8_t one = 1;
        pwriteAll(fd_, &one, 1, 32 + 32 * static_cast<uint64_t>(fi) + 31, displayName());
    }
}

void Table::replaceIndex(const std::vector<TagDef>& tags) {
    // No checkWritable: this also works on a table opened without its index, and lifts that
    // suspension.
    if (readOnly_) fail("the table is open read-only");
    lockForWrite();
    WriteLock guard{*this, &Table::unlockForWrite};
    fs::path mdx = siblingWithExtension(path_, ".MDX");
    // An empty list drops the index: the file is deleted and header byte 28 set to 0.
    if (tags.empty()) {
        index_.reset();
        std::error_code ec;
        fs::remove(mdx, ec);
        header_[28] = 0;
        pwriteAll(fd_, &header_[28], 1, 28, displayName());
        indexSuspended_ = false;
        return;
    }
    // The new index is written beside the old one and renamed over it once complete: a build that
    // fails or is killed leaves the old index, and the header's index flag, as they were.
    std::unique_ptr<ProductionIndex> fresh;
    try {
        fresh = createProductionIndex(mdx, *this, tags);
    } catch (const Error& e) {
        // If building fails, index_ still holds the old index.
        fail(std::string("the index was not rebuilt and stays as it was: ") + e.what());
    }
    index_ = std::move(fresh);
    indexSuspended_ = false;
    index_->setSyncWrites(syncWrites_);
    header_[28] = 1;
    pwriteAll(fd_, &header_[28], 1, 28, displayName());
    for (const auto& tag : tags) {
        if (!isBareField(tag, layout_->fields)) continue;
        int fi = layout_->indexOf(tag.expression);
        uint8_t one = 1;
        pwriteAll(fd_, &one, 1, 32 + 32 * static_cast<uint64_t>(fi) + 31, displayName());
    }
}

void Table::rebuildIndex() {
    if (!index_) return;
    checkWritable();
    lockForWrite();
    WriteLock guard{*this, &Table::unlockForWrite};
    index_->rebuild(*this);
}

std::unique_ptr<Table> Table::create(const fs::path& requested, const std::vector<FieldDef>& fields,
                                     const std::vector<TagDef>& tags, CreateOptions create, OpenOptions options) {
    // The fields are validated and an existing table refused before anything is written.
    validateFieldDefs(fields);
    fs::path path = resolveExisting(requested);
    std::string name = path.filename().string();
    if (fs::exists(path)) throw Error(name + ": the table already exists");
    Layout layout(fields);
    const bool memo = layout.hasMemo();
    std::string bytes(32, '\0');
    auto* h = reinterpret_cast<uint8_t*>(bytes.data());
    // Version byte 0x8B when a memo field exists, else 0x03.
    h[0] = memo ? 0x8B : 0x03;
    todayParts(h + 1);
    // 32 bytes of header, 32 per field and one terminator: 3 fields give 129.
    put16(h + 8, static_cast<uint16_t>(32 + 32 * fields.size() + 1));
    put16(h + 10, static_cast<uint16_t>(layout.recordLength));
    // Byte 29 takes the language id from the create options.
    h[29] = create.languageId;
    for (const auto& f : fields) {
        bool flag = std::any_of(tags.begin(), tags.end(), [&](const TagDef& t) {
            return isBareField(t, {f});
        });
        bytes += fieldDescriptor(f, flag);
    }
    // 0x0D ends the descriptors; 0x1A marks the end of a file with no rows.
    bytes.push_back('\x0D');
    bytes.push_back('\x1A');
    if (memo) {
        fs::path dbt = siblingWithExtension(path, ".DBT");
        std::string stem = path.stem().string();
        for (char& c : stem) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        // The memo file is written before the table, so a table needing one never exists without
        // it.
        writeFileAtomically(dbt, Memo::freshHeader(stem, static_cast<uint32_t>(create.memoBlockSize)));
    }
    // A stale index of an earlier table of the same name must not be taken for this one's.
    std::error_code ec;
    fs::remove(siblingWithExtension(path, ".MDX"), ec);
    // The table file is written last and then opened with the caller's options.
    writeFileAtomically(path, bytes);
    auto t = open(path, options);
    t->setSyncWrites(create.syncWrites);
    if (!tags.empty()) {
        // Tags are built after the open, then header byte 28 is set to 1 on disk and in the cached
        // header.
        t->index_ = createProductionIndex(siblingWithExtension(t->path_, ".MDX"), *t, tags);
        t->index_->setSyncWrites(create.syncWrites);
        t->header_[28] = 1;
        pwriteAll(t->fd_, &t->header_[28], 1, 28, t->displayName());
    }
    return t;
}

}  // namespace dbase
