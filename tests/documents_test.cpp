// The Markdown documents read well in a terminal: no line of prose wider than 100 columns, as
// markdownlint's rule MD013 measures it (tests/documents_style.rb). Table rows and code blocks
// are left as they must be written, and so is a line whose part past the width holds no
// space (a long address, say), which can't be broken. Each line too wide fails at its line.
#include "cases.h"
#include "checks.h"
#include "pages.h"
#include "process.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace manual {
namespace {

class Documents : public testing::TestWithParam<std::string> {};

TEST_P(Documents, ProseLinesFitIn100Columns)
{
    REQUIRE_TOOL("mdl");
    const std::string path = std::string(SOURCE_DIR) + "/" + GetParam();
    const process::Result lint =
        cases::run_script("cd " + cases::shell_quoted(SOURCE_DIR) +
                          " && LC_ALL=C.UTF-8 mdl --style tests/documents_style.rb " +
                          cases::shell_quoted(GetParam()));
    // mdl names each finding FILE:LINE: RULE Description.
    const std::regex finding("[^:]*:([0-9]+): (MD[0-9]+ .*)");
    for (const std::string& line : lines_of(lint.out)) {
        std::smatch found;
        if (std::regex_match(line, found, finding)) {
            ADD_FAILURE_AT(path.c_str(), std::stoi(found[1])) << found[2] << ": too wide";
        }
    }
    EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
}

INSTANTIATE_TEST_SUITE_P(Sources, Documents,
                         testing::Values("README.md", "HACKING.md", "PACKAGING.md",
                                         "bench/RESULTS.md"),
                         document_name);

} // namespace
} // namespace manual
