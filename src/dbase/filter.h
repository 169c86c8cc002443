#pragma once
#include <memory>
#include <string>
#include <vector>

#include "value.h"

namespace dbase {

class Record;

// A typed row filter. Values are bound, never parsed from text, so what a user typed or a file
// held can only ever be compared, never change what the filter does. describe() renders the
// filter in dBase wording for captions and report titles; it is never parsed back.
class Filter {
public:
    enum class Op { All, Eq, Ne, Lt, Le, Gt, Ge, StartsWith, IsNull, IsTrue, And, Or, Not };

    Filter();  // matches every row
    static Filter all() { return {}; }
    static Filter eq(std::string field, Value v) { return cmp(Op::Eq, std::move(field), std::move(v)); }
    static Filter ne(std::string field, Value v) { return cmp(Op::Ne, std::move(field), std::move(v)); }
    static Filter lt(std::string field, Value v) { return cmp(Op::Lt, std::move(field), std::move(v)); }
    static Filter le(std::string field, Value v) { return cmp(Op::Le, std::move(field), std::move(v)); }
    static Filter gt(std::string field, Value v) { return cmp(Op::Gt, std::move(field), std::move(v)); }
    static Filter ge(std::string field, Value v) { return cmp(Op::Ge, std::move(field), std::move(v)); }
    // A character field that starts with the text (trailing blanks of the field ignored).
    static Filter startsWith(std::string field, std::string text) { return cmp(Op::StartsWith, std::move(field), Value::text(std::move(text))); }
    static Filter isNull(std::string field);
    // A logical field that holds true (null and false do not match).
    static Filter isTrue(std::string field);

    friend Filter operator&&(Filter a, Filter b) { return combine(Op::And, std::move(a), std::move(b)); }
    friend Filter operator||(Filter a, Filter b) { return combine(Op::Or, std::move(a), std::move(b)); }
    friend Filter operator!(Filter a);

    bool matchesAll() const { return node_->op == Op::All; }
    bool matches(const Record& record) const;
    std::string describe() const;

private:
    struct Node {
        Op op = Op::All;
        std::string field;
        Value value;
        std::vector<std::shared_ptr<const Node>> children;
        mutable int fieldIndex = -2;  // resolved against the first record's layout
        mutable const void* layoutSeen = nullptr;
    };
    static Filter cmp(Op op, std::string field, Value v);
    static Filter combine(Op op, Filter a, Filter b);
    static bool eval(const Node& n, const Record& r);
    static std::string text(const Node& n, bool nested);
    explicit Filter(std::shared_ptr<const Node> n) : node_(std::move(n)) {}
    std::shared_ptr<const Node> node_;
};

// Compares two values of the same kind: texts in the tables' French order (code page 850,
// accents with their base letter), numbers, dates and logicals naturally. Null sorts first.
int compareValues(const Value& a, const Value& b);

}  // namespace dbase
