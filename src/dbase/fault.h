#pragma once
#include <string_view>

namespace dbase::fault {

// Test hook for crash tests: arm(step) makes the process end at once, as if killed, the next time it
// reaches the named step of a write. Steps: "after-row" (a row or its deletion flag written, the
// count not yet), "after-count" (an appended row counted, its keys not yet in the index),
// "node-split" (an index node split half-written), "index-before-clear" (every key written, the
// "being changed" mark not yet cleared), "pack" (the packed table in place, its index not yet
// rebuilt), "reindex" (a new index half-built beside the old one). Never armed by the programs.
// With `stop`, the process stops itself there instead (SIGSTOP: alive, holding its locks, until it
// is continued), to show what others see of a writer in the middle of a change.
void arm(std::string_view step, bool stop = false);

namespace detail {
extern bool armed;
void reached(const char* step);
}  // namespace detail

inline void point(const char* step) {
    if (detail::armed) detail::reached(step);
}

}  // namespace dbase::fault
