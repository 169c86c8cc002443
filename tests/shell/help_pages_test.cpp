// The help pages the help window shows: one folder per language, the same pages in each, every
// relative link leading to a file, and the contents page linking every page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every test below reads from this folder, found two levels above the fixtures directory that the
// build defines.
const fs::path kHelpRoot = fs::path(TEST_FIXTURES_DIR) / ".." / ".." / "help";
const char* const kLanguages[] = {"fr", "nl"};
// The index, the windows' context pages and the pages reached from them.
const char* const kPages[] = {"index.html", "3.html",  "8.html",     "9.html",      "10.html",
                              "11.html",    "12.html", "verif.html", "editdbf.html"};

// The file is read in binary mode so its bytes reach the regexes unchanged. A file that cannot be
// opened gives an empty string rather than an exception.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Only regular `.html` files directly inside `dir` are taken, by file name alone. They go into a
// set, so two folders compare equal whatever order the directory lists them in.
std::set<std::string> pagesIn(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".html") out.insert(e.path().filename().string());
    return out;
}

// Every href and src target of a page.
std::vector<std::string> linkTargets(const std::string& html) {
    // This captures only double-quoted href or src values, matched without regard to case.
    // Single-quoted or unquoted attributes are not seen.
    static const std::regex link(R"re((?:href|src)\s*=\s*"([^"]*)")re", std::regex::icase);
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), link); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1].str());
    return out;
}

bool isExternal(const std::string& target) {
    // A target that begins with a scheme such as `http:` or `mailto:` counts as external and is
    // never looked for on disk.
    static const std::regex scheme(R"(^[A-Za-z][A-Za-z0-9+.-]*:)");
    return std::regex_search(target, scheme);
}

}  // namespace

TEST(HelpPages, EveryPageExistsInBothLanguagesAndTheFoldersMatch) {
    ASSERT_TRUE(fs::is_directory(kHelpRoot)) << kHelpRoot;
    for (const char* lang : kLanguages)
        for (const char* page : kPages) EXPECT_TRUE(fs::is_regular_file(kHelpRoot / lang / page)) << lang << "/" << page;
    // Comparing the whole sets also catches an extra page that exists in one language only, beyond
    // the required list.
    EXPECT_EQ(pagesIn(kHelpRoot / "fr"), pagesIn(kHelpRoot / "nl"));
}

TEST(HelpPages, LanguageAttributeMatchesTheFolder) {
    // Only the first `<html ...lang="...">` match is checked, and its value must equal the folder
    // name exactly.
    static const std::regex htmlLang(R"re(<html[^>]*\blang\s*=\s*"([^"]*)")re", std::regex::icase);
    for (const char* lang : kLanguages) {
        for (const std::string& page : pagesIn(kHelpRoot / lang)) {
            const std::string html = readFile(kHelpRoot / lang / page);
            std::smatch m;
            ASSERT_TRUE(std::regex_search(html, m, htmlLang)) << lang << "/" << page << ": no <html lang>";
            EXPECT_EQ(m[1].str(), lang) << lang << "/" << page;
        }
    }
}

TEST(HelpPages, RelativeLinksResolveAndTheContentsPageLinksEveryPage) {
    for (const char* lang : kLanguages) {
        const fs::path dir = kHelpRoot / lang;
        for (const std::string& page : pagesIn(dir)) {
            for (std::string target : linkTargets(readFile(dir / page))) {
                if (isExternal(target)) continue;
                // The fragment is cut before the check, so `8.html#top` is checked as `8.html`,
                // and `#top` alone becomes empty.
                target = target.substr(0, target.find('#'));
                if (target.empty()) continue;  // an anchor in the same page
                EXPECT_TRUE(fs::is_regular_file(dir / target)) << lang << "/" << page << " links to " << target;
            }
        }
        std::set<std::string> linked;
        // Names are compared exactly, so a contents link written as `./3.html` would not count as
        // linking `3.html`.
        for (const std::string& target : linkTargets(readFile(dir / "index.html")))
            if (!isExternal(target)) linked.insert(target.substr(0, target.find('#')));
        for (const std::string& page : pagesIn(dir))
            if (page != "index.html") EXPECT_TRUE(linked.count(page)) << lang << "/index.html does not link " << page;
    }
}
