// The pages of the tree, as the page tests read them: which pages there are, and each as a
// reader sees it from the renderers, or as demo.sh lists its displays; and where an install
// puts them, beside the programs.
#pragma once

#include "checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

namespace manual {

struct Page {
    std::string program; // "" for an overview page, which lists the programs
    std::string file;    // in the source tree
    bool catalan = false;
};

void PrintTo(const Page& page, std::ostream* os);

// Each program's two pages, then the two overview pages, those of them for which WANTED holds;
// one missing from the tree fails its tests.
std::vector<Page> pages(const std::function<bool(const Page&)>& wanted = [](const Page&) {
    return true;
});

std::string path_of(const Page& page);

// The files that an install lays down, as paths under PREFIX: each program in bin/, each page
// under share/man/ (with SUFFIX after it, ".gz" where a package compresses them), and
// DOCUMENTS.
std::set<std::string> installed_tree(const std::string& prefix, const std::string& suffix,
                                     const std::set<std::string>& documents);
// The licence and the changelog, as an install lays them down.
inline const std::set<std::string> installed_documents = {"share/doc/respostes/LICENSE",
                                                          "share/doc/respostes/changelog"};
// Checks that each program installed in BIN prints its first answer.
void expect_installed_answers(const std::string& bin);

// The lines of TEXT, each without its newline.
std::vector<std::string> lines_of(const std::string& text);

// man in a clean environment, in LOCALE, laying pages out at WIDTH columns, with no pager;
// PATH is the system's after DIRS ("DIR:" each), where man looks for the programs' pages too.
// Its arguments follow.
std::string man_command(const std::string& locale, int width, const std::string& dirs = "");

// The two renderers a reader may meet, mandoc and man (groff), laying a page out at WIDTH
// columns in LOCALE: "C", whose text is ASCII, or "C.UTF-8".
struct Renderer {
    std::string name;
    std::string command; // the page's path follows
};
std::vector<Renderer> renderers(const std::string& locale, int width = 200);

// PAGE as RENDERER shows it, line by line, without the overstriking that makes bold and
// underline.
std::vector<std::string> rendered(const Renderer& renderer, const Page& page);

// The displays that the shell COMMAND lists as demo.sh lists a page's (.EX/.EE blocks), an
// empty line between two: each a list of lines.
std::vector<std::vector<std::string>> listed(const std::string& command);
// demo.sh listing PAGE: with OPTION --list the displays of its examples (--lines, each line
// after its line number and a tab), with --displays all of them.
std::string demo(const std::string& option, const Page& page);

// The tests of a page, which need both renderers.
class Manual : public testing::TestWithParam<Page> {
protected:
    void SetUp() override
    {
        REQUIRE_TOOL("mandoc");
        REQUIRE_TOOL("man");
    }
};

// The names of a page's tests and a document's: the file's name, what is not a letter or a
// digit made '_'.
std::string page_name(const testing::TestParamInfo<Page>& info);
std::string document_name(const testing::TestParamInfo<std::string>& info);

} // namespace manual
