// Builds the NAME and CODE (ID_NUMBER) tags of a 1.2-million-row FIDE-like table, then runs
// 100,000 random exact seeks on each tag. Usage: bench_index_bench DIR [ROWS] [--csv FILE --keys FILE]
// With --csv/--keys it also writes the rows and the searched ids and names for the sqlite3 reference
// (bench/run-index-bench.sh).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "dbase/index.h"
#include "dbase/table.h"
#include "fide_rows.h"

using namespace dbase;
using Clock = std::chrono::steady_clock;

static double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

static double peakMiB() {
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss / 1024.0;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR [ROWS] [--csv FILE --keys FILE]\n", argv[0]);
        return 2;
    }
    std::filesystem::path dir = argv[1];
    uint32_t rows = argc > 2 && argv[2][0] != '-' ? static_cast<uint32_t>(std::stoul(argv[2])) : 1200000;
    const char* csv = nullptr;
    const char* keysFile = nullptr;
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--csv") == 0) csv = argv[i + 1];
        if (std::strcmp(argv[i], "--keys") == 0) keysFile = argv[i + 1];
    }
    const int kSeeks = 100000;
    std::filesystem::create_directories(dir);
    auto path = dir / "FIDE.DBF";
    Table::remove(path);

    // The searched rows: random, all present.
    std::mt19937 rng(42);
    std::vector<uint32_t> probe(kSeeks);
    for (auto& p : probe) p = static_cast<uint32_t>(rng() % rows);
    if (csv) {
        std::ofstream out(csv);
        for (uint32_t i = 0; i < rows; ++i) {
            auto r = bench::fideRow(i);
            out << r.id << ",\"" << r.name << "\"\n";
        }
    }
    if (keysFile) {
        std::ofstream out(keysFile);
        for (uint32_t p : probe) {
            auto r = bench::fideRow(p);
            out << r.id << ",\"" << r.name << "\"\n";
        }
    }

    bench::writeFideTable(path, rows);
    const double loadRss = peakMiB();

    auto t0 = Clock::now();
    {
        auto t = Table::open(path, {OpenMode::Exclusive, false});
        t->addTag({"NAME", "NAME", false, false});
        t->addTag({"CODE", "ID_NUMBER", false, false});
        t->flush();
    }
    auto t1 = Clock::now();
    const double buildRss = peakMiB();

    // Seeks on a freshly opened table: every seek walks the tree from disk blocks (small cache).
    auto t = Table::open(path, {OpenMode::Shared, true});
    ProductionIndex& ix = *t->index();
    uint64_t found = 0, check = 0;
    auto t2 = Clock::now();
    for (uint32_t p : probe) {
        SeekResult r = ix.seek("CODE", Value::number(static_cast<double>(bench::fideRow(p).id)), false);
        found += r.found;
        check += r.recno;
    }
    auto t3 = Clock::now();
    for (uint32_t p : probe) {
        SeekResult r = ix.seek("NAME", Value::text(bench::fideRow(p).name), false);
        found += r.found;
        check += r.recno;
    }
    auto t4 = Clock::now();
    std::printf("rows\t%u\nbuild_s\t%.3f\nseek_id_s\t%.3f\nseek_name_s\t%.3f\nfound\t%llu of %d\n"
                "peak_rss_load_mib\t%.1f\npeak_rss_build_mib\t%.1f\npeak_rss_mib\t%.1f\nmdx_mib\t%.1f\ncheck\t%llu\n",
                rows, seconds(t0, t1), seconds(t2, t3), seconds(t3, t4), static_cast<unsigned long long>(found), 2 * kSeeks,
                loadRss, buildRss, peakMiB(), std::filesystem::file_size(dir / "FIDE.MDX") / 1048576.0,
                static_cast<unsigned long long>(check));
    return 0;
}
