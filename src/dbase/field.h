#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "value.h"

namespace dbase {

enum class FieldType : char {
    Character = 'C',
    Numeric = 'N',
    Float = 'F',
    Date = 'D',
    Logical = 'L',
    Memo = 'M',
};

// One field of a table as declared in the DBF header.
struct FieldDef {
    std::string name;      // upper case, at most 10 characters
    FieldType type = FieldType::Character;
    int width = 1;
    int decimals = 0;

    static FieldDef character(std::string name, int width) { return {std::move(name), FieldType::Character, width, 0}; }
    static FieldDef numeric(std::string name, int width, int decimals = 0) { return {std::move(name), FieldType::Numeric, width, decimals}; }
    static FieldDef floating(std::string name, int width, int decimals = 0) { return {std::move(name), FieldType::Float, width, decimals}; }
    static FieldDef date(std::string name) { return {std::move(name), FieldType::Date, 8, 0}; }
    static FieldDef logical(std::string name) { return {std::move(name), FieldType::Logical, 1, 0}; }
    static FieldDef memo(std::string name) { return {std::move(name), FieldType::Memo, 10, 0}; }

    bool isNumeric() const { return type == FieldType::Numeric || type == FieldType::Float; }
    bool operator==(const FieldDef&) const = default;
};

// An index tag of a production index: a name (at most 10 characters) and a dBase key
// expression, which is a bare field name for a simple tag.
struct TagDef {
    std::string name;
    std::string expression;
    bool descending = false;
    bool unique = false;
    bool operator==(const TagDef&) const = default;
};

// The record layout of a table: fields with their byte offsets inside a record.
// Offset 0 of a record is the deletion flag, so the first field starts at 1.
struct Layout {
    std::vector<FieldDef> fields;
    std::vector<int> offsets;
    int recordLength = 1;

    explicit Layout(std::vector<FieldDef> defs = {});
    // Case-insensitive look-up; -1 when absent.
    int indexOf(std::string_view name) const;
    bool hasMemo() const;
    std::string_view rawField(std::string_view record, int field) const {
        return record.substr(static_cast<size_t>(offsets[field]), static_cast<size_t>(fields[field].width));
    }
};

// Checks a field list for a new table (names, types, widths, duplicates); throws Error.
void validateFieldDefs(const std::vector<FieldDef>& fields);

// Field value codecs. `raw` is the field's bytes in the table's code page (code page 850).
// Decoding a damaged value (garbage in a numeric field, an impossible date) gives a null and sets
// *damaged when given. Memo fields are not decoded here (see Table).
Value decodeField(const FieldDef& field, std::string_view raw, bool* damaged = nullptr);
// Encodes a value into exactly field.width bytes. Throws Error when the value does not fit
// (a number too wide for its field, a text of the wrong kind); texts longer than a C field are cut.
std::string encodeField(const FieldDef& field, const Value& value);
// The numeric text of a value for an N/F field, right-aligned in width; throws Error when it does not fit.
std::string formatNumber(double value, int width, int decimals, std::string_view fieldName = {});

}  // namespace dbase
