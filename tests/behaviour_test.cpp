// What the programs share, each with the rows of its entry: the table's answers, arguments
// ignored, the answer as soon as it is known, and only a failure of the system to read or
// write reported.
#include "cases.h"
#include "checks.h"
#include "entry.h"
#include "harness.h"
#include "process.h"
#include "under_test.h"

#include <gtest/gtest.h>

#include <csignal> // IWYU pragma: keep (SIGPIPE, which clang-tidy 21 takes from signal.h)
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using entries::Entry;
using harness::Case;
using process::In;
using process::Options;
using process::Out;
using process::with_streams;

// A program run on a row's input, with these streams and arguments.
struct Invocation {
    const Entry* entry = nullptr;
    Case row;
    Options options;
    // The test's: made of the program's name, what sets the run apart from its row (this, as
    // the run is made), and the row's input.
    std::string name;
};

// The shell line that replays RUN.
std::string run_line(const Invocation& run)
{
    return cases::replay(run.entry->name, run.row.input, run.options);
}

void PrintTo(const Invocation& run, std::ostream* os) { *os << run_line(run); }

std::string run_name(const testing::TestParamInfo<Invocation>& info) { return info.param.name; }

Invocation& invocation(Invocation& run) { return run; }

// The rows that MAKE gives for each entry (runs, or failures of a run), each told its entry
// and named PROGRAM_WHAT_INPUT (the input left out where it is empty and WHAT says it all).
template <class Make>
auto each(Make make)
{
    decltype(make(std::declval<const Entry&>())) all;
    std::vector<std::string*> names;
    std::vector<std::string> contents;
    std::vector<harness::Place> places;
    for (const std::string& program : under_test::programs()) {
        const Entry* entry = &entries::of(program);
        const std::size_t first = all.size();
        for (auto& made : make(*entry)) {
            all.push_back(made);
        }
        for (std::size_t i = first; i < all.size(); ++i) {
            Invocation& run = invocation(all[i]);
            run.entry = entry;
            const bool said = !run.name.empty() && run.row.input.empty();
            run.name = entry->name + (run.name.empty() ? "" : "_" + run.name) +
                       (said ? "" : "_" + harness::name_part(run.row.input));
        }
    }
    for (auto& made : all) {
        Invocation& run = invocation(made);
        names.push_back(&run.name);
        contents.push_back(cases::replay(run.entry->name, run.row.input, run.options));
        places.push_back(run.row.input.at);
    }
    entries::tell_apart(names, contents, places);
    return all;
}

// The rows of a piece of the entry, each with OPTIONS.
std::vector<Invocation> with(const entries::Rows<Case>& rows, const Options& options)
{
    std::vector<Invocation> runs;
    for (const Case& row : *rows) {
        runs.push_back({nullptr, row, options, ""});
    }
    return runs;
}

Options with_args(std::vector<std::string> args)
{
    Options options;
    options.args = std::move(args);
    return options;
}

// The deciding input arrives and the pipe stays open: the answer and the exit must come
// without more input.
constexpr std::chrono::milliseconds left_open_for{5000};

// The table's rows that write nothing.
std::vector<Case> silent(const Entry& entry)
{
    std::vector<Case> found;
    for (const Case& row : *entry.table) {
        if (row.output.empty()) {
            found.push_back(row);
        }
    }
    return found;
}

class Ordinary : public testing::TestWithParam<Invocation> {};

TEST_P(Ordinary, Answers)
{
    harness::expect_answer(GetParam().entry->name, GetParam().row, GetParam().options);
}

INSTANTIATE_TEST_SUITE_P(Table, Ordinary,
                         testing::ValuesIn(each([](const Entry& e) { return with(e.table, {}); })),
                         run_name);

