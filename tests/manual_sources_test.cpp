// The pages' sources, as a reader sees them rendered, starting no program: clean to mandoc's
// linter, the footer naming the project, SEE ALSO leading from each program's page to the
// overview and from the overview to every program's, every line of every display whole at
// the usual widths, every line within the text's width, and the Catalan pages whole in a
// UTF-8 locale, plain ASCII in the C locale, and not hyphenated with English rules.
#include "cases.h"
#include "pages.h"
#include "process.h"
#include "under_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace manual {
namespace {

// What is read off a page's source and its renderings alone, starting no program: the same
// on every architecture, so instantiated as Sources/, which a cross build registers once.
class PageSource : public Manual {};

// Style notes are left out: the only ones are the cross-references to the other pages, which
// mandoc can find only once they are installed.
TEST_P(PageSource, LintsClean)
{
    const process::Result lint =
        cases::run_script("mandoc -Tlint -W warning " + cases::shell_quoted(path_of(GetParam())));
    EXPECT_EQ(lint.status, 0);
    EXPECT_EQ(lint.out + lint.err, "");
}

// The words of the section HEADING of PAGE (its name in either language), as mandoc shows
// them, with the punctuation after each taken off: NAME(1), for "NAME(1),".
std::set<std::string> section_words(const Page& page, const std::set<std::string>& heading)
{
    std::set<std::string> found;
    bool in_section = false;
    for (const std::string& line : rendered(renderers("C")[0], page)) {
        if (!line.empty() && line[0] != ' ') {
            in_section = heading.contains(line);
            continue;
        }
        std::istringstream words(line);
        for (std::string word; in_section && words >> word;) {
            found.insert(word.substr(0, word.find_last_not_of(",;.") + 1));
        }
    }
    return found;
}

// A program's page leads to the overview alone, and the overview to every program of the
// build's list, and nothing else.
TEST_P(PageSource, SeeAlsoNamesOverviewOrPrograms)
{
    const Page& page = GetParam();
    std::set<std::string> expected;
    for (const std::string& program : under_test::programs()) {
        expected.insert(program + "(1)");
    }
    if (!page.program.empty()) {
        expected = {"respostes(7)"};
    }
    EXPECT_EQ(section_words(page, {"SEE ALSO", "VEGEU TAMBE"}), expected);
}

// The overview's description names every program of the build's list, as NAME(1).
class OverviewPage : public PageSource {};

TEST_P(OverviewPage, DescriptionNamesEveryProgram)
{
    const std::set<std::string> words =
        section_words(GetParam(), {"DESCRIPTION", "DESCRIPCIO", "DESCRIPCIÓ"});
    for (const std::string& program : under_test::programs()) {
        EXPECT_TRUE(words.contains(program + "(1)"))
            << GetParam().file << "'s description does not name " << program << "(1)";
    }
}

// Every footer names the project and its version, whatever the renderer would put there.
TEST_P(PageSource, FooterNamesTheProject)
{
    for (const Renderer& renderer : renderers("C")) {
        std::vector<std::string> lines = rendered(renderer, GetParam());
        while (!lines.empty() && lines.back().find_first_not_of(' ') == std::string::npos) {
            lines.pop_back();
        }
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().find(std::string("respostes ") + PROJECT_VERSION), 0U)
            << renderer.name << ": " << lines.back();
    }
}

// The formatter has English hyphenation patterns only, which split Catalan words in the
// wrong places: the Catalan pages turn hyphenation off. Rendered narrow, so that lines break
// often, no line of theirs may end in a word broken by a hyphen.
class CatalanPage : public PageSource {};

class ProgramPageSource : public PageSource {};

TEST_P(CatalanPage, IsNotHyphenated)
{
    const std::vector<std::string> lines = rendered(renderers("C", 40)[1], GetParam());
    ASSERT_GT(lines.size(), 10U) << "man shows next to nothing: " << testing::PrintToString(lines);
    for (const std::string& line : lines) {
        EXPECT_FALSE(std::regex_search(line, std::regex("[A-Za-z]-$"))) << line;
    }
}

