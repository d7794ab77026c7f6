// The packages as a distribution takes them: the .deb, the .rpm and the binary tarball hold
// the installed tree with its metadata, lintian and rpmlint accept them, and the same commit
// gives the same bytes in all four files (the source tarball too) whatever reprotest varies
// in the build (path, time, umask, time zone, locale, directory order, and more), and from
// the unpacked source tarball as well.
//
// Each build here is of a copy of the sources: a clone of the last commit where they are a
// git checkout (uncommitted changes are not in it), else the tree as it is.
#include "harness.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using harness::shell_quoted;

const std::string version = PROJECT_VERSION;
const std::vector<std::string> package_files = {
    "respostes_" + version + "_amd64.deb", "respostes-" + version + "-1.x86_64.rpm",
    "respostes-" + version + "-Linux.tar.gz", "respostes-" + version + ".tar.gz"};

// Builds take minutes on a small machine.
harness::Result shell(const std::string& script)
{
    return harness::run_script(script, std::chrono::minutes(5));
}

std::string word(const fs::path& path) { return shell_quoted(path.string()); }

// The licence and the changelog, as each kind of package keeps them: the .deb as Debian's
// policy asks, the .rpm its licence under licenses/, the tarball as installed.
const std::set<std::string> deb_documents = {"share/doc/respostes/copyright",
                                             "share/doc/respostes/changelog.gz"};
const std::set<std::string> rpm_documents = {"share/licenses/respostes/LICENSE",
                                             "share/doc/respostes/changelog"};
const std::set<std::string> installed_documents = {"share/doc/respostes/LICENSE",
                                                   "share/doc/respostes/changelog"};

// Under the prefix: each program, its manual pages, compressed, and the DOCUMENTS.
std::set<std::string> expected_tree(const std::string& prefix,
                                    const std::set<std::string>& documents)
{
    std::set<std::string> tree;
    for (const std::string& document : documents) {
        tree.insert(prefix + document);
    }
    // The build's list: one missing from it is caught by the install test, which has its own.
    for (const std::string& program : harness::programs()) {
        tree.insert(prefix + "bin/" + program);
        tree.insert(prefix + "share/man/man1/" + program + ".1.gz");
        tree.insert(prefix + "share/man/ca/man1/" + program + ".1.gz");
    }
    return tree;
}

// The shell command that builds the packages of the sources in the current directory with
// the package preset's settings (said there alone), without the suite, and copies the four
// files to out/. PACKAGING.md gives the same command for reprotest.
std::string build_command()
{
    const std::string cmake = shell_quoted(CMAKE_COMMAND);
    return cmake + " --preset package -DBUILD_TESTING=OFF >/dev/null && " + cmake +
           " --build build/package --target all packages >/dev/null && mkdir -p out && cp " +
           "build/package/*.deb build/package/*.rpm build/package/*.tar.gz out/";
}

// Builds the packages of the sources in DIR with SETTINGS (a shell prefix: umask,
// environment) in force; returns the directory that holds them.
fs::path build_in(const fs::path& dir, const std::string& settings)
{
    const harness::Result made =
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
    const harness::Result copy =
        shell(in_git() ? "git clone -q " + shell_quoted(source) + " " + word(dest)
                       : "mkdir -p " + word(dest) + " && tar -C " + shell_quoted(source) +
                             " --exclude=./build -cf - . | tar -C " + word(dest) + " -xf -");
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
harness::Result reprotest(const fs::path& work, const fs::path& store)
{
    const fs::path sources = work / "reprotest-sources";
    copy_sources(sources);
    const bool user_namespaces = harness::run_script("unshare -r --uts true 2>&1").status == 0;
    const std::string vary =
        user_namespaces ? "--vary=-user_group" : "--vary=-user_group,domain_host.use_sudo=1";
    return harness::run_script("cd " + word(sources) + " && env -u SOURCE_DATE_EPOCH reprotest " +
                                   vary + " --store-dir " + word(store) + " " +
                                   shell_quoted(build_command()) + " 'out/*' 2>&1",
                               std::chrono::minutes(10));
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
        work = std::make_unique<harness::TempDir>();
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
        REQUIRE_TOOL("dpkg-shlibdeps", "dpkg-dev");
        REQUIRE_TOOL("rpmbuild", "rpm");
        for (const std::string& file : package_files) {
            ASSERT_TRUE(fs::exists(first / file)) << "not made: " << file;
        }
    }

    static fs::path made(std::size_t i) { return first / package_files[i]; }

    // A fresh directory in the work area.
    static fs::path fresh(const std::string& name)
    {
        fs::path dir = fs::path(work->path) / name;
        fs::create_directories(dir);
        return dir;
    }

    static std::unique_ptr<harness::TempDir> work;
    static fs::path first;
    static harness::Result reprotested;
};

