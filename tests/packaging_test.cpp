// The packages as a distribution takes them: the .deb, the .rpm and the binary tarball hold
// the installed tree with its metadata, lintian and rpmlint accept them, and the same commit
// gives the same bytes in all four files (the source tarball too) whatever reprotest varies
// in the build (path, time, umask, time zone, locale, directory order, and more), and from
// the unpacked source tarball as well.
//
// Each build here is of a copy of the sources: a clone of the last commit where they are a
// git checkout (uncommitted changes are not in it), else the tree as it is.
#include "cases.h"
#include "checks.h"
#include "harness.h"
#include "pages.h"
#include "process.h"
#include "under_test.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using cases::shell_quoted;

const std::string version = PROJECT_VERSION;
// The source tarball's one top directory, and the tarball.
const std::string source_top = "respostes-" + version;
const std::string source_tarball = source_top + ".tar.gz";

// The four files of a build, as it names them in package-files, in this order (the
// architecture's names are the package tools'): the source tarball, the .deb, the .rpm, the
// binary tarball.
struct Made {
    std::vector<std::string> names; // as listed
    std::string source, deb, rpm, tarball;
};

Made listed_in(const fs::path& dir)
{
    std::ifstream list(dir / "package-files");
    EXPECT_TRUE(list) << "no package-files in " << dir;
    Made made;
    std::vector<std::string>& names = made.names;
    for (std::string name; std::getline(list, name);) {
        names.push_back(name);
    }
    EXPECT_TRUE(names.size() == 4 && names[0] == source_tarball && names[1].ends_with(".deb") &&
                names[2].ends_with(".rpm") && names[3].ends_with(".tar.gz"))
        << "package-files names other than the four files: " << testing::PrintToString(names);
    names.resize(4); // so that a test goes on to what else fails
    std::tie(made.source, made.deb, made.rpm, made.tarball) =
        std::tie(names[0], names[1], names[2], names[3]);
    return made;
}

// Builds take minutes on a small machine. The deadlines of the builds that follow one another
// (reprotest's two, a later one, the source tarball's, the distribution's) add up to less
// than the packages test's TIMEOUT, so that a build that hangs fails here, saying which.
process::Result shell(const std::string& script)
{
    return cases::run_script(script, std::chrono::minutes(2));
}

std::string word(const fs::path& path) { return shell_quoted(path.string()); }

// The licence and the changelog, as the .deb and the .rpm keep them: the .deb as Debian's
// policy asks, the .rpm its licence under licenses/. The tarball keeps them as installed.
const std::set<std::string> deb_documents = {"share/doc/respostes/copyright",
                                             "share/doc/respostes/changelog.gz"};
const std::set<std::string> rpm_documents = {"share/licenses/respostes/LICENSE",
                                             "share/doc/respostes/changelog"};
// The shell command that builds the packages of the sources in the current directory with
// the package preset's settings (said there alone), without the suite, and copies the four
// files to out/, with package-files, which names them. PACKAGING.md gives the same command
// for reprotest.
std::string build_command()
{
    const std::string cmake = shell_quoted(CMAKE_COMMAND);
    return cmake + " --preset package >/dev/null && " + cmake +
           " --build build/package --target all packages >/dev/null && mkdir -p out && cd " +
           "build/package && cp package-files $(cat package-files) ../../out/";
}

// Builds the packages of the sources in DIR with SETTINGS (a shell prefix: umask,
// environment) in force; returns the directory that holds them.
fs::path build_in(const fs::path& dir, const std::string& settings)
{
    const process::Result made =
        shell("cd " + word(dir) + " && " + settings + " sh -c " + shell_quoted(build_command()));
    EXPECT_EQ(made.status, 0) << made.out << made.err;
    return dir / "out";
}

// Whether the sources are a git checkout of their own (not a tree unpacked inside another),
// as the build decides it; asked once, since it cannot change while the tests run.
bool in_git()
{
    static const bool own = [] {
        const std::string checkout = std::string(SOURCE_DIR) + "/cmake/checkout.cmake";
        return shell(shell_quoted(CMAKE_COMMAND) + " -D DIR=" + shell_quoted(SOURCE_DIR) + " -P " +
                     shell_quoted(checkout))
                   .out == "ON\n";
    }();
    return own;
}

