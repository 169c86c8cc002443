#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "field.h"

namespace dbase {

// A dBase key expression as used by index tags: field names, `+` and `-` on texts, arithmetic,
// Str(n [, width [, decimals]]), Year(), Month(), Day(), RecNo(), Upper(), Lower(), DToS(),
// SubStr(), Left(), Right(), Trim(), LTrim(), Val(), string and number literals. Function and field
// names are case-insensitive, and a function name may be shortened to its first four letters, as in
// dBase ("SUBS(NAME,1,3)"). The parser exists for index keys only (ours and other programs').
class KeyExpression {
public:
    KeyExpression();
    ~KeyExpression();
    KeyExpression(KeyExpression&&) noexcept;
    KeyExpression& operator=(KeyExpression&&) noexcept;
    KeyExpression(const KeyExpression&);
    KeyExpression& operator=(const KeyExpression&);

    // Parses `text` for a table of `layout`. Throws dbase::Error with a readable message.
    static KeyExpression parse(std::string_view text, const Layout& layout);

    const std::string& text() const { return text_; }
    // Result type: 'C', 'N' or 'D' ('L' for a logical expression, which cannot be a key).
    char type() const;
    // Width of a character result (the key length of a C tag); 12 for N and 8 for D.
    int keyLength() const;
    // The field index when the expression is a bare field name, else -1.
    int bareField() const;
    // Indexes of the fields the expression reads.
    const std::vector<int>& fieldsUsed() const { return fields_; }
    bool usesRecNo() const { return usesRecNo_; }

    // The index key of a record: its raw bytes (deletion flag at 0, fields in code page 850) and
    // record number. C keys are space-padded or cut to keyLength(); N keys are 12-byte decimals;
    // D keys 8-byte Julian day doubles.
    std::string key(std::string_view record, uint32_t recno) const;

    struct Node;

private:
    std::string text_;
    std::shared_ptr<const Node> root_;
    std::shared_ptr<const Layout> layout_;
    std::vector<int> fields_;
    bool usesRecNo_ = false;
};

}  // namespace dbase