std::unique_ptr<harness::TempDir> Package::work;
fs::path Package::first;
harness::Result Package::reprotested;

// The value of FIELD in the control file of the package DEB.
std::string control_field(const fs::path& deb, const std::string& field)
{
    std::string value = shell("dpkg-deb -f " + word(deb) + " " + field).out;
    if (!value.empty() && value.back() == '\n') {
        value.pop_back();
    }
    return value;
}

TEST_F(Package, DebHoldsTheTreeWithItsMetadata)
{
    const fs::path deb = made(0);
    EXPECT_EQ(control_field(deb, "Package"), "respostes");
    EXPECT_EQ(control_field(deb, "Version"), version);
    EXPECT_EQ(control_field(deb, "Section"), "utils");
    EXPECT_NE(control_field(deb, "Maintainer").find('<'), std::string::npos);
    EXPECT_NE(control_field(deb, "Depends").find("libc6"), std::string::npos);
    const std::string description = control_field(deb, "Description");
    EXPECT_EQ(description.substr(0, description.find('\n')), PROJECT_DESCRIPTION);
    EXPECT_EQ(description.find("\n seqpick names"), description.find('\n')) << description;

    const fs::path unpacked = fresh("deb");
    ASSERT_EQ(shell("dpkg-deb -x " + word(deb) + " " + word(unpacked)).status, 0);
    EXPECT_EQ(harness::files_under(unpacked), expected_tree("usr/", deb_documents));
    const std::string bin = word(unpacked / "usr/bin") + "/";
    EXPECT_EQ(shell(bin + "greet").out, "hola\n");
    EXPECT_EQ(shell("printf banana. | " + bin + "lettercount").out, "3\n");
    EXPECT_EQ(shell("printf xa | " + bin + "letterfind").out, "si\n");
    EXPECT_EQ(shell("printf '2 5 7 -1' | " + bin + "seqpick").out, "A la posicio 2 hi ha un 7.\n");
    // The licence, machine-readable, and the changelog for this version.
    const harness::Result copyright =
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
    const std::string rpm = word(made(1));
    // Each file as "MODE PATH"; directories, whose mode starts with d, left out.
    const std::string list =
        shell("rpm -qp --qf '[%{FILEMODES:perms} %{FILENAMES}\\n]' " + rpm).out;
    std::set<std::string> files;
    std::istringstream lines(list);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != 'd') {
            files.insert(line.substr(line.find(" /") + 2));
        }
    }
    EXPECT_EQ(files, expected_tree("usr/", rpm_documents));
    const std::string fields =
        shell("rpm -qp --qf '%{LICENSE}|%{GROUP}|%{URL}|%{VENDOR}|%{PACKAGER}|%{SUMMARY}\\n' " +
              rpm)
            .out;
    EXPECT_EQ(fields.substr(0, fields.find('|', 4) + 1), "MIT|Applications/Text|") << fields;
    EXPECT_NE(fields.find("|" + std::string(PROJECT_DESCRIPTION) + "\n"), std::string::npos)
        << fields;
    EXPECT_EQ(shell("rpm -qp --changelog " + rpm + " | head -n 1").out.find("* "), 0U);
    EXPECT_NE(shell("rpm -qp --changelog " + rpm).out.find("- " + version + "-1\n"),
              std::string::npos);
}

