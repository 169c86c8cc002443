// Interoperability: our tables read by independent readers (Perl XBase, Python dbfread) with the
// same values, and tables written by Perl XBase read by us.
#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "dbase/layouts.h"
#include "dbase/table.h"

using namespace dbase;
using testutil::TempDir;

namespace {

// EXPECT_EQ records a failed exit but the output is still returned, so the comparison that follows
// shows what went wrong.
std::string cli(const std::filesystem::path& file) {
    auto r = testutil::run(std::string(GAMBETTO_CLI) + " dbf-dump " + testutil::quote(file));
    EXPECT_EQ(r.status, 0);
    return r.out;
}

std::string perlDump(const std::filesystem::path& file) {
    auto r = testutil::run("perl " + std::string(TEST_HELPERS_DIR) + "/xbase_dump.pl " + testutil::quote(file));
    EXPECT_EQ(r.status, 0);
    return r.out;
}

std::string dbfreadDump(const std::filesystem::path& file) {
    // Debian's Python modules are on the system interpreter's path only.
    auto r = testutil::run("/usr/bin/python3 " + std::string(TEST_HELPERS_DIR) + "/dbfread_dump.py " + testutil::quote(file));
    EXPECT_EQ(r.status, 0);
    return r.out;
}

// A value for every field of a layout, varied by row, that fits the field.
Value sampleValue(const FieldDef& f, int row) {
    // Accents, the ½ sign, apostrophes and hyphens exercise the code-page conversion in every
    // reader.
    static const char* texts[] = {"Dupont Jean", "Müller Zoë", "Ñuñez ½-½", "çàéèêëîïôöûü", "O'Brien-Van Eyck"};
    switch (f.type) {
        case FieldType::Character: {
            std::string t = texts[row % 5];
            // Too-long text becomes a run of one letter exactly as wide as the field: width 5 at
            // row 2 gives CCCCC.
            if (static_cast<int>(t.size()) > f.width) {
                t = std::string(static_cast<size_t>(f.width), "ABCDEFGHIJ"[row % 10]);
            }
            return Value::text(t);
        }
        case FieldType::Numeric:
        case FieldType::Float: {
            // Width minus the decimals and their point, minus one for a sign: width 8 with 2
            // decimals leaves 4 digits, so row 1 gives 7932, plus 0.5 since the row is odd.
            int digits = f.width - (f.decimals ? f.decimals + 1 : 0) - 1;  // room for a sign
            double big = 1;
            // Capped at six digits, whatever the width.
            for (int i = 0; i < std::min(digits, 6); ++i) big *= 10;
            double v = static_cast<double>((row * 7919 + 13) % static_cast<int>(big));
            if (f.decimals && row % 2) v += 0.5;
            // Row 3 tries a negative value; if formatNumber throws because it does not fit, the
            // value stays positive.
            if (row == 3) {
                try {
                    formatNumber(-v, f.width, f.decimals);
                    v = -v;
                } catch (const std::exception&) {
                }
            }
            return Value::number(v);
        }
        // Day stays at or below 28, so every month is valid; row 3 gives 1989-04-22.
        case FieldType::Date: return Value::date(Date{1950 + row * 13, 1 + row * 5 % 12, 1 + row * 7 % 28});
        case FieldType::Logical: return Value::logical(row % 2 == 0);
        // Row 2 gets a null memo; other rows get 300*row+5 m's, then CRLF and an accented tail.
        case FieldType::Memo: return row == 2 ? Value::null() : Value::text(std::string(static_cast<size_t>(300 * row + 5), 'm') + "\r\nfin é");
    }
    // Only reached for a type the switch does not list.
    return {};
}

void fill(Table& t) {
    for (int row = 0; row < 5; ++row) {
        Record r = t.newRecord();
        // Row 4 gets no values, so its record is all nulls.
        if (row != 4)  // the last row stays blank: nulls everywhere
            for (size_t i = 0; i < t.fields().size(); ++i) r.set(static_cast<int>(i), sampleValue(t.fields()[i], row));
        t.append(r);
    }
}

}  // namespace

TEST(Interop, EverySystemTableIsReadTheSameByPerlXBaseAndDbfread) {
    TempDir dir;
    std::vector<std::pair<std::string, const TableLayout*>> tables = {
        {"TOURNOIS.DBF", &layouts::tournaments()}, {"PART24L.DBF", &layouts::games()},
        {"PARTINVE.DBF", &layouts::invertedGames()}, {"PERFORM.DBF", &layouts::performance()},
        {"JRCLUB.DBF", &layouts::clubPlayers()}, {"PLAYER.DBF", &layouts::federationPlayers()},
        {"04C312BG.DBF", &layouts::grid()}, {"04C312BA.DBF", &layouts::pairingSchedule()}};
    for (const auto& [name, layout] : tables) {
        SCOPED_TRACE(name);
        {
            // The inner scope destroys the table before the dumps read its files.
            auto t = Table::create(dir / name, layout->fields, layout->tags);
            fill(*t);
        }
        std::string ours = cli(dir / name);
        // One line per row, five rows.
        ASSERT_EQ(std::count(ours.begin(), ours.end(), '\n'), 5);
        EXPECT_EQ(perlDump(dir / name), ours);
        bool memo = std::any_of(layout->fields.begin(), layout->fields.end(),
                                [](const FieldDef& f) { return f.type == FieldType::Memo; });
        if (!memo) {  // dbfread reads 1024-byte memo blocks wrongly
            EXPECT_EQ(dbfreadDump(dir / name), ours);
        }
    }
}

TEST(Interop, TablesWrittenByPerlXBaseAreReadByUs) {
    TempDir dir;
    // The Perl writer makes a version 3 and a version 4 table; only the version 4 table is checked
    // for NOTE memos.
    for (const char* version : {"3", "4"}) {
        SCOPED_TRACE(version);
        auto file = dir / (std::string("XB") + version + ".DBF");
        auto w = testutil::run("perl " + std::string(TEST_HELPERS_DIR) + "/xbase_write.pl " + testutil::quote(file) + " " + version);
        ASSERT_EQ(w.status, 0);
        file.replace_extension(".dbf");  // the Perl writer spells the extension in lower case
        std::string ours = cli(file);
        EXPECT_EQ(ours, perlDump(file));
        auto t = Table::open(file, {OpenMode::Shared, true});
        ASSERT_EQ(t->recordCount(), 4u);
        EXPECT_EQ(t->read(1).get("NOM").asText(), "Müller Zoë");
        EXPECT_EQ(t->read(1).get("PTS").asNumber(), -2.5);
        EXPECT_TRUE(t->read(3).get("ELO").isNull());
        // Row 4 is written deleted; it still reads back, carrying the deleted flag.
        EXPECT_TRUE(t->read(4).deleted());
        if (std::string(version) == "4") {
            EXPECT_EQ(t->read(1).get("NOTE").asText(), "une note\r\nsur deux lignes");
            EXPECT_EQ(t->read(4).get("NOTE").asText(), std::string(2000, 'x'));
        }
    }
}
