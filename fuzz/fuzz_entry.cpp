/*
 * Fuzz targets for the dBase engine and the program's file readers: each target writes its input
 * into a file of a private temporary folder, or parses it directly, opens it with the code under
 * test and checks what comes back. An engine Error or Refusal only ends the input, so guarded
 * returns 0; a broken rule is thrown as a Finding, which escapes guarded to the caller. Fixed
 * companion files (a memo table, an indexed table, a player file) are built once per process
 * through function-local statics and written beside each input. targets() names the seven targets
 * and seeds() builds their starting inputs from the same templates.
 */
#include "fuzz_entry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <unistd.h>

#include "dbase/dataset.h"
#include "dbase/error.h"
#include "dbase/index.h"
#include "dbase/keyexpr.h"
#include "dbase/layouts.h"
#include "dbase/table.h"
#include "shell/club_record.h"
#include "shell/demo_data.h"
#include "shell/text_files.h"
#include "shell/text_procs.h"
#include "verification/elo_file_builder.h"
#include "verification/results_file_verifier.h"

namespace fs = std::filesystem;
using namespace dbase;

namespace fuzzing {

namespace {

// ---------------------------------------------------------------------------------------------
// Files

std::string readFile(const fs::path& p) {
    // A file that cannot be opened reads as an empty string, since the iterator over an unopened
    // stream is at its end at once.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Failure is only checked after the write, from the stream's state; the runtime_error thrown
    // is not one of the types guarded absorbs.
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

// A private folder for the inputs' files, removed when the process ends normally.
class WorkDir {
public:
    WorkDir() {
        // mkdtemp replaces the X's in place, which needs the string's writable buffer; without a
        // folder no target can run, so failure aborts.
        std::string tmpl = (fs::temp_directory_path() / "gambetto-fuzz-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        path_ = tmpl;
    }
    ~WorkDir() {
        // The error_code form keeps the destructor from throwing when removal fails.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

const fs::path& work() {
    // Created on the first call and shared by every target.
    static WorkDir dir;
    return dir.path();
}

// A fresh sub-folder of the work folder (emptied on every call).
fs::path freshDir(const std::string& name) {
    const fs::path d = work() / name;
    std::error_code ec;
    // Removing before recreating keeps files of an earlier call out of the new folder.
    fs::remove_all(d, ec);
    fs::create_directories(d);
    return d;
}

// Finding is neither a dbase::Error nor a Refusal, so it passes through guarded and reaches the
// caller.
[[noreturn]] void finding(const std::string& what) { throw Finding(what); }

// Strict UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool strictUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<uint8_t>(s[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        int len;
        uint32_t cp, min;
        // The lead byte fixes the length and the smallest code point that length may encode: C3 A9
        // gives cp = (0x03 << 6) | 0x29 = 0xE9, at least 0x80, accepted, while C0 80 decodes to 0,
        // below 0x80, and is refused as overlong. Continuation bytes 80..BF and F8..FF as lead
        // bytes fall to the last branch.
        if ((b & 0xE0) == 0xC0) len = 2, cp = b & 0x1F, min = 0x80;
        else if ((b & 0xF0) == 0xE0) len = 3, cp = b & 0x0F, min = 0x800;
        else if ((b & 0xF8) == 0xF0) len = 4, cp = b & 0x07, min = 0x10000;
        else return false;
        // A sequence cut off by the end of the string is refused.
        if (i + static_cast<size_t>(len) > s.size()) return false;
        for (int k = 1; k < len; ++k) {
            const auto c = static_cast<uint8_t>(s[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += static_cast<size_t>(len);
    }
    return true;
}

size_t codePoints(std::string_view s) {
    // Counts the bytes that are not continuation bytes (10xxxxxx), which equals the code point
    // count on valid UTF-8: the two bytes C3 A9 count as one.
    size_t n = 0;
    for (char c : s)
        if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) ++n;
    return n;
}

void checkText(const std::string& what, const std::string& text) {
    if (!strictUtf8(text)) finding(what + " is not valid UTF-8");
}

// Runs `body`: 1 when it read the input through, 0 when one of the engine's errors ended it.
template <typename F>
int guarded(F&& body) {
    // Only the engine's two error types are absorbed; a Finding or any other exception propagates.
    try {
        body();
        return 1;
    } catch (const dbase::Error&) {
    } catch (const dbase::Refusal&) {
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Reading a whole table

// Reads every row of an open table and checks what the engine hands out: a row of the table's
// length, values of their field's kind (valid dates, UTF-8 texts), memos no longer than their file
// could hold.
void readRows(const Table& t, uint64_t memoFileSize) {
    const uint32_t n = t.recordCount();
    const Layout& layout = t.layout();
    for (uint32_t i = 1; i <= n; ++i) {
        // Declared outside the try so the checks below can use the row read inside it.
        Record r;
        try {
            r = t.read(i);
        } catch (const dbase::Error&) {
            continue;  // a row the file does not hold is refused; the next ones are tried too
        }
        // The raw row must be exactly the layout's record length whatever bytes the file held.
        if (r.raw().size() != static_cast<size_t>(layout.recordLength))
            finding("row " + std::to_string(i) + " read with " + std::to_string(r.raw().size()) + " bytes instead of " +
                    std::to_string(layout.recordLength));
        for (size_t f = 0; f < layout.fields.size(); ++f) {
            const FieldDef& def = layout.fields[f];
            const Value v = r.get(static_cast<int>(f));
            const std::string where = "row " + std::to_string(i) + " field " + def.name;
            switch (v.kind()) {
                case Value::Kind::Null: break;
                case Value::Kind::Text:
                    if (def.type != FieldType::Character && def.type != FieldType::Memo) finding(where + ": a text in a non-text field");
                    checkText(where, v.asText());
                    // The bound allows three bytes of text per byte of memo file, plus three: with
                    // an empty memo file, any memo text over 3 bytes is reported.
                    if (def.type == FieldType::Memo && v.asText().size() > 3 * memoFileSize + 3)
                        finding(where + ": a memo longer than its file");
                    break;
                case Value::Kind::Number:
                    if (!def.isNumeric()) finding(where + ": a number in a non-numeric field");
                    break;
                case Value::Kind::Date:
                    if (def.type != FieldType::Date) finding(where + ": a date in a non-date field");
                    if (!v.asDate().valid()) finding(where + ": an invalid date " + v.asDate().toIso());
                    break;
                case Value::Kind::Logical:
                    if (def.type != FieldType::Logical) finding(where + ": a logical in a non-logical field");
                    break;
            }
            // The display form is checked for every kind, Null included.
            checkText(where + " (display)", v.toDisplay());
        }
        if (t.isDeleted(i) != r.deleted()) finding("row " + std::to_string(i) + ": deletion flag read two ways");
    }
    // Warnings these reads left on the table are dropped.
    t.warnings().clear();
}

// With GAMBETTO_FUZZ_INDEX_MEMORY_ONLY set, a listing that breaks the rules (a record outside the
// table, a record twice) does not stop the input, so that a run can look for memory faults past
// listing faults already known; the replay test always checks the rules.
bool listingRules() {
    // Read once, on the first call; a later change to the environment has no effect.
    static const bool on = std::getenv("GAMBETTO_FUZZ_INDEX_MEMORY_ONLY") == nullptr;
    return on;
}

// Walks a dataset in the given order (a tag, or "" for the physical order): every row it stops on
// lies in the table, and the walk ends.
void walkDataset(const std::shared_ptr<Table>& t, const std::string& tag) {
    Dataset ds(t);
    ds.setTag(tag);
    const uint32_t n = t->recordCount();
    uint64_t steps = 0;
    for (bool ok = ds.first(); ok; ok = ds.next()) {
        // Only the range check is gated by listingRules; the step limit below always applies.
        if ((ds.recNo() < 1 || ds.recNo() > n) && listingRules())
            finding("order '" + tag + "' stops on record " + std::to_string(ds.recNo()) + " of " + std::to_string(n));
        // A walk may take at most 2n + 2 steps: with 80 rows, the 163rd step is reported as a walk
        // that does not end.
        if (++steps > 2ull * n + 2) finding("order '" + tag + "' does not end");
    }
}

// ---------------------------------------------------------------------------------------------
// Fixed tables the targets read beside the fuzzed file

struct Files {
    // File contents held in memory; a member stays empty where the template has no such file.
    std::string dbf, dbt, mdx;
};

// Rows of the memo template: every memo shape the writer makes (none, empty, short, on several
// blocks, accented), then rows whose pointers are patched to odd places.
const std::vector<std::string>& memoTexts() {
    static const std::vector<std::string> texts = {
        "", "court", "Tournoi d'été à Liège — ronde 5", std::string(700, 'x'), std::string(1500, 'y') + "fin", "\xC3\xA9\xC3\xA8\xC3\xA0",
    };
    return texts;
}

Files makeMemoTemplate() {
    const fs::path d = freshDir("memo-template");
    CreateOptions co;
    // Blocks of 512 bytes, the step the dBase III seed conversion in seeds() walks by.
    co.memoBlockSize = 512;
    co.syncWrites = false;
    {
        auto t = Table::create(d / "M.DBF", {FieldDef::character("NOM", 10), FieldDef::memo("NOTE"), FieldDef::memo("AUTRE")}, {}, co);
        const auto& texts = memoTexts();
        // Six text rows then four rows for patching, ten in all. Row 0's empty text leaves NOTE
        // unset, while AUTRE always gets a text ending in "!" (row 0 takes texts[2]).
        for (size_t i = 0; i < texts.size() + 4; ++i) {
            Record r = t->newRecord();
            r.set("NOM", Value::text("R" + std::to_string(i)));
            if (i < texts.size()) {
                if (!texts[i].empty()) r.set("NOTE", Value::text(texts[i]));
                r.set("AUTRE", Value::text(texts[(i + 2) % texts.size()] + "!"));
            } else {
                // These rows need a memo pointer in NOTE for the patch below to overwrite.
                r.set("NOTE", Value::text("patched"));
            }
            t->append(r);
        }
        t->flush();
    }
    Files f{readFile(d / "M.DBF"), readFile(d / "M.DBT"), {}};
    // The last four rows point past the end, at block 0, at the largest block number and at garbage.
    const Layout layout({FieldDef::character("NOM", 10), FieldDef::memo("NOTE"), FieldDef::memo("AUTRE")});
    // Bytes 8 and 9 of the table header, read as a little-endian 16-bit number, give where the
    // rows start.
    const size_t header = static_cast<uint8_t>(f.dbf[8]) | static_cast<size_t>(static_cast<uint8_t>(f.dbf[9])) << 8;
    // Each pointer is exactly 10 characters, the width of the memo field, so replace keeps the
    // file length.
    const char* pointers[] = {"      9999", "         0", "4294967295", "  12x4    "};
    const size_t first = memoTexts().size();
    for (size_t k = 0; k < 4; ++k) {
        // The patched rows are 0-based rows 6 to 9, right after the text rows; offsets[1] places
        // NOTE within a row.
        const size_t at = header + (first + k) * static_cast<size_t>(layout.recordLength) + static_cast<size_t>(layout.offsets[1]);
        f.dbf.replace(at, 10, pointers[k]);
    }
    return f;
}

const Files& memoTemplate() {
    // Built once per process, on first use.
    static const Files f = makeMemoTemplate();
    return f;
}

std::vector<FieldDef> indexFields() {
    return {FieldDef::character("NOM", 20), FieldDef::numeric("ELO", 4), FieldDef::date("NE"), FieldDef::logical("ACTIF"),
            FieldDef::numeric("NUM", 6, 1)};
}

std::vector<TagDef> indexTags() {
    // Six tags: a character, a numeric and a date field alone, a compound expression, the numeric
    // field with one decimal, and the record number.
    return {{"NOM", "NOM"},
            {"ELO", "ELO", true},
            {"NE", "NE"},
            {"CLE", "UPPER(LEFT(NOM,8))+DTOS(NE)"},
            {"NUMU", "NUM", false, true},
            {"RECNO", "RecNo()"}};
}

constexpr uint32_t kIndexRows = 80;

// The index template: 80 rows appended one by one (the incremental tree) and, with `rebuilt`, the
// same rows with the index rebuilt in bulk.
Files makeIndexTemplate(bool rebuilt) {
    // Each variant gets its own folder, so building one does not wipe the other.
    const fs::path d = freshDir(rebuilt ? "index-template-b" : "index-template-a");
    CreateOptions co;
    co.syncWrites = false;
    {
        auto t = Table::create(d / "I.DBF", indexFields(), indexTags(), co);
        static const char* names[] = {"Dupont", "Martin", "Élise", "Janssens", "Peeters", "Öztürk", "Van den Berg", "De Smet"};
        for (uint32_t i = 0; i < kIndexRows; ++i) {
            Record r = t->newRecord();
            // Names step through (i * 5) % 8, so rows 0, 1 and 2 get Dupont 0, Öztürk 1 and Élise
            // 2.
            r.set("NOM", Value::text(std::string(names[(i * 5) % 8]) + " " + std::to_string(i % 13)));
            // ELO is left empty on rows 4, 13, 22, ... and NE on rows 3, 14, 25, ..., so those
            // tags meet empty fields.
            if (i % 9 != 4) r.set("ELO", Value::number(1000 + (i * 397) % 1500));
            if (i % 11 != 3) r.set("NE", Value::date(Date{1950, 1, 1}.addDays(static_cast<int64_t>(i) * 211)));
            r.set("ACTIF", Value::logical(i % 2 == 0));
            r.set("NUM", Value::number((i % 17) * 1.5));
            t->append(r);
            // Record numbers are 1-based, hence i + 1: rows i = 6, 13, ..., 76 make 11 deleted
            // records, marked between the appends.
            if (i % 7 == 6) t->setDeleted(i + 1, true);
        }
        if (rebuilt) t->rebuildIndex();
        t->flush();
    }
    // The indexed table has no memo field, so dbt stays empty.
    return {readFile(d / "I.DBF"), {}, readFile(d / "I.MDX")};
}

const Files& indexTemplate() {
    // Only the incremental variant is cached; seeds() builds the rebuilt one each time it is
    // asked.
    static const Files f = makeIndexTemplate(false);
    return f;
}

// The key expression layout: the games register's fields that its tags read, and one of each kind.
const Layout& keyLayout() {
    static const Layout l({FieldDef::date("DATE"), FieldDef::character("TOURNOI", 10), FieldDef::character("NOM", 20),
                           FieldDef::numeric("ELO", 4), FieldDef::numeric("DIVISION", 2), FieldDef::character("SERIE", 1),
                           FieldDef::numeric("RONDE", 2), FieldDef::numeric("TABLEAU", 2), FieldDef::numeric("NUM", 8, 2),
                           FieldDef::floating("F", 12, 3), FieldDef::logical("ACTIF"), FieldDef::memo("NOTE")});
    return l;
}

// A row of the key layout from field texts (blank-padded, cut to the field).
std::string keyRow(const std::vector<std::string>& values) {
    const Layout& l = keyLayout();
    // Starts as a wholly blank row; fields given no value stay blank.
    std::string row(static_cast<size_t>(l.recordLength), ' ');
    for (size_t f = 0; f < values.size() && f < l.fields.size(); ++f) {
        const size_t w = static_cast<size_t>(l.fields[f].width);
        // Each value is left-aligned: padded with w blanks, then cut to w, so "A" fills SERIE
        // (width 1) and "DUPONT Jean" becomes 11 characters and 9 blanks in NOM (width 20).
        row.replace(static_cast<size_t>(l.offsets[f]), w, (values[f] + std::string(w, ' ')).substr(0, w));
    }
    return row;
}

const std::vector<std::string>& fixedKeyRows() {
    // Row 0 is all blank and the seeds skip it; rows 1 to 4 carry typical, extreme and malformed
    // field texts, such as the date 20240230 and numbers written as nan or 1e999.
    static const std::vector<std::string> rows = {
        keyRow({}),
        keyRow({"20240315", "CC2024", "DUPONT Jean", "1850", " 1", "A", " 5", "12", "  123.45", "      -1.5e3", "T", "        12"}),
        keyRow({"00010101", "\x82t\x82", "\x99zt\x81rk", "-999", "-9", "z", "99", "-9", "-99999.9", "  9999999999", "F"}),
        keyRow({"99991231", "", "", "9999", "99", "", "-9", "99", "99999.99", "1e308", "?"}),
        keyRow({"20240230", "x", "y", "abcd", "..", " ", "1-", "+1", "1e999   ", "nan", "Y"}),
    };
    return rows;
}

struct VerifierRoot {
    // dir is declared first so it exists before verifier is built from its path; the player file
    // is created in the constructor body, after both.
    WorkDir dir;
    verification::ResultsFileVerifier verifier{dir.path()};
    VerifierRoot() { verification::testing::createPlayerFile(dir.path()); }
};

const VerifierRoot& verifierRoot() {
    // One verifier and player folder serve every input of the results target.
    static const VerifierRoot r;
    return r;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Targets

int fuzzTable(const uint8_t* data, size_t size) {
    // The same folder is reused across inputs; each input overwrites T.DBF and T.DBT.
    const fs::path d = work() / "table";
    fs::create_directories(d);
    writeFile(d / "T.DBF", std::string_view(reinterpret_cast<const char*>(data), size));
    // The memo file is the template's, so memo fields of a fuzzed row have a memo file to read.
    writeFile(d / "T.DBT", memoTemplate().dbt);
    std::error_code ec;
    // An index left by an earlier input is removed; the table is opened without one anyway.
    fs::remove(d / "T.MDX", ec);
    return guarded([&] {
        OpenOptions o;
        o.readOnly = true;
        o.openIndex = false;
        std::shared_ptr<Table> t = Table::open(d / "T.DBF", o);
        readRows(*t, memoTemplate().dbt.size());
        walkDataset(t, "");
    });
}

int fuzzMemo(const uint8_t* data, size_t size) {
    const fs::path d = work() / "memo";
    fs::create_directories(d);
    std::string dbf = memoTemplate().dbf;
    // The input's first byte picks the table version: an odd byte turns byte 0 of the table into
    // 0x83, and the remaining bytes form the memo file; the seeds prepend 0 or 1 to match.
    if (size > 0 && (data[0] & 1)) dbf[0] = '\x83';
    writeFile(d / "M.DBF", dbf);
    const std::string_view dbt = size > 0 ? std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1) : std::string_view();
    writeFile(d / "M.DBT", dbt);
    return guarded([&] {
        OpenOptions o;
        o.readOnly = true;
        auto t = Table::open(d / "M.DBF", o);
        // Rows are read first with the written memo file's size as bound, then each memo is read
        // on its own.
        readRows(*t, dbt.size());
        for (uint32_t i = 1; i <= t->recordCount(); ++i) {
            // Fields 1 and 2 are NOTE and AUTRE in the template layout.
            for (int f : {1, 2}) {
                auto m = t->readMemo(i, f);
                if (m) {
                    checkText("memo of row " + std::to_string(i), *m);
                    if (m->size() > 3 * dbt.size() + 3) finding("memo of row " + std::to_string(i) + " longer than its file");
                }
            }
        }
    });
}

int fuzzIndex(const uint8_t* data, size_t size) {
    const fs::path d = work() / "index";
    fs::create_directories(d);
    writeFile(d / "I.DBF", indexTemplate().dbf);
    // The table is always the incremental template; only the index file comes from the input.
    writeFile(d / "I.MDX", std::string_view(reinterpret_cast<const char*>(data), size));
    return guarded([&] {
        // Opened with default options; the check below requires an index to come with the table.
        std::shared_ptr<Table> t = Table::open(d / "I.DBF");
        ProductionIndex* index = t->index();
        if (!index) finding("the table announces an index but opened without one");
        const uint32_t n = t->recordCount();
        for (const TagDef& tag : t->tags()) {
            const std::vector<uint32_t> recnos = index->orderedRecnos(tag.name);
            // Sized n + 1 for 1-based record numbers; the range finding just before the lookup
            // keeps r within it.
            std::vector<bool> seen(n + 1, false);
            for (uint32_t r : recnos) {
                // In memory-only mode the whole listing check is skipped, the seen lookup
                // included, since an out-of-range r would then index past the vector.
                if (!listingRules()) continue;
                if (r < 1 || r > n)
                    finding("tag " + tag.name + " lists record " + std::to_string(r) + " of a table of " + std::to_string(n));
                if (seen[r]) finding("tag " + tag.name + " lists record " + std::to_string(r) + " twice");
                seen[r] = true;
            }
            // The probe keys follow the tag's key type: numbers and dates at usual and extreme
            // values, otherwise texts, among them an empty one and 300 bytes of 0xFF.
            const char type = index->keyType(tag.name);
            std::vector<Value> keys;
            if (type == 'N') keys = {Value::number(1500), Value::number(-1), Value::number(1e300)};
            else if (type == 'D') keys = {Value::date({1970, 6, 1}), Value::date({1, 1, 1}), Value::date({9999, 12, 31})};
            else keys = {Value::text("Dupont 1"), Value::text("D"), Value::text(""), Value::text(std::string(300, '\xFF'))};
            for (const Value& k : keys) {
                // Each key is sought both as an exact and as a partial match.
                for (bool partial : {false, true}) {
                    const SeekResult s = index->seek(tag.name, k, partial);
                    // Only a record number above n is reported.
                    if (s.recno > n && listingRules()) finding("a seek on tag " + tag.name + " gives record " + std::to_string(s.recno));
                }
            }
            walkDataset(t, tag.name);
        }
    });
}

int fuzzKeyExpression(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    // Up to the first line feed is the expression, the rest one raw row: "DATE+30\n20240315"
    // parses DATE+30 against a row whose DATE field reads 20240315. Without a line feed the whole
    // input is the expression and the row is blank.
    const size_t lf = in.find('\n');
    const std::string_view text = in.substr(0, lf);
    std::string row = lf == std::string_view::npos ? std::string() : std::string(in.substr(lf + 1));
    const Layout& layout = keyLayout();
    // Padded with blanks or cut to the layout's record length, so key() always gets a full row.
    row.resize(static_cast<size_t>(layout.recordLength), ' ');
    return guarded([&] {
        const KeyExpression e = KeyExpression::parse(text, layout);
        const char type = e.type();
        if (std::string_view("CNDL").find(type) == std::string_view::npos) finding(std::string("result type ") + type);
        const int len = e.keyLength();
        // Character keys must be 1 to 100 bytes long.
        if (type == 'C' && (len < 1 || len > 100)) finding("character key of length " + std::to_string(len));
        // Only an index past the last field is reported; negative values pass.
        if (e.bareField() >= static_cast<int>(layout.fields.size())) finding("bare field out of the layout");
        for (int f : e.fieldsUsed())
            if (f < 0 || f >= static_cast<int>(layout.fields.size())) finding("a used field out of the layout");
        // Every key must have exactly keyLength bytes, for the fuzzed row and for each fixed row
        // at record 7 and at the largest 32-bit record number.
        auto check = [&](const std::string& r, uint32_t recno) {
            const std::string k = e.key(r, recno);
            if (k.size() != static_cast<size_t>(len))
                finding("key of " + std::to_string(k.size()) + " bytes for a key length of " + std::to_string(len));
        };
        check(row, 1);
        for (const auto& r : fixedKeyRows()) {
            check(r, 7);
            check(r, 0xFFFFFFFFu);
        }
    });
}

int fuzzResultsFile(const uint8_t* data, size_t size) {
    const VerifierRoot& root = verifierRoot();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    verification::VerifyOptions o;
    // A fixed date and time keep one input's verification repeatable; the input's size parity
    // picks language 0 or 1.
    o.today = verification::testing::kToday;
    o.time = "12:00";
    o.language = static_cast<int>(size % 2);
    return guarded([&] {
        const verification::VerifyResult r = root.verifier.verify(bytes, "RESULT.TXT", o);
        // A refusal must carry a non-empty, valid UTF-8 message and ends the checks for that
        // input.
        if (r.refused) {
            if (r.refusal.empty()) finding("a refusal without a message");
            checkText("the refusal", r.refusal);
            return;
        }
        for (const auto& l : r.screen) checkText("a screen line", l);
        for (const auto& l : r.report) checkText("a report line", l);
        if (r.wins < 0 || r.draws < 0 || r.losses < 0) finding("a negative count of results");
    });
}

int fuzzClubInf(const uint8_t* data, size_t size) {
    const fs::path d = work() / "club" / "DATAS";
    fs::create_directories(d);
    const fs::path file = d / "Club.inf";
    // The input is the whole club file, under DATAS of its own folder.
    writeFile(file, std::string_view(reinterpret_cast<const char*>(data), size));
    return guarded([&] {
        const std::optional<shell::ClubRecord> c = shell::readClubFile(file);
        // finding does not return, so c is only dereferenced when the file was read.
        if (!c) finding("an existing club file read as missing");
        for (const std::string* s : {&c->abbreviation, &c->designation, &c->address, &c->town, &c->telephone, &c->dtName,
                                     &c->dtAddress, &c->dtTown, &c->dtTelephone, &c->dtEmail}) {
            checkText("a club file text", *s);
            if (s->find('\n') != std::string::npos) finding("a club file text holds a line feed");
        }
        // What the program writes back reads as the same numbers.
        shell::writeClubFile(file, *c);
        const std::optional<shell::ClubRecord> again = shell::readClubFile(file);
        if (!again) finding("the club file written back reads as missing");
        if (again->number != c->number || again->postalCode != c->postalCode || again->dtPostalCode != c->dtPostalCode ||
            again->language != c->language)
            finding("the club file written back reads with other numbers");
    });
}

int fuzzClubDirectory(const uint8_t* data, size_t size) {
    const fs::path root = work() / "directory";
    // The input becomes VERU/p_clubs.csv under its own root.
    fs::create_directories(root / "VERU");
    const fs::path file = root / "VERU" / "p_clubs.csv";
    writeFile(file, std::string_view(reinterpret_cast<const char*>(data), size));
    return guarded([&] {
        const auto lines = shell::readTextLines(file);
        if (!lines) finding("the directory cannot be read");
        std::string club = "601";
        for (const auto& line : *lines) {
            checkText("a directory line", line);
            const auto cols = shell::splitClubDirectoryLine(line);
            // The club looked up starts as 601 and takes the first column of the first line that
            // has columns; a first column of 601 leaves it open to the next line.
            if (club == "601" && !cols.empty()) club = cols[0];
            for (const auto& c : cols) {
                checkText("a directory column", c);
                if (codePoints(c) > 250) finding("a directory column longer than any column width");
            }
        }
        // Both fields start as a non-empty text, so the checks below see whatever
        // LoadClubDirectory leaves in them.
        shell::ClubDirectoryEntry entry{"untouched", "untouched"};
        if (!shell::LoadClubDirectory(root, club, entry)) finding("the directory was not read");
        checkText("the club title", entry.title);
        checkText("the club address", entry.address);
    });
}

const std::vector<Target>& targets() {
    // These names are the ones seeds() tests for.
    static const std::vector<Target> t = {
        {"table", fuzzTable},     {"memo", fuzzMemo},       {"index", fuzzIndex},           {"keyexpr", fuzzKeyExpression},
        {"results", fuzzResultsFile}, {"clubinf", fuzzClubInf}, {"pclubs", fuzzClubDirectory},
    };
    return t;
}

// ---------------------------------------------------------------------------------------------
// Seeds

namespace {

// A few rows of a system table, with values of every kind the layout holds.
std::string tableSeed(const TableLayout& layout, const std::string& name) {
    const fs::path d = freshDir("seed-table");
    CreateOptions co;
    co.syncWrites = false;
    OpenOptions oo{OpenMode::Exclusive, false};
    {
        auto t = Table::create(d / name, layout.fields, {}, co, oo);
        // Three rows per seed: character fields get "Tournoi 0", an accented name and "Tournoi 2";
        // numbers are 1, 2 and -1, each plus 0.5 when the field has decimals; dates are 2024-03-01
        // and 2024-04-10, the third left empty; logicals are true on the first row only.
        for (int i = 0; i < 3; ++i) {
            Record r = t->newRecord();
            for (size_t f = 0; f < layout.fields.size(); ++f) {
                const FieldDef& def = layout.fields[f];
                const int fi = static_cast<int>(f);
                switch (def.type) {
                    case FieldType::Character:
                        r.set(fi, Value::text(i == 1 ? "Élise Öztürk-Dupont" : "Tournoi " + std::to_string(i)));
                        break;
                    case FieldType::Numeric:
                    case FieldType::Float: {
                        double v = i == 2 ? -1 : 1 + i;
                        if (def.decimals > 0) v += 0.5;
                        r.set(fi, Value::number(v));
                        break;
                    }
                    case FieldType::Date:
                        if (i != 2) r.set(fi, Value::date(Date{2024, 3, 1}.addDays(i * 40)));
                        break;
                    case FieldType::Logical: r.set(fi, Value::logical(i == 0)); break;
                    case FieldType::Memo: r.set(fi, Value::text("Note " + std::to_string(i))); break;
                }
            }
            t->append(r);
        }
        // Record 2, the row with the accented name, is marked deleted.
        t->setDeleted(2, true);
        t->flush();
    }
    return readFile(d / name);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> seeds(const std::string& target) {
    std::vector<std::pair<std::string, std::string>> out;
    if (target == "table") {
        out.emplace_back("seed-tournois", tableSeed(layouts::tournaments(), "TOURNOIS.DBF"));
        out.emplace_back("seed-part24l", tableSeed(layouts::games(), "PART24L.DBF"));
        out.emplace_back("seed-jrclub", tableSeed(layouts::clubPlayers(), "JRCLUB.DBF"));
        out.emplace_back("seed-player", tableSeed(layouts::federationPlayers(), "PLAYER.DBF"));
        out.emplace_back("seed-perform", tableSeed(layouts::performance(), "PERFORM.DBF"));
        out.emplace_back("seed-memo-template", memoTemplate().dbf);
    } else if (target == "memo") {
        const std::string& dbt = memoTemplate().dbt;
        // A first byte of 0 keeps the table's version byte in fuzzMemo, and the rest is the memo
        // template unchanged.
        out.emplace_back("seed-dbase4", std::string(1, '\0') + dbt);
        // The same memos as a dBase III file: each run's text ended by 1A 1A in place of the
        // dBase IV block header, and the version byte of the header set to 3.
        std::string old = dbt;
        // Block 0 is the memo file's header, so the walk starts at block 1 and only rewrites
        // blocks that open with a block header.
        for (size_t at = 512; at + 8 <= old.size(); at += 512) {
            if (old.compare(at, 4, "\xFF\xFF\x08\x00", 4) != 0) continue;
            // The length sits in bytes 4 to 6, little-endian, and counts the 8-byte block header,
            // hence len - 8 bytes of text.
            const uint32_t len = static_cast<uint8_t>(old[at + 4]) | static_cast<uint32_t>(static_cast<uint8_t>(old[at + 5])) << 8 |
                                 static_cast<uint32_t>(static_cast<uint8_t>(old[at + 6])) << 16;
            const std::string text = dbt.substr(at + 8, len - 8);
            // The text is read from the unmodified dbt and written over the same number of bytes,
            // moved up 8 bytes to the block start, so block offsets stay put.
            old.replace(at, text.size() + 2, text + "\x1A\x1A");
        }
        old[16] = '\x03';
        // A first byte of 1 makes fuzzMemo set the table's version byte to 0x83.
        out.emplace_back("seed-dbase3", std::string(1, '\1') + old);
    } else if (target == "index") {
        out.emplace_back("seed-incremental", indexTemplate().mdx);
        out.emplace_back("seed-rebuilt", makeIndexTemplate(true).mdx);
    } else if (target == "keyexpr") {
        std::vector<std::string> exprs;
        for (const auto& t : layouts::games().tags)
            if (t.expression.find("MAT_") == std::string::npos) exprs.push_back(t.expression);
        for (const char* e : {"DTOS(DATE+99999999999999999999)", "STR(YEAR(DATE-3000000))+STR(1/0)", "UPPER(NOM)+DTOS(DATE)", "SUBS(NOM,2,5)+RIGHT(TOURNOI,3)", "LEFT(LTRIM(TRIM(NOM)),4)-SERIE",
                              "STR(NUM,8,2)+STR(-ELO*2/3,6)", "DATE+30", "DATE-DATE+VAL(NOM)", "YEAR(DATE)*12+MONTH(DATE)",
                              "a->NOM+\"x\"+'y'+[z]", "LOWER(NOM)+STR(RECNO(),10)", "DAY(DATE+1.5)", "F"})
            exprs.push_back(e);
        const auto& rows = fixedKeyRows();
        for (size_t i = 0; i < exprs.size(); ++i)
            out.emplace_back("seed-" + std::to_string(i), exprs[i] + "\n" + rows[(i % (rows.size() - 1)) + 1]);
    } else if (target == "results") {
        verification::testing::EloFile f;
        out.emplace_back("seed-roundrobin", f.bytes());
        // The second seed varies the same file: LF line ends, emptyLineAfter set to 2 and kind
        // '2'.
        f.lineEnd = "\n";
        f.emptyLineAfter = 2;
        f.kind = '2';
        out.emplace_back("seed-lf-swiss", f.bytes());
        verification::testing::EloFile g;
        // The third drops the header and alters one player's matricule and one result.
        g.withHeader = false;
        g.players[1].matricule = "99999";
        g.players[2].columns[1].result = '?';
        out.emplace_back("seed-faults", g.bytes());
    } else if (target == "clubinf" || target == "pclubs") {
        const fs::path d = work() / "seed-demo";
        std::error_code ec;
        fs::remove_all(d, ec);
        shell::DemoOptions o;
        o.players = 3;
        // A demo data root with three players supplies the club file and club directory seeds.
        shell::makeDemoDataRoot(d, o);
        if (target == "clubinf") {
            out.emplace_back("seed-demo", readFile(d / "Datas" / "Club.inf"));
            // Two short hand-written club files add CRLF and LF line ends.
            out.emplace_back("seed-short", "Rue Haute 1\r\n4000\r\nLi\xE8ge\r\n");
            out.emplace_back("seed-utf8", "\xEF\xBB\xBFRue Haute 1\n4000\nLi\xC3\xA8ge\n\n\n\n1\n 601 \nCREC\nCercle\n");
        } else {
            const std::string csv = readFile(d / "VERU" / "p_clubs.csv");
            // The directory seed keeps at most its first 2000 bytes.
            out.emplace_back("seed-demo", csv.substr(0, std::min<size_t>(csv.size(), 2000)));
        }
    }
    return out;
}

}  // namespace fuzzing
