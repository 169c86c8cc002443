/*
 * Parses a dBase index key expression against a table layout into a typed node tree, then
 * evaluates that tree on a raw record to build the key bytes an index stores. The Parser is
 * recursive descent (parseSum, parseProduct, parseUnary, parsePrimary), checks types and computes
 * each character result's width while parsing, and fills the KeyExpression's field list and
 * RECNO() flag through references. evaluate() walks the tree into Val values. key() takes a
 * shortcut for a bare field; otherwise it pads or cuts text to the parse-time width and turns
 * numbers and dates into the encodings from keys.h.
 */
#include "keyexpr.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "collation.h"
#include "error.h"
#include "keys.h"
#include "value.h"

namespace dbase {

namespace {

// Field, Number and String are leaves; Neg has one child; Add to Div have two; Call uses the
// node's fn with any number of children.
enum class Op { Field, Number, String, Neg, Add, Sub, Mul, Div, Call };

// TRIM and RTRIM both map to Trim, so one evaluation case serves both names.
enum class Fn { Str, Year, Month, Day, RecNo, Upper, Lower, DToS, SubStr, Left, Right, Trim, LTrim, Val };

// minArgs and maxArgs are checked in callNode only after every argument has been parsed.
struct FnInfo {
    const char* name;
    Fn fn;
    int minArgs;
    int maxArgs;
};

// callNode takes the first entry whose name matches, either in full or by an abbreviation of at
// least four letters, so "SUBS" finds SUBSTR and "UPPE" finds UPPER.
constexpr FnInfo kFunctions[] = {
    {"STR", Fn::Str, 1, 3},       {"YEAR", Fn::Year, 1, 1},       {"MONTH", Fn::Month, 1, 1},
    {"DAY", Fn::Day, 1, 1},       {"RECNO", Fn::RecNo, 0, 0},     {"UPPER", Fn::Upper, 1, 1},
    {"LOWER", Fn::Lower, 1, 1},   {"DTOS", Fn::DToS, 1, 1},       {"SUBSTR", Fn::SubStr, 2, 3},
    {"LEFT", Fn::Left, 2, 2},     {"RIGHT", Fn::Right, 2, 2},     {"TRIM", Fn::Trim, 1, 1},
    {"RTRIM", Fn::Trim, 1, 1},    {"LTRIM", Fn::LTrim, 1, 1},     {"VAL", Fn::Val, 1, 1},
};

// Evaluation value. Texts are code page 850 bytes.
struct Val {
    // One of 'C', 'N', 'D' or 'L'; only the member that belongs to the type is read by the
    // callers.
    char type = 'N';
    std::string s;
    double n = 0;
    // Empty means a blank date, which date arithmetic passes on and DTOS() renders as eight
    // blanks.
    std::optional<int64_t> jdn;
    bool l = false;
};

// Applied to identifiers only, so field, alias and function names match whatever case the
// expression uses.
std::string upperAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

// The civil date of a day number; false outside the range of a D field (0001-01-01 to
// 9999-12-31), which a computed date may leave: the caller then treats it as a blank date.
bool civilFromJulianDay(int64_t jdn, int& y, int& m, int& d) {
    const Date date = Date::fromJulianDay(jdn);
    if (!date.valid()) return false;
    y = date.year;
    m = date.month;
    d = date.day;
    return true;
}

// A date moved by a number of days (dBase truncates the days to a whole number). A result outside
// the range of a D field, or a count that is not a finite number, gives a blank date.
std::optional<int64_t> shiftJulianDay(int64_t jdn, double days) {
    // NaN or an infinite count cannot be truncated to a day count, so it gives a blank date.
    if (!std::isfinite(days)) return std::nullopt;
    const double whole = std::trunc(days);
    // The range test comes before the int64 conversion so that a huge count such as 1e300 never
    // reaches the cast; any larger shift would leave the D range anyway.
    constexpr double kSpan = static_cast<double>(Date::kLastJulianDay - Date::kFirstJulianDay);
    if (whole < -kSpan || whole > kSpan) return std::nullopt;
    const int64_t r = jdn + static_cast<int64_t>(whole);
    if (r < Date::kFirstJulianDay || r > Date::kLastJulianDay) return std::nullopt;
    return r;
}

// A number as a whole count for SUBSTR(), LEFT() and RIGHT() at evaluation: truncated, and held
// within 0..kMaxCount (a text never gets longer than that) so that no conversion can overflow.
constexpr long kMaxCount = 1L << 20;
// Examples: 3.9 gives 3, -2 and NaN give 0, 5e9 gives 1048576.
long wholeCount(double v) {
    if (std::isnan(v) || v <= 0) return 0;
    return v >= static_cast<double>(kMaxCount) ? kMaxCount : static_cast<long>(v);
}

// dBase STR(): right-aligned in `width`, `decimals` after the point, asterisks when too wide.
std::string formatStr(double v, int width, int decimals) {
    // The parser keeps widths between 1 and 254, but the decimals come from record data at
    // evaluation, so both are clamped here.
    if (width < 1) width = 1;
    if (decimals < 0) decimals = 0;
    if (decimals > width) decimals = width;  // more decimals than the width give asterisks anyway
    // dBase rounds halves away from zero.
    const double scale = std::pow(10.0, decimals);
    // Example: STR(2.5) rounds to 3, while STR(1234.5,6,2) prints "1234.50", seven characters for
    // a width of six, and so returns "******".
    double r = std::round(v * scale) / scale;
    // A value such as -0.001 with two decimals rounds to -0, which printf would show as "-0.00".
    if (r == 0) r = 0;  // no "-0"
    // snprintf stops at the buffer size; any output that long already exceeds the largest width of
    // 254 and so still ends up as asterisks.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, r);
    std::string s(buf);
    if (static_cast<int>(s.size()) > width) return std::string(static_cast<size_t>(width), '*');
    return s;
}

}  // namespace

// type and width are fixed at parse time; field is a layout index for Field nodes, number and str
// hold literals, args the operands or function arguments.
struct KeyExpression::Node {
    Op op = Op::Number;
    Fn fn = Fn::Str;
    char type = 'N';
    int width = 0;  // C results
    int field = -1;
    double number = 0;
    std::string str;
    std::vector<std::shared_ptr<Node>> args;
};

namespace {

using NodeP = std::shared_ptr<KeyExpression::Node>;

class Parser {
public:
    // fields and usesRecNo refer to the KeyExpression's own members, so parsing fills them
    // directly.
    Parser(std::string_view text, const Layout& layout, std::vector<int>& fields, bool& usesRecNo)
        : t_(text), layout_(layout), fields_(fields), usesRecNo_(usesRecNo) {}

