// gambetto-cli dbf-tags, dbf-dump --tag and reindex.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/temp_dir.h"
#include "dbase/layouts.h"
#include "dbase/table.h"

using namespace dbase;
namespace fs = std::filesystem;

namespace {

// Runs the CLI binary with --root set to the temporary tree, folding stderr into the output with
// 2>&1. A status other than 0 fails the test and prints the arguments and the output; the output
// is returned for exact comparison.
std::string cli(const fs::path& root, const std::string& args) {
    auto r = testutil::run(std::string(GAMBETTO_CLI) + " --root " + testutil::quote(root) + " " + args + " 2>&1");
    EXPECT_EQ(r.status, 0) << args << "\n" << r.out;
    return r.out;
}

// Fills the fields the DTDSRT tag reads, except SERIE, which stays unset. MAT_B is 100 minus the
// board number, so it falls as the board rises.
void addGame(Table& t, Date d, const char* tournoi, int board, const char* white) {
    Record r = t.newRecord();
    r.set("DATE", Value::date(d));
    r.set("TOURNOI", Value::text(tournoi));
    r.set("TABLEAU", Value::number(board));
    r.set("RONDE", Value::number(1));
    r.set("DIVISION", Value::number(1));
    r.set("NOM_B", Value::text(white));
    r.set("MAT_B", Value::number(100 - board));
    t.append(r);
}

}  // namespace

TEST(MdxCli, GamesTableTagsAndDtdsrtOrder) {
    testutil::TempDir root;
    fs::create_directories(root.path() / "Datas");
    const auto& games = layouts::games();
    {
        // The table object is destroyed at the end of this block, before the CLI opens the same
        // files.
        auto t = Table::create(root.path() / "Datas" / "Part24L.DBF", games.fields, games.tags);
        addGame(*t, {2004, 3, 12}, "T1", 1, "Later");
        addGame(*t, {2004, 3, 5}, "T1", 9, "Earlier board 9");
        addGame(*t, {2004, 3, 5}, "T1", 2, "Earlier board 2");
    }
    // The path is written with a backslash separator; the later dump uses "part24l.dbf" in lower
    // case. Each tag line gives name, expression, key type and order, separated by tabs.
    EXPECT_EQ(cli(root.path(), "dbf-tags 'Datas\\Part24L.DBF'"),
              "DATE\tDATE\tD\tascending\n"
              "DTDSRT\tStr((10000*Year(DATE))+(100*month(Date))+Day(Date))+TOURNOI+str(DIVISION)+SERIE+str(RONDE)+str(TABLEAU)\tC\tascending\n"
              "MAT_B\tMAT_B\tN\tascending\n"
              "MAT_N\tMAT_N\tN\tascending\n"
              "RECNO\tRecNo()\tN\tascending\n");
    const std::string dump = cli(root.path(), "dbf-dump Datas/part24l.dbf --tag DTDSRT");
    std::vector<std::string> recnos;
    for (size_t p = 0; p < dump.size();) {
        size_t e = dump.find('\n', p);
        // Keeps the text before the first tab of each line, which is the record number the dump
        // prints first.
        recnos.push_back(dump.substr(p, dump.find('\t', p) - p));
        p = e + 1;
    }
    // Record 3 (2004-03-05, board 2) comes before record 2 (same date, board 9), which comes
    // before record 1 (2004-03-12).
    EXPECT_EQ(recnos, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_NE(dump.find("Earlier board 2"), std::string::npos);
}

TEST(MdxCli, ReindexRepairsADamagedIndexWithTheSystemTags) {
    testutil::TempDir root;
    fs::create_directories(root.path() / "Datas");
    const auto& games = layouts::games();
    const fs::path dbf = root.path() / "Datas" / "Part24L.DBF";
    {
        auto t = Table::create(dbf, games.fields, games.tags);
        // 200 records give multi-node trees; the dates cycle through months 1–12 and days 1–28,
        // and the boards through 0–29.
        for (int i = 0; i < 200; ++i) addGame(*t, {2004, 1 + i % 12, 1 + i % 28}, "T", i % 30, "P");
    }
    // Wreck the index: header fine, every node garbage.
    const fs::path mdx = root.path() / "Datas" / "Part24L.MDX";
    {
        std::fstream f(mdx, std::ios::in | std::ios::out | std::ios::binary);
        const auto size = fs::file_size(mdx);
        // Everything after the first 2048 + 5*1024*2 bytes is overwritten with 0xEE up to the end
        // of the file.
        std::string junk(static_cast<size_t>(size) - 2048 - 2 * 1024 * 5, '\xEE');
        f.seekp(2048 + 5 * 1024 * 2);
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    // Called directly instead of through cli(), because the dump is expected to fail with a
    // nonzero status; its stderr is discarded.
    EXPECT_NE(testutil::run(std::string(GAMBETTO_CLI) + " --root " + testutil::quote(root.path()) +
                            " dbf-dump Datas/Part24L.DBF --tag DATE 2>/dev/null").status, 0);
    // The five tags of the games layout are rebuilt.
    EXPECT_NE(cli(root.path(), "reindex Datas/Part24L.DBF").find("5 tag(s)"), std::string::npos);
    const std::string dump = cli(root.path(), "dbf-dump Datas/Part24L.DBF --tag RECNO");
    // The rebuilt RECNO tag lists all 200 records, starting with record 1.
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 200);
    EXPECT_EQ(dump.substr(0, 2), "1\t");
    // An index removed altogether is rebuilt as well (the table is one of the system's).
    fs::remove(mdx);
    // reindex also creates the MDX again when the file is missing.
    cli(root.path(), "reindex Datas/Part24L.DBF");
    EXPECT_TRUE(fs::exists(mdx));
}

TEST(MdxCli, ReindexOfAnOtherTableKeepsTheTagsItsIndexLists) {
    testutil::TempDir root;
    fs::copy_file(std::string(TEST_FIXTURES_DIR) + "/dbase/xbase64-generated-types/XB4.DBF", root / "XB4.DBF");
    fs::copy_file(std::string(TEST_FIXTURES_DIR) + "/dbase/xbase64-generated-types/XB4.DBT", root / "XB4.DBT");
    fs::copy_file(std::string(TEST_FIXTURES_DIR) + "/dbase/xbase64-generated-types/XB4.MDX", root / "XB4.MDX");
    for (const char* f : {"XB4.DBF", "XB4.DBT", "XB4.MDX"})
        fs::permissions(root / f, fs::perms::owner_read | fs::perms::owner_write);
    const std::string before = cli(root.path(), "dbf-tags XB4.DBF");
    cli(root.path(), "reindex XB4.DBF");
    // The list of tags, with their expressions, types and orders, is unchanged by the rebuild.
    EXPECT_EQ(cli(root.path(), "dbf-tags XB4.DBF"), before);
    // NOM now follows DB850FR0 (lower case before upper case of the same letter).
    const std::string dump = cli(root.path(), "dbf-dump XB4.DBF --tag NOM");
    // The fixture test shows this tag stored in plain byte order with "Bob" first. After the
    // rebuild, record 5 ("alice") comes first under DB850FR0.
    EXPECT_EQ(dump.substr(0, 2), "5\t");  // alice
    EXPECT_LT(dump.find("etienne"), dump.find("Emile"));
}
