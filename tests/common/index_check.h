#pragma once
// What every tag of a table must be, computed from the rows: used by the tests of openers, crashes
// and damaged indexes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dbase/index.h"
#include "dbase/keyexpr.h"
#include "dbase/mdx.h"
#include "dbase/table.h"

namespace indexcheck {

// The order a tag must have (every row once, deleted ones included as tags hold them; equal keys in
// record order), computed from the records without the index.
inline std::vector<uint32_t> expectedOrder(const dbase::Table& t, const dbase::MdxFile& f, int tag) {
    const dbase::KeyExpression e = dbase::KeyExpression::parse(f.tagInfo(tag).expression, t.layout());
    std::vector<std::pair<std::string, uint32_t>> keys;
    std::string raw;
    for (uint32_t r = 1; r <= t.recordCount(); ++r) {
        t.readRaw(r, raw);
        keys.emplace_back(e.key(raw, r), r);
    }
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) { return f.compareKeys(tag, a.first, b.first) < 0; });
    std::vector<uint32_t> out;
    for (const auto& k : keys) out.push_back(k.second);
    return out;
}

// Every tag of `t` (as seen through `t`'s own index) lists every record exactly once in key order,
// and the file passes the structural check.
inline void expectTagsTrue(const dbase::Table& t, const std::string& where) {
    const auto mdx = std::filesystem::path(t.path()).replace_extension(".MDX");
    auto f = dbase::MdxFile::open(mdx, t.layout(), false);
    ASSERT_FALSE(f->wasStale()) << where;
    for (int tag = 0; tag < f->tagCount(); ++tag) {
        const std::string name = f->tagInfo(tag).name;
        EXPECT_NO_THROW(f->checkTag(tag)) << where << " tag " << name;
        EXPECT_EQ(t.index()->orderedRecnos(name), expectedOrder(t, *f, tag)) << where << " tag " << name;
    }
}

}  // namespace indexcheck
