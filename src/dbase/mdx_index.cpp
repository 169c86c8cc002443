// The production index as the table layer sees it: an MdxFile kept in step with a Table.
//
// Every opener of one table file in a process shares one MdxFile (the registry below), so a change
// made through one opener is seen by the others at once. Changes made by other processes are found
// through the file's change counter: a read checks it before it uses the cached state and again
// after it (a change in between means the read is done again), and waits while a live writer has
// the file marked as being changed.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <numeric>

#include "codepage.h"
#include "error.h"
#include "index.h"
#include "keys.h"
#include "mdx.h"
#include "table.h"

namespace dbase {

namespace {

RecordSource sourceOf(const Table& table) {
    RecordSource s;
    s.count = table.recordCount();
    s.read = [&table](uint32_t recno, std::string& out) { table.readRaw(recno, out); };
    return s;
}

// One index state per table file in the process.
struct SharedIndex {
    std::unique_ptr<MdxFile> file;
    bool sync = true;
};

using FileKey = std::pair<uint64_t, uint64_t>;  // device, inode of the .DBF

std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}
std::map<FileKey, std::weak_ptr<SharedIndex>>& registry() {
    static std::map<FileKey, std::weak_ptr<SharedIndex>> r;
    return r;
}

std::shared_ptr<SharedIndex> findShared(const FileKey& key) {
    std::lock_guard<std::mutex> lock(registryMutex());
    auto it = registry().find(key);
    if (it == registry().end()) return nullptr;
    auto s = it->second.lock();
    if (!s) registry().erase(it);
    return s;
}

void registerShared(const FileKey& key, const std::shared_ptr<SharedIndex>& s) {
    std::lock_guard<std::mutex> lock(registryMutex());
    auto& r = registry();
    for (auto it = r.begin(); it != r.end();) it = it->second.expired() ? r.erase(it) : std::next(it);
    r[key] = s;
}

bool canWrite(const std::filesystem::path& p) { return ::access(p.c_str(), W_OK) == 0; }

// How long a reader waits for a live writer to finish its change before it reads the rows instead.
constexpr int kWaitRounds = 400;
constexpr useconds_t kWaitStep = 5000;

class MdxIndex final : public ProductionIndex {
public:
    MdxIndex(std::shared_ptr<SharedIndex> shared, const Table& table) : shared_(std::move(shared)), table_(&table) {}

    std::vector<TagDef> tags() const override {
        file().refresh();
        return file().tagDefs();
    }

    void checkWritable() const override { checkMaintainable(); }

    char keyType(std::string_view tag) const override {
        file().refresh();
        return file().tagInfo(tagOrThrow(tag)).keyType;
    }

    void beginChange() override { file().beginChange(); }
    void endChange() override { file().endChange(); }
    void abandonChange() override { file().abandonChange(); }

    void prepareWrite() override {
        MdxFile& f = file();
        f.refresh();
        // We hold the table's write lock: a mark now was left by a writer that died.
        if (f.markedByOther()) rebuild(*table_);
    }

    bool markedByOther() const override {
        file().refresh();
        return file().markedByOther();
    }

    void tableReplaced() override { registerShared(table_->fileId(), shared_); }

    void recordAppended(uint32_t recno, std::string_view record) override {
        checkMaintainable();
        MdxFile& f = file();
        f.beginChange();
        Bracket b{f};
        for (int t = 0; t < f.tagCount(); ++t) f.insertKey(t, f.expression(t).key(record, recno), recno);
    }

    void recordChanged(uint32_t recno, std::string_view oldRecord, std::string_view newRecord) override {
        checkMaintainable();
        MdxFile& f = file();
        bool begun = false;
        for (int t = 0; t < f.tagCount(); ++t) {
            const KeyExpression& e = f.expression(t);
            const std::string before = e.key(oldRecord, recno);
            const std::string after = e.key(newRecord, recno);
            if (before == after) continue;
            if (!begun) {
                f.beginChange();
                begun = true;
            }
            try {
                const bool removed = f.removeKey(t, before, recno);
                if (removed && f.tagInfo(t).unique) refillUnique(t, before, recno);
                f.insertKey(t, after, recno);
            } catch (...) {
                f.abandonChange();
                throw;
            }
        }
        if (begun) f.endChange();
    }

