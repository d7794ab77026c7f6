// The pages' and the README's examples run against the programs: every example printing what
// the page shows, every diagnostic line the one the program prints for that failure.
#include "cases.h"
#include "checks.h"
#include "locales.h"
#include "pages.h"
#include "process.h"
#include "under_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace manual {
namespace {

// One command of an example, what the page shows it printing, and the line of the file
// that shows the command.
struct Step {
    std::string command;
    std::string output;
    int line = 0;
};

// The examples of FILE that the shell COMMAND lists as demo.sh --lines lists a page's, each a
// display of lines after their line number in FILE and a tab: the lines that start with "$ "
// are commands, and those after each command what FILE shows it printing.
std::vector<std::vector<Step>> steps_of(const std::string& command, const std::string& file)
{
    std::vector<std::vector<Step>> found;
    for (const std::vector<std::string>& display : listed(command)) {
        std::vector<Step> steps;
        for (const std::string& numbered : display) {
            const std::size_t tab = numbered.find('\t');
            const int line = std::stoi(numbered.substr(0, tab));
            const std::string text = numbered.substr(tab + 1);
            if (text.rfind("$ ", 0) == 0) {
                steps.push_back({text.substr(2), "", line});
            } else if (steps.empty()) {
                ADD_FAILURE() << file << ":" << line
                              << " shows output before any command: " << text;
            } else {
                steps.back().output += text + "\n";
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
    return steps_of(demo("--lines", page), page.file);
}

// Each command of each example prints what is shown after it, with status 0 and nothing on
// standard error, in the directory of its example, where the commands before it have left
// their files.
void expect_shown(const std::vector<std::vector<Step>>& shown, const std::string& file)
{
    ASSERT_FALSE(shown.empty()) << "no examples found in " << file;
    for (const std::vector<Step>& example : shown) {
        const process::TempDir dir; // for the files that examples make
        for (const Step& step : example) {
            // A failure names the line that shows the command.
            const std::string path = std::string(SOURCE_DIR) + "/" + file;
            const harness::Checks check({path.c_str(), step.line}, "$ " + step.command);
            const process::Result result =
                cases::run_script("cd " + cases::shell_quoted(dir.path) + "\n" + step.command);
            check.equal(result.out, step.output, "standard output");
            check.equal(result.status, 0, "exit status");
            check.equal(result.err, std::string(), "standard error");
        }
    }
}

// A program's page, which has examples and displays; the overview pages have neither.
class ProgramPage : public Manual {};

TEST_P(ProgramPage, ExamplesPrintWhatThePageShows)
{
    expect_shown(examples(GetParam()), GetParam().file);
}

// The README's console sessions (```console blocks), each a display of its own, listed as
// demo.sh --lines lists a page's.
std::string console_blocks(const std::string& file)
{
    return "awk '/^```/ { inside = !inside && $0 == \"```console\"; if (inside && shown++) "
           "print \"\"; next } inside { print NR \"\\t\" $0 }' " +
           cases::shell_quoted(std::string(SOURCE_DIR) + "/" + file);
}

// The README shows the programs at work: every session of it prints what it shows.
class ReadmeSessions : public testing::TestWithParam<std::string> {};

TEST_P(ReadmeSessions, PrintWhatTheyShow)
{
    expect_shown(steps_of(console_blocks(GetParam()), GetParam()), GetParam());
}

// The first command of the examples of PROGRAM's page in the language of PAGE: one that
// shows an answer.
std::string first_command(const std::string& program, const Page& page)
{
    const Page own{program, program + "/" + program + (page.catalan ? ".ca.1" : ".1"),
                   page.catalan};
    const std::vector<std::vector<Step>> shown = examples(own);
    if (shown.empty() || shown[0].empty()) {
        ADD_FAILURE() << "no examples found in " << own.file;
        return program;
    }
    return shown[0][0].command;
}

// The locale of a page's reader: Catalan for the Catalan pages, which show the system's
// reason in Catalan, and C for the English ones.
std::string locale_of(const Page& page) { return page.catalan ? cases::catalan : "C"; }

// The failure, met by PROGRAM in the locale of PAGE: a read failure whatever the input; a
// write failure by the first command of the examples of its page, which shows an answer.
process::Result meet(const std::string& program, const harness::SystemError& failure,
                     const Page& page, std::string& replay)
{
    // The example as one command, whose streams are the failing ones: a brace group, which
    // sees the functions that name the programs under test, where a shell of its own would not.
    const std::string command =
        failure.reading ? program : "{ " + first_command(program, page) + "; }";
    process::Options options = process::with_streams(failure.in, failure.out);
    options.env = cases::in_locale(locale_of(page));
    replay = cases::replay(command, "", options);
    return cases::run_case(command, "", options);
}

// Whether TEXT, a diagnostic of PROGRAM that PAGE shows, is the line it prints on one of the
// failures, and, for each it is, that PROGRAM prints it, word for word, on meeting it.
bool printed_on_failure(const std::string& program, const std::string& text, const Page& page)
{
    bool found = false;
    for (const harness::SystemError& failure : harness::system_errors()) {
        const std::string diagnostic =
            harness::diagnostic(program, failure, cases::reason(failure.error, locale_of(page)));
        if (text == diagnostic) {
            found = true;
            std::string replay;
            const process::Result result = meet(program, failure, page, replay);
            EXPECT_EQ(result.err, diagnostic + "\n") << replay;
            EXPECT_EQ(result.status, 1) << replay << "\nsignal " << result.signal;
            EXPECT_EQ(failure.out == process::Out::Pipe ? result.out : "", "") << replay;
        }
    }
    return found;
}

// The line of PAGE's source that holds TEXT whole, or 0: where a diagnostic it shows is
// written, for its failure to name.
int source_line(const Page& page, const std::string& text)
{
    const std::string found =
        cases::run_script("grep -nxFm1 -e " + cases::shell_quoted(text) + " " +
                          cases::shell_quoted(path_of(page)) + " | cut -d: -f1")
            .out;
    return found.empty() ? 0 : std::stoi(found);
}

// Every line that speaks of an error must be a diagnostic that the program really prints,
// word for word, when it meets that failure in the page's locale: on a program's page, that
// program's; on an overview, the program the line names. Both renderers, since each reads
// the macros; in UTF-8 for a Catalan page, whose reason is in Catalan.
TEST_P(Manual, DiagnosticsAreThoseTheProgramPrints)
{
    const Page& page = GetParam();
    REQUIRE_LOCALE(locale_of(page));
    const std::vector<std::string> programs = under_test::programs();
    for (const Renderer& renderer : renderers(page.catalan ? "C.UTF-8" : "C")) {
        int diagnostics = 0;
        for (const std::string& line : rendered(renderer, page)) {
            const std::size_t error = line.find(": error ");
            if (error == std::string::npos) {
                continue;
            }
            ++diagnostics;
            const std::size_t text = line.find_first_not_of(' ');
            const std::string program = line.substr(text, error - text);
            // A failure names the page's line that holds the diagnostic, where it has one, or
            // the page alone (a line of -1 has none).
            const std::string path = path_of(page);
            const int number = source_line(page, line.substr(text));
            const harness::Checks check({path.c_str(), number != 0 ? number : -1},
                                        renderer.name + " renders: " + line);
            const bool its_own = page.program.empty() ? std::find(programs.begin(), programs.end(),
                                                                  program) != programs.end()
                                                      : program == page.program;
            check.that(its_own, renderer.name + " shows another program's line");
            check.that(its_own && printed_on_failure(program, line.substr(text), page),
                       renderer.name + " shows a line that no failure of the program prints");
        }
        EXPECT_GT(diagnostics, 0) << renderer.name << " shows no diagnostic in " << page.file;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, Manual, testing::ValuesIn(pages()), page_name);
INSTANTIATE_TEST_SUITE_P(Programs, ProgramPage, testing::ValuesIn(pages([](const Page& page) {
                             return !page.program.empty();
                         })),
                         page_name);
INSTANTIATE_TEST_SUITE_P(Programs, ReadmeSessions, testing::Values("README.md"), document_name);

} // namespace
} // namespace manual
