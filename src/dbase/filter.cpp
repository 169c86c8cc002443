/*
 * Builds typed row filters as shared trees of nodes and evaluates them against records. cmp,
 * isNull and isTrue make leaves; combine and operator! join filters, and filters that match
 * everything are folded away. eval walks the tree, resolves each leaf's field name against the
 * record's layout and compares values with compareValues, which also orders rows. describe renders
 * the tree as dBase-style text.
 */
#include "filter.h"

#include <charconv>

#include "codepage.h"
#include "collation.h"
#include "error.h"
#include "table.h"

namespace dbase {

Filter::Filter() : node_(std::make_shared<Node>()) {}

Filter Filter::cmp(Op op, std::string field, Value v) {
    auto n = std::make_shared<Node>();
    n->op = op;
    n->field = std::move(field);
    n->value = std::move(v);
    return Filter(std::move(n));
}

Filter Filter::isNull(std::string field) { return cmp(Op::IsNull, std::move(field), {}); }
Filter Filter::isTrue(std::string field) { return cmp(Op::IsTrue, std::move(field), {}); }

// Folds trivial sides away: All AND b is b, and All OR b is All, so a filter that matches
// everything stays a single node.
Filter Filter::combine(Op op, Filter a, Filter b) {
    if (a.matchesAll()) return op == Op::And ? b : a;
    if (b.matchesAll()) return op == Op::And ? a : b;
    auto n = std::make_shared<Node>();
    n->op = op;
    n->children = {a.node_, b.node_};
    return Filter(std::move(n));
}

Filter operator!(Filter a) {
    auto n = std::make_shared<Filter::Node>();
    n->op = Filter::Op::Not;
    n->children = {a.node_};
    return Filter(std::move(n));
}

int compareValues(const Value& a, const Value& b) {
    // A null sorts before any value, and two nulls are equal.
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    // Values of different kinds are ordered by the number of their kind, so the ordering stays
    // total.
    if (a.kind() != b.kind()) return static_cast<int>(a.kind()) < static_cast<int>(b.kind()) ? -1 : 1;
    switch (a.kind()) {
        case Value::Kind::Text: {
            // Text is compared through the code-page collation, so order follows the table's own
            // sort rules and not UTF-8 bytes.
            std::string x = utf8ToCp850(a.asText()), y = utf8ToCp850(b.asText());
            return compareDb850Fr0(x, y);
        }
        case Value::Kind::Number: return a.asNumber() < b.asNumber() ? -1 : (a.asNumber() > b.asNumber() ? 1 : 0);
        case Value::Kind::Date: {
            auto x = a.asDate(), y = b.asDate();
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        case Value::Kind::Logical: return static_cast<int>(a.asLogical()) - static_cast<int>(b.asLogical());
        default: return 0;
    }
}

namespace {
std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}
}  // namespace

bool Filter::eval(const Node& n, const Record& r) {
    switch (n.op) {
        case Op::All: return true;
        case Op::And: return eval(*n.children[0], r) && eval(*n.children[1], r);
        case Op::Or: return eval(*n.children[0], r) || eval(*n.children[1], r);
        case Op::Not: return !eval(*n.children[0], r);
        default: break;
    }
    // The field index is cached per layout, so it is looked up again only when a record with
    // another layout is evaluated.
    if (n.layoutSeen != &r.layout()) {
        n.fieldIndex = r.layout().indexOf(n.field);
        n.layoutSeen = &r.layout();
    }
    // An unknown field fails on first use rather than matching nothing.
    if (n.fieldIndex < 0) throw Error("the filter names a field that the table does not have: " + n.field);
    Value v = r.get(n.fieldIndex);
    switch (n.op) {
        // An empty text counts as empty, like blanks in a character field.
        case Op::IsNull: return v.isNull() || (v.isText() && v.asText().empty());
        case Op::IsTrue: return v.isLogical() && v.asLogical();
        case Op::StartsWith:
            // A byte-for-byte prefix test: it is case-sensitive and does not use the collation.
            return v.isText() && v.asText().compare(0, n.value.asText().size(), n.value.asText()) == 0;
        default: break;
    }
    Value want = n.value;
    // Stored texts lose their trailing padding on decode, so the wanted text is trimmed the same
    // way: 'DUPONT  ' matches DUPONT.
    if (v.isText() && want.isText()) want = Value::text(rtrim(want.asText()));
    // A comparison with a null (or with a value of another kind) holds for "not equal" only.
    if (v.isNull() != want.isNull() || (!v.isNull() && v.kind() != want.kind())) return n.op == Op::Ne;
    int c = compareValues(v, want);
    switch (n.op) {
        case Op::Eq: return c == 0;
        case Op::Ne: return c != 0;
        case Op::Lt: return c < 0;
        case Op::Le: return c <= 0;
        case Op::Gt: return c > 0;
        case Op::Ge: return c >= 0;
        default: return false;
    }
}

bool Filter::matches(const Record& record) const { return eval(*node_, record); }

// Only nested AND and OR are put in parentheses. Not(a OR b) gives "NOT (A = 1 OR B = 2)", and the
// top level stays bare.
std::string Filter::text(const Node& n, bool nested) {
    auto literal = [](const Value& v) -> std::string {
        switch (v.kind()) {
            case Value::Kind::Text: return "'" + v.asText() + "'";
            case Value::Kind::Date: return "'" + v.asDate().toIso() + "'";
            case Value::Kind::Logical: return v.asLogical() ? ".T." : ".F.";
            // A null compared to a field is written as an empty string literal.
            case Value::Kind::Null: return "''";
            default: return v.toDisplay();
        }
    };
    std::string s;
    switch (n.op) {
        case Op::All: return {};
        case Op::And:
        case Op::Or:
            s = text(*n.children[0], true) + (n.op == Op::And ? " AND " : " OR ") + text(*n.children[1], true);
            return nested ? "(" + s + ")" : s;
        case Op::Not: return "NOT " + text(*n.children[0], true);
        case Op::IsTrue: return n.field;
        case Op::IsNull: return "EMPTY(" + n.field + ")";
        case Op::StartsWith: return n.field + " = '" + n.value.asText() + "*'";
        case Op::Eq: return n.field + " = " + literal(n.value);
        case Op::Ne: return n.field + " <> " + literal(n.value);
        case Op::Lt: return n.field + " < " + literal(n.value);
        case Op::Le: return n.field + " <= " + literal(n.value);
        case Op::Gt: return n.field + " > " + literal(n.value);
        case Op::Ge: return n.field + " >= " + literal(n.value);
    }
    return s;
}

std::string Filter::describe() const { return text(*node_, false); }

}  // namespace dbase