// Arguments that look like options, like input, or like nothing are all ignored.
std::vector<Invocation> arguments_ignored(const Entry& entry)
{
    const std::vector<std::string> odd = {"-h", "--version", "1", "5", "-1", "--", "a.", ""};
    std::vector<Invocation> runs = {{nullptr, answering(entry), with_args({"--help"}), "help"},
                                    {nullptr, answering(entry), with_args(odd), "odd_args"}};
    for (const Case& row : silent(entry)) {
        runs.push_back({nullptr, row, with_args(odd), "odd_args"});
        break;
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(ArgumentsIgnored, Ordinary, testing::ValuesIn(each(arguments_ignored)),
                         run_name);

// A program that never reads answers on a terminal where nothing is typed, too.
std::vector<Invocation> input_left_open(const Entry& entry)
{
    std::vector<Invocation> runs = with(entry.input_left_open, process::left_open(left_open_for));
    if (reader(entry) == nullptr) {
        runs.push_back({nullptr,
                        {"", answering(entry).output},
                        process::left_open(left_open_for, In::Terminal),
                        "terminal"});
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(InputLeftOpen, Ordinary, testing::ValuesIn(each(input_left_open)),
                         run_name);

// A program with nothing to say writes nothing that could fail; one that never reads has no
// reading that could fail.
std::vector<Invocation> nothing_to_fail(const Entry& entry)
{
    std::vector<Invocation> runs;
    for (const harness::SystemError& error : harness::system_errors()) {
        if (error.reading && reader(entry) == nullptr) {
            const Case row{"", answering(entry).output};
            runs.push_back({nullptr, row, with_streams(error.in, error.out), error.name});
        }
        if (!error.reading && reader(entry) != nullptr) {
            for (const Case& row : silent(entry)) {
                runs.push_back({nullptr, row, with_streams(error.in, error.out), error.name});
                if (error.out == Out::Closed) {
                    break;
                }
            }
        }
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(NothingToFail, Ordinary, testing::ValuesIn(each(nothing_to_fail)),
                         run_name);

// The answer, decided before the terminal fails, stands.
std::vector<Invocation> decided_before_the_error(const Entry& entry)
{
    const entries::Reader* r = reader(entry);
    return r == nullptr ? std::vector<Invocation>{}
                        : with(r->decided_then_error, with_streams(In::TerminalEio));
}

INSTANTIATE_TEST_SUITE_P(DecidedBeforeTheError, Ordinary,
                         testing::ValuesIn(each(decided_before_the_error)), run_name);

// A read or write that the system refuses: one line on standard error, in one write(2),
// naming the program, what failed and the system's reason; exit status 1, and no answer.
struct Failure {
    Invocation run;
    harness::SystemError error;
};

void PrintTo(const Failure& f, std::ostream* os) { PrintTo(f.run, os); }

std::string failure_name(const testing::TestParamInfo<Failure>& info)
{
    return info.param.run.name;
}

Invocation& invocation(Failure& failure) { return failure.run; }

class SystemFailure : public testing::TestWithParam<Failure> {};

TEST_P(SystemFailure, IsReported)
{
    const Failure& f = GetParam();
    const std::string& program = f.run.entry->name;
    const harness::Checks check(f.run.row.input.at, run_line(f.run));
    const process::Result result = cases::run_case(program, f.run.row.input, f.run.options);
    check.that(!result.timed_out, "the program did not end");
    check.equal(result.status, 1, "exit status (signal " + std::to_string(result.signal) + ")");
    if (f.run.options.out == Out::Pipe) { // elsewhere nothing written can be seen
        check.equal(result.out, std::string(), "no answer after a failure");
    }
    check.equal(result.err,
                harness::diagnostic(program, f.error, std::strerror(f.error.error)) + "\n",
                "standard error");
    check.equal(result.err_writes, 1, "the line should leave in one write(2)");
}

// The failures of ENTRY's program to read, or to write; those part-way through the input, or
// the others.
std::vector<Failure> failures(const Entry& entry, bool reading, bool part_way)
{
    std::vector<Failure> chosen;
    for (const entries::Met& met : entries::failures_of(entry)) {
        if (met.error.reading == reading && (met.error.in == In::TerminalEio) == part_way) {
            chosen.push_back({{nullptr, {met.input, ""}, met.options, met.error.name}, met.error});
        }
    }
    return chosen;
}

INSTANTIATE_TEST_SUITE_P(Reading, SystemFailure, testing::ValuesIn(each([](const Entry& e) {
                             return failures(e, true, false);
                         })),
                         failure_name);

// The error comes part-way, after some bytes, before the answer is known.
INSTANTIATE_TEST_SUITE_P(ReadingPartWay, SystemFailure, testing::ValuesIn(each([](const Entry& e) {
                             return failures(e, true, true);
                         })),
                         failure_name);

// The answer can't be written: to a full disk, or to no standard output at all (where the
// input is closed too, for a program that never reads it).
INSTANTIATE_TEST_SUITE_P(Writing, SystemFailure, testing::ValuesIn(each([](const Entry& e) {
                             return failures(e, false, false);
                         })),
                         failure_name);

// A reader that has gone away ends the program by SIGPIPE, as it does any filter.
class ReaderGone : public testing::TestWithParam<Invocation> {};

TEST_P(ReaderGone, EndsBySigpipe)
{
    const Invocation& run = GetParam();
    const harness::Checks check(run.row.input.at, run_line(run));
    const process::Result result = cases::run(run.entry->name, run.row.input, run.options);
    check.equal(result.signal, SIGPIPE,
                "the signal (exit status " + std::to_string(result.status) + ")");
    check.equal(result.err, std::string(), "standard error");
}

INSTANTIATE_TEST_SUITE_P(Programs, ReaderGone, testing::ValuesIn(each([](const Entry& e) {
                             return std::vector<Invocation>{
                                 {nullptr, answering(e), with_streams(In::Pipe, Out::ReaderGone),
                                  ""}};
                         })),
                         run_name);

} // namespace
