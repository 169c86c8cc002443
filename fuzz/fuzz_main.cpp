// One libFuzzer target: FUZZ_ENTRY names the entry function of fuzz_entry.h it drives.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        (void)fuzzing::FUZZ_ENTRY(data, size);
    } catch (const std::exception& e) {
        // A broken rule or an exception the engine should not let out: a finding, kept by libFuzzer.
        std::fprintf(stderr, "FINDING: %s\n", e.what());
        std::abort();
    }
    return 0;
}
