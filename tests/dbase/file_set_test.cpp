// A set of files is in place whole or not at all, and never replaces a file it must not.
#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "dbase/error.h"
#include "dbase/file_set.h"

namespace {

using dbase::FileSet;
namespace fs = std::filesystem;

bool leftovers(const fs::path& dir) {
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n.ends_with(".tmp~") || n.ends_with(".old~")) return true;
    }
    return false;
}

TEST(FileSet, WritesEveryFileOrNone) {
    testutil::TempDir dir;
    {
        FileSet set;
        set.add(dir / "A.601", "first");
        set.add(dir / "B.601", "second");
        set.write();
        EXPECT_EQ(testutil::readFile(dir / "A.601"), "first");
        EXPECT_EQ(testutil::readFile(dir / "B.601"), "second");
    }
    {
        // One target exists: refused before anything is written.
        FileSet set;
        set.add(dir / "C.601", "third");
        set.add(dir / "B.601", "other");
        EXPECT_EQ(set.existingTargets(), std::vector<fs::path>{dir / "B.601"});
        EXPECT_THROW(set.write(), dbase::Error);
        EXPECT_FALSE(fs::exists(dir / "C.601"));
        EXPECT_EQ(testutil::readFile(dir / "B.601"), "second");
    }
    {
        // A folder that does not exist: the error names the file, the first temporary is gone.
        FileSet set;
        set.add(dir / "D.601", "x");
        set.add(dir / "missing" / "E.601", "y");
        try {
            set.write();
            FAIL() << "no error";
        } catch (const dbase::Error& e) {
            EXPECT_NE(std::string(e.what()).find("E.601"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(fs::exists(dir / "D.601"));
    }
    EXPECT_FALSE(leftovers(dir.path()));
}

TEST(FileSet, AFileThatAppearsMeanwhileIsNeverReplaced) {
    testutil::TempDir dir;
    FileSet set;
    set.add(dir / "A.601", "ours A");
    set.add(dir / "B.601", "ours B");
    set.prepare();
    testutil::writeFile(dir / "B.601", "someone else's");
    EXPECT_THROW(set.commit(), dbase::Error);
    EXPECT_EQ(testutil::readFile(dir / "B.601"), "someone else's");
    EXPECT_FALSE(fs::exists(dir / "A.601"));  // the rename already made is undone
    EXPECT_FALSE(leftovers(dir.path()));
}

TEST(FileSet, ReplacingPutsTheOldFilesBackOnAFailure) {
    testutil::TempDir dir;
    fs::create_directories(dir / "sub");
    testutil::writeFile(dir / "A.DBF", "old A");
    testutil::writeFile(dir / "sub" / "B.DBF", "old B");
    {
        FileSet set(FileSet::Existing::Replace);
        set.add(dir / "A.DBF", "new A");
        set.add(dir / "sub" / "B.DBF", "new B");
        set.prepare();
        fs::remove_all(dir / "sub");  // the second rename will fail
        EXPECT_THROW(set.commit(), dbase::Error);
        EXPECT_EQ(testutil::readFile(dir / "A.DBF"), "old A");
    }
    {
        FileSet set(FileSet::Existing::Replace);
        set.add(dir / "A.DBF", "new A");
        set.write();
        EXPECT_EQ(testutil::readFile(dir / "A.DBF"), "new A");
    }
    {
        // A set dropped before its commit leaves nothing behind.
        FileSet set;
        set.add(dir / "C.DBF", "c");
        set.prepare();
    }
    EXPECT_FALSE(fs::exists(dir / "C.DBF"));
    EXPECT_FALSE(leftovers(dir.path()));
}

}  // namespace