    // Input left after a complete sum is refused, so "NAME)" fails at the ')'.
    NodeP parseAll() {
        NodeP n = parseSum();
        skip();
        if (p_ != t_.size()) fail("unexpected '" + std::string(t_.substr(p_, 1)) + "'");
        return n;
    }

private:
    // The reported position is 1-based and points at the first character not yet consumed.
    [[noreturn]] void fail(const std::string& what) const {
        throw Error("Invalid index expression \"" + std::string(t_) + "\": " + what + " (at position " +
                    std::to_string(p_ + 1) + ")");
    }
    void skip() {
        while (p_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[p_]))) ++p_;
    }
    bool accept(char c) {
        skip();
        if (p_ < t_.size() && t_[p_] == c) {
            ++p_;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!accept(c)) fail(std::string("'") + c + "' expected");
    }

    // The width of two texts joined; a text of more than 65535 characters is refused.
    int textWidth(int a, int b) const {
        // Summed as long so that two int widths cannot overflow before the limit is tested.
        const long w = static_cast<long>(a) + b;
        if (w > 65535) fail("a text of more than 65535 characters");
        return static_cast<int>(w);
    }

    // Typing rules: '+' joins texts, adds numbers or moves a date by days in either operand order;
    // '-' also gives the day count between two dates, but refuses a number minus a date; '*' and
    // '/' take numbers only.
    NodeP binary(Op op, NodeP a, NodeP b) {
        auto n = std::make_shared<KeyExpression::Node>();
        n->op = op;
        const char x = a->type, y = b->type;
        switch (op) {
            case Op::Add:
                if (x == 'C' && y == 'C') {
                    n->type = 'C';
                    n->width = textWidth(a->width, b->width);
                } else if (x == 'N' && y == 'N') {
                    n->type = 'N';
                } else if ((x == 'D' && y == 'N') || (x == 'N' && y == 'D')) {
                    n->type = 'D';
                } else {
                    fail("'+' on incompatible types");
                }
                break;
            case Op::Sub:
                if (x == 'C' && y == 'C') {
                    n->type = 'C';
                    n->width = textWidth(a->width, b->width);
                } else if (x == 'N' && y == 'N') {
                    n->type = 'N';
                } else if (x == 'D' && y == 'N') {
                    n->type = 'D';
                } else if (x == 'D' && y == 'D') {
                    n->type = 'N';
                } else {
                    fail("'-' on incompatible types");
                }
                break;
            default:
                if (x != 'N' || y != 'N') fail("arithmetic on a non-numeric value");
                n->type = 'N';
        }
        n->args = {std::move(a), std::move(b)};
        return n;
    }

