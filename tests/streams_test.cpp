// What all the programs share: arguments are ignored, the answer comes as soon as it is
// known, and only a failure of the system to read or write is reported.
#include "harness.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using harness::Case;
using harness::In;
using harness::Options;
using harness::Out;
using harness::with_streams;

struct Invocation {
    std::string program;
    Case row;
    Options options;
};

void PrintTo(const Invocation& run, std::ostream* os)
{
    *os << harness::replay(harness::shell_command(run.program, run.options.args), run.row.input,
                           run.options);
}

class Ordinary : public testing::TestWithParam<Invocation> {};

TEST_P(Ordinary, Answers)
{
    harness::expect_answer(GetParam().program, GetParam().row, GetParam().options);
}

Options with_args(std::vector<std::string> args)
{
    Options options;
    options.args = std::move(args);
    return options;
}

INSTANTIATE_TEST_SUITE_P(
    ArgumentsIgnored, Ordinary,
    testing::Values(
        Invocation{"seqpick", {"2 5 7 -1", "A la posicio 2 hi ha un 7.\n"}, with_args({"--help"})},
        Invocation{"seqpick", {"4 1 2 3 -1", ""}, with_args({"1", "5", "-1"})},
        Invocation{"letterfind", {"bcd.", "no\n"}, with_args({"-h", "--version", "a"})},
        Invocation{"lettercount", {"banana.", "3\n"}, with_args({"--", "aaaa.", ""})},
        Invocation{"greet", {"", "hola\n"}, with_args({"--help", "adeu"})}));

// The deciding input arrives and the pipe stays open: the answer and the exit must come
// without more input. A program that reads on blocks and is killed at the deadline.
Options left_open(In in = In::PipeLeftOpen)
{
    Options options;
    options.in = in;
    options.deadline = std::chrono::milliseconds(5000);
    return options;
}

INSTANTIATE_TEST_SUITE_P(
    InputLeftOpen, Ordinary,
    testing::Values(
        Invocation{"seqpick", {"3 10 20 30 ", "A la posicio 3 hi ha un 30.\n"}, left_open()},
        Invocation{"seqpick", {"1\n7\n", "A la posicio 1 hi ha un 7.\n"}, left_open()},
        Invocation{"seqpick", {"2 6 -1 ", ""}, left_open()},
        Invocation{"seqpick", {"2 5 x", ""}, left_open()},
        Invocation{"seqpick", {"0 ", ""}, left_open()},
        Invocation{"letterfind", {"xa", "si\n"}, left_open()},
        Invocation{"letterfind", {"b.", "no\n"}, left_open()},
        Invocation{"lettercount", {"ab.", "1\n"}, left_open()},
        Invocation{"lettercount", {" .", "0\n"}, left_open()},
        Invocation{"greet", {"", "hola\n"}, left_open()},
        Invocation{"greet", {"", "hola\n"}, left_open(In::Terminal)}));

// greet never reads, and a program with nothing to say writes nothing that could fail.
INSTANTIATE_TEST_SUITE_P(
    NothingToFail, Ordinary,
    testing::Values(Invocation{"greet", {"", "hola\n"}, with_streams(In::Closed, Out::Pipe)},
                    Invocation{"greet", {"", "hola\n"}, with_streams(In::Directory, Out::Pipe)},
                    Invocation{"seqpick", {"4 1 2 3 -1", ""}, with_streams(In::Pipe, Out::Full)},
                    Invocation{"seqpick", {"", ""}, with_streams(In::Pipe, Out::Closed)}));

// A read or write that the system refuses: one line on standard error, in one write(2),
// naming the program, what failed and the system's reason; exit status 1, and no answer.
constexpr const char* reading = "error de lectura";
constexpr const char* writing = "error d'escriptura";

struct Failure {
    std::string program;
    std::string input;
    In in = In::Pipe;
    Out out = Out::Pipe;
    const char* what = nullptr; // reading or writing
    int error = 0;              // the errno whose text ends the diagnostic
};

void PrintTo(const Failure& f, std::ostream* os)
{
    *os << harness::replay(f.program, f.input, with_streams(f.in, f.out));
}

class SystemFailure : public testing::TestWithParam<Failure> {};