    void rebuild(const Table& table) override {
        table_ = &table;
        MdxFile& old = file();
        const auto defs = old.tagDefs();
        const auto path = old.path();
        // The new file is complete beside the old one before it replaces it; a failure leaves the old.
        auto fresh = MdxFile::create(path, table.layout(), table.languageId(), defs, sourceOf(table));
        fresh->setSyncWrites(shared_->sync);
        old.markReplaced();  // openers in other processes reopen the path
        shared_->file = std::move(fresh);
    }

    void addTag(const TagDef& tag, const Table& table) override {
        table_ = &table;
        file().addTag(tag, table.layout(), sourceOf(table));
    }

    void flush() override { file().flush(); }

    void setSyncWrites(bool sync) override {
        shared_->sync = sync;
        file().setSyncWrites(sync);
    }

    void checkTag(std::string_view tag) const override {
        read([&](MdxFile& f) {
            f.checkTag(tagOrThrow(tag));
            return 0;
        }, [&] { return 0; });
    }

    std::vector<uint32_t> orderedRecnos(std::string_view tag) const override {
        return read([&](MdxFile& f) { return f.orderedRecnos(tagOrThrow(tag), table_->recordCount()); },
                    [&] { return orderFromRows(tagOrThrow(tag)); });
    }

    SeekResult seek(std::string_view tag, const Value& key, bool partial) const override {
        const int t = tagOrThrow(tag);  // tags keep their places when the file is reloaded or rebuilt
        const MdxTagInfo& info = file().tagInfo(t);
        std::string k;
        bool prefix = false;
        switch (info.keyType) {
            case 'N':
                if (!key.isNull() && !key.isNumber()) throw Error("Index tag " + info.name + " is searched with a number");
                k = numericKeyFromDouble(key.numberOr(0));
                break;
            case 'D':
                if (!key.isNull() && !key.isDate()) throw Error("Index tag " + info.name + " is searched with a date");
                if (key.isDate()) {
                    const Date d = key.asDate();
                    k = dateKeyFromJulianDay(civilToJulianDay(d.year, d.month, d.day));
                } else {
                    k = dateKeyFromJulianDay(std::nullopt);
                }
                break;
            default: {
                if (!key.isNull() && !key.isText()) throw Error("Index tag " + info.name + " is searched with a text");
                k = utf8ToCp850(key.textOr());
                const size_t len = static_cast<size_t>(info.keyLength);
                if (k.size() > len) k.resize(len);
                if (!partial) k.resize(len, ' ');
                prefix = partial;
            }
        }
        return read(
            [&](MdxFile& f) {
                const int ti = t;
                // Record numbers are checked against the count last read, and the header only read
                // again for one past it (no file access on the common path).
                SeekResult r = f.seekKey(ti, k, prefix);
                if (r.recno > table_->knownRecordCount() && r.recno > table_->recordCount())
                    f.seekKey(ti, k, prefix, table_->recordCount());  // throws, naming the file
                if (r.recno == 0 && table_->recordCount() > 0) f.seekKey(ti, k, prefix, table_->recordCount());  // an emptied tag throws
                return r;
            },
            [&] { return seekInRows(t, k, prefix); });
    }

private:
    struct Bracket {
        MdxFile& f;
        int exceptions = std::uncaught_exceptions();
        ~Bracket() {
            if (std::uncaught_exceptions() > exceptions) {
                f.abandonChange();
                return;
            }
            try {
                f.endChange();
            } catch (...) {
                f.abandonChange();
            }
        }
    };

    MdxFile& file() const { return *shared_->file; }

    // A read of the tree, consistent with what other processes write: the file's state is brought up
    // to date first; while another process has the file marked as being changed, the read waits for
    // it (a live writer) or rebuilds it (a dead one, on a table open for writing); a read during which
    // the counter moved is done again. A writer that keeps the mark too long, or a dead writer's mark
    // on a read-only opener, is answered from the rows.
    template <class Op, class Rows>
    auto read(Op op, Rows rows) const -> decltype(op(file())) {
        for (int round = 0;; ++round) {
            MdxFile& f = file();
            f.refresh();
            if (f.markedByOther()) {
                if (table_->writerElsewhere()) {
                    if (round < kWaitRounds) {
                        ::usleep(kWaitStep);
                        continue;
                    }
                    return rows();
                }
                if (table_->isReadOnly()) return rows();
                table_->repairIndex();
                continue;
            }
            try {
                auto result = op(f);
                if (f.current()) return result;
            } catch (const Error&) {
                if (f.current() || round >= kWaitRounds) throw;  // damage, not a change under our feet
            }
        }
    }