    // The loop makes '+' and '-' left-associative: "A-B-C" parses as (A-B)-C.
    NodeP parseSum() {
        NodeP left = parseProduct();
        for (;;) {
            if (accept('+')) {
                left = binary(Op::Add, left, parseProduct());
            } else {
                skip();
                // "->" is an alias separator, never a minus here.
                if (p_ < t_.size() && t_[p_] == '-' && !(p_ + 1 < t_.size() && t_[p_ + 1] == '>')) {
                    ++p_;
                    left = binary(Op::Sub, left, parseProduct());
                } else {
                    return left;
                }
            }
        }
    }

    NodeP parseProduct() {
        NodeP left = parseUnary();
        for (;;) {
            if (accept('*'))
                left = binary(Op::Mul, left, parseUnary());
            else if (accept('/'))
                left = binary(Op::Div, left, parseUnary());
            else
                return left;
        }
    }

    // A unary minus requires a number, while a unary plus is skipped on any type.
    NodeP parseUnary() {
        if (accept('-')) {
            NodeP a = parseUnary();
            if (a->type != 'N') fail("'-' before a non-numeric value");
            auto n = std::make_shared<KeyExpression::Node>();
            n->op = Op::Neg;
            n->type = 'N';
            n->args = {a};
            return n;
        }
        if (accept('+')) return parseUnary();
        return parsePrimary();
    }

    static bool isIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
    static bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