// The time the packages must record: the last commit's, or the one the tree came with.
std::string source_date()
{
    return in_git()
               ? shell("git -C " + shell_quoted(SOURCE_DIR) + " log -1 --format=%ct").out
               : shell("cat " + shell_quoted(std::string(SOURCE_DIR) + "/cmake/source-date-epoch"))
                     .out;
}

// Copies the sources to DEST, as a clone of the last commit or as the tree they are.
void copy_sources(const fs::path& dest)
{
    const std::string source = SOURCE_DIR;
    const process::Result copy =
        shell(in_git() ? "git clone -q " + shell_quoted(source) + " " + word(dest)
                       : "mkdir -p " + word(dest) + " && " + harness::tree_copied_to(source, dest));
    EXPECT_EQ(copy.status, 0) << copy.err;
}

// Copies the sources to DEST and builds their packages there.
fs::path build_packages(const fs::path& dest, const std::string& settings)
{
    copy_sources(dest);
    return build_in(dest, settings);
}

// Builds the packages of a copy of the sources under reprotest, twice: once as it does by
// default, once with everything it varies changed, short of the user (which needs a second
// account set up for it); returns what it says. The first build's packages go to STORE.
// The host and domain names are varied in a namespace of their own: a user namespace where
// one can be had, else (in a chroot, which allows none) one that root makes through sudo.
process::Result reprotest(const fs::path& work, const fs::path& store)
{
    const fs::path sources = work / "reprotest-sources";
    copy_sources(sources);
    const bool user_namespaces = cases::run_script("unshare -r --uts true 2>&1").status == 0;
    const std::string vary =
        user_namespaces ? "--vary=-user_group" : "--vary=-user_group,domain_host.use_sudo=1";
    return cases::run_script("cd " + word(sources) + " && env -u SOURCE_DATE_EPOCH reprotest " +
                                 vary + " --store-dir " + word(store) + " " +
                                 shell_quoted(build_command()) + " 'out/*' 2>&1",
                             std::chrono::minutes(4));
}

class Package : public testing::Test {
protected:
    // The packages the other tests look at are those of reprotest's first build, where it
    // is installed.
    static void SetUpTestSuite()
    {
        if (in_git() &&
            !shell("git -C " + shell_quoted(SOURCE_DIR) + " status --porcelain").out.empty()) {
            std::cout << "The sources have uncommitted changes. These tests build a clone of the "
                         "last commit, which does not hold them: commit them to test them here.\n";
        }
        work = std::make_unique<process::TempDir>();
        if (harness::have("reprotest")) {
            const fs::path store = fs::path(work->path) / "reprotest";
            reprotested = reprotest(work->path, store);
            first = store / "control/source-root/out";
        } else {
            first = build_packages(fs::path(work->path) / "first",
                                   "umask 022 && env -u SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C");
        }
    }
    static void TearDownTestSuite() { work.reset(); }

    void SetUp() override
    {
        REQUIRE_TOOL("dpkg-shlibdeps");
        REQUIRE_TOOL("rpmbuild");
        made = listed_in(first);
        for (const std::string& name : made.names) {
            ASSERT_TRUE(fs::exists(first / name)) << "not made: " << name;
        }
    }

    // A fresh directory in the work area.
    static fs::path fresh(const std::string& name)
    {
        fs::path dir = fs::path(work->path) / name;
        fs::create_directories(dir);
        return dir;
    }

    static inline std::unique_ptr<process::TempDir> work;
    static inline fs::path first;
    static inline process::Result reprotested;
    Made made;
};

// The value of FIELD in the control file of the package DEB.
std::string control_field(const fs::path& deb, const std::string& field)
{
    return shell("printf %s \"$(dpkg-deb -f " + word(deb) + " " + field + ")\"").out;
}

// TEXT with each run of white space made one space, and one space at each end.
std::string words_of(const std::string& text)
{
    return std::regex_replace(" " + text + " ", std::regex("\\s+"), " ");
}

