// The production index as the table layer sees it: an MdxFile kept in step with a Table.
#include <cstring>
#include <exception>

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

class MdxIndex final : public ProductionIndex {
public:
    MdxIndex(std::unique_ptr<MdxFile> file, const Table& table) : file_(std::move(file)), table_(&table) {}

    std::vector<TagDef> tags() const override { return file_->tagDefs(); }

    void checkWritable() const override { checkMaintainable(); }

    char keyType(std::string_view tag) const override { return file_->tagInfo(tagOrThrow(tag)).keyType; }

    void recordAppended(uint32_t recno, std::string_view record) override {
        checkMaintainable();
        file_->beginChange();
        Bracket b{*file_};
        for (int t = 0; t < file_->tagCount(); ++t) file_->insertKey(t, file_->expression(t).key(record, recno), recno);
    }

    void recordChanged(uint32_t recno, std::string_view oldRecord, std::string_view newRecord) override {
        checkMaintainable();
        bool begun = false;
        for (int t = 0; t < file_->tagCount(); ++t) {
            const KeyExpression& e = file_->expression(t);
            const std::string before = e.key(oldRecord, recno);
            const std::string after = e.key(newRecord, recno);
            if (before == after) continue;
            if (!begun) {
                file_->beginChange();
                begun = true;
            }
            try {
                const bool removed = file_->removeKey(t, before, recno);
                if (removed && file_->tagInfo(t).unique) refillUnique(t, before, recno);
                file_->insertKey(t, after, recno);
            } catch (...) {
                file_->abandonChange();
                throw;
            }
        }
        if (begun) file_->endChange();
    }

    void rebuild(const Table& table) override {
        table_ = &table;
        const auto defs = file_->tagDefs();
        const auto path = file_->path();
        const uint8_t ldid = table.languageId();
        file_.reset();  // closes the old file; the new one replaces it by rename
        file_ = MdxFile::create(path, table.layout(), ldid, defs, sourceOf(table));
        file_->setSyncWrites(sync_);
    }

    void addTag(const TagDef& tag, const Table& table) override {
        table_ = &table;
        file_->addTag(tag, table.layout(), sourceOf(table));
    }

    void flush() override { file_->flush(); }

    void setSyncWrites(bool sync) override {
        sync_ = sync;
        file_->setSyncWrites(sync);
    }

    std::vector<uint32_t> orderedRecnos(std::string_view tag) const override { return file_->orderedRecnos(tagOrThrow(tag)); }

    SeekResult seek(std::string_view tag, const Value& key, bool partial) const override {
        const int t = tagOrThrow(tag);
        const MdxTagInfo& info = file_->tagInfo(t);
        std::string k;
        switch (info.keyType) {
            case 'N':
                if (!key.isNull() && !key.isNumber()) throw Error("Index tag " + info.name + " is searched with a number");
                k = numericKeyFromDouble(key.numberOr(0));
                return file_->seekKey(t, k, false);
            case 'D':
                if (!key.isNull() && !key.isDate()) throw Error("Index tag " + info.name + " is searched with a date");
                if (key.isDate()) {
                    const Date d = key.asDate();
                    k = dateKeyFromJulianDay(civilToJulianDay(d.year, d.month, d.day));
                } else {
                    k = dateKeyFromJulianDay(std::nullopt);
                }
                return file_->seekKey(t, k, false);
            default: {
                if (!key.isNull() && !key.isText()) throw Error("Index tag " + info.name + " is searched with a text");
                k = utf8ToCp850(key.textOr());
                const size_t len = static_cast<size_t>(info.keyLength);
                if (k.size() > len) k.resize(len);
                if (!partial) k.resize(len, ' ');
                return file_->seekKey(t, k, partial);
            }
        }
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

    // Every tag's expression must be understood before a change starts (tags of other programs).
    void checkMaintainable() const {
        for (int t = 0; t < file_->tagCount(); ++t) (void)file_->expression(t);
    }

    int tagOrThrow(std::string_view tag) const {
        const int t = file_->findTag(tag);
        if (t < 0) throw Error("Index tag " + std::string(tag) + " does not exist in " + file_->path().filename().string());
        return t;
    }

    // A unique tag lost the record that held `key`: the next record with that key takes its place.
    void refillUnique(int t, const std::string& key, uint32_t leaving) {
        const KeyExpression& e = file_->expression(t);
        std::string raw;
        const uint32_t n = table_->recordCount();
        for (uint32_t r = 1; r <= n; ++r) {
            if (r == leaving) continue;
            table_->readRaw(r, raw);
            if (file_->compareKeys(t, e.key(raw, r), key) == 0) {
                file_->insertKey(t, key, r);
                return;
            }
        }
    }

    std::unique_ptr<MdxFile> file_;
    const Table* table_;
    bool sync_ = true;
};

}  // namespace

std::unique_ptr<ProductionIndex> openProductionIndex(const std::filesystem::path& mdxPath, const Table& table) {
    std::error_code ec;
    if (!std::filesystem::exists(mdxPath, ec)) throw Error(missingIndexMessage(mdxPath));
    auto file = MdxFile::open(mdxPath, table.layout(), !table.isReadOnly());
    if (file->wasStale()) {
        // Left mid-change by a crash: rebuilt from the table with the tags it lists.
        const auto defs = file->tagDefs();
        file.reset();
        file = MdxFile::create(mdxPath, table.layout(), table.languageId(), defs, sourceOf(table));
        if (table.isReadOnly()) {
            file.reset();
            file = MdxFile::open(mdxPath, table.layout(), false);
        }
    }
    return std::make_unique<MdxIndex>(std::move(file), table);
}

std::unique_ptr<ProductionIndex> createProductionIndex(const std::filesystem::path& mdxPath, const Table& table,
                                                       const std::vector<TagDef>& tags) {
    auto file = MdxFile::create(mdxPath, table.layout(), table.languageId(), tags, sourceOf(table));
    return std::make_unique<MdxIndex>(std::move(file), table);
}

}  // namespace dbase