    NodeP parsePrimary() {
        skip();
        if (p_ >= t_.size()) fail("unexpected end of the expression");
        const char c = t_[p_];
        if (c == '(') {
            ++p_;
            NodeP n = parseSum();
            expect(')');
            return n;
        }
        // The text ends at the first closing delimiter, with no escapes; its width is its byte
        // count, so 'AB' is a C node of width 2.
        if (c == '\'' || c == '"' || c == '[') {
            const char close = c == '[' ? ']' : c;
            const size_t end = t_.find(close, p_ + 1);
            if (end == std::string_view::npos) fail("unterminated text");
            auto n = std::make_shared<KeyExpression::Node>();
            n->op = Op::String;
            n->type = 'C';
            n->str = std::string(t_.substr(p_ + 1, end - p_ - 1));
            n->width = static_cast<int>(n->str.size());
            p_ = end + 1;
            return n;
        }
        // Only digits and dots are taken, with no sign or exponent, and strtod must consume all of
        // them: "1.2.3" and a lone "." are refused.
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            size_t q = p_;
            while (q < t_.size() && (std::isdigit(static_cast<unsigned char>(t_[q])) || t_[q] == '.')) ++q;
            auto n = std::make_shared<KeyExpression::Node>();
            n->op = Op::Number;
            n->type = 'N';
            const std::string lit(t_.substr(p_, q - p_));
            char* endp = nullptr;
            n->number = std::strtod(lit.c_str(), &endp);
            if (endp != lit.c_str() + lit.size()) fail("bad number '" + lit + "'");
            p_ = q;
            return n;
        }
        if (!isIdentStart(c)) fail(std::string("unexpected '") + c + "'");
        size_t q = p_;
        while (q < t_.size() && isIdentChar(t_[q])) ++q;
        std::string name = upperAscii(t_.substr(p_, q - p_));
        p_ = q;
        skip();
        // alias->FIELD: the alias is ignored (the key reads this table).
        if (p_ + 1 < t_.size() && t_[p_] == '-' && t_[p_ + 1] == '>') {
            p_ += 2;
            skip();
            size_t r = p_;
            while (r < t_.size() && isIdentChar(t_[r])) ++r;
            if (r == p_) fail("field name expected after '->'");
            name = upperAscii(t_.substr(p_, r - p_));
            p_ = r;
            return fieldNode(name);
        }
        // skip() above has already passed blanks, so "UPPER (NAME)" is still a call.
        if (p_ < t_.size() && t_[p_] == '(') {
            ++p_;
            return callNode(name);
        }
        return fieldNode(name);
    }

    // Each field index is recorded once, in order of first use, whatever the number of references
    // to it.
    NodeP fieldNode(const std::string& name) {
        const int idx = layout_.indexOf(name);
        if (idx < 0) fail("unknown field " + name);
        const FieldDef& f = layout_.fields[static_cast<size_t>(idx)];
        auto n = std::make_shared<KeyExpression::Node>();
        n->op = Op::Field;
        n->field = idx;
        switch (f.type) {
            case FieldType::Character: n->type = 'C'; n->width = f.width; break;
            case FieldType::Numeric:
            case FieldType::Float: n->type = 'N'; break;
            case FieldType::Date: n->type = 'D'; break;
            case FieldType::Logical: n->type = 'L'; break;
            case FieldType::Memo: fail("memo field " + name + " cannot be part of a key");
        }
        if (std::find(fields_.begin(), fields_.end(), idx) == fields_.end()) fields_.push_back(idx);
        return n;
    }

    // Only a literal number or negations of one count as constant; "2*3" or a field does not.
    static std::optional<double> constant(const NodeP& n) {
        if (n->op == Op::Number) return n->number;
        if (n->op == Op::Neg) {
            auto v = constant(n->args[0]);
            if (v) return -*v;
        }
        return std::nullopt;
    }

    NodeP callNode(const std::string& name) {
        const FnInfo* info = nullptr;
        for (const auto& f : kFunctions) {
            const std::string full = f.name;
            // A name longer than the full name, or shorter than four letters, never matches: "UPP"
            // gives unknown function.
            if (name == full || (name.size() >= 4 && name.size() < full.size() && full.compare(0, name.size(), name) == 0)) {
                info = &f;
                break;
            }
        }
        if (!info) fail("unknown function " + name + "()");
        auto n = std::make_shared<KeyExpression::Node>();
        n->op = Op::Call;
        n->fn = info->fn;
        skip();
        // An immediate ')' leaves no arguments, which is correct only for RECNO().
        if (!accept(')')) {
            for (;;) {
                n->args.push_back(parseSum());
                if (accept(')')) break;
                expect(',');
            }
        }
        const int count = static_cast<int>(n->args.size());
        if (count < info->minArgs || count > info->maxArgs) fail("wrong number of arguments to " + std::string(info->name) + "()");
        auto want = [&](int i, char type) {
            if (n->args[static_cast<size_t>(i)]->type != type)
                fail(std::string(info->name) + "() argument " + std::to_string(i + 1) + " must be of type " + type);
        };
        // The value must be within ±65535 so that the int cast cannot overflow; fractions are cut
        // toward zero by the cast.
        auto constArg = [&](int i) -> int {
            auto v = constant(n->args[static_cast<size_t>(i)]);
            if (!v) fail(std::string(info->name) + "() argument " + std::to_string(i + 1) + " must be a constant number");
            // Widths, positions and decimals of a key stay far below this; beyond it the number is refused.
            if (!(std::fabs(*v) <= 65535)) fail(std::string(info->name) + "() argument " + std::to_string(i + 1) + " is out of range");
            return static_cast<int>(*v);
        };
        switch (info->fn) {
            case Fn::Str:
                want(0, 'N');
                n->type = 'C';
                n->width = count >= 2 ? constArg(1) : 10;
                if (count >= 3) constArg(2);
                if (n->width < 1 || n->width > 254) fail("STR() width out of range");
                break;
            case Fn::Year:
            case Fn::Month:
            case Fn::Day:
                want(0, 'D');
                n->type = 'N';
                break;
            case Fn::RecNo:
                n->type = 'N';
                usesRecNo_ = true;
                break;
            case Fn::Upper:
            case Fn::Lower:
            case Fn::Trim:
            case Fn::LTrim:
                want(0, 'C');
                n->type = 'C';
                // TRIM and LTRIM keep the input width, because key() pads the shorter result back
                // out with blanks.
                n->width = n->args[0]->width;
                break;
            case Fn::DToS:
                want(0, 'D');
                n->type = 'C';
                n->width = 8;
                break;
            case Fn::SubStr: {
                want(0, 'C');
                want(1, 'N');
                n->type = 'C';
                // Example: with two arguments on a field of width 10, start 4 gives width 7 and
                // start 12 gives -1, held at 0.
                const int w = n->args[0]->width;
                const int start = constArg(1);
                if (count == 3) {
                    want(2, 'N');
                    n->width = constArg(2);
                } else {
                    n->width = std::max(0, w - std::max(start, 1) + 1);
                }
                break;
            }
            case Fn::Left:
            case Fn::Right:
                want(0, 'C');
                want(1, 'N');
                n->type = 'C';
                n->width = constArg(1);
                break;
            case Fn::Val:
                want(0, 'C');
                n->type = 'N';
                break;
        }
        // A negative width, from LEFT(X,-3) for instance, becomes 0; parse() then refuses a
        // character key of width 0.
        if (n->type == 'C' && n->width < 0) n->width = 0;
        return n;
    }

    std::string_view t_;
    size_t p_ = 0;
    const Layout& layout_;
    std::vector<int>& fields_;
    bool& usesRecNo_;
};