// The lines that the shell command COMMAND prints of the page's source, comments left out,
// on its standard input.
std::vector<std::string> source_lines(const Page& page, const std::string& command = "cat")
{
    const process::Result result = cases::run_script(
        R"(sed '/^\.\\"/d' )" + cases::shell_quoted(path_of(page)) + " | " + command);
    EXPECT_NE(result.out, "") << "nothing read of " << page.file << ": " << result.err;
    return lines_of(result.out);
}

// The words of the source that hold a letter outside ASCII: runs of ASCII letters and of
// bytes from 0x80 up, which every letter outside ASCII is made of in UTF-8.
std::set<std::string> accented_words(const Page& page)
{
    const std::vector<std::string> words = source_lines(
        page, R"(LC_ALL=C grep -aoP '[A-Za-z\x80-\xFF]*[\x80-\xFF][A-Za-z\x80-\xFF]*')");
    return {words.begin(), words.end()};
}

// The section headings of the source, as written (.SH NAME or .SH "TWO WORDS"), or BARE, each
// accented letter as its bare one: DESCRIPCIÓ as DESCRIPCIO.
std::vector<std::string> headings(const Page& page, bool bare = false)
{
    return source_lines(page,
                        std::string(R"(sed -n 's/^\.SH //p' | tr -d '"')") +
                            (bare ? " | LC_ALL=C.UTF-8 iconv -f UTF-8 -t ASCII//TRANSLIT" : ""));
}

// In a UTF-8 locale, a Catalan reader sees every accented word and heading whole: no byte
// lost, none decoded as another character set (which would show as Ã, Â or U+FFFD).
TEST_P(CatalanPage, ReadsWholeInUtf8)
{
    const Page& page = GetParam();
    const std::set<std::string> words = accented_words(page);
    ASSERT_FALSE(words.empty()) << "no accented word in " << page.file;
    for (const Renderer& renderer : renderers("C.UTF-8")) {
        const std::vector<std::string> lines = rendered(renderer, page);
        std::string text;
        for (const std::string& line : lines) {
            text += line + "\n";
        }
        // As the renderer writes it: col would show a byte that starts no character as text.
        const process::Result utf8 = cases::run_script(
            renderer.command + cases::shell_quoted(path_of(page)) + " | iconv -f UTF-8 -t UTF-8");
        EXPECT_EQ(utf8.status, 0) << renderer.name << " writes malformed UTF-8: " << utf8.err;
        for (const char* const wrong : {"\uFFFD", "Ã", "Â"}) {
            EXPECT_EQ(text.find(wrong), std::string::npos)
                << renderer.name << ": " << wrong << " in\n"
                << text;
        }
        for (const std::string& word : words) {
            EXPECT_NE(text.find(word), std::string::npos) << renderer.name << " loses " << word;
        }
        for (const std::string& heading : headings(page)) {
            EXPECT_NE(std::find(lines.begin(), lines.end(), heading), lines.end())
                << renderer.name << " has no heading " << heading;
        }
    }
}

// In the C locale the same page comes out in plain ASCII, each accented letter as its bare
// one: DESCRIPCIÓ as DESCRIPCIO.
TEST_P(CatalanPage, FallsBackToAsciiInTheCLocale)
{
    const Page& page = GetParam();
    for (const Renderer& renderer : renderers("C")) {
        const std::vector<std::string> lines = rendered(renderer, page);
        for (const std::string& line : lines) {
            EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return !(c & 0x80); }))
                << renderer.name << ": " << line;
        }
        for (const std::string& heading : headings(page, true)) {
            EXPECT_NE(std::find(lines.begin(), lines.end(), heading), lines.end())
                << renderer.name << " has no heading " << heading;
        }
    }
}

// How many columns LINE takes in a terminal: one for each character, each byte that does not
// continue a UTF-8 sequence.
std::size_t columns(const std::string& line)
{
    return static_cast<std::size_t>(
        std::ranges::count_if(line, [](char c) { return (c & 0xC0) != 0x80; }));
}

// Whether LINE, rendered, shows the line SHOWN of a display: indented, and nothing else.
bool shows(std::string line, std::string shown)
{
    line.erase(line.find_last_not_of(' ') + 1);
    shown.erase(shown.find_last_not_of(' ') + 1);
    return line.ends_with(shown) && line.find_first_not_of(' ') >= line.size() - shown.size();
}

