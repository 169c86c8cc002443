/*
 * Describes how table fields sit inside a record and converts field values to and from their raw
 * bytes. Layout turns field widths into byte offsets after the deletion flag, and rawField cuts a
 * field out of a record string by those offsets. validateFieldDefs checks a new field list.
 * decodeField turns raw bytes into a Value and marks damaged ones as null. encodeField turns a
 * Value back into exactly the field's width, using formatNumber for N and F fields.
 */
#include "field.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "codepage.h"
#include "error.h"

namespace dbase {

namespace {
// Only ASCII letters change, so accented code page bytes stay as they are.
std::string upper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// Strips spaces and NUL bytes from both ends, since dBase pads fields with either.
std::string_view trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\0')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\0')) --e;
    return s.substr(b, e - b);
}
}  // namespace

Layout::Layout(std::vector<FieldDef> defs) : fields(std::move(defs)) {
    // Starts at 1 because byte 0 holds the deletion flag. For widths 10 and 5, offsets are 1 and
    // 11 and recordLength is 16.
    int off = 1;
    offsets.reserve(fields.size());
    for (const auto& f : fields) {
        offsets.push_back(off);
        off += f.width;
    }
    recordLength = off;
}

// Stored names are upper case (validateFieldDefs demands it), so upper-casing the query makes the
// look-up case-insensitive.
int Layout::indexOf(std::string_view name) const {
    std::string u = upper(name);
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == u) return static_cast<int>(i);
    return -1;
}

bool Layout::hasMemo() const {
    return std::any_of(fields.begin(), fields.end(), [](const FieldDef& f) { return f.type == FieldType::Memo; });
}

void validateFieldDefs(const std::vector<FieldDef>& fields) {
    if (fields.empty()) throw Error("a table needs at least one field");
    if (fields.size() > 255) throw Error("a dBase table holds at most 255 fields");
    std::set<std::string> seen;
    // Counts the deletion flag byte, so the limit below applies to the whole record length.
    int total = 1;
    for (const auto& f : fields) {
        if (f.name.empty() || f.name.size() > 10) throw Error("field name '" + f.name + "' must have 1 to 10 characters");
        for (char c : f.name)
            if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
                throw Error("field name '" + f.name + "' must be upper-case letters, digits or _");
        if (!seen.insert(f.name).second) throw Error("field name '" + f.name + "' appears twice");
        switch (f.type) {
            case FieldType::Character:
                if (f.width < 1 || f.width > 254) throw Error("field " + f.name + ": a character field is 1 to 254 wide");
                break;
            case FieldType::Numeric:
            case FieldType::Float:
                if (f.width < 1 || f.width > 20) throw Error("field " + f.name + ": a numeric field is 1 to 20 wide");
                // Keeps room for the point and a digit: width 5 allows up to 3 decimals, and 4 is
                // refused. Zero decimals is accepted at any width.
                if (f.decimals < 0 || (f.decimals > 0 && f.decimals > f.width - 2))
                    throw Error("field " + f.name + ": too many decimals for its width");
                break;
            case FieldType::Date:
                if (f.width != 8) throw Error("field " + f.name + ": a date field is 8 wide");
                break;
            case FieldType::Logical:
                if (f.width != 1) throw Error("field " + f.name + ": a logical field is 1 wide");
                break;
            case FieldType::Memo:
                if (f.width != 10) throw Error("field " + f.name + ": a memo field is 10 wide");
                break;
            default: throw Error("field " + f.name + ": unknown field type");
        }
        total += f.width;
    }
    if (total > 65535) throw Error("the record is too long");
}