// Arguments are always evaluated before the operator or function; only the member that belongs to
// the node's type is set in the result.
Val evaluate(const KeyExpression::Node& n, const Layout& layout, std::string_view record, uint32_t recno) {
    Val v;
    v.type = n.type;
    switch (n.op) {
        case Op::Number:
            v.n = n.number;
            return v;
        case Op::String:
            v.s = n.str;
            return v;
        case Op::Field: {
            const std::string_view raw = layout.rawField(record, n.field);
            switch (n.type) {
                case 'C': v.s = std::string(raw); break;
                case 'N': {
                    const std::string txt(raw);
                    // A blank or non-numeric field reads as 0 through strtod.
                    v.n = std::strtod(txt.c_str(), nullptr);
                    break;
                }
                case 'D': v.jdn = julianDayFromDbf(raw); break;
                // Only T, t, Y or y in the first byte means true; anything else, a blank included,
                // is false.
                case 'L': v.l = !raw.empty() && std::string_view("TtYy").find(raw[0]) != std::string_view::npos; break;
            }
            return v;
        }
        case Op::Neg:
            v.n = -evaluate(*n.args[0], layout, record, recno).n;
            return v;
        case Op::Add:
        case Op::Sub:
        case Op::Mul:
        case Op::Div: {
            const Val a = evaluate(*n.args[0], layout, record, recno);
            const Val b = evaluate(*n.args[1], layout, record, recno);
            if (n.type == 'C') {
                if (n.op == Op::Add) {
                    v.s = a.s + b.s;
                } else {
                    // dBase '-': the left text's trailing blanks move to the end of the result.
                    size_t e = a.s.find_last_not_of(' ');
                    std::string left = e == std::string::npos ? std::string() : a.s.substr(0, e + 1);
                    v.s = left + b.s + std::string(a.s.size() - left.size(), ' ');
                }
            } else if (n.type == 'D') {
                // Date plus number is allowed in either order, so the date operand is picked by
                // type, not position.
                const Val& d = a.type == 'D' ? a : b;
                const Val& k = a.type == 'D' ? b : a;
                // A blank date stays blank whatever the number of days.
                if (d.jdn) v.jdn = shiftJulianDay(*d.jdn, n.op == Op::Add ? k.n : -k.n);
            } else if (a.type == 'D') {  // date - date
                // The day count between two dates is 0 when either one is blank.
                v.n = (a.jdn && b.jdn) ? static_cast<double>(*a.jdn - *b.jdn) : 0;
            } else {
                switch (n.op) {
                    case Op::Add: v.n = a.n + b.n; break;
                    case Op::Sub: v.n = a.n - b.n; break;
                    case Op::Mul: v.n = a.n * b.n; break;
                    // Division by zero gives 0 instead of an infinity, so the key stays a finite
                    // number.
                    default: v.n = b.n == 0 ? 0 : a.n / b.n; break;
                }
            }
            return v;
        }
        case Op::Call:
            break;
    }
    std::vector<Val> a;
    a.reserve(n.args.size());
    for (const auto& arg : n.args) a.push_back(evaluate(*arg, layout, record, recno));
    switch (n.fn) {
        case Fn::Str:
            // With fewer than three arguments no decimals are printed; a negative or NaN decimals
            // value counts as 0.
            v.s = formatStr(a[0].n, n.width, a.size() >= 3 ? static_cast<int>(wholeCount(a[2].n)) : 0);
            break;
        case Fn::Year:
        case Fn::Month:
        case Fn::Day: {
            int y, m, d;
            // A blank date, or one outside the D range, leaves YEAR(), MONTH() and DAY() at 0.
            if (a[0].jdn && civilFromJulianDay(*a[0].jdn, y, m, d)) v.n = n.fn == Fn::Year ? y : (n.fn == Fn::Month ? m : d);
            break;
        }
        case Fn::RecNo: v.n = recno; break;
        // UPPER() goes through the code-page function, while LOWER() below shifts only ASCII A to
        // Z and leaves accented bytes as they are.
        case Fn::Upper: v.s = db850Fr0UpperString(a[0].s); break;
        case Fn::Lower: {
            v.s = a[0].s;
            for (char& c : v.s)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            break;
        }
        case Fn::DToS: {
            int y, m, d;
            if (a[0].jdn && civilFromJulianDay(*a[0].jdn, y, m, d)) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
                v.s = buf;
            } else {
                // A blank or out-of-range date gives eight blanks, the DTOS() width fixed at parse
                // time.
                v.s = std::string(8, ' ');
            }
            break;
        }
        case Fn::SubStr: {
            // A start below 1 counts as 1; a start past the end of the text leaves an empty
            // result.
            const long start = std::max(1L, wholeCount(a[1].n));
            if (static_cast<size_t>(start) <= a[0].s.size()) {
                const size_t len = a.size() == 3 ? static_cast<size_t>(wholeCount(a[2].n)) : std::string::npos;
                v.s = a[0].s.substr(static_cast<size_t>(start - 1), len);
            }
            break;
        }
        case Fn::Left: v.s = a[0].s.substr(0, static_cast<size_t>(wholeCount(a[1].n))); break;
        case Fn::Right: {
            const size_t k = static_cast<size_t>(wholeCount(a[1].n));
            // Example: RIGHT("ABCDE",2) gives "DE"; a count of at least the length returns the
            // whole text.
            v.s = k >= a[0].s.size() ? a[0].s : a[0].s.substr(a[0].s.size() - k);
            break;
        }
        case Fn::Trim: {
            const size_t e = a[0].s.find_last_not_of(' ');
            v.s = e == std::string::npos ? std::string() : a[0].s.substr(0, e + 1);
            break;
        }
        case Fn::LTrim: {
            const size_t b = a[0].s.find_first_not_of(' ');
            v.s = b == std::string::npos ? std::string() : a[0].s.substr(b);
            break;
        }
        // strtod skips leading blanks and stops at the first byte that cannot continue a number,
        // so "12AB" gives 12 and a text with no digits gives 0.
        case Fn::Val: v.n = std::strtod(a[0].s.c_str(), nullptr); break;
    }
    return v;
}

}  // namespace

