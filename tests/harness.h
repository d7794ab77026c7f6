// Runs the built programs as real processes, with pipes for their standard streams and a
// deadline, and checks what they print.
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

namespace harness {

// What the child's standard input is.
enum class In {
    Pipe,         // a pipe that carries the input, then is closed (end of input)
    PipeLeftOpen, // a pipe that carries the input and stays open until the child is gone
    Terminal,     // the slave side of a fresh pseudo-terminal, kept open; nothing typed
    Closed,       // no descriptor 0 at all (<&-)
    Directory,    // "/" opened for reading (< /): every read(2) fails with EISDIR
    File,         // a regular file holding the input, its offset at 0
    TerminalEio,  // the master side of a pseudo-terminal whose slave wrote the input and
                  // was closed: reads give the input, then fail with EIO
};

// What the child's standard output is.
enum class Out {
    Pipe,       // a pipe, read to its end
    Full,       // /dev/full: every write(2) fails with ENOSPC
    Closed,     // no descriptor 1 at all (>&-)
    ReaderGone, // a pipe whose read end is closed before the child starts
};

struct Options {
    In in = In::Pipe;
    Out out = Out::Pipe;
    std::vector<std::string> args;
    std::chrono::milliseconds deadline{10000};
    bool measure_peak = false;   // run under GNU time, to fill in Result::peak_kib
    bool measure_offset = false; // with In::File: read where the offset was left
    // Variables (NAME=VALUE) set for the program, over its environment, which is the suite's
    // with LC_ALL=C: so that a user's own locale can't change what the tests expect.
    std::vector<std::string> env;
};

// Options with standard input IN and standard output OUT, the rest as by default.
Options with_streams(In in, Out out = Out::Pipe);

struct Result {
    std::string out;
    std::string err;
    int err_writes = 0;          // how many write(2) calls standard error took
    int status = -1;             // exit status, or -1 when the child did not exit normally
    int signal = 0;              // the signal that ended the child, if one did
    bool timed_out = false;      // the deadline passed and the child was killed
    long peak_kib = -1;          // with measure_peak: the program's peak resident memory
    long long input_offset = -1; // with measure_offset: where the file's offset was left
};

// Input made on the fly: BYTES written TIMES over, so that large inputs need no large buffer.
struct Piece {
    std::string bytes;
    std::uint64_t times = 1;
};

// The programs of the build's list, in its order: those the suite tests.
std::vector<std::string> programs();

// The programs under test are those in RESPOSTES_TEST_BIN_DIR, read when the tests run, or
// this build's own; the build that made them describes them in build.txt beside them.
const std::string& programs_dir();
// Whether that build described them (an installed tree says nothing), and which it built.
bool described();
const std::vector<std::string>& built();

// How many generated cases the programs under test get: all of them, fewer for programs
// that start slowly (sanitized, emulated), or a small sample (emulated on an architecture
// that is proven in full elsewhere).
enum class Sample { Full, Reduced, Small };
Sample sample();

// How that build linked them, "static" or "dynamic"; "" where it is not known.
std::string expected_link();

// The objdump that reads them.
std::string objdump();

// The variables that run a program in LOCALE, one of those that the suite makes.
std::vector<std::string> in_locale(const std::string& locale);

// The C library's own text for ERROR in LOCALE ("" where it can't be had), as the suite's
// locales give it.
std::string reason(int error, const std::string& locale);

// Where the suite could not make LOCALE for the programs, the Debian package that it lacks;
// else null. A test that needs LOCALE calls REQUIRE_LOCALE, which skips it, naming the
// package; where every tool has been installed, that is a failure instead.
const char* locale_missing(const std::string& locale);
#define REQUIRE_LOCALE(name)                                                                       \
    do {                                                                                           \
        if (const char* lacking = harness::locale_missing(name); lacking != nullptr) {             \
            SKIP_OR_FAIL(std::string(name) + " could not be made (Debian package " + lacking +     \
                         ")");                                                                     \
        }                                                                                          \
    } while (false)

// The directory of the locales that the suite makes (ca_ES.UTF-8, en_US.UTF-8), in the byte
// order of the programs' C library: LOCPATH for them. The suite's own are in LOCALES_DIR/little.
std::string locales_for_programs();

// The path of the program NAME under test.
std::string program_path(const std::string& name);

// Runs the program NAME under test with INPUT on standard input.
Result run(const std::string& name, const std::string& input, const Options& options = {});
Result run(const std::string& name, const std::vector<Piece>& input, const Options& options = {});

// Runs SCRIPT with /bin/sh -c, the programs under test first on its PATH; INPUT is its
// standard input.
Result run_shell(const std::string& script, const std::string& input, const Options& options = {});

// Runs SCRIPT as run_shell does, with no input and a DEADLINE long enough for slow work
// (installing, rendering pages, building packages).
Result run_script(const std::string& script,
                  std::chrono::milliseconds deadline = std::chrono::minutes(2));

// A case: the program NAME (or a shell script) run with OPTIONS' arguments on INPUT, as
// OPTIONS set it up. Where a shell line sets the whole case up (bytes on a pipe or in a file,
// < /, <&-, >&-, > /dev/full), it runs that very line, the one that replay() prints, under
// /bin/sh in a directory of its own; elsewhere the harness sets up what no line can (a
// terminal, an input left open, a reader gone, the offset read afterwards) and starts NAME
// itself.
Result run_case(const std::string& name, const std::string& input, const Options& options = {});

// A POSIX shell command that writes exactly INPUT, to paste into a shell: printf 'ESCAPED',
// with octal escapes for bytes that are not printable, and long runs of one byte made by head
// and tr.
std::string shell_bytes(const std::string& input);

// WORD as one shell word, whatever it holds.
std::string shell_quoted(const std::string& word);

// NAME and its arguments as a shell command.
std::string shell_command(const std::string& name, const std::vector<std::string>& args = {});

// A shell line that replays a run of COMMAND (a shell command) on INPUT as OPTIONS set it
// up: the bytes, the redirections, an input that stays open. What no shell line can set up
// (a terminal, an I/O error, a reader that has gone, the offset read afterwards) is said in a
// comment at the end.
std::string replay(const std::string& command, const std::string& input,
                   const Options& options = {});

// Whether the shell finds TOOL. A test that needs a missing tool calls require(), which
// skips it, saying which package to install; where every tool has been installed
// (RESPOSTES_REQUIRE_TOOLS set in the environment, as tests/run sets it), a missing one is a
// failure instead.
bool have(const std::string& tool);
#define REQUIRE_TOOL(tool, package)                                                                \
    do {                                                                                           \
        if (!harness::have(tool)) {                                                                \
            SKIP_OR_FAIL(std::string(tool) + " not found (Debian package " + (package) + ")");     \
        }                                                                                          \
    } while (false)
// Skips the test, saying WHAT it lacks; where every tool has been installed, fails it.
#define SKIP_OR_FAIL(what)                                                                         \
    do {                                                                                           \
        if (harness::tools_required()) {                                                           \
            FAIL() << (what);                                                                      \
        }                                                                                          \
        GTEST_SKIP() << (what);                                                                    \
    } while (false)
bool tools_required();

// The seed of a run's random inputs: RESPOSTES_SEED where it is set, which replays a run, or a
// fresh one; and the words that tell a failure's reader how to replay it.
std::uint64_t random_seed();
std::string replayed_by(std::uint64_t seed);

// The files under ROOT (directories left out), as paths relative to it.
std::set<std::string> files_under(const std::string& root);

// A new directory of its own under the system's temporary one, removed with the object.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

// One row of a program's table: exact input, exact standard output.
struct Case {
    std::string input;
    std::string output;
};
void PrintTo(const Case& row, std::ostream* os);

// Runs NAME on the row's input and checks the output byte for byte, exit status 0 and an
// empty standard error; a failure prints the shell line that replays the run.
void expect_answer(const std::string& name, const Case& row, const Options& options = {});

} // namespace harness