// Never throws on bad bytes: a damaged value becomes null, and the flag tells the caller.
Value decodeField(const FieldDef& field, std::string_view raw, bool* damaged) {
    auto bad = [&]() {
        if (damaged) *damaged = true;
        return Value::null();
    };
    switch (field.type) {
        case FieldType::Character: {
            // Only trailing padding is dropped; leading spaces are kept as part of the text.
            size_t e = raw.size();
            while (e > 0 && (raw[e - 1] == ' ' || raw[e - 1] == '\0')) --e;
            return Value::text(cp850ToUtf8(raw.substr(0, e)));
        }
        case FieldType::Numeric:
        case FieldType::Float: {
            std::string_view t = trim(raw);
            // A blank field or a lone point is an empty number, not damage.
            if (t.empty() || t == ".") return Value::null();
            // from_chars does not accept a leading plus, so it is removed first.
            if (t.front() == '+') t.remove_prefix(1);
            double v = 0;
            // The whole text must be consumed. "1.5E+03" stops the fixed parse at the E, then the
            // general parse gives 1500.
            auto res = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
            if (res.ec != std::errc() || res.ptr != t.data() + t.size()) {
                // dBase also writes exponents in F fields.
                res = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
                if (res.ec != std::errc() || res.ptr != t.data() + t.size()) return bad();
            }
            // Infinity or NaN spelled in the field is treated as damage.
            if (!std::isfinite(v)) return bad();
            return Value::number(v);
        }
        case FieldType::Date: {
            std::string_view t = trim(raw);
            // Blanks or all zeros mean no date; anything else that Date::fromDbf rejects is
            // damage.
            if (t.empty() || t == "00000000") return Value::null();
            auto d = Date::fromDbf(t);
            if (!d) return bad();
            return Value::date(*d);
        }
        case FieldType::Logical: {
            // An empty raw view is read as a blank, which is null.
            char c = raw.empty() ? ' ' : raw[0];
            switch (c) {
                case 'T': case 't': case 'Y': case 'y': return Value::logical(true);
                case 'F': case 'f': case 'N': case 'n': return Value::logical(false);
                case '?': case ' ': case '\0': return Value::null();
                default: return bad();
            }
        }
        // Memo text lives in the memo file, so the field's own bytes are not read here.
        case FieldType::Memo: return Value::null();
    }
    return bad();
}

std::string formatNumber(double value, int width, int decimals, std::string_view fieldName) {
    auto tooWide = [&]() {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, value);
        return Error("the value " + std::string(buf, r.ptr) + " does not fit the numeric field " + std::string(fieldName) +
                     " (" + std::to_string(width) + (decimals ? "," + std::to_string(decimals) : std::string()) + ")",
                     ErrorKind::TooWide, std::string(fieldName));
    };
    // Infinity and NaN have no fixed form to write, so they are reported as too wide.
    if (!std::isfinite(value)) throw tooWide();
    char buf[400];
    // Rounds to the field's decimals. 3.5 with 2 decimals gives "3.50", which is padded to "
    // 3.50" for width 6.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (res.ec != std::errc()) throw tooWide();
    std::string text(buf, res.ptr);
    // No negative zero: "-0.00" is written as "0.00".
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    // No digits are dropped: a value whose text is longer than the field is refused instead.
    if (static_cast<int>(text.size()) > width) throw tooWide();
    return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

std::string encodeField(const FieldDef& field, const Value& value) {
    const auto w = static_cast<size_t>(field.width);
    auto wrongKind = [&](const char* want) {
        return Error("field " + field.name + " takes " + want + ", not '" + value.toDisplay() + "'");
    };
    switch (field.type) {
        case FieldType::Character: {
            // A null is written as blanks of the full width, which decodeField reads back as
            // empty.
            if (value.isNull()) return std::string(w, ' ');
            if (!value.isText()) throw wrongKind("a text");
            std::string bytes = utf8ToCp850(value.asText());
            // Code page 850 uses one byte per character, so cutting bytes cuts whole characters.
            if (bytes.size() > w) bytes.resize(w);
            bytes.append(w - bytes.size(), ' ');
            return bytes;
        }
        case FieldType::Numeric:
        case FieldType::Float:
            if (value.isNull()) return std::string(w, ' ');
            if (!value.isNumber()) throw wrongKind("a number");
            return formatNumber(value.asNumber(), field.width, field.decimals, field.name);
        case FieldType::Date:
            // Dates are always 8 bytes; validateFieldDefs fixes the width at 8.
            if (value.isNull()) return std::string(8, ' ');
            if (!value.isDate() || !value.asDate().valid()) throw wrongKind("a date");
            return value.asDate().toDbf();
        case FieldType::Logical:
            if (value.isNull()) return " ";
            if (!value.isLogical()) throw wrongKind("a logical");
            return value.asLogical() ? "T" : "F";
        case FieldType::Memo:
            // Memo values are handled by the table's memo file, never encoded into the record.
            throw Error("field " + field.name + " is a memo: its text goes through the table");
    }
    throw Error("field " + field.name + ": unknown field type");
}

}  // namespace dbase
