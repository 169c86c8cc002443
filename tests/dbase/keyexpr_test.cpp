/*
 * Tests that dBase key expressions, parsed against a fixed games-table layout, give the expected
 * key type, key length and key bytes. The helpers build raw fixed-width records by encoding each
 * Value at its field's offset, so KeyExpression::key reads the same bytes a table row would hold.
 * Each test parses an expression with KeyExpression::parse and compares key(record, recno) with a
 * hand-computed string or with the key helpers from keys.h. The tests cover the DTDSRT compound
 * key and its order under compareDb850Fr0, bare fields, built-in functions, blank values, parse
 * errors, and date arithmetic far outside the calendar.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "dbase/codepage.h"
#include "dbase/collation.h"
#include "dbase/error.h"
#include "dbase/field.h"
#include "dbase/keyexpr.h"
#include "dbase/keys.h"
#include "dbase/value.h"

using namespace dbase;

namespace {

// A few fields of the games table.
Layout gamesLayout() {
    // Field order matters because record() pairs values[i] with fields[i] by position: DATE is
    // field 0, TOURNOI 1, DIVISION 2, and so on, with the logical ELO field last.
    return Layout({FieldDef::date("DATE"), FieldDef::character("TOURNOI", 10), FieldDef::numeric("DIVISION", 2),
                   FieldDef::character("SERIE", 1), FieldDef::numeric("RONDE", 2), FieldDef::numeric("TABLEAU", 2),
                   FieldDef::character("NOM_B", 32), FieldDef::numeric("ELO_B", 4), FieldDef::logical("ELO")});
}

std::string record(const Layout& l, const std::vector<Value>& values) {
    // The row starts as recordLength spaces, so any field with no entry in values stays blank;
    // BlankDatesAndNumbers relies on this for every field after DIVISION.
    std::string raw(static_cast<size_t>(l.recordLength), ' ');
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string b = encodeField(l.fields[i], values[i]);
        // Each encoded field is written over the blanks at its own offset; replacing b.size()
        // bytes with b keeps the string's length unchanged.
        raw.replace(static_cast<size_t>(l.offsets[i]), b.size(), b);
    }
    return raw;
}

// The row fills every field in layout order; nom defaults to empty, elo to 0, and the final
// logical field is always true.
std::string game(const Layout& l, Date d, const char* tournoi, int div, const char* serie, int ronde, int tableau,
                 const char* nom = "", double elo = 0) {
    return record(l, {Value::date(d), Value::text(tournoi), Value::number(div), Value::text(serie), Value::number(ronde),
                      Value::number(tableau), Value::text(nom), Value::number(elo), Value::logical(true)});
}

// The expression mixes upper and lower case in function and field names (month, Date, str), and
// parse has to accept this text exactly as written.
const char* kDtdsrt =
    "Str((10000*Year(DATE))+(100*month(Date))+Day(Date))+TOURNOI+str(DIVISION)+SERIE+str(RONDE)+str(TABLEAU)";

}  // namespace

TEST(KeyExpression, DtdsrtIsACharacterKeyOf51) {
    const Layout l = gamesLayout();
    KeyExpression e = KeyExpression::parse(kDtdsrt, l);
    EXPECT_EQ(e.type(), 'C');
    // Each Str without a width gives 10 characters, TOURNOI is 10 wide and SERIE is 1 wide, so the
    // total is 51.
    EXPECT_EQ(e.keyLength(), 10 + 10 + 10 + 1 + 10 + 10);
    EXPECT_EQ(e.bareField(), -1);
    const std::string k = e.key(game(l, {2004, 3, 5}, "T1", 1, "A", 3, 12), 7);
    // The date part is 10000*2004 + 100*3 + 5 = 20040305, right-aligned in 10 characters. The
    // remaining parts are "T1" padded to 10, str(1) as nine spaces and "1", then "A", then 3 and
    // 12 right-aligned in 10 each; record number 7 plays no part in this key.
    EXPECT_EQ(k, "  20040305T1                 1A         3        12");
}

TEST(KeyExpression, DtdsrtOrdersByDateThenTournamentDivisionSeriesRoundBoard) {
    const Layout l = gamesLayout();
    KeyExpression e = KeyExpression::parse(kDtdsrt, l);
    // In the wanted order.
    std::vector<std::string> rows = {
        game(l, {2004, 3, 5}, "AAA", 2, "B", 9, 9),  game(l, {2004, 3, 5}, "BBB", 1, "A", 1, 1),
        game(l, {2004, 3, 5}, "BBB", 1, "A", 1, 2),  game(l, {2004, 3, 5}, "BBB", 1, "A", 2, 1),
        game(l, {2004, 3, 5}, "BBB", 1, "B", 1, 1),  game(l, {2004, 3, 5}, "BBB", 2, "A", 1, 1),
        game(l, {2004, 3, 12}, "AAA", 1, "A", 1, 1), game(l, {2004, 3, 12}, "AAA", 1, "A", 1, 10),
        game(l, {2005, 1, 1}, "AAA", 1, "A", 1, 1),
    };
    // The rows are listed in the wanted order, so each key must compare below the next one;
    // streaming i names the failing pair. The dates differ in the numeric part, and the
    // right-aligned str() puts board 1 ("         1") before board 10 ("        10").
    for (size_t i = 0; i + 1 < rows.size(); ++i)
        EXPECT_LT(compareDb850Fr0(e.key(rows[i], 1), e.key(rows[i + 1], 1)), 0) << i;
}

TEST(KeyExpression, BareFieldsGiveTheFieldKeys) {
    const Layout l = gamesLayout();
    const std::string r = game(l, {2024, 7, 28}, "X", 1, "A", 1, 1, "Dupont", 1850);
    KeyExpression date = KeyExpression::parse("date", l);
    EXPECT_EQ(date.type(), 'D');
    // bareField gives the field's index (DATE is 0) when the whole expression is one field, and -1
    // for compound expressions, as in the first test.
    EXPECT_EQ(date.bareField(), 0);
    EXPECT_EQ(date.key(r, 1), dateKeyFromJulianDay(civilToJulianDay(2024, 7, 28)));
    KeyExpression elo = KeyExpression::parse("ELO_B", l);
    EXPECT_EQ(elo.type(), 'N');
    EXPECT_EQ(elo.keyLength(), 12);
    EXPECT_EQ(elo.key(r, 1), *numericKeyFromText("1850"));
    // Field names are looked up without regard to case; a character key is the whole field, padded
    // to its 32-character width.
    KeyExpression nom = KeyExpression::parse("Nom_B", l);
    EXPECT_EQ(nom.keyLength(), 32);
    EXPECT_EQ(nom.key(r, 1), "Dupont" + std::string(26, ' '));
}

TEST(KeyExpression, Functions) {
    const Layout l = gamesLayout();
    const std::string r = game(l, {2004, 3, 5}, "T1", 1, "A", 3, 12, "élève", 1850);
    // The second argument of key is the record number, so RECNO() yields 42 here.
    auto key = [&](const char* text) { return KeyExpression::parse(text, l).key(r, 42); };
    EXPECT_EQ(key("RECNO()"), numericKeyFromDouble(42));
    EXPECT_EQ(KeyExpression::parse("RecNo()", l).type(), 'N');
    // "élève" becomes "ELEVE": five letters with the accents dropped, then 27 spaces to fill the
    // 32-character field.
    EXPECT_EQ(key("UPPER(NOM_B)"), "ELEVE" + std::string(27, ' '));
    EXPECT_EQ(key("DTOS(DATE)"), "20040305");
    EXPECT_EQ(key("Str(ELO_B)"), "      1850");
    EXPECT_EQ(key("STR(ELO_B,6)"), "  1850");
    // 1850/3 = 616.666..., which rounds to 616.67 at two decimals and is right-aligned in a width
    // of 8.
    EXPECT_EQ(key("STR(ELO_B/3,8,2)"), "  616.67");
    // 1850 needs four digits, so a width of 3 is filled with asterisks.
    EXPECT_EQ(key("STR(ELO_B,3)"), "***");
    EXPECT_EQ(KeyExpression::parse("SUBSTR(TOURNOI,2,3)", l).keyLength(), 3);
    // TOURNOI holds "T1" followed by eight spaces; three characters from position 2 (1-based) give
    // "1  ". Without a length, the result runs to the field's end: 10 - 3 + 1 = 8.
    EXPECT_EQ(key("SUBSTR(TOURNOI,2,3)"), "1  ");
    EXPECT_EQ(KeyExpression::parse("SUBSTR(TOURNOI,3)", l).keyLength(), 8);
    EXPECT_EQ(key("SUBS(TOURNOI,1,2)"), "T1");  // dBase's four-letter abbreviation
    EXPECT_EQ(key("YEAR(DATE)"), numericKeyFromDouble(2004));
    EXPECT_EQ(key("MONTH(DATE)*100+DAY(DATE)"), numericKeyFromDouble(305));
    // From 2004-03-05, 26 days reach March 31 and 4 more reach April 4.
    EXPECT_EQ(key("DATE+30"), dateKeyFromJulianDay(civilToJulianDay(2004, 4, 4)));
    // TRIM drops SERIE's padding, and "A" joined with the 10-character TOURNOI gives 11
    // characters.
    EXPECT_EQ(key("TRIM(SERIE)+TOURNOI"), "AT1" + std::string(8, ' '));
    EXPECT_EQ(key("LEFT(TOURNOI,1)+'-'+RIGHT(SERIE,1)"), "T-A");
    EXPECT_EQ(key("-ELO_B"), numericKeyFromDouble(-1850));
    // An alias prefix with -> is accepted and gives the same key as the bare field.
    EXPECT_EQ(key("GAMES->TOURNOI"), "T1        ");
}

TEST(KeyExpression, BlankDatesAndNumbers) {
    const Layout l = gamesLayout();
    // Only DATE, TOURNOI and DIVISION get values; DATE and DIVISION are null, and every later
    // field stays blank.
    const std::string r = record(l, {Value::null(), Value::text("T"), Value::null()});
    // The year of a blank date counts as 0, and Str right-aligns it in 10 characters.
    EXPECT_EQ(KeyExpression::parse("Str(Year(DATE))", l).key(r, 1), "         0");
    EXPECT_EQ(KeyExpression::parse("DTOS(DATE)", l).key(r, 1), "        ");
    EXPECT_EQ(KeyExpression::parse("DATE", l).key(r, 1), dateKeyFromJulianDay(std::nullopt));
    // A blank numeric field gives the same key as the number 0.
    EXPECT_EQ(KeyExpression::parse("DIVISION", l).key(r, 1), numericKeyFromDouble(0));
}

TEST(KeyExpression, ErrorsAreReadable) {
    const Layout l = gamesLayout();
    EXPECT_THROW(KeyExpression::parse("NOPE", l), Error);
    // Each throw covers one kind of error: STR of a character field, a dangling operator, an
    // unclosed parenthesis, adding character to numeric, an unknown function, and a width taken
    // from a field instead of a constant.
    EXPECT_THROW(KeyExpression::parse("STR(TOURNOI)", l), Error);
    EXPECT_THROW(KeyExpression::parse("TOURNOI+", l), Error);
    EXPECT_THROW(KeyExpression::parse("(TOURNOI", l), Error);
    EXPECT_THROW(KeyExpression::parse("TOURNOI+DIVISION", l), Error);
    EXPECT_THROW(KeyExpression::parse("FOO(DATE)", l), Error);
    EXPECT_THROW(KeyExpression::parse("STR(ELO_B, RONDE)", l), Error);
    try {
        KeyExpression::parse("UPPER(NOMB)", l);
        FAIL();
    } catch (const Error& e) {
        // The message must name the unknown field, so the user can see which name was not found.
        EXPECT_NE(std::string(e.what()).find("NOMB"), std::string::npos);
    }
}

// Date arithmetic with numbers far beyond the calendar ends in a blank date, never in an overflow
// (the fuzzing targets run these under the undefined-behaviour sanitizer).
TEST(KeyExpression, HostileDateArithmeticGivesBlankDates) {
    const Layout l = gamesLayout();
    const std::string r = game(l, {2004, 3, 5}, "T1", 1, "A", 3, 12, "x", 1850);
    auto key = [&](const std::string& text) { return KeyExpression::parse(text, l).key(r, 1); };
    // 23 nines, which is beyond the range of any 64-bit integer.
    const std::string huge = "99999999999999999999999";  // 1e23, past any integer
    const struct {
        std::string expression;
        std::string key;
    } cases[] = {
        {"DATE+" + huge, dateKeyFromJulianDay(std::nullopt)},
        {"DATE-" + huge, dateKeyFromJulianDay(std::nullopt)},
        {huge + "+DATE", dateKeyFromJulianDay(std::nullopt)},
        {"DTOS(DATE+" + huge + ")", "        "},
        {"DTOS(DATE-3000000)", "        "},                    // before 0001-01-01
        {"DTOS(DATE+3000000)", "        "},                    // after 9999-12-31
        {"DTOS(DATE-731644)", "00010101"},                     // the first day still counts
        {"DTOS(DATE-731645)", "        "},
        {"YEAR(DATE+ELO_B*" + huge + ")", numericKeyFromDouble(0)},
        {"DATE-(DATE+" + huge + ")", numericKeyFromDouble(0)},
        {"DATE+VAL('1e999')", dateKeyFromJulianDay(std::nullopt)},  // infinity
        {"DATE+30.9", dateKeyFromJulianDay(civilToJulianDay(2004, 4, 4))},
    };
    // Streaming the expression names the failing case.
    for (const auto& c : cases) EXPECT_EQ(key(c.expression), c.key) << c.expression;
    // Widths and positions beyond any text are refused when the expression is read.
    for (const std::string& bad : {"SUBSTR(TOURNOI,1," + huge + ")", "LEFT(TOURNOI," + huge + ")", "STR(ELO_B," + huge + ")",
                                   "STR(ELO_B,10,-" + huge + ")"})
        EXPECT_THROW(KeyExpression::parse(bad, l), Error) << bad;
    // Adding INT64_MAX or INT64_MIN days yields an invalid Date instead of wrapping around.
    EXPECT_FALSE(Date({2004, 3, 5}).addDays(INT64_MAX).valid());
    EXPECT_FALSE(Date({2004, 3, 5}).addDays(INT64_MIN).valid());
    EXPECT_FALSE(Date::fromJulianDay(INT64_MIN).valid());
    EXPECT_EQ(Date({2004, 3, 5}).addDays(30), (Date{2004, 4, 4}));
}