    // Every tag's expression must be understood before a change starts (tags of other programs).
    void checkMaintainable() const {
        for (int t = 0; t < file().tagCount(); ++t) (void)file().expression(t);
    }

    int tagOrThrow(std::string_view tag) const {
        // The last tag asked for is remembered: datasets ask for the same one seek after seek.
        if (lastTagIndex_ >= 0 && tag == lastTag_ && lastTagIndex_ < file().tagCount()) return lastTagIndex_;
        const int t = file().findTag(tag);
        if (t < 0) throw Error("Index tag " + std::string(tag) + " does not exist in " + file().path().filename().string());
        lastTag_.assign(tag);
        lastTagIndex_ = t;
        return t;
    }

    // The keys of a tag computed from the rows, in tag order (for reads that cannot trust the tree).
    std::vector<std::pair<std::string, uint32_t>> keysFromRows(int t) const {
        const KeyExpression& e = file().expression(t);
        std::vector<std::pair<std::string, uint32_t>> keys;
        std::string raw;
        const uint32_t n = table_->recordCount();
        keys.reserve(n);
        for (uint32_t r = 1; r <= n; ++r) {
            table_->readRaw(r, raw);
            keys.emplace_back(e.key(raw, r), r);
        }
        std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) { return file().compareKeys(t, a.first, b.first) < 0; });
        if (file().tagInfo(t).unique)
            keys.erase(std::unique(keys.begin(), keys.end(), [&](const auto& a, const auto& b) { return file().compareKeys(t, a.first, b.first) == 0; }),
                       keys.end());
        return keys;
    }

    std::vector<uint32_t> orderFromRows(int t) const {
        std::vector<uint32_t> out;
        for (const auto& [k, r] : keysFromRows(t)) out.push_back(r);
        return out;
    }

    SeekResult seekInRows(int t, const std::string& key, bool prefix) const {
        for (const auto& [k, r] : keysFromRows(t)) {
            const std::string_view kk = prefix ? std::string_view(k).substr(0, key.size()) : std::string_view(k);
            const int c = file().compareKeys(t, kk, key);
            if (c >= 0) return {c == 0, r};
        }
        return {};
    }

    // A unique tag lost the record that held `key`: the next record with that key takes its place.
    void refillUnique(int t, const std::string& key, uint32_t leaving) {
        const KeyExpression& e = file().expression(t);
        std::string raw;
        const uint32_t n = table_->recordCount();
        for (uint32_t r = 1; r <= n; ++r) {
            if (r == leaving) continue;
            table_->readRaw(r, raw);
            if (file().compareKeys(t, e.key(raw, r), key) == 0) {
                file().insertKey(t, key, r);
                return;
            }
        }
    }

    std::shared_ptr<SharedIndex> shared_;
    const Table* table_;
    mutable std::string lastTag_;
    mutable int lastTagIndex_ = -1;
};

}  // namespace

std::unique_ptr<ProductionIndex> openProductionIndex(const std::filesystem::path& mdxPath, const Table& table) {
    const FileKey key = table.fileId();
    if (auto shared = findShared(key)) return std::make_unique<MdxIndex>(std::move(shared), table);
    std::error_code ec;
    if (!std::filesystem::exists(mdxPath, ec)) throw Error(missingIndexMessage(mdxPath));
    auto shared = std::make_shared<SharedIndex>();
    shared->file = MdxFile::open(mdxPath, table.layout(), canWrite(mdxPath));
    registerShared(key, shared);
    // A file marked as being changed is dealt with by the table (rebuilt under its write lock when
    // no live writer holds it).
    return std::make_unique<MdxIndex>(std::move(shared), table);
}

std::unique_ptr<ProductionIndex> createProductionIndex(const std::filesystem::path& mdxPath, const Table& table,
                                                       const std::vector<TagDef>& tags) {
    auto shared = std::make_shared<SharedIndex>();
    shared->file = MdxFile::create(mdxPath, table.layout(), table.languageId(), tags, sourceOf(table));
    registerShared(table.fileId(), shared);
    return std::make_unique<MdxIndex>(std::move(shared), table);
}

}  // namespace dbase
