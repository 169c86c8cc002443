// The grid model over a dataset: rows in tag order read on demand without moving the cursor,
// value conversions, edits going through the dataset's validations, and a view following the
// dataset's current row.
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "dbase/dataset.h"
#include "dbase/error.h"
#include "dbase/table.h"
#include "gui/common/DatasetModel.h"

using dbase::Value;
using gui::DatasetModel;

namespace {

// Creates a table with the given number of rows and an index tag on NOM in the given folder, and
// flushes it before handing it over as shared.
std::shared_ptr<dbase::Table> makeTable(const QString& dir, int rows) {
    using F = dbase::FieldDef;
    auto t = dbase::Table::create((dir + "/players.dbf").toStdString(),
                                  {F::character("NOM", 20), F::numeric("ELO", 4), F::numeric("SCORE", 6, 1), F::date("NE"),
                                   F::logical("ACTIF")},
                                  {{"NOM", "NOM"}}, {}, {dbase::OpenMode::Shared, false});
    t->setSyncWrites(false);
    for (int i = 0; i < rows; ++i) {
        dbase::Record r = t->newRecord();
        // Inserted in reverse name order, so tag order differs from record order.
        r.set("NOM", Value::text(QStringLiteral("J%1").arg(rows - i, 4, 10, QLatin1Char('0')).toStdString()));
        r.set("ELO", Value::number(1000 + i));
        // Only odd rows get a score, i / 2.0 (i = 1499 gives 749.5); even rows keep a blank
        // number.
        if (i % 2) r.set("SCORE", Value::number(i / 2.0));
        // i = 1499 gives month 1 + 1499 % 12 = 12 and day 1 + 1499 % 28 = 16, the 16/12/2000 read
        // back below.
        r.set("NE", Value::date({2000, 1 + i % 12, 1 + i % 28}));
        // Every third row from i = 0 is active: J3000 (i = 0) is checked and J1501 (i = 1499) is
        // not.
        r.set("ACTIF", Value::logical(i % 3 == 0));
        t->append(r);
    }
    t->flush();
    return std::shared_ptr<dbase::Table>(std::move(t));
}

// Display text of one cell in the model's default role.
QString cell(const DatasetModel& m, int row, int col) { return m.data(m.index(row, col)).toString(); }

}  // namespace

class DatasetModelTest : public QObject {
    Q_OBJECT
private slots:
    void rowsInTagOrderReadWithoutMovingTheCursor();
    void conversions_data();
    void conversions();
    void editsGoThroughTheDatasetAndItsValidations();
    void viewFollowsTheCurrentRow();
};