KeyExpression::KeyExpression() = default;
KeyExpression::~KeyExpression() = default;
KeyExpression::KeyExpression(KeyExpression&&) noexcept = default;
KeyExpression& KeyExpression::operator=(KeyExpression&&) noexcept = default;
KeyExpression::KeyExpression(const KeyExpression&) = default;
KeyExpression& KeyExpression::operator=(const KeyExpression&) = default;

// The layout is kept with the expression so that key() reads records by it later. A character key
// must be 1 to 100 wide: UPPER(NAME) on a 120-wide field is refused here, while N, D and L roots
// have no such test.
KeyExpression KeyExpression::parse(std::string_view text, const Layout& layout) {
    KeyExpression e;
    e.text_ = std::string(text);
    Parser p(text, layout, e.fields_, e.usesRecNo_);
    e.root_ = p.parseAll();
    e.layout_ = std::make_shared<const Layout>(layout);
    if (e.root_->type == 'C' && (e.root_->width < 1 || e.root_->width > 100))
        throw Error("Invalid index expression \"" + e.text_ + "\": a character key must be 1 to 100 characters long (this one is " +
                    std::to_string(e.root_->width) + ")");
    return e;
}

// A default-built expression with no tree reports 'C'.
char KeyExpression::type() const { return root_ ? root_->type : 'C'; }

