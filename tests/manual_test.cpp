// The manual pages, as a reader sees them: clean to mandoc's linter, every example printing
// what the page shows, every diagnostic line the one the program prints for that failure,
// the footer naming the project, SEE ALSO leading from each program's page to the overview
// and from the overview to every program's, every line of every display whole at the usual
// widths, and the Catalan pages whole in a UTF-8 locale, plain ASCII in the C locale, and not
// hyphenated with English rules. And the Markdown documents, their prose within 100 columns.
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
    std::string program; // "" for an overview page, which lists the programs
    std::string file;    // in the source tree
    bool catalan = false;
    bool overview = false;
};

void PrintTo(const Page& page, std::ostream* os) { *os << page.file; }

// Each program's two pages, then the two overview pages; one missing from the tree fails its
// tests.
std::vector<Page> pages()
{
    std::vector<Page> all;
    for (const std::string& program : harness::programs()) {
        all.push_back({program, program + "/" + program + ".1", false, false});
        all.push_back({program, program + "/" + program + ".ca.1", true, false});
    }
    all.push_back({"", "respostes.7", false, true});
    all.push_back({"", "respostes.ca.7", true, true});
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

// PAGE as RENDERER shows it, line by line.
std::vector<std::string> rendered(const Renderer& renderer, const Page& page)
{
    const harness::Result result =
        harness::run_script(renderer.command + harness::shell_quoted(path_of(page)));
    EXPECT_EQ(result.status, 0) << renderer.name << ": " << result.err;
    return lines_of(result.out);
}

class Manual : public testing::TestWithParam<Page> {
protected:
    void SetUp() override
    {
        REQUIRE_TOOL("mandoc", "mandoc");
        REQUIRE_TOOL("man", "man-db");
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

// The displays of PAGE (.EX/.EE blocks) as demo.sh lists them from the source, each a list of
// lines: with OPTION --list those of its examples, with --displays all of them.
std::vector<std::vector<std::string>> listed(const Page& page, const std::string& option)
{
    const harness::Result result =
        harness::run_script("sh " + harness::shell_quoted(std::string(SOURCE_DIR) + "/demo.sh") +
                            " " + option + " " + harness::shell_quoted(path_of(page)));
    EXPECT_EQ(result.status, 0) << "demo.sh " << option << " " << page.file << ": " << result.err;
    std::vector<std::vector<std::string>> displays;
    bool starts = true; // the next line starts a display
    std::istringstream in(result.out);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) {
            starts = true;
            continue;
        }
        if (starts) {
            displays.emplace_back();
            starts = false;
        }
        displays.back().push_back(line);
    }
    return displays;
}

// One command of an example, and what the page shows it printing.
struct Step {
    std::string command;
    std::string output;
};

// The examples of FILE, each the lines of one display: the lines that start with "$ " are
// commands, and those after each command what FILE shows it printing.
std::vector<std::vector<Step>> steps_of(const std::vector<std::vector<std::string>>& displays,
                                        const std::string& file)
{
    std::vector<std::vector<Step>> found;
    for (const std::vector<std::string>& display : displays) {
        std::vector<Step> steps;
        for (const std::string& line : display) {
            if (line.rfind("$ ", 0) == 0) {
                steps.push_back({line.substr(2), ""});
            } else if (steps.empty()) {
                ADD_FAILURE() << file << " shows output before any command: " << line;
            } else {
                steps.back().output += line + "\n";
            }
        }
        found.push_back(std::move(steps));
    }
    return found;
}

// The examples of PAGE, each the commands of one display, run one after another in one
// directory.
std::vector<std::vector<Step>> examples(const Page& page)
{
    return steps_of(listed(page, "--list"), page.file);
}

// Each command of each example prints what is shown after it, with status 0 and nothing on
// standard error, in the directory of its example, where the commands before it have left
// their files.
void expect_shown(const std::vector<std::vector<Step>>& shown, const std::string& file)
{
    ASSERT_FALSE(shown.empty()) << "no examples found in " << file;
    for (const std::vector<Step>& example : shown) {
        const harness::TempDir dir; // for the files that examples make
        for (const Step& step : example) {
            const harness::Result result =
                harness::run_script("cd " + harness::shell_quoted(dir.path) + "\n" + step.command);
            EXPECT_EQ(result.out, step.output) << file << ": " << step.command;
            EXPECT_EQ(result.status, 0) << file << ": " << step.command;
            EXPECT_EQ(result.err, "") << file << ": " << step.command;
        }
    }
}

// A program's page, which has examples and displays; the overview pages have neither.
class ProgramPage : public Manual {};

TEST_P(ProgramPage, ExamplesPrintWhatThePageShows)
{
    expect_shown(examples(GetParam()), GetParam().file);
}

// The README's console sessions (```console blocks), each a display of its own.
std::vector<std::vector<std::string>> console_blocks(const std::string& file)
{
    std::ifstream in(std::string(SOURCE_DIR) + "/" + file);
    EXPECT_TRUE(in) << "cannot read " << file;
    std::vector<std::vector<std::string>> blocks;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (inside && line.rfind("```", 0) == 0) {
            inside = false;
        } else if (inside) {
            blocks.back().push_back(line);
        } else if (line == "```console") {
            inside = true;
            blocks.emplace_back();
        }
    }
    return blocks;
}

