// Writes the seed inputs of the fuzz targets (all, or those named) into <folder>/<target>/
// (tests/fuzz of the source tree).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_entry.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER [TARGET...]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    for (const auto& t : fuzzing::targets()) {
        bool wanted = argc == 2;
        for (int i = 2; i < argc; ++i) wanted = wanted || t.name == std::string(argv[i]);
        if (!wanted) continue;
        std::filesystem::create_directories(root / t.name);
        for (const auto& [name, bytes] : fuzzing::seeds(t.name)) {
            std::ofstream out(root / t.name / name, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            std::printf("%s/%s: %zu bytes\n", t.name, name.c_str(), bytes.size());
        }
    }
    return 0;
}
