// The pages of the tree, and how a reader sees them.
#include "pages.h"

#include "cases.h"
#include "entry.h"
#include "process.h"
#include "under_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace manual {

namespace fs = std::filesystem;

void PrintTo(const Page& page, std::ostream* os) { *os << page.file; }

std::vector<Page> pages(const std::function<bool(const Page&)>& wanted)
{
    std::vector<Page> all;
    for (const std::string& program : under_test::programs()) {
        all.push_back({program, program + "/" + program + ".1", false});
        all.push_back({program, program + "/" + program + ".ca.1", true});
    }
    all.push_back({"", "respostes.7", false});
    all.push_back({"", "respostes.ca.7", true});
    std::erase_if(all, std::not_fn(wanted));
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

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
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

// mandoc overstrikes a character to make it bold or underlined, which col -b (of
// bsdextrautils, which man-db needs) takes back, as man itself does when not writing to a
// terminal; -x keeps the spaces, which col would make tabs. Under UTF-8, col takes back all
// the bytes of a character.
std::vector<std::string> rendered(const Renderer& renderer, const Page& page)
{
    const process::Result result =
        cases::run_script("shown=$(" + renderer.command + cases::shell_quoted(path_of(page)) +
                          ") && printf '%s\\n' \"$shown\" | LC_ALL=C.UTF-8 col -bx");
    EXPECT_EQ(result.status, 0) << renderer.name << ": " << result.err;
    return lines_of(result.out);
}

std::vector<std::vector<std::string>> listed(const std::string& command)
{
    const process::Result result = cases::run_script(command);
    EXPECT_EQ(result.status, 0) << command << ": " << result.err;
    std::vector<std::vector<std::string>> displays(1);
    for (const std::string& line : lines_of(result.out)) {
        if (line.empty()) {
            displays.emplace_back();
        } else {
            displays.back().push_back(line);
        }
    }
    std::erase_if(displays, [](const auto& display) { return display.empty(); });
    return displays;
}

std::string demo(const std::string& option, const Page& page)
{
    return "sh " + cases::shell_quoted(std::string(SOURCE_DIR) + "/demo.sh") + " " + option + " " +
           cases::shell_quoted(path_of(page));
}

namespace {

// TEXT as a part of a test's name: what is not a letter or a digit made '_'.
std::string name_part(const std::string& text)
{
    return std::regex_replace(text, std::regex("[^A-Za-z0-9]"), "_");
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

} // namespace manual