void DatasetModelTest::rowsInTagOrderReadWithoutMovingTheCursor() {
    QTemporaryDir dir;
    auto table = makeTable(dir.path(), 3000);
    dbase::Dataset ds(table);
    ds.setTag("NOM");
    ds.first();
    // Puts the cursor on the eleventh row in tag order, so the test can show that reading far rows
    // leaves it there and that currentRow reports 10.
    ds.moveBy(10);
    const auto keep = ds.bookmark();
    DatasetModel m;
    // Each pair is a field and its header; an empty header falls back to the field name.
    m.setDataset(&ds, {{"NOM", "Nom"}, {"ELO", {}}, {"SCORE", {}}, {"NE", {}}, {"ACTIF", {}}});
    QCOMPARE(m.rowCount(), 3000);
    QCOMPARE(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nom"));
    QCOMPARE(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("ELO"));  // the field name by default
    QCOMPARE(cell(m, 0, 0), QStringLiteral("J0001"));
    QCOMPARE(cell(m, 2999, 0), QStringLiteral("J3000"));
    QCOMPARE(cell(m, 1500, 0), QStringLiteral("J1501"));
    QCOMPARE(cell(m, 1500, 1), QStringLiteral("2499"));  // J1501 is record 1500 (i = 1499)
    QCOMPARE(cell(m, 1500, 2), QStringLiteral("749.5"));
    QCOMPARE(cell(m, 1501, 2), QString());  // a blank number is empty, not 0
    QCOMPARE(cell(m, 1500, 3), QStringLiteral("16/12/2000"));
    QCOMPARE(m.data(m.index(1500, 4), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(m.data(m.index(2999, 4), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Number columns are right-aligned.
    QCOMPARE(m.data(m.index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));
    QCOMPARE(ds.bookmark(), keep);  // reading rows leaves the cursor where it was
    QCOMPARE(m.currentRow(), 10);
    QVERIFY(m.flags(m.index(0, 4)) & Qt::ItemIsUserCheckable);
    QVERIFY(m.flags(m.index(0, 0)) & Qt::ItemIsEditable);
}

void DatasetModelTest::conversions_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("shown");  // displayed after the round trip
    // Each row gives the field kind, the text typed, whether it parses, and the display after the
    // round trip.
    QTest::newRow("date") << "D" << "31/12/2004" << true << "31/12/2004";
    QTest::newRow("date short") << "D" << "1/2/2003" << true << "01/02/2003";
    // Two-digit years expand: 26 gives 2026 and 95 gives 1995.
    QTest::newRow("date two-digit year") << "D" << "05/03/26" << true << "05/03/2026";
    QTest::newRow("date last century") << "D" << "05/03/95" << true << "05/03/1995";
    QTest::newRow("date impossible") << "D" << "31/02/2004" << false << "";
    QTest::newRow("date text") << "D" << "demain" << false << "";
    QTest::newRow("date empty") << "D" << "" << true << "";
    QTest::newRow("number comma") << "N" << "12,5" << true << "12.5";
    // Blanks are trimmed, and the one-decimal field shows 7 as 7.0.
    QTest::newRow("number") << "N" << " 7 " << true << "7.0";
    QTest::newRow("number empty") << "N" << "" << true << "";
    QTest::newRow("number text") << "N" << "douze" << false << "";
    // Upper-case O and lower-case n are both accepted and display as T and F.
    QTest::newRow("logical yes") << "L" << "O" << true << "T";
    QTest::newRow("logical no") << "L" << "n" << true << "F";
    QTest::newRow("logical bad") << "L" << "peut-être" << false << "";
    QTest::newRow("text accents") << "C" << "Zoé Lefèvre" << true << "Zoé Lefèvre";
}

void DatasetModelTest::conversions() {
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, shown);
    // The kind picks the field definition; the numeric field has one decimal, which gives 12.5 and
    // 7.0.
    dbase::FieldDef f = kind == "D"   ? dbase::FieldDef::date("F")
                        : kind == "N" ? dbase::FieldDef::numeric("F", 5, 1)
                        : kind == "L" ? dbase::FieldDef::logical("F")
                                      : dbase::FieldDef::character("F", 20);
    try {
        const Value v = DatasetModel::parseText(f, text);
        QVERIFY2(valid, "accepted a bad value");
        QCOMPARE(DatasetModel::displayText(f, v), shown);
    } catch (const dbase::Error& e) {
        QVERIFY2(!valid, e.what());
        // A refusal must quote the typed text, trimmed.
        QVERIFY(QString::fromUtf8(e.what()).contains(text.trimmed()));
    }
}

void DatasetModelTest::editsGoThroughTheDatasetAndItsValidations() {
    QTemporaryDir dir;
    auto table = makeTable(dir.path(), 5);
    dbase::Dataset ds(table);
    ds.setTag("NOM");
    ds.first();
    // Rule run before each post: ratings above 3000 are refused, and setData must report this
    // rather than throw.
    ds.beforePost = [](dbase::Dataset& d) {
        if (d.field("ELO").numberOr(0) > 3000) throw dbase::Refusal("Elo trop élevé");
    };
    QStringList refusals;
    DatasetModel m;
    m.setDataset(&ds, {{"NOM", {}}, {"ELO", {}}, {"NE", {}}, {"ACTIF", {}}});
    m.onRefusal = [&](const QString& t) { refusals << t; };

    // Row 2 in tag order is J0003 = record 3.
    QVERIFY(m.setData(m.index(2, 1), QStringLiteral("2150")));
    QCOMPARE(table->read(3).get("ELO").asNumber(), 2150.0);
    // A cell edit is posted at once, and the dataset is back in browse state.
    QCOMPARE(ds.state(), dbase::Dataset::State::Browse);
    // Column 3 here is ACTIF, the fourth field chosen, and a check state sets the logical.
    QVERIFY(m.setData(m.index(2, 3), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(table->read(3).get("ACTIF").asLogical());

    // Refused by the rule, then by the conversion: nothing written, the row back in browse state.
    QVERIFY(!m.setData(m.index(2, 1), QStringLiteral("3500")));
    // Column 2 is NE; day 32 fails in the conversion before any rule runs.
    QVERIFY(!m.setData(m.index(2, 2), QStringLiteral("32/01/2001")));
    QCOMPARE(refusals.size(), 2);
    QCOMPARE(refusals[0], QStringLiteral("Elo trop élevé"));
    QVERIFY(refusals[1].contains(QStringLiteral("32/01/2001")));
    QCOMPARE(table->read(3).get("ELO").asNumber(), 2150.0);
    QCOMPARE(ds.state(), dbase::Dataset::State::Browse);

    // A new row shows as an extra last row holding the edit buffer; its cells join the buffer.
    ds.append();
    m.reload();
    QCOMPARE(m.rowCount(), 6);
    QCOMPARE(m.currentRow(), 5);
    QVERIFY(m.setData(m.index(5, 0), QStringLiteral("A0000")));
    QVERIFY(m.setData(m.index(5, 1), QStringLiteral("1800")));
    QCOMPARE(cell(m, 5, 0), QStringLiteral("A0000"));
    // Cells of the new row stay in the buffer, and the table keeps its 5 records until the post.
    QCOMPARE(table->recordCount(), 5u);  // not yet posted
    ds.post();
    m.reload();
    QCOMPARE(m.rowCount(), 6);
    // After the post, A0000 sorts before J0001 and takes row 0, where the current row follows.
    QCOMPARE(cell(m, 0, 0), QStringLiteral("A0000"));  // in tag order
    QCOMPARE(m.currentRow(), 0);

    DatasetModel readOnly;
    readOnly.setDataset(&ds);
    readOnly.setReadOnly(true);
    // A read-only model refuses any edit.
    QVERIFY(!readOnly.setData(readOnly.index(1, 0), QStringLiteral("X")));
    QCOMPARE(readOnly.columnCount(), 5);  // every field when none is chosen
}

void DatasetModelTest::viewFollowsTheCurrentRow() {
    QTemporaryDir dir;
    auto table = makeTable(dir.path(), 20);
    dbase::Dataset ds(table);
    ds.setTag("NOM");
    ds.first();
    DatasetModel m;
    m.setDataset(&ds);
    QTableView view;
    // The view starts on the dataset's current row, 0 after first().
    m.attachView(&view);
    QCOMPARE(view.currentIndex().row(), 0);
    ds.gotoRow(7);
    // Moving the dataset alone does not move the view; syncSelection pushes the row to it.
    m.syncSelection();
    QCOMPARE(view.currentIndex().row(), 7);
    QSignalSpy moved(&m, &DatasetModel::datasetChanged);
    // A selection in the view moves the dataset: row 12 of 20 in tag order is J0013, and
    // datasetChanged fires once.
    view.selectionModel()->setCurrentIndex(m.index(12, 1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // value_or(99) turns a missing position into a value that fails the comparison.
    QCOMPARE(ds.position().value_or(99), std::size_t(12));
    QCOMPARE(ds.field("NOM").asText(), std::string("J0013"));
    QCOMPARE(moved.count(), 1);
    // Leaving a row whose post is refused keeps the dataset on it, still editing.
    QStringList refusals;
    m.onRefusal = [&](const QString& t) { refusals << t; };
    ds.beforePost = [](dbase::Dataset&) { throw dbase::Refusal("non"); };
    ds.edit();
    // Leaving the row tries to post the edit; the refusal reaches onRefusal, and the view is put
    // back on row 12.
    view.selectionModel()->setCurrentIndex(m.index(3, 1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCOMPARE(refusals, QStringList{QStringLiteral("non")});
    QCOMPARE(ds.state(), dbase::Dataset::State::Edit);
    QCOMPARE(view.currentIndex().row(), 12);
    // Discards the edit that the refused post left open.
    ds.cancel();
}

QTEST_MAIN(DatasetModelTest)
#include "dataset_model_test.moc"
