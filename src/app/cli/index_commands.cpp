// Index subcommands: dbf-dump in a tag's order, dbf-tags and reindex.
#include <cctype>
#include <filesystem>
#include <ostream>

#include "cli.h"
#include "dbase/error.h"
#include "dbase/index.h"
#include "dbase/layouts.h"
#include "dbase/mdx.h"
#include "dbase/table.h"

namespace cli {

namespace {

std::filesystem::path mdxOf(const std::filesystem::path& dbf) {
    std::filesystem::path p = dbf;
    const std::string ext = p.extension().string();
    const bool lower = !ext.empty() && ext[1] >= 'a' && ext[1] <= 'z';
    p.replace_extension(lower ? ".mdx" : ".MDX");
    if (!std::filesystem::exists(p)) {
        // The index name matches case-insensitively, like every table file.
        std::error_code ec;
        // An unreadable folder sets ec and yields no entries, so the derived path is returned.
        for (const auto& e : std::filesystem::directory_iterator(dbf.parent_path(), ec)) {
            std::string a = e.path().filename().string(), b = p.filename().string();
            if (a.size() != b.size()) continue;
            bool same = true;
            for (size_t i = 0; i < a.size() && same; ++i) same = std::toupper(static_cast<unsigned char>(a[i])) == std::toupper(static_cast<unsigned char>(b[i]));
            if (same) return e.path();
        }
    }
    return p;
}

// The table's path relative to the data root, with backslashes (how the system names its tables).
std::string relativeName(const Context& ctx, const std::filesystem::path& file) {
    // Both paths are made canonical as far as they exist, so a relative or differently spelled
    // root still matches the file. The one ec is shared by both calls and never checked.
    std::error_code ec;
    auto root = std::filesystem::weakly_canonical(ctx.root, ec);
    auto f = std::filesystem::weakly_canonical(file, ec);
    auto rel = f.lexically_relative(root);
    // A file outside the root (a relative path beginning with "..") or on another root gives an
    // empty name, which reindex treats as not being one of the system's tables.
    if (rel.empty() || rel.native().rfind("..", 0) == 0) return {};
    std::string s = rel.generic_string();
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

}  // namespace

int dbfDumpOrdered(Context& ctx) {
    // With one argument this is the plain dbf-dump in physical order. Only the three-argument form
    // FILE --tag TAG is ordered.
    if (ctx.args.size() == 1) return dbfDump(ctx);
    if (ctx.args.size() != 3 || ctx.args[1] != "--tag") throw UsageError{"dbf-dump takes one file and optionally --tag TAG"};
    auto path = fileArgument(ctx, ctx.args[0]);
    auto t = dbase::Table::open(path, {dbase::OpenMode::Shared, true});
    if (!t->index()) throw dbase::Error(t->displayName() + ": the table has no production index");
    std::ostream& out = *ctx.out;
    // Records come in the order orderedRecnos gives for the tag. The table's warnings are printed
    // afterwards to standard error, so standard output holds only dump lines.
    for (uint32_t recno : t->index()->orderedRecnos(ctx.args[2])) out << dumpLine(*t, recno) << "\n";
    for (const auto& w : t->warnings()) *ctx.err << "warning: " << w << "\n";
    return 0;
}

int dbfTags(Context& ctx) {
    if (ctx.args.size() != 1) throw UsageError{"dbf-tags takes one file"};
    auto path = fileArgument(ctx, ctx.args[0]);
    auto t = dbase::Table::open(path, {dbase::OpenMode::Shared, true});
    std::ostream& out = *ctx.out;
    // A table without a production index lists nothing and still exits 0.
    if (!t->index()) return 0;
    for (const auto& tag : t->index()->tags())
        out << tag.name << "\t" << tag.expression << "\t" << t->index()->keyType(tag.name) << "\t"
            << (tag.descending ? "descending" : "ascending") << "\n";
    return 0;
}

int reindex(Context& ctx) {
    if (ctx.args.size() != 1) throw UsageError{"reindex takes one file"};
    auto path = fileArgument(ctx, ctx.args[0]);
    std::vector<dbase::TagDef> tags;
    std::string origin;
    const std::string rel = relativeName(ctx, path);
    // Tags come first from the system layout known for the path relative to the data root. Only
    // when there is no such layout, or it lists no tags, does the existing index file supply them.
    if (auto layout = rel.empty() ? std::nullopt : dbase::layouts::forRelativePath(rel); layout && !layout->tags.empty()) {
        tags = layout->tags;
        origin = "the system's tags of " + layout->relativePath;
    }
    dbase::OpenOptions o;
    o.mode = dbase::OpenMode::Exclusive;
    // The index is not opened because it is about to be replaced. Exclusive mode keeps other users
    // off the table while that happens.
    o.openIndex = false;
    auto t = dbase::Table::open(path, o);
    if (tags.empty()) {
        const auto mdx = mdxOf(t->path());
        if (!std::filesystem::exists(mdx))
            throw dbase::Error(t->displayName() + ": no index file and not one of the system's tables: the tags to build are unknown");
        try {
            tags = dbase::MdxFile::open(mdx, t->layout(), false)->tagDefs();
        } catch (const dbase::Error& e) {
            // Rethrown with the table's name, so the message says which table's tag list could not
            // be read.
            throw dbase::Error(t->displayName() + ": the tag list of the index cannot be read (" + e.what() + ")");
        }
        origin = "the tags listed by " + mdx.filename().string();
    }
    // The table is flushed before the count is printed, so the success line follows the write.
    t->replaceIndex(tags);
    t->flush();
    *ctx.out << t->displayName() << ": " << tags.size() << " tag(s) rebuilt from " << origin << "\n";
    return 0;
}

namespace {

const CommandRegistration kDbfDump{{"dbf-dump", "dbf-dump FILE [--tag TAG]", dbfDumpOrdered}};
const CommandRegistration kDbfTags{{"dbf-tags", "dbf-tags FILE", dbfTags}};
const CommandRegistration kReindex{{"reindex", "reindex FILE", reindex}};

}  // namespace

}  // namespace cli