// Each program's one-line description as man shows the page that the .deb carries, under
// NAME, "PROGRAM - TEXT", however the lines break: TEXT, as the page's reader sees it.
std::string shown_summary(const fs::path& unpacked, const std::string& program)
{
    const fs::path page = unpacked / "usr/share/man/man1" / (program + ".1.gz");
    // The lines after NAME, up to the empty line that ends the section.
    const std::string section = shell(manual::man_command("C", 1000) + "-l " + word(page) +
                                      " | sed -n '/^NAME$/,/^$/{/^NAME$/!p}'")
                                    .out;
    const std::string text = words_of(section);
    const std::string lead = " " + program + " - ";
    EXPECT_TRUE(text.starts_with(lead)) << page << " shows under NAME:" << text;
    return text.starts_with(lead) ? text.substr(lead.size(), text.size() - lead.size() - 1) : text;
}

// That description is the program's entry in the package's DESCRIPTION, as the package tool
// reads it: "PROGRAM: TEXT", however the lines break. The entry is the line that starts so and
// the lines after it indented further.
void expect_each_programs_line(const std::string& description, const fs::path& unpacked)
{
    const std::vector<std::string> lines = manual::lines_of(description);
    const auto deeper = [](const std::string& line, std::size_t than) {
        const std::size_t at = line.find_first_not_of(' ');
        return at != std::string::npos && at > than;
    };
    for (const std::string& program : under_test::programs()) {
        std::string entry;
        for (std::size_t i = 0; i < lines.size() && entry.empty(); ++i) {
            const std::size_t head = lines[i].find_first_not_of(' ');
            if (head == std::string::npos || !lines[i].substr(head).starts_with(program + ": ")) {
                continue;
            }
            entry = lines[i];
            while (i + 1 < lines.size() && deeper(lines[i + 1], head)) {
                entry += "\n" + lines[++i];
            }
        }
        EXPECT_EQ(words_of(entry), words_of(program + ": " + shown_summary(unpacked, program)))
            << "in:\n"
            << description;
    }
}

// The .deb's tree, unpacked in INTO: its pages are the .rpm's too.
fs::path unpacked_deb(const fs::path& deb, const fs::path& into)
{
    EXPECT_EQ(shell("dpkg-deb -x " + word(deb) + " " + word(into)).status, 0);
    return into;
}

TEST_F(Package, DebHoldsTheTreeWithItsMetadata)
{
    REQUIRE_TOOL("man");
    const fs::path deb = first / made.deb;
    EXPECT_EQ(control_field(deb, "Package"), "respostes");
    EXPECT_EQ(control_field(deb, "Version"), version);
    EXPECT_EQ(control_field(deb, "Section"), "utils");
    EXPECT_NE(control_field(deb, "Maintainer").find('<'), std::string::npos);
    EXPECT_NE(control_field(deb, "Depends").find("libc6"), std::string::npos);
    const fs::path unpacked = unpacked_deb(deb, fresh("deb"));
    const std::string description = control_field(deb, "Description");
    EXPECT_EQ(description.substr(0, description.find('\n')), PROJECT_DESCRIPTION);
    expect_each_programs_line(description, unpacked);

    EXPECT_EQ(harness::files_under(unpacked), manual::installed_tree("usr/", ".gz", deb_documents));
    manual::expect_installed_answers((unpacked / "usr/bin").string());
    // The licence, machine-readable, and the changelog for this version.
    const process::Result copyright =
        shell("cat " + word(unpacked / "usr/share/doc/respostes/copyright"));
    EXPECT_NE(copyright.out.find("\nLicense: MIT\n Permission is hereby granted"),
              std::string::npos)
        << copyright.out;
    EXPECT_EQ(shell("gzip -dc " + word(unpacked / "usr/share/doc/respostes/changelog.gz") +
                    " | head -n 1")
                  .out,
              "respostes (" + version + ") unstable; urgency=medium\n");
}

