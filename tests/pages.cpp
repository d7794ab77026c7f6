// The pages of the tree, and how a reader sees them.
#include "pages.h"

#include "cases.h"
#include "entry.h"
#include "process.h"
#include "under_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace manual {

namespace fs = std::filesystem;

void PrintTo(const Page& page, std::ostream* os) { *os << page.file; }

// Each program's two pages, then the two overview pages; one missing from the tree fails its
// tests.
std::vector<Page> pages()
{
    std::vector<Page> all;
    for (const std::string& program : under_test::programs()) {
        all.push_back({program, program + "/" + program + ".1", false, false});
        all.push_back({program, program + "/" + program + ".ca.1", true, false});
    }
    all.push_back({"", "respostes.7", false, true});
    all.push_back({"", "respostes.ca.7", true, true});
    return all;
}

std::string path_of(const Page& page) { return std::string(SOURCE_DIR) + "/" + page.file; }

std::set<std::string> installed_tree(const std::string& prefix, const std::string& suffix,
                                     const std::set<std::string>& documents)
{
    std::set<std::string> tree;
    for (const std::string& program : under_test::programs()) {
        tree.insert(prefix + "bin/" + program);
    }
    for (const Page& page : pages()) {
        // NAME.1 or NAME.ca.1 in the sources: NAME.1 under man1, or under ca/man1.
        const std::string file = fs::path(page.file).filename().string();
        const std::string section = file.substr(file.rfind('.') + 1);
        tree.insert(prefix + "share/man/" + (page.catalan ? "ca/" : "") + "man" + section + "/" +
                    file.substr(0, file.find('.')) + "." + section + suffix);
    }
    for (const std::string& document : documents) {
        tree.insert(prefix + document);
    }
    return tree;
}

void expect_installed_answers(const std::string& bin)
{
    for (const std::string& program : under_test::programs()) {
        const harness::Case& row = answering(entries::of(program));
        const std::string line =
            cases::shell_bytes(row.input) + " | " + cases::shell_quoted(bin + "/" + program);
        EXPECT_EQ(cases::run_script(line).out, row.output) << line;
    }
}

const std::set<std::string>& installed_documents()
{
    static const std::set<std::string> plain = {"share/doc/respostes/LICENSE",
                                                "share/doc/respostes/changelog"};
    return plain;
}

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

std::string man_command(const std::string& locale, int width, const std::string& dirs)
{
    return "env -i LC_ALL=" + locale + " MANWIDTH=" + std::to_string(width) +
           " MANPAGER=cat PATH=" + dirs + "/usr/bin:/bin man ";
}

std::vector<Renderer> renderers(const std::string& locale, int width)
{
    const std::string w = std::to_string(width);
    const std::string device = locale == "C" ? "ascii" : "utf8";
    return {{"mandoc -T" + device + " at " + w, "mandoc -T" + device + " -O width=" + w + " "},
            {"man under " + locale + " at " + w, man_command(locale, width) + "-l "}};
}

// PAGE as RENDERER shows it, line by line.
std::vector<std::string> rendered(const Renderer& renderer, const Page& page)
{
    const process::Result result =
        cases::run_script(renderer.command + cases::shell_quoted(path_of(page)));
    EXPECT_EQ(result.status, 0) << renderer.name << ": " << result.err;
    return lines_of(result.out);
}

// The displays of PAGE (.EX/.EE blocks) as demo.sh lists them from the source, each a list of
// lines: with OPTION --list those of its examples (--lines, each after its line number and a
// tab), with --displays all of them.
std::vector<std::vector<std::string>> listed(const Page& page, const std::string& option)
{
    const process::Result result =
        cases::run_script("sh " + cases::shell_quoted(std::string(SOURCE_DIR) + "/demo.sh") + " " +
                          option + " " + cases::shell_quoted(path_of(page)));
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

// How many columns LINE takes in a terminal: one for each character.
std::size_t columns(const std::string& line)
{
    return static_cast<std::size_t>(
        std::count_if(line.begin(), line.end(), std::not_fn(continues)));
}

namespace {

// TEXT as a part of a test's name: what is not a letter or a digit made '_'.
std::string name_part(std::string text)
{
    for (char& c : text) {
        c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return text;
}

} // namespace

std::string page_name(const testing::TestParamInfo<Page>& info)
{
    return name_part(fs::path(info.param.file).filename().string());
}

std::string document_name(const testing::TestParamInfo<std::string>& info)
{
    return name_part(info.param);
}

namespace {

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

} // namespace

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

} // namespace manual
