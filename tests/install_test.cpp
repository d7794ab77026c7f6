// What reaches a user's machine: the tree that `cmake --install` and the packages lay down,
// and the manual pages in it, checked by mandoc and by running their examples.
#include "harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> programs = {"seqpick", "letterfind", "lettercount", "greet"};

// Under the prefix: each program, its manual page, and the page's Catalan translation.
std::set<std::string> expected_tree(const std::string& prefix = "")
{
    std::set<std::string> tree;
    for (const std::string& program : programs) {
        tree.insert(prefix + "bin/" + program);
        tree.insert(prefix + "share/man/man1/" + program + ".1");
        tree.insert(prefix + "share/man/ca/man1/" + program + ".1");
    }
    return tree;
}

// A new directory of its own under the system's temporary one, removed with the object.
struct TempDir {
    fs::path path;
    TempDir()
    {
        std::string name = (fs::temp_directory_path() / "respostes-XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path = name;
    }
    ~TempDir()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

std::set<std::string> files_under(const fs::path& root)
{
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_directory()) {
            files.insert(fs::relative(entry.path(), root).string());
        }
    }
    return files;
}

bool have(const std::string& tool)
{
    return harness::run_shell("command -v " + tool, "").status == 0;
}

harness::Result shell(const std::string& script)
{
    harness::Options options;
    options.deadline = std::chrono::milliseconds(120000);
    return harness::run_shell(script, "", options);
}

std::string shell_word(const fs::path& path) { return "'" + path.string() + "'"; }

// Runs the installed programs under ROOT/bin on one input each.
void expect_programs_work(const fs::path& root)
{
    const fs::path bin = root / "bin";
    EXPECT_EQ(shell(shell_word(bin / "greet")).out, "hola\n");
    EXPECT_EQ(shell("printf banana. | " + shell_word(bin / "lettercount")).out, "3\n");
    EXPECT_EQ(shell("printf xa | " + shell_word(bin / "letterfind")).out, "si\n");
    EXPECT_EQ(shell("printf '2 5 7 -1' | " + shell_word(bin / "seqpick")).out,
              "A la posicio 2 hi ha un 7.\n");
}

TEST(Install, LaysDownTheProgramsAndTheirPagesUnderThePrefix)
{
    const TempDir prefix;
    const harness::Result install =
        shell(shell_word(CMAKE_COMMAND) + " --install " + shell_word(BUILD_DIR) + " --prefix " +
              shell_word(prefix.path));
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    EXPECT_EQ(files_under(prefix.path), expected_tree());
    expect_programs_work(prefix.path);
}

// The value of FIELD in the control file of the package DEB.
std::string control_field(const fs::path& deb, const std::string& field)
{
    std::string value = shell("dpkg-deb -f " + shell_word(deb) + " " + field).out;
    if (!value.empty() && value.back() == '\n') {
        value.pop_back();
    }
    return value;
}

TEST(Package, DebAndTarballHoldTheTreeWithItsMetadata)
{
    if (!have("dpkg-deb") || !have("dpkg-shlibdeps")) {
        GTEST_SKIP() << "dpkg-deb or dpkg-shlibdeps not found (Debian package dpkg-dev)";
    }
    const TempDir out;
    const harness::Result cpack = shell(shell_word(CPACK_COMMAND) + " --config " +
                                        shell_word(fs::path(BUILD_DIR) / "CPackConfig.cmake") +
                                        " -G 'DEB;TGZ' -B " + shell_word(out.path));
    ASSERT_EQ(cpack.status, 0) << cpack.out << cpack.err;
    const std::string base = std::string("respostes-") + PROJECT_VERSION + "-Linux";
    const fs::path tarball = out.path / (base + ".tar.gz");
    fs::path deb;
    for (const auto& entry : fs::directory_iterator(out.path)) {
        if (entry.path().extension() == ".deb") {
            deb = entry.path();
        }
    }
    ASSERT_FALSE(deb.empty()) << "no .deb in " << out.path;

    EXPECT_EQ(control_field(deb, "Package"), "respostes");
    EXPECT_EQ(control_field(deb, "Version"), PROJECT_VERSION);
    EXPECT_EQ(control_field(deb, "Section"), "utils");
    EXPECT_NE(control_field(deb, "Maintainer").find('<'), std::string::npos);
    const std::string description = control_field(deb, "Description");
    EXPECT_EQ(description.substr(0, description.find('\n')), PROJECT_DESCRIPTION);
    EXPECT_EQ(description.find("\n seqpick names"), description.find('\n')) << description;

    // Dependencies are those the programs have: none when they are static.
    const bool dynamic = shell("readelf -dW \"$(command -v greet)\" | grep -q NEEDED").status == 0;
    const std::string depends = control_field(deb, "Depends");
    if (dynamic) {
        EXPECT_NE(depends.find("libc6"), std::string::npos) << depends;
    } else {
        EXPECT_EQ(depends, "");
    }

    const TempDir unpacked;
    ASSERT_EQ(shell("dpkg-deb -x " + shell_word(deb) + " " + shell_word(unpacked.path)).status, 0);
    EXPECT_EQ(files_under(unpacked.path), expected_tree("usr/"));
    expect_programs_work(unpacked.path / "usr");

    const TempDir untarred;
    ASSERT_EQ(shell("tar -xzf " + shell_word(tarball) + " -C " + shell_word(untarred.path)).status,
              0);
    EXPECT_EQ(files_under(untarred.path), expected_tree(base + "/"));
}

// Each program's page and its Catalan translation, as they are in the source tree.
std::vector<std::string> pages()
{
    std::vector<std::string> all;
    for (const std::string& program : programs) {
        all.push_back(program + "/" + program + ".1");
        all.push_back(program + "/" + program + ".ca.1");
    }
    return all;
}

class Manual : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        if (!have("mandoc")) {
            GTEST_SKIP() << "mandoc not found (Debian package mandoc)";
        }
    }
    static std::string page() { return std::string(SOURCE_DIR) + "/" + GetParam(); }
};

// Style notes are left out: the only ones are the cross-references to the other pages, which
// mandoc can find only once they are installed.
TEST_P(Manual, LintsClean)
{
    const harness::Result lint = shell("mandoc -Tlint -W warning " + shell_word(page()));
    EXPECT_EQ(lint.status, 0);
    EXPECT_EQ(lint.out + lint.err, "");
}

// The page as a reader sees it, without the overstriking that makes bold and underline.
std::vector<std::string> rendered_lines(const std::string& page)
{
    const std::string text = shell("mandoc -Tascii -O width=200 " + shell_word(page)).out;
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
    const std::vector<Example> shown = examples(rendered_lines(page()));
    ASSERT_FALSE(shown.empty()) << "no examples found in " << page();
    for (const Example& example : shown) {
        const TempDir dir; // for the files that examples make
        const harness::Result result = shell("cd " + shell_word(dir.path) + "\n" + example.script);
        EXPECT_EQ(result.out, example.output) << example.script;
        EXPECT_EQ(result.status, 0) << example.script;
        EXPECT_EQ(result.err, "") << example.script;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, Manual, testing::ValuesIn(pages()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = fs::path(info.param).filename().string();
                             for (char& c : name) {
                                 c = c == '.' ? '_' : c;
                             }
                             return name;
                         });

} // namespace
