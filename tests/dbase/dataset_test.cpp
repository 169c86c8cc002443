// Datasets: navigation, states, the row events and the refusal rule, bookmarks, filters, queries.
#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "dbase/dataset.h"
#include "dbase/error.h"

using namespace dbase;
using testutil::TempDir;

namespace {

// Five rows in this record order: Dupont, Émile, dupond, Zoé, Adam; dupond gets no ELO, so it
// stays null, Émile and Adam share 2100, and NE is never set, so every date is null.
std::shared_ptr<Table> players(const TempDir& dir) {
    std::shared_ptr<Table> t = Table::create(dir / "J.DBF", {FieldDef::character("NOM", 20), FieldDef::numeric("ELO", 4),
                                                           FieldDef::logical("ACTIF"), FieldDef::date("NE")});
    struct P {
        const char* nom;
        double elo;
        bool actif;
    };
    for (P p : {P{"Dupont", 1850, true}, P{"Émile", 2100, false}, P{"dupond", 0, true}, P{"Zoé", 1500, true},
                P{"Adam", 2100, true}}) {
        Record r = t->newRecord();
        r.set("NOM", Value::text(p.nom));
        // An elo of 0 means the field is left unset.
        if (p.elo) r.set("ELO", Value::number(p.elo));
        r.set("ACTIF", Value::logical(p.actif));
        t->append(r);
    }
    return t;
}

// Walks from first() until next() returns false, collecting names in the dataset's current order.
std::vector<std::string> names(Dataset& ds) {
    std::vector<std::string> out;
    for (bool ok = ds.first(); ok; ok = ds.next()) out.push_back(ds.field("NOM").asText());
    return out;
}

}  // namespace

TEST(Dataset, NavigatesPhysicalOrderAndHidesDeletedRows) {
    TempDir dir;
    auto t = players(dir);
    t->setDeleted(3, true);
    Dataset ds(t);
    EXPECT_EQ(names(ds), (std::vector<std::string>{"Dupont", "Émile", "Zoé", "Adam"}));
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.recNo(), 5u);  // the cursor stays on the last row
    ASSERT_TRUE(ds.first());
    EXPECT_FALSE(ds.prior());
    EXPECT_TRUE(ds.bof());
    // moveBy returns the steps actually taken: from Dupont (record 1) two visible steps reach
    // Émile (2), then Zoé (4).
    EXPECT_EQ(ds.moveBy(2), 2);
    EXPECT_EQ(ds.recNo(), 4u);  // row 3 skipped
    EXPECT_EQ(ds.rowCount(), 4u);
    // Positions count visible rows from zero: Dupont 0, Émile 1, Zoé 2.
    EXPECT_EQ(ds.position(), 2u);
    ASSERT_TRUE(ds.gotoRow(1));
    EXPECT_EQ(ds.field("NOM").asText(), "Émile");
    auto mark = ds.bookmark();
    ds.last();
    ASSERT_TRUE(ds.gotoBookmark(mark));
    EXPECT_EQ(ds.recNo(), 2u);
    // The bookmark for record 3 is refused because that row is deleted and therefore hidden.
    EXPECT_FALSE(ds.gotoBookmark(3));  // deleted
}

TEST(Dataset, RefusedPostKeepsTheInputInEditStateAndWritesNothing) {
    TempDir dir;
    auto t = players(dir);
    Dataset ds(t);
    std::vector<std::string> events;
    ds.onNewRecord = [&](Dataset& d) {
        events.push_back("new");
        d.setField("ELO", Value::number(1000));
    };
    ds.beforePost = [&](Dataset& d) {
        events.push_back("beforePost");
        if (d.field("NOM").asText().empty()) throw Refusal("Le nom est obligatoire");
    };
    ds.afterPost = [&](Dataset&) { events.push_back("afterPost"); };
    ds.beforeCancel = [&](Dataset&) { events.push_back("beforeCancel"); };

    ds.append();
    EXPECT_EQ(ds.state(), Dataset::State::Insert);
    EXPECT_EQ(ds.field("ELO").asNumber(), 1000);  // filled by onNewRecord
    ds.setField("ACTIF", Value::logical(true));
    // ACTIF is set but NOM is still empty, so beforePost refuses.
    EXPECT_THROW(ds.post(), Refusal);
    EXPECT_EQ(ds.state(), Dataset::State::Insert);
    EXPECT_TRUE(ds.field("ACTIF").asLogical());  // the input is still there
    EXPECT_EQ(t->recordCount(), 5u);            // nothing written
    ds.setField("NOM", Value::text("Nouveau"));
    ds.post();
    EXPECT_EQ(ds.state(), Dataset::State::Browse);
    EXPECT_EQ(t->recordCount(), 6u);
    // The new row becomes record 6 and the cursor stays on it.
    EXPECT_EQ(ds.recNo(), 6u);
    EXPECT_EQ(ds.field("NOM").asText(), "Nouveau");

    ds.first();
    ds.edit();
    ds.setField("NOM", Value::text(""));
    EXPECT_THROW(ds.post(), Refusal);
    EXPECT_EQ(ds.state(), Dataset::State::Edit);
    EXPECT_EQ(t->read(1).get("NOM").asText(), "Dupont");
    ds.cancel();
    EXPECT_EQ(ds.field("NOM").asText(), "Dupont");
    // onNewRecord ran once at append; the refused insert, the accepted insert (with afterPost),
    // the refused edit and then cancel give this sequence.
    EXPECT_EQ(events, (std::vector<std::string>{"new", "beforePost", "beforePost", "afterPost", "beforePost", "beforeCancel"}));

    // A value that does not fit is refused at once and leaves the buffer as it was.
    ds.edit();
    // 123456 needs six digits, but ELO is four wide.
    EXPECT_THROW(ds.setField("ELO", Value::number(123456)), Error);
    // Dupont's stored 1850 remains in the buffer after the refused set.
    EXPECT_EQ(ds.field("ELO").asNumber(), 1850);
    ds.cancel();
}

