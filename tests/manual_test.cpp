// The manual pages, as a reader sees them: clean to mandoc's linter, every example printing
// what the page shows, every diagnostic line the one the program prints for that failure,
// the footer naming the project, every other program named under SEE ALSO, and the Catalan
// pages whole in a UTF-8 locale, plain ASCII in the C locale, and not hyphenated with
// English rules; seqpick's timing example whole at any width. And the Markdown documents,
// their prose within 100 columns.
#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Page {
    std::string program;
    std::string file; // in the source tree
    bool catalan = false;
};

void PrintTo(const Page& page, std::ostream* os) { *os << page.file; }

// Each program's two pages; one missing from the tree fails its tests.
std::vector<Page> pages()
{
    std::vector<Page> all;
    for (const std::string& program : harness::programs()) {
        all.push_back({program, program + "/" + program + ".1", false});
        all.push_back({program, program + "/" + program + ".ca.1", true});
    }
    return all;
}

std::string path_of(const Page& page) { return std::string(SOURCE_DIR) + "/" + page.file; }

// Whether the byte C continues a UTF-8 sequence rather than starting a character.
bool continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The page as a reader sees it from a renderer's plain-text output, without the
// overstriking that makes bold and underline: a backspace takes back the character before
// it (all its bytes, in UTF-8), and the one after it stays.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (const char c : text) {
        if (c == '\b') {
            while (!line.empty() && continues(line.back())) {
                line.pop_back();
            }
            if (!line.empty()) {
                line.pop_back();
            }
        } else if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    return lines;
}

// The two renderers a reader may meet, mandoc and man (groff), in the C locale and in a
// UTF-8 one.
struct Renderer {
    std::string name;
    std::string command; // the page's path follows
};

const std::vector<Renderer> renderers = {
    {"mandoc", "mandoc -Tascii -O width=200 "},
    {"man", "env -i LC_ALL=C MANWIDTH=200 MANPAGER=cat PATH=/usr/bin:/bin man -l "},
};
const std::vector<Renderer> utf8_renderers = {
    {"mandoc -Tutf8", "mandoc -Tutf8 -O width=200 "},
    {"man under C.UTF-8",
     "env -i LC_ALL=C.UTF-8 MANWIDTH=200 MANPAGER=cat PATH=/usr/bin:/bin man -l "},
};

class Manual : public testing::TestWithParam<Page> {
protected:
    void SetUp() override
    {
        REQUIRE_TOOL("mandoc", "mandoc");
        REQUIRE_TOOL("man", "man-db");
    }

    static std::vector<std::string> rendered(const Renderer& renderer, const Page& page)
    {
        const harness::Result result =
            harness::run_script(renderer.command + harness::shell_quoted(path_of(page)));
        EXPECT_EQ(result.status, 0) << renderer.name << ": " << result.err;
        return lines_of(result.out);
    }
};

// What is read off a page's source and its renderings alone, starting no program: the same
// on every architecture, so instantiated as Sources/, which a cross build registers once.
class PageSource : public Manual {};

// Style notes are left out: the only ones are the cross-references to the other pages, which
// mandoc can find only once they are installed.
TEST_P(PageSource, LintsClean)
{
    const harness::Result lint = harness::run_script("mandoc -Tlint -W warning " +
                                                     harness::shell_quoted(path_of(GetParam())));
    EXPECT_EQ(lint.status, 0);
    EXPECT_EQ(lint.out + lint.err, "");
}

// One example as the page shows it: the shell lines after "$ " and what they print.
struct Example {
    std::string script;
    std::string output;
};

std::vector<Example> examples(const std::vector<std::string>& lines)
{
    std::vector<Example> found;
    bool in_section = false;
    std::size_t indent = std::string::npos; // of the example being read, npos between them
    for (const std::string& line : lines) {
        if (!line.empty() && line[0] != ' ') {
            in_section = line == "EXAMPLES" || line == "EXEMPLES";
            indent = std::string::npos;
            continue;
        }
        const std::size_t text = line.find_first_not_of(' ');
        const bool shown = in_section && text != std::string::npos;
        if (shown && line.compare(text, 2, "$ ") == 0) {
            if (indent != text) {
                found.emplace_back();
                indent = text;
            }
            found.back().script += line.substr(text + 2) + "\n";
        } else if (shown && indent != std::string::npos && text >= indent) {
            found.back().output += line.substr(indent) + "\n";
        } else {
            indent = std::string::npos;
        }
    }
    return found;
}