// The README shows the programs at work: every session of it prints what it shows.
class ReadmeSessions : public testing::TestWithParam<std::string> {};

TEST_P(ReadmeSessions, PrintWhatTheyShow)
{
    expect_shown(steps_of(console_blocks(GetParam()), GetParam()), GetParam());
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

// The first command of the examples of PROGRAM's page in the language of PAGE: one that
// shows an answer.
std::string first_command(const std::string& program, const Page& page)
{
    const Page own{program, program + "/" + program + (page.catalan ? ".ca.1" : ".1"), page.catalan,
                   false};
    const std::vector<std::vector<Step>> shown = examples(own);
    if (shown.empty() || shown[0].empty()) {
        ADD_FAILURE() << "no examples found in " << own.file;
        return program;
    }
    return shown[0][0].command;
}

// The locale of a page's reader: Catalan for the Catalan pages, which show the system's
// reason in Catalan, and C for the English ones.
std::string locale_of(const Page& page) { return page.catalan ? "ca_ES.UTF-8" : "C"; }

// The failure, met by PROGRAM in the locale of PAGE: a read failure whatever the input; a
// write failure by the first command of the examples of its page, which shows an answer.
harness::Result meet(const std::string& program, const Failure& failure, const Page& page,
                     std::string& replay)
{
    const std::string command =
        failure.options.out == harness::Out::Pipe
            ? program
            : "sh -c " + harness::shell_quoted(first_command(program, page));
    harness::Options options = failure.options;
    options.env = harness::in_locale(locale_of(page));
    replay = harness::replay(command, "", options);
    return harness::run_case(command, "", options);
}

// Whether TEXT, a diagnostic of PROGRAM that PAGE shows, is the line it prints on one of the
// failures, and, for each it is, that PROGRAM prints it, word for word, on meeting it.
bool printed_on_failure(const std::string& program, const std::string& text, const Page& page)
{
    bool found = false;
    for (const Failure& failure : failures) {
        const std::string diagnostic = program + ": error " + failure.kind + ": " +
                                       harness::reason(failure.error, locale_of(page));
        if (text == diagnostic) {
            found = true;
            std::string replay;
            const harness::Result result = meet(program, failure, page, replay);
            EXPECT_EQ(result.err, diagnostic + "\n") << replay;
        }
    }
    return found;
}

// Every line that speaks of an error must be a diagnostic that the program really prints,
// word for word, when it meets that failure in the page's locale: on a program's page, that
// program's; on an overview, the program the line names. Both renderers, since each reads
// the macros; in UTF-8 for a Catalan page, whose reason is in Catalan.
TEST_P(Manual, DiagnosticsAreThoseTheProgramPrints)
{
    const Page& page = GetParam();
    REQUIRE_LOCALE(locale_of(page));
    const std::vector<std::string> programs = harness::programs();
    for (const Renderer& renderer : page.catalan ? utf8_renderers : renderers) {
        int diagnostics = 0;
        for (const std::string& line : rendered(renderer, page)) {
            const std::size_t error = line.find(": error ");
            if (error == std::string::npos) {
                continue;
            }
            ++diagnostics;
            const std::size_t text = line.find_first_not_of(' ');
            const std::string program = line.substr(text, error - text);
            const bool its_own = page.overview ? std::find(programs.begin(), programs.end(),
                                                           program) != programs.end()
                                               : program == page.program;
            EXPECT_TRUE(its_own) << renderer.name << " shows another program's line:\n" << line;
            EXPECT_TRUE(its_own && printed_on_failure(program, line.substr(text), page))
                << renderer.name << " shows a line that no failure of the program prints:\n"
                << line;
        }
        EXPECT_GT(diagnostics, 0) << renderer.name << " shows no diagnostic in " << page.file;
    }
}

// The words of the section HEADING of PAGE (its name in either language), as mandoc shows
// them, with the punctuation after each taken off: seqpick(1), for "seqpick(1),".
std::set<std::string> section_words(const Page& page, const std::set<std::string>& heading)
{
    std::set<std::string> found;
    bool in_section = false;
    for (const std::string& line : rendered(renderers[0], page)) {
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

// The pages that PAGE's SEE ALSO names, as mandoc shows them: NAME(SECTION) each.
std::set<std::string> see_also(const Page& page)
{
    return section_words(page, {"SEE ALSO", "VEGEU TAMBE"});
}

// A program's page leads to the overview alone, and the overview to every program of the
// build's list, and nothing else.
TEST_P(PageSource, SeeAlsoNamesOverviewOrPrograms)
{
    const Page& page = GetParam();
    std::set<std::string> expected;
    for (const std::string& program : harness::programs()) {
        expected.insert(program + "(1)");
    }
    if (!page.overview) {
        expected = {"respostes(7)"};
    }
    EXPECT_EQ(see_also(page), expected);
}

// The overview's description names every program of the build's list, as NAME(1).
class OverviewPage : public PageSource {};

TEST_P(OverviewPage, DescriptionNamesEveryProgram)
{
    const std::set<std::string> words =
        section_words(GetParam(), {"DESCRIPTION", "DESCRIPCIO", "DESCRIPCIÓ"});
    for (const std::string& program : harness::programs()) {
        EXPECT_TRUE(words.contains(program + "(1)"))
            << GetParam().file << "'s description does not name " << program << "(1)";
    }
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

class ProgramPageSource : public PageSource {};

TEST_P(CatalanPage, IsNotHyphenated)
{
    const harness::Result narrow =
        harness::run_script("env -i LC_ALL=C MANWIDTH=40 MANPAGER=cat PATH=/usr/bin:/bin man -l " +
                            harness::shell_quoted(path_of(GetParam())));
    ASSERT_EQ(narrow.status, 0) << narrow.err;
    const std::vector<std::string> lines = lines_of(narrow.out);
    ASSERT_GT(lines.size(), 10U) << "man shows next to nothing:\n" << narrow.out;
    for (const std::string& line : lines) {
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

// How many columns LINE takes in a terminal: one for each character.
std::size_t columns(const std::string& line)
{
    return static_cast<std::size_t>(
        std::count_if(line.begin(), line.end(), std::not_fn(continues)));
}

// Whether LINE, rendered, shows the line SHOWN of a display: indented, and nothing else.
bool shows(const std::string& rendered_line, const std::string& display_line)
{
    std::string line = rendered_line;
    std::string shown = display_line;
    for (std::string* text : {&line, &shown}) {
        text->erase(text->find_last_not_of(' ') + 1);
    }
    return line.size() >= shown.size() &&
           line.compare(line.size() - shown.size(), shown.size(), shown) == 0 &&
           line.find_first_not_of(' ') >= line.size() - shown.size();
}

// A display is written as it must be read (a command to type, what it prints), which neither
// filling nor a line wider than the terminal may break: at each width, with each renderer,
// every line of every display is a line of its own, within the width.
TEST_P(ProgramPageSource, DisplaysShowWhole)
{
    const Page& page = GetParam();
    std::vector<std::string> shown;
    for (const std::vector<std::string>& display : listed(page, "--displays")) {
        std::copy_if(display.begin(), display.end(), std::back_inserter(shown),
                     [](const std::string& line) {
                         return line.find_first_not_of(' ') != std::string::npos;
                     });
    }
    ASSERT_FALSE(shown.empty()) << "no displays found in " << page.file;
    for (const int width : {60, 80, 100}) {
        const std::string w = std::to_string(width);
        for (const Renderer& renderer : std::vector<Renderer>{
                 {"mandoc at " + w, "mandoc -Tutf8 -O width=" + w + " "},
                 {"man at " + w, "env -i LC_ALL=C.UTF-8 MANWIDTH=" + w +
                                     " MANPAGER=cat PATH=/usr/bin:/bin man -l "}}) {
            const std::vector<std::string> lines = rendered(renderer, page);
            for (const std::string& line : shown) {
                const auto at = std::find_if(lines.begin(), lines.end(),
                                             [&](const std::string& l) { return shows(l, line); });
                EXPECT_TRUE(at != lines.end()) << renderer.name << " breaks: " << line;
                EXPECT_TRUE(at == lines.end() || columns(*at) <= static_cast<std::size_t>(width))
                    << renderer.name << " shows wider than the width: " << *at;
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

std::vector<Page> program_pages()
{
    return pages_where([](const Page& page) { return !page.overview; });
}

std::vector<Page> overview_pages()
{
    return pages_where([](const Page& page) { return page.overview; });
}

INSTANTIATE_TEST_SUITE_P(Programs, Manual, testing::ValuesIn(pages()), page_name);
INSTANTIATE_TEST_SUITE_P(Programs, ProgramPage, testing::ValuesIn(program_pages()), page_name);
INSTANTIATE_TEST_SUITE_P(Sources, ProgramPageSource, testing::ValuesIn(program_pages()), page_name);
INSTANTIATE_TEST_SUITE_P(Sources, PageSource, testing::ValuesIn(pages()), page_name);
INSTANTIATE_TEST_SUITE_P(Sources, CatalanPage, testing::ValuesIn(catalan_pages()), page_name);
INSTANTIATE_TEST_SUITE_P(Sources, OverviewPage, testing::ValuesIn(overview_pages()), page_name);
INSTANTIATE_TEST_SUITE_P(Programs, ReadmeSessions, testing::Values("README.md"), document_name);
INSTANTIATE_TEST_SUITE_P(Sources, Documents,
                         testing::Values("README.md", "HACKING.md", "PACKAGING.md",
                                         "bench/RESULTS.md"),
                         document_name);

} // namespace