TEST(Dataset, RefusedDeleteDeletesNothing) {
    TempDir dir;
    auto t = players(dir);
    Dataset ds(t);
    // Dupont is active and is refused; Émile is not and gets deleted.
    ds.beforeDelete = [](Dataset& d) {
        if (d.field("ACTIF").asLogical()) throw Refusal("joueur actif");
    };
    ds.first();
    EXPECT_THROW(ds.deleteRecord(), Refusal);
    EXPECT_FALSE(t->isDeleted(1));
    ds.next();
    ds.deleteRecord();
    EXPECT_TRUE(t->isDeleted(2));
    // After a delete the cursor moves to the next visible row, record 3.
    EXPECT_EQ(ds.recNo(), 3u);  // moved on to the next row
}

TEST(Dataset, TypedFiltersWithNulls) {
    TempDir dir;
    auto t = players(dir);
    struct Case {
        Filter filter;
        std::vector<std::string> expect;
        std::string text;
    };
    // With no tag, expected names are in record order; note that ne keeps dupond's null ELO while
    // gt and ge drop it.
    std::vector<Case> cases = {
        {Filter::eq("NOM", Value::text("Dupont")), {"Dupont"}, "NOM = 'Dupont'"},
        {Filter::isTrue("ACTIF"), {"Dupont", "dupond", "Zoé", "Adam"}, "ACTIF"},
        {!Filter::isTrue("ACTIF"), {"Émile"}, "NOT ACTIF"},
        {Filter::isNull("ELO"), {"dupond"}, "EMPTY(ELO)"},
        {Filter::gt("ELO", Value::number(1800)), {"Dupont", "Émile", "Adam"}, "ELO > 1800"},
        {Filter::ne("ELO", Value::number(2100)), {"Dupont", "dupond", "Zoé"}, "ELO <> 2100"},
        {Filter::isTrue("ACTIF") && Filter::ge("ELO", Value::number(1850)), {"Dupont", "Adam"}, "ACTIF AND ELO >= 1850"},
        {Filter::startsWith("NOM", "Du") || Filter::isNull("ELO"), {"Dupont", "dupond"}, "NOM = 'Du*' OR EMPTY(ELO)"},
        {Filter::isNull("NE"), {"Dupont", "Émile", "dupond", "Zoé", "Adam"}, "EMPTY(NE)"},
        // A typed value is only ever compared: quotes and operators in it change nothing.
        {Filter::eq("NOM", Value::text("x' OR NOM <> '")), {}, "NOM = 'x' OR NOM <> ''"},
    };
    // Each case uses a fresh Dataset, and the trace labels any failure with the case's text.
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        Dataset ds(t);
        ds.setFilter(c.filter);
        EXPECT_EQ(names(ds), c.expect);
        // describe() must render the filter exactly as the case's text.
        EXPECT_EQ(c.filter.describe(), c.text);
    }
}

TEST(Dataset, QueryOrdersByMixedKeysInFrenchOrderAndIsLive) {
    TempDir dir;
    auto t = players(dir);
    // Filter keeps Dupont, dupond, Zoé and Adam; the true flag sorts ELO descending, then NOM
    // ascending breaks ties, and dupond's null ELO ends last.
    auto q = query(t, Filter::isTrue("ACTIF") || Filter::isNull("ELO"),
                   {{"ELO", true}, {"NOM", false}});
    EXPECT_EQ(names(*q), (std::vector<std::string>{"Adam", "Dupont", "Zoé", "dupond"}));
    auto byName = query(t, Filter::all(), {{"NOM", false}});
    // Accented letters sort with their base letter; lower case before upper case.
    EXPECT_EQ(names(*byName), (std::vector<std::string>{"Adam", "dupond", "Dupont", "Émile", "Zoé"}));
    // Rows are live: editing through the query edits the table.
    q->first();
    q->edit();
    q->setField("ELO", Value::number(2200));
    q->post();
    // The query's first row is Adam, record 5, so the table itself now holds 2200 there.
    EXPECT_EQ(t->read(5).get("ELO").asNumber(), 2200);
}