TEST_P(Manual, ExamplesPrintWhatThePageShows)
{
    const std::vector<Example> shown = examples(rendered(renderers[0], GetParam()));
    ASSERT_FALSE(shown.empty()) << "no examples found in " << GetParam().file;
    for (const Example& example : shown) {
        const harness::TempDir dir; // for the files that examples make
        const harness::Result result =
            harness::run_script("cd " + harness::shell_quoted(dir.path) + "\n" + example.script);
        EXPECT_EQ(result.out, example.output) << example.script;
        EXPECT_EQ(result.status, 0) << example.script;
        EXPECT_EQ(result.err, "") << example.script;
    }
}

// The failures a page can show, each with a way to make the program meet it.
struct Failure {
    std::string kind; // "de lectura" or "d'escriptura"
    int error = 0;    // whose strerror ends the line
    harness::Options options;
};

const std::vector<Failure> failures = {
    {"de lectura", EISDIR, harness::with_streams(harness::In::Directory, harness::Out::Pipe)},
    {"de lectura", EBADF, harness::with_streams(harness::In::Closed, harness::Out::Pipe)},
    {"d'escriptura", ENOSPC, harness::with_streams(harness::In::Pipe, harness::Out::Full)},
    {"d'escriptura", EBADF, harness::with_streams(harness::In::Pipe, harness::Out::Closed)},
};

// The failure, met by the program of PAGE: a read failure whatever the input; a write
// failure by the first command of the page's examples, which shows an answer.
harness::Result meet(const Page& page, const Failure& failure, const std::string& first_example,
                     std::string& replay)
{
    const std::string command = failure.options.out == harness::Out::Pipe
                                    ? page.program
                                    : "sh -c " + harness::shell_quoted(first_example);
    replay = harness::replay(command, "", failure.options);
    return harness::run_case(command, "", failure.options);
}

// Every line that speaks of an error must be a diagnostic that the program really prints,
// word for word, when it meets that failure. Both renderers, since each reads the macros.
TEST_P(Manual, DiagnosticsAreThoseTheProgramPrints)
{
    const Page& page = GetParam();
    const std::vector<Example> shown = examples(rendered(renderers[0], page));
    ASSERT_FALSE(shown.empty()) << "no examples found in " << page.file;
    const std::string first_example = shown[0].script.substr(0, shown[0].script.find('\n'));
    for (const Renderer& renderer : renderers) {
        int diagnostics = 0;
        for (const std::string& line : rendered(renderer, page)) {
            if (line.find(": error ") == std::string::npos) {
                continue;
            }
            ++diagnostics;
            const std::string text = line.substr(line.find_first_not_of(' '));
            bool found = false;
            for (const Failure& failure : failures) {
                const std::string diagnostic =
                    page.program + ": error " + failure.kind + ": " + std::strerror(failure.error);
                if (text != diagnostic) {
                    continue;
                }
                found = true;
                std::string replay;
                const harness::Result result = meet(page, failure, first_example, replay);
                EXPECT_EQ(result.err, diagnostic + "\n") << replay;
            }
            EXPECT_TRUE(found) << renderer.name
                               << " shows a line that no failure of the program prints:\n"
                               << line;
        }
        EXPECT_GT(diagnostics, 0) << renderer.name << " shows no diagnostic in " << page.file;
    }
}

// SEE ALSO names every other program of the build's list, and nothing else.
TEST_P(PageSource, SeeAlsoNamesTheOtherPrograms)
{
    const Page& page = GetParam();
    std::set<std::string> others;
    for (const std::string& program : harness::programs()) {
        if (program != page.program) {
            others.insert(program + "(1)");
        }
    }
    std::set<std::string> named;
    bool in_section = false;
    for (const std::string& line : rendered(renderers[0], page)) {
        if (!line.empty() && line[0] != ' ') {
            in_section = line == "SEE ALSO" || line == "VEGEU TAMBE";
            continue;
        }
        std::istringstream words(line);
        for (std::string word; in_section && words >> word;) {
            named.insert(word.substr(0, word.find(')') + 1));
        }
    }
    EXPECT_EQ(named, others);
}

// Every footer names the project and its version, whatever the renderer would put there.
TEST_P(PageSource, FooterNamesTheProject)
{
    for (const Renderer& renderer : renderers) {
        std::vector<std::string> lines = rendered(renderer, GetParam());
        while (!lines.empty() && lines.back().find_first_not_of(' ') == std::string::npos) {
            lines.pop_back();
        }
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().find(std::string("respostes ") + PROJECT_VERSION), 0U)
            << renderer.name << ": " << lines.back();
    }
}

