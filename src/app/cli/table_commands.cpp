// dbf-info and dbf-dump: a look inside any dBase table.
#include <algorithm>
#include <charconv>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "cli.h"
#include "dbase/paths.h"
#include "dbase/table.h"

namespace cli {
namespace {

// Without a format argument, std::to_chars gives the shortest text that reads back as the same
// double; for example, 2.5 gives "2.5" and 1200 gives "1200".
std::string plainNumber(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Backslash, tab, CR and LF become two-character escapes, so a memo stays on one tab-separated
// line. For example, a memo of x, a line break, then y prints as x\ny.
std::string escapeMemo(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

// "?" is returned only if the enum holds a value outside the six listed types.
const char* typeName(dbase::FieldType t) {
    switch (t) {
        case dbase::FieldType::Character: return "C";
        case dbase::FieldType::Numeric: return "N";
        case dbase::FieldType::Float: return "F";
        case dbase::FieldType::Date: return "D";
        case dbase::FieldType::Logical: return "L";
        case dbase::FieldType::Memo: return "M";
    }
    return "?";
}

}  // namespace

// An absolute path goes through resolveExisting; a relative one is resolved against the data root,
// not the working directory.
std::filesystem::path fileArgument(const Context& ctx, const std::string& arg) {
    std::filesystem::path p(arg);
    if (p.is_absolute()) return dbase::resolveExisting(p);
    return dbase::resolvePath(ctx.root, arg);
}

// One row per record: the record number, with a "*" in front when the record is deleted, then one
// tab-led column per field.
std::string dumpLine(const dbase::Table& table, uint32_t recno) {
    dbase::Record r = table.read(recno);
    std::string line = (r.deleted() ? "*" : "") + std::to_string(recno);
    const auto& fields = table.fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        line.push_back('\t');
        dbase::Value v = r.get(static_cast<int>(i));
        // The tab is already written, so a null field leaves an empty column and the later columns
        // stay aligned.
        if (v.isNull()) continue;
        switch (fields[i].type) {
            case dbase::FieldType::Character: line += v.asText(); break;
            case dbase::FieldType::Numeric:
            case dbase::FieldType::Float: line += plainNumber(v.asNumber()); break;
            case dbase::FieldType::Date: line += v.asDate().toIso(); break;
            case dbase::FieldType::Logical: line += v.asLogical() ? "T" : "F"; break;
            case dbase::FieldType::Memo: line += escapeMemo(v.asText()); break;
        }
    }
    return line;
}

// Opens the table read-only without its index. Prints header facts and a count of deleted records,
// then one line per field with its name, type letter, width and, for numeric fields only,
// decimals.
int dbfInfo(Context& ctx) {
    if (ctx.args.size() != 1) throw UsageError{"dbf-info takes one file"};
    auto path = fileArgument(ctx, ctx.args[0]);
    dbase::OpenOptions o;
    o.readOnly = true;
    o.openIndex = false;
    auto t = dbase::Table::open(path, o);
    std::ostream& out = *ctx.out;
    auto hex = [](unsigned v) {
        std::ostringstream s;
        s << "0x" << std::uppercase << std::hex << std::setw(2) << std::setfill('0') << v;
        return s.str();
    };
    out << "file\t" << t->path().string() << "\n";
    out << "version\t" << hex(t->versionByte()) << "\n";
    auto d = t->lastUpdate();
    out << "last update\t" << (d ? d->toIso() : std::string("-")) << "\n";
    out << "records\t" << t->recordCount() << "\n";
    // The header length is computed, not read: 32 bytes of table header, 32 per field descriptor
    // and one terminator byte. For example, 5 fields give 32+160+1=193.
    out << "header length\t" << 32 + 32 * t->fields().size() + 1 << "\n";
    out << "record length\t" << t->layout().recordLength << "\n";
    out << "language id\t" << hex(t->languageId()) << "\n";
    out << "production index\t" << (t->productionIndexFlag() ? "yes" : "no") << "\n";
    auto s = t->versionStamp();
    out << "version stamp\t" << int(s[0]) << "." << int(s[1]) << "." << int(s[2]) << "." << int(s[3]) << "\n";
    uint32_t deleted = 0;
    std::string raw;
    // Records are numbered from 1, and the first raw byte is the deletion mark. Every record is
    // read, so the time grows with the table size.
    for (uint32_t i = 1; i <= t->recordCount(); ++i) {
        t->readRaw(i, raw);
        if (raw[0] == '*') ++deleted;
    }
    out << "deleted\t" << deleted << "\n";
    out << "fields\t" << t->fields().size() << "\n";
    for (const auto& f : t->fields()) {
        out << f.name << "\t" << typeName(f.type) << "\t" << f.width;
        if (f.isNumeric()) out << "\t" << f.decimals;
        out << "\n";
    }
    return 0;
}

// Writes every record in physical order, deleted ones included with their "*", then writes the
// table's warnings to the error stream after all rows.
int dbfDump(Context& ctx) {
    if (ctx.args.size() != 1) throw UsageError{"dbf-dump takes one file"};
    auto path = fileArgument(ctx, ctx.args[0]);
    dbase::OpenOptions o;
    o.readOnly = true;
    o.openIndex = false;
    auto t = dbase::Table::open(path, o);
    std::ostream& out = *ctx.out;
    const uint32_t n = t->recordCount();
    for (uint32_t i = 1; i <= n; ++i) out << dumpLine(*t, i) << "\n";
    for (const auto& w : t->warnings()) *ctx.err << "warning: " << w << "\n";
    return 0;
}

namespace {

const CommandRegistration kDbfInfo{{"dbf-info", "dbf-info FILE", dbfInfo}};

}  // namespace

}  // namespace cli
