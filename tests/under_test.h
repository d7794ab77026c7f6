// The build under test: where its programs are, and what the build.txt beside them says of
// them. It starts nothing.
#pragma once

#include <string>
#include <vector>

namespace under_test {

// The programs of the build's list, in its order: those the suite tests. It is the suite's one
// list of them; entries::of finds a program's entry by its name.
std::vector<std::string> programs();

// The programs under test are those in RESPOSTES_TEST_BIN_DIR, read when the tests run, or
// this build's own, which the first call then names on standard error where that is a
// terminal. The build that made them describes them in build.txt beside them; what follows,
// but for the paths and the launcher, reads it, and throws, naming the directory, where it is
// missing and the tree is not declared installed (RESPOSTES_TEST_INSTALLED set).
const std::string& programs_dir();
std::string program_path(const std::string& name);
// Whether that build described them (a tree declared installed says nothing), and which it
// built.
bool described();
const std::vector<std::string>& built();

// How many generated cases the programs under test get, in steps down from all of them: 0 for
// all, 1 for fewer, for programs that start slowly (sanitized, emulated), 2 for a small sample
// (emulated on an architecture that is proven in full elsewhere).
int sample_cut();

// How that build linked them, "static" or "dynamic"; "" where it is not known.
std::string expected_link();

// The objdump that reads them.
std::string objdump();

// The words that start a program under test before its path: an emulator and its options, or
// none.
const std::vector<std::string>& launcher();

// Whether the programs' C library reads locales in big-endian byte order.
bool big_endian();

// What keeps the directory under test from being tested: "" where every program of the list
// is there and executable, and described or declared installed; else one line that names the
// directory and what it lacks.
std::string lacking();

} // namespace under_test
