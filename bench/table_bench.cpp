// Appends N FIDE-like rows (ID N(10), NAME C(32), COUNTRY C(3), ELO N(4), BIRTH D) to a new table
// and scans them back, decoding every field. Usage: bench_table_bench DIR [ROWS] [--csv FILE]
// With --csv it also writes the same rows as CSV for the sqlite3 reference (bench/run-table-bench.sh).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "dbase/table.h"
#include "fide_rows.h"

using namespace dbase;
using Clock = std::chrono::steady_clock;

static double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR [ROWS] [--csv FILE]\n", argv[0]);
        return 2;
    }
    std::filesystem::path dir = argv[1];
    uint32_t rows = argc > 2 && argv[2][0] != '-' ? static_cast<uint32_t>(std::stoul(argv[2])) : 1200000;
    const char* csv = nullptr;
    for (int i = 2; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--csv") == 0) csv = argv[i + 1];
    std::filesystem::create_directories(dir);
    auto path = dir / "FIDE.DBF";
    Table::remove(path);

    if (csv) {
        std::ofstream out(csv);
        for (uint32_t i = 0; i < rows; ++i) {
            auto r = bench::fideRow(i);
            char date[16];
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", r.year, r.month, r.day);
            out << r.id << ",\"" << r.name << "\"," << r.country << "," << r.elo << "," << date << "\n";
        }
    }

    auto t0 = Clock::now();
    bench::writeFideTable(path, rows);  // a bulk load: one flush at the end
    auto t1 = Clock::now();
    double eloSum = 0;
    size_t nameBytes = 0;
    // A scan that decodes every field, on an exclusive open (rows read ahead in blocks) and on a
    // shared one (one read per row, since other openers may change rows).
    auto scan = [&](OpenMode mode) {
        eloSum = 0;
        nameBytes = 0;
        auto t = Table::open(path, {mode, true});
        Record rec = t->newRecord();
        const uint32_t n = t->recordCount();
        for (uint32_t i = 1; i <= n; ++i) {
            t->readRaw(i, rec.rawMutable());
            eloSum += rec.get(3).numberOr();
            nameBytes += rec.get(1).asText().size();
            (void)rec.get(0);
            (void)rec.get(4);
        }
    };
    scan(OpenMode::Exclusive);
    auto t2 = Clock::now();
    scan(OpenMode::Shared);
    auto t3 = Clock::now();
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("rows\t%u\nappend_s\t%.3f\nscan_s\t%.3f\nscan_shared_s\t%.3f\npeak_rss_mib\t%.1f\nfile_mib\t%.1f\ncheck\t%.0f %zu\n",
                rows, seconds(t0, t1), seconds(t1, t2), seconds(t2, t3), ru.ru_maxrss / 1024.0,
                std::filesystem::file_size(path) / 1048576.0, eloSum, nameBytes);
    return 0;
}