TEST_F(Package, RpmHoldsTheTreeWithItsMetadata)
{
    REQUIRE_TOOL("man");
    const std::string rpm = word(first / made.rpm);
    // Each file as "MODE PATH"; directories, whose mode starts with d, left out.
    const std::vector<std::string> files =
        manual::lines_of(shell("rpm -qp --qf '[%{FILEMODES:perms} %{FILENAMES}\\n]' " + rpm +
                               " | sed -n 's|^[^d][^ ]* /||p'")
                             .out);
    EXPECT_EQ(std::set<std::string>(files.begin(), files.end()),
              manual::installed_tree("usr/", ".gz", rpm_documents));
    const std::string fields =
        shell("rpm -qp --qf '%{LICENSE}|%{GROUP}|%{URL}|%{VENDOR}|%{PACKAGER}|%{SUMMARY}\\n' " +
              rpm)
            .out;
    EXPECT_EQ(fields.substr(0, fields.find('|', 4) + 1), "MIT|Applications/Text|") << fields;
    EXPECT_NE(fields.find("|" + std::string(PROJECT_DESCRIPTION) + "\n"), std::string::npos)
        << fields;
    expect_each_programs_line(shell("rpm -qp --qf '%{DESCRIPTION}\\n' " + rpm).out,
                              unpacked_deb(first / made.deb, fresh("rpm-pages")));
    EXPECT_EQ(shell("rpm -qp --changelog " + rpm + " | head -n 1").out.find("* "), 0U);
    EXPECT_NE(shell("rpm -qp --changelog " + rpm).out.find("- " + version + "-1\n"),
              std::string::npos);
}

TEST_F(Package, TarballHoldsTheTree)
{
    const fs::path untarred = fresh("tgz");
    ASSERT_EQ(shell("tar -xzf " + word(first / made.tarball) + " -C " + word(untarred)).status, 0);
    const std::string top = made.tarball.substr(0, made.tarball.size() - 7); // less .tar.gz
    EXPECT_EQ(harness::files_under(untarred),
              manual::installed_tree(top + "/", ".gz", manual::installed_documents));
}

// Nothing at all from lintian, informational and pedantic tags included.
TEST_F(Package, LintianFindsNothing)
{
    REQUIRE_TOOL("lintian");
    const process::Result lint = shell("lintian --pedantic -I " + word(first / made.deb));
    EXPECT_EQ(lint.out, "");
    EXPECT_EQ(lint.status, 0) << lint.err;
}

TEST_F(Package, RpmlintFindsNoErrorOrWarning)
{
    REQUIRE_TOOL("rpmlint");
    const process::Result lint =
        shell("rpmlint -c " + shell_quoted(std::string(SOURCE_DIR) + "/packaging/rpmlint.toml") +
              " " + word(first / made.rpm));
    EXPECT_NE(lint.out.find(" 0 errors, 0 warnings"), std::string::npos) << lint.out;
    EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
}

// Every file, byte for byte, with what differs shown by diffoscope.
void expect_same_files(const fs::path& a, const fs::path& b, const std::vector<std::string>& files)
{
    for (const std::string& name : files) {
        const std::string pair = word(a / name) + " " + word(b / name);
        const process::Result compared =
            shell("cmp -s " + pair + " || { diffoscope " + pair + " 2>&1 | head -n 60; false; }");
        EXPECT_EQ(compared.status, 0) << name << " differs between " << a << " and " << b << ":\n"
                                      << compared.out;
    }
}

// reprotest compares the two builds' files and, where they differ, shows how (diffoscope).
TEST_F(Package, SameBytesWhateverReprotestVaries)
{
    REQUIRE_TOOL("reprotest");
    REQUIRE_TOOL("faketime");
    REQUIRE_TOOL("disorderfs");
    EXPECT_EQ(reprotested.status, 0) << reprotested.out;
    EXPECT_NE(reprotested.out.find("Reproduction successful"), std::string::npos)
        << reprotested.out;
    for (const std::string& name : made.names) {
        EXPECT_NE(reprotested.out.find("  ./out/" + name + "\n"), std::string::npos)
            << "reprotest did not compare " << name << ":\n"
            << reprotested.out;
    }
}

TEST_F(Package, SourceDateEpochIsHonoured)
{
    const fs::path later = build_packages(fresh("epoch") / "src", "SOURCE_DATE_EPOCH=2000000000");
    const fs::path later_deb = later / listed_in(later).deb;
    const std::vector<std::string> listing =
        manual::lines_of(shell("dpkg-deb -c " + word(later_deb)).out);
    // 2000000000 is 2033-05-18 03:33:20 UTC; the listing is in local time.
    for (const std::string& line : listing) {
        EXPECT_TRUE(line.find(" 2033-05-17 ") != std::string::npos ||
                    line.find(" 2033-05-18 ") != std::string::npos)
            << line;
    }
    EXPECT_FALSE(listing.empty());
    EXPECT_NE(shell("cmp -s " + word(first / made.deb) + " " + word(later_deb)).status, 0);
}