// Whether LINE, indented or not, is a diagnostic of PROGRAM.
bool is_diagnostic(const std::string& line, const std::string& program)
{
    return line.substr(std::min(line.find_first_not_of(' '), line.size()))
        .starts_with(program + ": error ");
}

// A display is written as it must be read (a command to type, what it prints), which neither
// filling nor a line wider than the terminal may break: at each width, with each renderer,
// every line of every display is a line of its own, within the width. A diagnostic is a
// display too, since it is a line the program prints. It is as long as the system's reason
// makes it (a program that can fail only to write has no Catalan reason whose line, indented,
// takes fewer than 62 columns), so it is held within 80 columns, and at 60 only to a line of
// its own, which the terminal wraps as it would wrap the program's own line.
TEST_P(ProgramPageSource, DisplaysShowWhole)
{
    const Page& page = GetParam();
    std::vector<std::string> shown;
    for (const std::vector<std::string>& display : listed(demo("--displays", page))) {
        std::copy_if(display.begin(), display.end(), std::back_inserter(shown),
                     [](const std::string& line) {
                         return line.find_first_not_of(' ') != std::string::npos;
                     });
    }
    ASSERT_FALSE(shown.empty()) << "no displays found in " << page.file;
    for (const std::string& line : source_lines(page)) {
        EXPECT_TRUE(!is_diagnostic(line, page.program) ||
                    std::find(shown.begin(), shown.end(), line) != shown.end())
            << page.file << " shows a diagnostic outside a display, to be filled: " << line;
    }
    for (const int width : {60, 80, 100}) {
        for (const Renderer& renderer : renderers("C.UTF-8", width)) {
            const std::vector<std::string> lines = rendered(renderer, page);
            for (const std::string& line : shown) {
                const bool diagnostic = is_diagnostic(line, page.program);
                const auto bound =
                    static_cast<std::size_t>(diagnostic ? std::max(width, 80) : width);
                const auto at = std::find_if(lines.begin(), lines.end(),
                                             [&](const std::string& l) { return shows(l, line); });
                EXPECT_TRUE(at != lines.end()) << renderer.name << " breaks: " << line;
                EXPECT_TRUE(at == lines.end() || columns(*at) <= bound)
                    << renderer.name << " shows wider than the width: " << *at;
            }
        }
    }
}

// Whether LINE, as rendered, is a diagnostic of one of the programs.
bool is_diagnostic(const std::string& line)
{
    const std::vector<std::string> programs = under_test::programs();
    return std::any_of(programs.begin(), programs.end(),
                       [&](const std::string& program) { return is_diagnostic(line, program); });
}

// The text's width is the header's, which runs from margin to margin: at 80 columns mandoc's
// 80, man's 78. Filling keeps prose within it, but nothing keeps an indented display there. At
// 80 columns and wider no line of any page goes past the text; narrower, only a diagnostic
// may, a line of the program's that the terminal wraps as it would the program's own.
TEST_P(PageSource, LinesStayWithinTheText)
{
    for (const int width : {60, 80, 100}) {
        for (const char* const locale : {"C.UTF-8", "C"}) {
            for (const Renderer& renderer : renderers(locale, width)) {
                const std::vector<std::string> lines = rendered(renderer, GetParam());
                ASSERT_FALSE(lines.empty()) << renderer.name << " shows nothing";
                const auto shown = [](std::string line) {
                    return columns(line.erase(line.find_last_not_of(' ') + 1));
                };
                const std::size_t text = shown(lines.front());
                for (const std::string& line : lines) {
                    EXPECT_TRUE(shown(line) <= text || (width < 80 && is_diagnostic(line)))
                        << renderer.name << " goes past the text's " << text
                        << " columns: " << line;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, ProgramPageSource, testing::ValuesIn(pages([](const Page& page) {
                             return !page.program.empty();
                         })),
                         page_name);
INSTANTIATE_TEST_SUITE_P(Sources, PageSource, testing::ValuesIn(pages()), page_name);
INSTANTIATE_TEST_SUITE_P(Sources, CatalanPage,
                         testing::ValuesIn(pages([](const Page& page) { return page.catalan; })),
                         page_name);
INSTANTIATE_TEST_SUITE_P(Sources, OverviewPage, testing::ValuesIn(pages([](const Page& page) {
                             return page.program.empty();
                         })),
                         page_name);

} // namespace
} // namespace manual
