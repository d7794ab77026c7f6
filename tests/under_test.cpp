// The build under test: where its programs are, and what the build.txt beside them says of
// them; the list of programs the suite knows.
#include "under_test.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace under_test {
namespace {

// The words of TEXT, as the shell splits a line with no quotes in it.
std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        found.push_back(word);
    }
    return found;
}

} // namespace

std::vector<std::string> programs() { return words(PROGRAM_NAMES); }

namespace {

// The programs under test: those in RESPOSTES_TEST_BIN_DIR, read when the tests run, or this
// build's own. The build that made them says, in build.txt beside them (lines KEY=VALUE),
// which programs it built, how it linked them, how many generated cases they can take, the
// objdump that reads them and the emulator that runs them. An installed tree has none, and is
// declared so (RESPOSTES_TEST_INSTALLED set); anywhere else a missing build.txt is an error.
struct UnderTest {
    std::string programs_dir;
    bool described = false;
    std::string undescribed; // why the description can't be had: "" where it can
    std::vector<std::string> built;
    std::string link;
    std::string objdump = "objdump";
    std::string launcher; // an emulator and its options, or none
    Sample sample = Sample::Full;
    bool big_endian = false;
};

Sample sample_named(const std::string& file, const std::string& name)
{
    if (name == "full") {
        return Sample::Full;
    }
    if (name == "reduced") {
        return Sample::Reduced;
    }
    if (name == "small") {
        return Sample::Small;
    }
    throw std::runtime_error(file + ": unknown sample " + name);
}

bool declared_installed()
{
    const char* installed = std::getenv("RESPOSTES_TEST_INSTALLED");
    return installed != nullptr && *installed != 0;
}

void read_description(UnderTest& under, const std::string& file)
{
    std::ifstream in(file);
    under.described = static_cast<bool>(in);
    if (!under.described && !declared_installed()) {
        under.undescribed = "the directory under test, " + under.programs_dir + ", has no " +
                            "build.txt, which every build writes beside its programs (an " +
                            "installed tree is declared by RESPOSTES_TEST_INSTALLED=1)";
    }
    for (std::string line; std::getline(in, line);) {
        const std::size_t equals = line.find('=');
        const std::string key = line.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
        if (key == "programs") {
            under.built = words(value);
        } else if (key == "link") {
            under.link = value;
        } else if (key == "objdump") {
            under.objdump = value.empty() ? under.objdump : value;
        } else if (key == "launcher") {
            under.launcher = value;
        } else if (key == "sample") {
            under.sample = sample_named(file, value);
        } else if (key == "byte_order") {
            under.big_endian = value == "BIG_ENDIAN";
        } else {
            throw std::runtime_error(file + ": unknown line " + line);
        }
    }
}

const UnderTest& under_test()
{
    static const UnderTest under = [] {
        UnderTest u;
        const char* dir = std::getenv("RESPOSTES_TEST_BIN_DIR");
        const bool given = dir != nullptr && *dir != 0;
        u.programs_dir = given ? dir : PROGRAMS_DIR;
        if (!given && ::isatty(STDERR_FILENO) != 0) {
            // Run straight from a terminal, an executable would test this build's programs
            // without a word; under ctest, and while it lists its tests, it says nothing.
            std::cerr << "testing the programs in " << u.programs_dir
                      << " (RESPOSTES_TEST_BIN_DIR is not set)\n";
        }
        read_description(u, u.programs_dir + "/build.txt");
        return u;
    }();
    return under;
}

// The build's description of the programs under test; without one, an error that names the
// directory.
const UnderTest& described_under_test()
{
    const UnderTest& under = under_test();
    if (!under.undescribed.empty()) {
        throw std::runtime_error(under.undescribed);
    }
    return under;
}

} // namespace

Sample sample() { return described_under_test().sample; }

std::string expected_link() { return described_under_test().link; }

std::string objdump() { return described_under_test().objdump; }

const std::string& programs_dir() { return under_test().programs_dir; }

bool described() { return described_under_test().described; }

const std::vector<std::string>& built() { return described_under_test().built; }

std::string program_path(const std::string& name) { return under_test().programs_dir + "/" + name; }

// Read while the tests are listed too, for their replay lines: a directory without build.txt
// then lists its tests, and the directory's check is the one that fails, naming it.
std::vector<std::string> launcher() { return words(under_test().launcher); }

std::string lacking()
{
    const std::string& dir = programs_dir();
    if (::access(dir.c_str(), X_OK) != 0) {
        return "the directory under test, " + dir + ", is not there";
    }
    std::string missing;
    std::string unusable;
    for (const std::string& program : programs()) {
        const std::string path = program_path(program);
        if (::access(path.c_str(), X_OK) != 0) {
            std::string& list = ::access(path.c_str(), F_OK) != 0 ? missing : unusable;
            list += (list.empty() ? "" : " ") + program;
        }
    }
    std::string said;
    if (!missing.empty()) {
        said = "lacks " + missing;
    }
    if (!unusable.empty()) {
        said += (said.empty() ? "" : "; ") + ("cannot execute " + unusable);
    }
    if (!said.empty()) {
        return "the directory under test, " + dir + ", " + said;
    }
    return under_test().undescribed;
}

bool big_endian() { return described_under_test().big_endian; }

} // namespace under_test
