// The packages that cpack makes from this build, as a distribution takes them: the tree they
// hold and their metadata.
#include "harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Listed here rather than taken from the build, whose packages this checks.
const std::vector<std::string> programs = {"seqpick", "letterfind", "lettercount", "greet"};

// Under the prefix: each program, its manual page, and the page's Catalan translation.
std::set<std::string> expected_tree(const std::string& prefix)
{
    std::set<std::string> tree;
    for (const std::string& program : programs) {
        tree.insert(prefix + "bin/" + program);
        tree.insert(prefix + "share/man/man1/" + program + ".1");
        tree.insert(prefix + "share/man/ca/man1/" + program + ".1");
    }
    return tree;
}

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

harness::Result shell(const std::string& script)
{
    harness::Options options;
    options.deadline = std::chrono::milliseconds(300000);
    return harness::run_shell(script, "", options);
}

std::string word(const fs::path& path) { return harness::shell_quoted(path.string()); }

// Runs the programs under ROOT/bin on one input each.
void expect_programs_work(const fs::path& root)
{
    const std::string bin = word(root / "bin") + "/";
    EXPECT_EQ(shell(bin + "greet").out, "hola\n");
    EXPECT_EQ(shell("printf banana. | " + bin + "lettercount").out, "3\n");
    EXPECT_EQ(shell("printf xa | " + bin + "letterfind").out, "si\n");
    EXPECT_EQ(shell("printf '2 5 7 -1' | " + bin + "seqpick").out, "A la posicio 2 hi ha un 7.\n");
}

// The value of FIELD in the control file of the package DEB.
std::string control_field(const fs::path& deb, const std::string& field)
{
    std::string value = shell("dpkg-deb -f " + word(deb) + " " + field).out;
    if (!value.empty() && value.back() == '\n') {
        value.pop_back();
    }
    return value;
}

TEST(Package, DebAndTarballHoldTheTreeWithItsMetadata)
{
    REQUIRE_TOOL("dpkg-deb", "dpkg");
    REQUIRE_TOOL("dpkg-shlibdeps", "dpkg-dev");
    const harness::TempDir out;
    const harness::Result cpack = shell(harness::shell_quoted(CPACK_COMMAND) + " --config " +
                                        word(fs::path(BUILD_DIR) / "CPackConfig.cmake") +
                                        " -G 'DEB;TGZ' -B " + word(out.path));
    ASSERT_EQ(cpack.status, 0) << cpack.out << cpack.err;
    const std::string base = std::string("respostes-") + PROJECT_VERSION + "-Linux";
    const fs::path tarball = fs::path(out.path) / (base + ".tar.gz");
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
    const bool dynamic =
        shell("readelf -dW " + word(harness::program_path("greet")) + " | grep -q NEEDED").status ==
        0;
    const std::string depends = control_field(deb, "Depends");
    if (dynamic) {
        EXPECT_NE(depends.find("libc6"), std::string::npos) << depends;
    } else {
        EXPECT_EQ(depends, "");
    }

    const harness::TempDir unpacked;
    ASSERT_EQ(shell("dpkg-deb -x " + word(deb) + " " + word(unpacked.path)).status, 0);
    EXPECT_EQ(files_under(unpacked.path), expected_tree("usr/"));
    expect_programs_work(fs::path(unpacked.path) / "usr");

    const harness::TempDir untarred;
    ASSERT_EQ(shell("tar -xzf " + word(tarball) + " -C " + word(untarred.path)).status, 0);
    EXPECT_EQ(files_under(untarred.path), expected_tree(base + "/"));
}

} // namespace
