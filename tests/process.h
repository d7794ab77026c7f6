// Starting processes: real pipes, terminals, files and sockets for their standard streams,
// fed and read under a deadline. It knows no program: the layers above say what to start.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace process {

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
    bool measure_peak = false;   // to fill in Result::peak_kib
    bool measure_offset = false; // with In::File: read where the offset was left
    // Variables (NAME=VALUE) set for the program, over its environment, which is the suite's
    // with LC_ALL=C: so that a user's own locale can't change what the tests expect.
    std::vector<std::string> env;
};

// Options with standard input IN and standard output OUT, the rest as by default.
Options with_streams(In in, Out out = Out::Pipe);

// Options with the input on a pipe that stays open until the child is gone (or on IN): a
// child that waits for more input is killed at DEADLINE.
Options left_open(std::chrono::milliseconds deadline, In in = In::PipeLeftOpen);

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

// Starts ARGV (ARGV[0] found on this process's PATH) with exactly the environment ENV, in
// directory CWD where one is given, feeds it INPUT and collects what it writes, as OPTIONS set
// the streams up (OPTIONS' arguments and variables are the caller's to put in ARGV and ENV).
// This process's spawner (spawner.cpp) starts it, in a process group of its own, and kills
// that group at the deadline, once ARGV has ended (what it left running there), and should
// this process die first, however it dies: a case leaves no process behind.
Result launch(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              const std::vector<Piece>& input, const Options& options, const char* cwd = nullptr);

// A template for mkostemp(3) and mkdtemp(3): STEM-XXXXXX in $TMPDIR, or in /tmp.
std::string temp_template(const std::string& stem);

// A new directory of its own under the system's temporary one, removed with the object.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

} // namespace process