// TEXT with the accented capitals of the Catalan headings as their bare letters.
std::string bare(std::string text)
{
    for (const auto& [accented, plain] : std::vector<std::pair<std::string, std::string>>{
             {"À", "A"}, {"É", "E"}, {"È", "E"}, {"Í", "I"}, {"Ó", "O"}, {"Ò", "O"}, {"Ú", "U"}}) {
        for (std::size_t at; (at = text.find(accented)) != std::string::npos;) {
            text.replace(at, accented.size(), plain);
        }
    }
    return text;
}

// The formatter has English hyphenation patterns only, which split Catalan words in the
// wrong places: the Catalan pages turn hyphenation off. Rendered narrow, so that lines break
// often, no line of theirs may end in a word broken by a hyphen.
class CatalanPage : public PageSource {};

TEST_P(CatalanPage, IsNotHyphenated)
{
    const harness::Result narrow =
        harness::run_script("env -i LC_ALL=C MANWIDTH=40 MANPAGER=cat PATH=/usr/bin:/bin man -l " +
                            harness::shell_quoted(path_of(GetParam())));
    for (const std::string& line : lines_of(narrow.out)) {
        const bool broken = line.size() >= 2 && line.back() == '-' &&
                            std::isalpha(static_cast<unsigned char>(line[line.size() - 2])) != 0;
        EXPECT_FALSE(broken) << line;
    }
}

// The lines of the page's source, comments left out.
std::vector<std::string> source_lines(const Page& page)
{
    std::vector<std::string> lines;
    std::ifstream in(path_of(page));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(".\\\"", 0) != 0) {
            lines.push_back(line);
        }
    }
    EXPECT_FALSE(lines.empty()) << "cannot read " << page.file;
    return lines;
}

// The words of the source that hold a letter outside ASCII: runs of ASCII letters and of
// bytes from 0x80 up, which every letter outside ASCII is made of in UTF-8.
std::set<std::string> accented_words(const Page& page)
{
    std::set<std::string> words;
    for (const std::string& line : source_lines(page)) {
        std::string word;
        for (const char c : line + " ") {
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x80 || std::isalpha(byte) != 0) {
                word += c;
                continue;
            }
            if (std::any_of(word.begin(), word.end(), [](char w) { return w & 0x80; })) {
                words.insert(word);
            }
            word.clear();
        }
    }
    return words;
}

// The section headings of the source, as written (.SH NAME or .SH "TWO WORDS").
std::vector<std::string> headings(const Page& page)
{
    std::vector<std::string> found;
    for (const std::string& line : source_lines(page)) {
        if (line.rfind(".SH ", 0) == 0) {
            std::string heading = line.substr(4);
            heading.erase(std::remove(heading.begin(), heading.end(), '"'), heading.end());
            found.push_back(heading);
        }
    }
    return found;
}

// How many bytes the UTF-8 sequence that starts with the byte LEAD takes; 0 for a byte that
// starts none (a continuation byte, or a lead that only overlong forms or code points past
// U+10FFFF would use).
std::size_t sequence_length(unsigned char lead)
{
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead < 0xE0) {
        return 2;
    }
    if (lead >= 0xE0 && lead < 0xF0) {
        return 3;
    }
    if (lead >= 0xF0 && lead < 0xF5) {
        return 4;
    }
    return 0;
}

// Whether TEXT is well-formed UTF-8 holding no replacement character, U+FFFD.
bool clean_utf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequence_length(static_cast<unsigned char>(text[i]));
        if (length == 0 || i + length > text.size() ||
            !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                         text.begin() + static_cast<std::ptrdiff_t>(i + length), continues) ||
            text.compare(i, length, "\xEF\xBF\xBD") == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