TEST_F(Package, TarballHoldsTheTree)
{
    const fs::path untarred = fresh("tgz");
    ASSERT_EQ(shell("tar -xzf " + word(made(2)) + " -C " + word(untarred)).status, 0);
    EXPECT_EQ(harness::files_under(untarred),
              expected_tree("respostes-" + version + "-Linux/", installed_documents));
}

// Nothing at all from lintian, informational and pedantic tags included.
TEST_F(Package, LintianFindsNothing)
{
    REQUIRE_TOOL("lintian", "lintian");
    const harness::Result lint = shell("lintian --pedantic -I " + word(made(0)));
    EXPECT_EQ(lint.out, "");
    EXPECT_EQ(lint.status, 0) << lint.err;
}

TEST_F(Package, RpmlintFindsNoErrorOrWarning)
{
    REQUIRE_TOOL("rpmlint", "rpmlint");
    const harness::Result lint =
        shell("rpmlint -c " + shell_quoted(std::string(SOURCE_DIR) + "/packaging/rpmlint.toml") +
              " " + word(made(1)));
    EXPECT_NE(lint.out.find(" 0 errors, 0 warnings"), std::string::npos) << lint.out;
    EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
}

// Every file, byte for byte, with what differs shown by diffoscope where it is installed.
void expect_same_files(const fs::path& a, const fs::path& b, const std::vector<std::string>& files)
{
    for (const std::string& name : files) {
        const std::string pair = word(a / name) + " " + word(b / name);
        if (shell("cmp -s " + pair).status == 0) {
            continue;
        }
        const std::string differences = harness::have("diffoscope")
                                            ? shell("diffoscope " + pair + " | head -n 60").out
                                            : "(diffoscope, Debian package diffoscope, tells what)";
        ADD_FAILURE() << name << " differs between " << a << " and " << b << ":\n" << differences;
    }
}

// reprotest compares the two builds' files and, where they differ, shows how (diffoscope).
TEST_F(Package, SameBytesWhateverReprotestVaries)
{
    REQUIRE_TOOL("reprotest", "reprotest");
    REQUIRE_TOOL("faketime", "faketime");
    REQUIRE_TOOL("disorderfs", "disorderfs");
    EXPECT_EQ(reprotested.status, 0) << reprotested.out;
    EXPECT_NE(reprotested.out.find("Reproduction successful"), std::string::npos)
        << reprotested.out;
    for (const std::string& file : package_files) {
        EXPECT_NE(reprotested.out.find("  ./out/" + file + "\n"), std::string::npos)
            << "reprotest did not compare " << file << ":\n"
            << reprotested.out;
    }
}

TEST_F(Package, SourceDateEpochIsHonoured)
{
    const fs::path later = build_packages(fresh("epoch") / "src", "SOURCE_DATE_EPOCH=2000000000");
    const std::string listing = shell("dpkg-deb -c " + word(later / package_files[0])).out;
    // 2000000000 is 2033-05-18 03:33:20 UTC; the listing is in local time.
    std::istringstream lines(listing);
    std::size_t entries = 0;
    for (std::string line; std::getline(lines, line); ++entries) {
        EXPECT_TRUE(line.find(" 2033-05-17 ") != std::string::npos ||
                    line.find(" 2033-05-18 ") != std::string::npos)
            << line;
    }
    EXPECT_GT(entries, 0U);
    EXPECT_NE(shell("cmp -s " + word(made(0)) + " " + word(later / package_files[0])).status, 0);
}

