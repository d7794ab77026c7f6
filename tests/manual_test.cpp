// The manual pages, as a reader sees them: clean to mandoc's linter, every example printing
// what the page shows, every diagnostic line the one the program prints for that failure,
// the footer naming the project, and the Catalan pages not hyphenated with English rules.
#include "harness.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Page {
    std::string program;
    std::string file; // in the source tree
    bool catalan;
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

// The page as a reader sees it from a renderer's plain-text output, without the
// overstriking that makes bold and underline.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i + 1 < text.size() && text[i + 1] == '\b') {
            ++i; // the overstruck character; the one after the backspace stays
        } else if (text[i] == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += text[i];
        }
    }
    return lines;
}

// The two renderers a reader may meet: mandoc, and man (groff) in the C locale.
struct Renderer {
    std::string name;
    std::string command; // the page's path follows
};

const std::vector<Renderer> renderers = {
    {"mandoc", "mandoc -Tascii -O width=200 "},
    {"man", "env -i LC_ALL=C MANWIDTH=200 MANPAGER=cat PATH=/usr/bin:/bin man -l "},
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

// Style notes are left out: the only ones are the cross-references to the other pages, which
// mandoc can find only once they are installed.
TEST_P(Manual, LintsClean)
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
    int error;        // whose strerror ends the line
    harness::Options options;
};

const std::vector<Failure> failures = {
    {"de lectura", EISDIR, harness::with_streams(harness::In::Directory, harness::Out::Pipe)},
    {"de lectura", EBADF, harness::with_streams(harness::In::Closed, harness::Out::Pipe)},
    {"d'escriptura", ENOSPC, harness::with_streams(harness::In::Pipe, harness::Out::Full)},
    {"d'escriptura", EBADF, harness::with_streams(harness::In::Pipe, harness::Out::Closed)},
};

// Input on which each program has an answer to write.
std::string answerable(const std::string& program)
{
    return program == "seqpick" ? "1 7 -1" : program == "letterfind" ? "a" : ".";
}

// Every line that speaks of an error must be a diagnostic that the program really prints,
// word for word, when it meets that failure. Both renderers, since each reads the macros.
TEST_P(Manual, DiagnosticsAreThoseTheProgramPrints)
{
    const Page& page = GetParam();
    for (const Renderer& renderer : renderers) {
        int shown = 0;
        for (const std::string& line : rendered(renderer, page)) {
            if (line.find(": error ") == std::string::npos) {
                continue;
            }
            ++shown;
            const std::string text = line.substr(line.find_first_not_of(' '));
            bool found = false;
            for (const Failure& failure : failures) {
                const std::string diagnostic =
                    page.program + ": error " + failure.kind + ": " + std::strerror(failure.error);
                if (text != diagnostic) {
                    continue;
                }
                found = true;
                const harness::Result result =
                    harness::run(page.program, answerable(page.program), failure.options);
                EXPECT_EQ(result.err, diagnostic + "\n")
                    << harness::replay(page.program, answerable(page.program), failure.options);
            }
            EXPECT_TRUE(found) << renderer.name
                               << " shows a line that no failure of the program prints:\n"
                               << line;
        }
        EXPECT_GT(shown, 0) << renderer.name << " shows no diagnostic in " << page.file;
    }
}

// Every footer names the project and its version, whatever the renderer would put there.
TEST_P(Manual, FooterNamesTheProject)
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

// The formatter has English hyphenation patterns only, which split Catalan words in the
// wrong places: the Catalan pages turn hyphenation off. Rendered narrow, so that lines break
// often, no line of theirs may end in a word broken by a hyphen.
class CatalanPage : public Manual {};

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

std::string page_name(const testing::TestParamInfo<Page>& info)
{
    std::string name = fs::path(info.param.file).filename().string();
    for (char& c : name) {
        c = c == '.' ? '_' : c;
    }
    return name;
}

std::vector<Page> catalan_pages()
{
    std::vector<Page> catalan;
    for (const Page& page : pages()) {
        if (page.catalan) {
            catalan.push_back(page);
        }
    }
    return catalan;
}

INSTANTIATE_TEST_SUITE_P(Pages, Manual, testing::ValuesIn(pages()), page_name);
INSTANTIATE_TEST_SUITE_P(Pages, CatalanPage, testing::ValuesIn(catalan_pages()), page_name);

} // namespace
