#include "under_test.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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

// The directory under test, and what its build.txt says, a line KEY=VALUE for each field.
struct UnderTest {
    std::string programs_dir;
    bool described = false;
    std::string undescribed; // why the description can't be had: "" where it can
    std::vector<std::string> built;
    std::string link;
    std::string objdump = "objdump";
    std::vector<std::string> launcher; // an emulator and its options, or none
    int sample_cut = 0;
    bool big_endian = false;
};

void read_description(UnderTest& under, const std::string& file)
{
    std::ifstream in(file);
    under.described = static_cast<bool>(in);
    const char* installed = std::getenv("RESPOSTES_TEST_INSTALLED");
    if (!under.described && (installed == nullptr || *installed == 0)) {
        under.undescribed = "the directory under test, " + under.programs_dir + ", has no " +
                            "build.txt, which every build writes beside its programs (an " +
                            "installed tree is declared by RESPOSTES_TEST_INSTALLED=1)";
    }
    // build.txt's words for sample_cut() 0, 1, 2.
    const std::vector<std::string> samples = {"full", "reduced", "small"};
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
            under.launcher = words(value);
        } else if (const auto cut = std::ranges::find(samples, value);
                   key == "sample" && cut != samples.end()) {
            under.sample_cut = static_cast<int>(cut - samples.begin());
        } else if (key == "byte_order") {
            under.big_endian = value == "BIG_ENDIAN";
        } else {
            throw std::runtime_error(file + ": unknown line " + line);
        }
    }
}

// The programs under test, and, where WITH_DESCRIPTION asks for it, their build's description:
// without one, an error that names the directory. The launcher is read while the tests are listed
// too, for their replay lines: a directory without build.txt then lists its tests, and the
// directory's check is the one that fails, naming it.
const UnderTest& under_test(bool with_description = true)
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
    if (with_description && !under.undescribed.empty()) {
        throw std::runtime_error(under.undescribed);
    }
    return under;
}

} // namespace

std::vector<std::string> programs() { return words(PROGRAM_NAMES); }

const std::string& programs_dir() { return under_test(false).programs_dir; }

bool described() { return under_test().described; }

const std::vector<std::string>& built() { return under_test().built; }

int sample_cut() { return under_test().sample_cut; }

std::string expected_link() { return under_test().link; }

std::string objdump() { return under_test().objdump; }

std::string program_path(const std::string& name) { return programs_dir() + "/" + name; }

const std::vector<std::string>& launcher() { return under_test(false).launcher; }

bool big_endian() { return under_test().big_endian; }

std::string lacking()
{
    const std::string& dir = programs_dir();
    if (::access(dir.c_str(), X_OK) != 0) {
        return "the directory under test, " + dir + ", is not there";
    }
    std::string lacks;
    for (const std::string& program : programs()) {
        if (::access(program_path(program).c_str(), X_OK) != 0) {
            lacks += (lacks.empty() ? "" : ", ") + program + " (" + std::strerror(errno) + ")";
        }
    }
    if (!lacks.empty()) {
        return "the directory under test, " + dir + ", lacks an executable " + lacks;
    }
    return under_test(false).undescribed;
}

} // namespace under_test