// The source tarball: the tracked files under one top directory, the time it was made
// recorded; built alone, it gives the same packages.
TEST_F(Package, SourceTarballBuildsTheSamePackages)
{
    const fs::path unpacked = fresh("source");
    ASSERT_EQ(shell("tar -xzf " + word(made(3)) + " -C " + word(unpacked)).status, 0);
    const fs::path top = unpacked / ("respostes-" + version);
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
    ASSERT_TRUE(fs::exists(build / package_files[0]));
    expect_same_files(first, build, {package_files[0], package_files[1], package_files[2]});
}

// A distribution's build of the source tarball, as Debian makes one: the minimal packaging
// in tests/debian, completed from the project's own files (the .deb's description and
// copyright file, the changelog), built by dpkg-buildpackage with dh's cmake build system
// (the distribution's flags, the build type None, the suite run by ctest) as a plain user,
// with CI set as hosted services set it, and, where root can take it away, no network.
TEST_F(Package, DistributionBuildPassesItsTestsAndLinksDynamically)
{
    REQUIRE_TOOL("dpkg-buildpackage", "dpkg-dev");
    REQUIRE_TOOL("dh", "debhelper");
    // A directory of its own, which the plain user can be given.
    const harness::TempDir distribution;
    const fs::path dir = distribution.path;
    const fs::path top = dir / ("respostes-" + version);
    const std::string deb = word(made(0));
    const harness::Result prepared =
        shell("tar -xzf " + word(made(3)) + " -C " + word(dir) + " && cd " + word(top) +
              " && cp -R tests/debian debian && cp changelog debian/changelog && dpkg-deb " +
              "--fsys-tarfile " + deb + " | tar -xOf - ./usr/share/doc/respostes/copyright " +
              "> debian/copyright && printf 'Description: %s\\n' \"$(dpkg-deb -f " + deb +
              " Description)\" >> debian/control");
    ASSERT_EQ(prepared.status, 0) << prepared.err;
    const std::string user = geteuid() == 0 ? "chown -R 65534:65534 " + word(dir) +
                                                  " && unshare -n setpriv --reuid=65534 " +
                                                  "--regid=65534 --clear-groups "
                                            : "";
    // The whole log is long: shown are the suite's failures, its summary, and the end.
    const harness::Result built = harness::run_script(
        "cd " + word(top) + " && " + user + "env -i PATH=/usr/local/bin:/usr/bin:/bin HOME=" +
            word(dir) + " CI=true dpkg-buildpackage -us -uc -b > ../build.log 2>&1; cd .. && " +
            "grep -A 20 -e ': Failure$' build.log | head -n 200; grep -e '% tests passed' " +
            "build.log; tail -n 30 build.log",
        std::chrono::minutes(15));
    EXPECT_NE(built.out.find("100% tests passed, 0 tests failed"), std::string::npos) << built.out;
    const fs::path made_deb = dir / ("respostes_" + version + "_amd64.deb");
    ASSERT_TRUE(fs::exists(made_deb)) << built.out;

    const std::string depends = control_field(made_deb, "Depends");
    EXPECT_NE(depends.find("libc6 "), std::string::npos) << depends;
    EXPECT_NE(depends.find("libstdc++6 "), std::string::npos) << depends;
    const fs::path unpacked = fresh("distribution-deb");
    ASSERT_EQ(shell("dpkg-deb -x " + word(made_deb) + " " + word(unpacked)).status, 0);
    for (const std::string& program : harness::programs()) {
        const harness::Result headers =
            shell("readelf -lW " + word(unpacked / "usr/bin" / program));
        EXPECT_NE(headers.out.find("Requesting program interpreter"), std::string::npos)
            << program << " is not dynamically linked:\n"
            << headers.out;
    }
    if (harness::have("lintian")) {
        const harness::Result lint = shell("lintian " + word(made_deb));
        EXPECT_EQ(lint.out.find("E: "), std::string::npos) << lint.out;
        EXPECT_EQ(lint.out.find("W: "), std::string::npos) << lint.out;
        EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
    }
}

} // namespace