TEST_P(SystemFailure, IsReported)
{
    const Failure& f = GetParam();
    const harness::Result result = harness::run_case(f.program, f.input, with_streams(f.in, f.out));
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, 1) << "signal " << result.signal;
    if (f.out == Out::Pipe) { // elsewhere nothing written can be seen
        EXPECT_EQ(result.out, "") << "no answer after a failure";
    }
    EXPECT_EQ(result.err, f.program + ": " + f.what + ": " + std::strerror(f.error) + "\n");
    EXPECT_EQ(result.err_writes, 1) << "the line should leave in one write(2)";
}

INSTANTIATE_TEST_SUITE_P(
    Reading, SystemFailure,
    testing::Values(Failure{"seqpick", "", In::Closed, Out::Pipe, reading, EBADF},
                    Failure{"seqpick", "", In::Directory, Out::Pipe, reading, EISDIR},
                    Failure{"letterfind", "", In::Closed, Out::Pipe, reading, EBADF},
                    Failure{"letterfind", "", In::Directory, Out::Pipe, reading, EISDIR},
                    Failure{"lettercount", "", In::Closed, Out::Pipe, reading, EBADF},
                    Failure{"lettercount", "", In::Directory, Out::Pipe, reading, EISDIR}));

// The error comes part-way, after some bytes: an answer decided before it stands.
INSTANTIATE_TEST_SUITE_P(
    ReadingPartWay, SystemFailure,
    testing::Values(Failure{"seqpick", "2 5 ", In::TerminalEio, Out::Pipe, reading, EIO},
                    Failure{"seqpick", "2 5 7", In::TerminalEio, Out::Pipe, reading, EIO},
                    Failure{"letterfind", "bcd", In::TerminalEio, Out::Pipe, reading, EIO},
                    Failure{"lettercount", "aaa", In::TerminalEio, Out::Pipe, reading, EIO}));

INSTANTIATE_TEST_SUITE_P(
    DecidedBeforeTheError, Ordinary,
    testing::Values(
        Invocation{"seqpick",
                   {"2 5 7 ", "A la posicio 2 hi ha un 7.\n"},
                   with_streams(In::TerminalEio, Out::Pipe)},
        Invocation{"letterfind", {"xxa", "si\n"}, with_streams(In::TerminalEio, Out::Pipe)},
        Invocation{"letterfind", {"b.", "no\n"}, with_streams(In::TerminalEio, Out::Pipe)},
        Invocation{"lettercount", {"aa.", "2\n"}, with_streams(In::TerminalEio, Out::Pipe)}));

INSTANTIATE_TEST_SUITE_P(
    Writing, SystemFailure,
    testing::Values(Failure{"seqpick", "1 7 -1", In::Pipe, Out::Full, writing, ENOSPC},
                    Failure{"seqpick", "1 7 -1", In::Pipe, Out::Closed, writing, EBADF},
                    Failure{"letterfind", "casa.", In::Pipe, Out::Full, writing, ENOSPC},
                    Failure{"letterfind", "", In::Pipe, Out::Closed, writing, EBADF},
                    Failure{"lettercount", "banana.", In::Pipe, Out::Full, writing, ENOSPC},
                    Failure{"lettercount", "", In::Pipe, Out::Closed, writing, EBADF},
                    Failure{"greet", "", In::Pipe, Out::Full, writing, ENOSPC},
                    Failure{"greet", "", In::Closed, Out::Closed, writing, EBADF}));

// A reader that has gone away ends the program by SIGPIPE, as it does any filter.
class ReaderGone : public testing::TestWithParam<Invocation> {};

TEST_P(ReaderGone, EndsBySigpipe)
{
    const Invocation& run = GetParam();
    const harness::Result result = harness::run(run.program, run.row.input, run.options);
    EXPECT_EQ(result.signal, SIGPIPE) << "exit status " << result.status;
    EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ReaderGone,
    testing::Values(
        Invocation{"seqpick", {"1 7 -1", ""}, with_streams(In::Pipe, Out::ReaderGone)},
        Invocation{"letterfind", {"casa.", ""}, with_streams(In::Pipe, Out::ReaderGone)},
        Invocation{"lettercount", {"banana.", ""}, with_streams(In::Pipe, Out::ReaderGone)},
        Invocation{"greet", {"", ""}, with_streams(In::Pipe, Out::ReaderGone)}));

} // namespace