// Each member of the tarball ARCHIVE as "MODE NAME", as tar -tv lists it.
std::set<std::string> modes_of(const fs::path& archive)
{
    const process::Result listed = shell("tar -tvzf " + word(archive));
    EXPECT_EQ(listed.status, 0) << listed.err;
    std::set<std::string> members;
    for (const std::string& line : manual::lines_of(listed.out)) {
        members.insert(line.substr(0, line.find(' ')) + " " + line.substr(line.rfind(' ') + 1));
    }
    return members;
}

// The source tarball's members are the owner's to write and everyone's to read, whatever the
// umask of the checkout or of git archive: directories and executables 0755, other files
// 0644; and the packaging's rules stay executable, as dpkg-buildpackage needs them.
TEST_F(Package, SourceTarballMembersHaveFixedModes)
{
    const std::set<std::string> members = modes_of(first / made.source);
    std::vector<std::string> others;
    for (const std::string& member : members) {
        const std::string mode = member.substr(0, member.find(' '));
        if (member.ends_with("/") ? mode != "drwxr-xr-x"
                                  : mode != "-rw-r--r--" && mode != "-rwxr-xr-x") {
            others.push_back(member);
        }
    }
    EXPECT_EQ(others, std::vector<std::string>{});
    EXPECT_TRUE(members.contains("-rwxr-xr-x " + source_top + "/tests/debian/rules"));
}

// The source tarball: the tracked files under one top directory, the time it was made
// recorded; built alone, it gives the same packages, and a source tarball of the same
// members with the same modes.
TEST_F(Package, SourceTarballBuildsTheSamePackages)
{
    const fs::path unpacked = fresh("source");
    ASSERT_EQ(shell("tar -xzf " + word(first / made.source) + " -C " + word(unpacked)).status, 0);
    const fs::path top = unpacked / source_top;
    ASSERT_TRUE(fs::is_directory(top));
    EXPECT_EQ(std::distance(fs::directory_iterator(unpacked), fs::directory_iterator()), 1);
    EXPECT_FALSE(fs::exists(top / ".git"));
    EXPECT_FALSE(fs::exists(top / "build"));
    EXPECT_TRUE(fs::exists(top / "CMakeLists.txt"));
    EXPECT_TRUE(fs::exists(top / "LICENSE"));
    const std::string recorded = shell("cat " + word(top / "cmake/source-date-epoch")).out;
    const std::string commit = source_date();
    EXPECT_EQ(recorded, commit);

    // Built from the tarball alone (no git above it), with no SOURCE_DATE_EPOCH.
    const fs::path build =
        build_in(top, "env -u SOURCE_DATE_EPOCH GIT_CEILING_DIRECTORIES=" + word(unpacked));
    const Made again = listed_in(build);
    EXPECT_EQ(again.names, made.names);
    ASSERT_TRUE(fs::exists(build / again.deb));
    expect_same_files(first, build, {made.deb, made.rpm, made.tarball});
    EXPECT_EQ(modes_of(build / again.source), modes_of(first / made.source));
}

