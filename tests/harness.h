// Rows and expectations: where a row was written, a row of a table and its answer checked
// through the program, and what the tests share besides (the tools a test needs, the seed of
// random inputs, the names of rows). The checks of a case at its row are in checks.h.
#pragma once

#include "process.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace harness {

// Whether the shell finds TOOL; REQUIRE_TOOL (checks.h) skips a test that needs a missing one.
bool have(const std::string& tool);
// The Debian package that tests/tools.txt gives for TOOL (a command, or its path), or "".
std::string package_of(const std::string& tool);
// Whether every tool has been installed (RESPOSTES_REQUIRE_TOOLS set in the environment, as
// tests/run sets it), so that a missing one fails a test instead of skipping it.
bool tools_required();

// The seed of a run's random inputs: RESPOSTES_SEED where it is set, which replays a run, or a
// fresh one; and the words that tell a failure's reader how to replay it.
std::uint64_t random_seed();
std::string replayed_by(std::uint64_t seed);

// The files under ROOT (directories left out), as paths relative to it.
std::set<std::string> files_under(const std::string& root);

// A shell command that copies the source tree at SOURCE as it stands, its builds and .git
// left out, into the directory DIR.
std::string tree_copied_to(const std::string& source, const std::string& dir);

// Where a row of an entry was written.
struct Place {
    const char* file = "";
    int line = 0;
};

// A string that remembers where it was written: the first member of a row, so that the row
// knows its own line. (The line of a default argument is taken where the conversion is made,
// which for a row's first member is the row itself, with GCC as with Clang; a default member
// initializer would give GCC's line of the end of the whole table.) A row made in a loop
// gets the loop's line.
class Text : public std::string {
public:
    Text() = default;
    // Implicit, so that a row says its strings plainly.
    // cppcheck-suppress noExplicitConstructor
    Text(const char* text, const char* file = __builtin_FILE(), int line = __builtin_LINE())
        : std::string(text), at{file, line}
    {
    }
    // cppcheck-suppress noExplicitConstructor
    Text(std::string text, const char* file = __builtin_FILE(), int line = __builtin_LINE())
        : std::string(std::move(text)), at{file, line}
    {
    }
    Place at;
};

// BYTES as a part of a test's name (letters and digits, '_'): letters and digits kept, a space
// and '_' as '_', other bytes spelled (minus, plus, dot, nl, tab, nul, xHH...); "empty" for none;
// past 40 characters, cut, and told apart by a hash of all the bytes.
std::string name_part(const std::string& bytes);

// A part of a test's name for a run that WHAT sets apart from its row: WHAT, then the row's
// INPUT (left out where it is empty and WHAT says it all).
std::string part(const std::string& what, const std::string& input);

// Makes NAMES unique: each name that repeats gets a hash of what its row holds (HELD), then,
// for rows the same (which the tree's tests report), a count.
void tell_apart(std::vector<std::string>& names, const std::vector<std::string>& held);

// One row of a program's table: exact input, exact standard output.
struct Case {
    Text input;
    std::string output;
};

// Runs NAME on the row's input and checks the output byte for byte, exit status 0 and an
// empty standard error; a failure prints the shell line that replays the run.
void expect_answer(const std::string& name, const Case& row, const process::Options& options = {});

// A failure of the system that a program reports, and the streams that make it: one line on
// standard error, "NAME: error de lectura: REASON" (or "error d'escriptura", diagnostic()),
// REASON the system's text for ERROR in the user's language; then exit status 1.
struct SystemError {
    const char* name = ""; // its part of a test's name
    bool reading = true;   // else writing
    int error = 0;
    process::In in = process::In::Pipe;
    process::Out out = process::Out::Pipe;
};

// The failures that need no input: standard input a directory, or closed; standard output a
// full disk, or closed.
const std::vector<SystemError>& system_errors();

// The line that PROGRAM prints on meeting FAILURE, for REASON, without its newline.
std::string diagnostic(const std::string& program, const SystemError& failure,
                       const std::string& reason);

// Runs NAME on INPUT as OPTIONS set it up, meeting FAILURE, and checks exit status 1, no answer
// where one could be seen, and on standard error the line of diagnostic() for REASON, in one
// write(2); a failure is reported at INPUT's row, with the shell line that replays the run.
void expect_failure(const std::string& name, const SystemError& failure, const Text& input,
                    const process::Options& options, const std::string& reason);

} // namespace harness