// In a UTF-8 locale, a Catalan reader sees every accented word and heading whole: no byte
// lost, none decoded as another character set (which would show as Ã, Â or U+FFFD).
TEST_P(CatalanPage, ReadsWholeInUtf8)
{
    const Page& page = GetParam();
    const std::set<std::string> words = accented_words(page);
    ASSERT_FALSE(words.empty()) << "no accented word in " << page.file;
    for (const Renderer& renderer : utf8_renderers) {
        const std::vector<std::string> lines = rendered(renderer, page);
        std::string text;
        for (const std::string& line : lines) {
            text += line + "\n";
        }
        EXPECT_TRUE(clean_utf8(text)) << renderer.name << ":\n" << text;
        EXPECT_EQ(text.find("\xC3\x83"), std::string::npos) << renderer.name << ": Ã in\n" << text;
        EXPECT_EQ(text.find("\xC3\x82"), std::string::npos) << renderer.name << ": Â in\n" << text;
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
    for (const Renderer& renderer : renderers) {
        const std::vector<std::string> lines = rendered(renderer, page);
        for (const std::string& line : lines) {
            EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return !(c & 0x80); }))
                << renderer.name << ": " << line;
        }
        for (const std::string& heading : headings(page)) {
            EXPECT_NE(std::find(lines.begin(), lines.end(), bare(heading)), lines.end())
                << renderer.name << " has no heading " << bare(heading);
        }
    }
}

// seqpick's timing example turns on the one space before a closing quote, which filling and
// justifying would stretch or break: at each width, each renderer shows both commands whole.
class SeqpickPage : public PageSource {};

TEST_P(SeqpickPage, ShowsTheTimingExampleWhole)
{
    for (const int width : {60, 80, 100}) {
        const std::string w = std::to_string(width);
        for (const Renderer& renderer : std::vector<Renderer>{
                 {"mandoc at " + w, "mandoc -Tutf8 -O width=" + w + " "},
                 {"man at " + w, "env -i LC_ALL=C.UTF-8 MANWIDTH=" + w +
                                     " MANPAGER=cat PATH=/usr/bin:/bin man -l "}}) {
            const std::vector<std::string> lines = rendered(renderer, GetParam());
            for (const char* command :
                 {"(printf '2 5 7'; sleep 3) | seqpick", "(printf '2 5 7 '; sleep 3) | seqpick"}) {
                const bool whole = std::any_of(lines.begin(), lines.end(), [&](const auto& line) {
                    return line.find(command) != std::string::npos;
                });
                EXPECT_TRUE(whole) << renderer.name << " does not show whole: " << command;
            }
        }
    }
}

// The Markdown documents read well in a terminal: no line of prose wider than 100 columns.
// Table rows and fenced code blocks are left as they must be written.
class Documents : public testing::TestWithParam<std::string> {};

TEST_P(Documents, ProseLinesFitIn100Columns)
{
    std::ifstream in(std::string(SOURCE_DIR) + "/" + GetParam());
    ASSERT_TRUE(in) << "cannot read " << GetParam();
    bool fenced = false;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        fenced = line.rfind("```", 0) == 0 ? !fenced : fenced;
        if (!fenced && line.rfind('|', 0) != 0) {
            EXPECT_LE(std::count_if(line.begin(), line.end(), std::not_fn(continues)), 100)
                << GetParam() << ":" << number << " is too wide";
        }
    }
}

// TEXT as a part of a test's name: what is not a letter or a digit made '_'.
std::string name_part(std::string text)
{
    for (char& c : text) {
        c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return text;
}

std::string page_name(const testing::TestParamInfo<Page>& info)
{
    return name_part(fs::path(info.param.file).filename().string());
}

std::string document_name(const testing::TestParamInfo<std::string>& info)
{
    return name_part(info.param);
}

// The pages for which WANTED holds.
std::vector<Page> pages_where(const std::function<bool(const Page&)>& wanted)
{
    std::vector<Page> chosen;
    for (const Page& page : pages()) {
        if (wanted(page)) {
            chosen.push_back(page);
        }
    }
    return chosen;
}

std::vector<Page> catalan_pages()
{
    return pages_where([](const Page& page) { return page.catalan; });
}

std::vector<Page> seqpick_pages()
{
    return pages_where([](const Page& page) { return page.program == "seqpick"; });
}

INSTANTIATE_TEST_SUITE_P(Programs, Manual, testing::ValuesIn(pages()), page_name);
INSTANTIATE_TEST_SUITE_P(Sources, PageSource, testing::ValuesIn(pages()), page_name);
INSTANTIATE_TEST_SUITE_P(Sources, CatalanPage, testing::ValuesIn(catalan_pages()), page_name);
INSTANTIATE_TEST_SUITE_P(Sources, SeqpickPage, testing::ValuesIn(seqpick_pages()), page_name);
INSTANTIATE_TEST_SUITE_P(Sources, Documents,
                         testing::Values("README.md", "HACKING.md", "PACKAGING.md",
                                         "bench/RESULTS.md"),
                         document_name);

} // namespace