// Numbers and dates have fixed key lengths from keys.h; a logical key is one byte, 'T' or 'F'.
int KeyExpression::keyLength() const {
    if (!root_) return 0;
    switch (root_->type) {
        case 'C': return root_->width;
        case 'N': return kNumericKeyLength;
        case 'D': return kDateKeyLength;
        default: return 1;
    }
}

// Gives the layout index when the whole expression is a single field, and -1 otherwise.
int KeyExpression::bareField() const { return root_ && root_->op == Op::Field ? root_->field : -1; }

// A bare C, N or D field skips evaluation: text as stored, numbers through numericKeyFromText with
// 0 when that gives nothing, dates converted directly. A bare logical field falls through to
// evaluate().
std::string KeyExpression::key(std::string_view record, uint32_t recno) const {
    const Node& n = *root_;
    if (n.op == Op::Field) {
        const std::string_view raw = layout_->rawField(record, n.field);
        if (n.type == 'C') return std::string(raw);
        if (n.type == 'N') {
            auto k = numericKeyFromText(raw);
            return k ? *k : numericKeyFromDouble(0);
        }
        if (n.type == 'D') return dateKeyFromJulianDay(julianDayFromDbf(raw));
    }
    Val v = evaluate(n, *layout_, record, recno);
    switch (n.type) {
        case 'C': {
            // Shorter results such as TRIM(NAME)+CITY or LEFT() on a short text are padded with
            // blanks, and longer ones are cut, so every key of the tag has exactly the parse-time
            // width.
            v.s.resize(static_cast<size_t>(n.width), ' ');
            return v.s;
        }
        case 'N': return numericKeyFromDouble(v.n);
        case 'D': return dateKeyFromJulianDay(v.jdn);
        default: return std::string(1, v.l ? 'T' : 'F');
    }
}

}  // namespace dbase