// A distribution's build of the source tarball, as Debian makes one: the minimal packaging
// in tests/debian, completed from the project's own files (the .deb's description and
// copyright file, the changelog), built by dpkg-buildpackage with dh's cmake build system
// (the distribution's flags, the build type None, the suite run by ctest) as a plain user,
// with CI set as hosted services set it, and, where root can take it away, no network. blhc
// finds every compiler and linker command of its log given the distribution's flags. Made in
// DIR, which the plain user can be given; the .deb it made, or "" where it made none.
fs::path distribution_build(const fs::path& dir, const fs::path& first, const Made& made)
{
    const fs::path top = dir / source_top;
    const std::string deb = word(first / made.deb);
    const process::Result prepared =
        shell("tar -xzf " + word(first / made.source) + " -C " + word(dir) + " && cd " + word(top) +
              " && cp -R tests/debian debian && cp changelog debian/changelog && dpkg-deb " +
              "--fsys-tarfile " + deb + " | tar -xOf - ./usr/share/doc/respostes/copyright " +
              "> debian/copyright && printf 'Description: %s\\n' \"$(dpkg-deb -f " + deb +
              " Description)\" >> debian/control");
    if (prepared.status != 0) {
        ADD_FAILURE() << prepared.err;
        return {};
    }
    const std::string user = geteuid() == 0 ? "chown -R 65534:65534 " + word(dir) +
                                                  " && unshare -n setpriv --reuid=65534 " +
                                                  "--regid=65534 --clear-groups "
                                            : "";
    // As many jobs as this process has processors, said at the head of the log as a builder's
    // log says it: blhc looks that many lines ahead of make's "Building ..." for the command.
    // The whole log is long: shown are the suite's failures, its summary, and the end.
    const process::Result built = cases::run_script(
        "cd " + word(top) + " && options=DEB_BUILD_OPTIONS=parallel=$(nproc) && echo " +
            "$options > ../build.log && " + user + "env -i PATH=/usr/local/bin:/usr/bin:/bin " +
            "HOME=" + word(dir) + " CI=true $options dpkg-buildpackage -us -uc -b >> " +
            "../build.log 2>&1; cd .. && grep -A 20 -e ': Failure$' build.log | head -n 200; " +
            "grep -e '% tests passed' build.log; tail -n 30 build.log",
        std::chrono::minutes(6));
    EXPECT_NE(built.out.find("100% tests passed, 0 tests failed"), std::string::npos) << built.out;
    const process::Result flags = shell("blhc --all " + word(dir / "build.log"));
    EXPECT_EQ(flags.out, "");
    EXPECT_EQ(flags.status, 0) << flags.err;
    // Named as dpkg-buildpackage names it for this machine's architecture.
    const std::vector<std::string> debs =
        manual::lines_of(shell("cd " + word(dir) + " && ls respostes_" + version + "_*.deb").out);
    if (debs.size() != 1) {
        ADD_FAILURE() << debs.size() << " packages made, not one:\n" << built.out;
        return {};
    }
    return dir / debs[0];
}

TEST_F(Package, DistributionBuildPassesItsTestsAndLinksDynamically)
{
    REQUIRE_TOOL("dpkg-buildpackage");
    REQUIRE_TOOL("dh");
    REQUIRE_TOOL("blhc");
    const process::TempDir distribution;
    const fs::path made_deb = distribution_build(distribution.path, first, made);
    ASSERT_FALSE(made_deb.empty());

    const std::string depends = control_field(made_deb, "Depends");
    EXPECT_NE(depends.find("libc6 "), std::string::npos) << depends;
    EXPECT_NE(depends.find("libstdc++6 "), std::string::npos) << depends;
    const fs::path unpacked = unpacked_deb(made_deb, fresh("distribution-deb"));
    for (const std::string& program : under_test::programs()) {
        const process::Result headers =
            shell("readelf -lW " + word(unpacked / "usr/bin" / program));
        EXPECT_NE(headers.out.find("Requesting program interpreter"), std::string::npos)
            << program << " is not dynamically linked:\n"
            << headers.out;
    }
    if (harness::have("lintian")) {
        const process::Result lint = shell("lintian " + word(made_deb));
        EXPECT_EQ(lint.out.find("E: "), std::string::npos) << lint.out;
        EXPECT_EQ(lint.out.find("W: "), std::string::npos) << lint.out;
        EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
    }
}

} // namespace

// The packages are one CTest test, so that the first build of them serves every case. Where no
// case passed or failed, each having skipped for a tool it lacks, the run ends with
// SKIPPED_STATUS, which the test's SKIP_RETURN_CODE makes CTest count as skipped, not passed.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    const testing::UnitTest& run = *testing::UnitTest::GetInstance();
    const bool all_skipped = run.skipped_test_count() > 0 && run.successful_test_count() == 0 &&
                             run.failed_test_count() == 0;
    return status == 0 && all_skipped ? SKIPPED_STATUS : status;
}
