// Replays every committed fuzz input (tests/fuzz/<target>/) through the targets' entry functions:
// each ends in values or in one of the engine's errors, never in another exception or a broken rule,
// and the seeds (inputs written by our own engine and program) are read through without an error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "fuzz_entry.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> corpus(const std::string& target) {
    std::vector<fs::path> files;
    const fs::path dir = fs::path(FUZZ_CORPUS_DIR) / target;
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

namespace fuzzing {
// Test names and messages show the target's name.
void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }
}  // namespace fuzzing

namespace {

class Replay : public ::testing::TestWithParam<fuzzing::Target> {};

TEST_P(Replay, EveryCommittedInputEndsInValuesOrAnEngineError) {
    const fuzzing::Target t = GetParam();
    const auto files = corpus(t.name);
    ASSERT_FALSE(files.empty()) << "no corpus in tests/fuzz/" << t.name;
    bool sawSeed = false;
    for (const auto& f : files) {
        const std::string bytes = bytesOf(f);
        const std::string name = f.filename().string();
        try {
            const int read = t.entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            if (name.rfind("seed-", 0) == 0) {
                sawSeed = true;
                EXPECT_EQ(read, 1) << t.name << "/" << name << ": a seed written by our own code ends in an engine error";
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << t.name << "/" << name << ": " << e.what();
        }
    }
    EXPECT_TRUE(sawSeed) << "tests/fuzz/" << t.name << " holds no seed";
}

INSTANTIATE_TEST_SUITE_P(Targets, Replay, ::testing::ValuesIn(fuzzing::targets()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
