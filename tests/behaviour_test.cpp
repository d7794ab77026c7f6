// What the programs share, each with the rows of its entry: the table's answers, arguments
// ignored, the answer as soon as it is known, and only a failure of the system to read or
// write reported.
#include "cases.h"
#include "checks.h"
#include "entry.h"
#include "harness.h"
#include "process.h"

#include <gtest/gtest.h>

#include <csignal> // IWYU pragma: keep (SIGPIPE, which clang-tidy 21 takes from signal.h)
#include <cstring>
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

// A row, run with these streams and arguments.
struct Run : Case {
    Options options;
};

using Invocation = entries::From<Run>;

// The runs that MAKE gives for each entry, as {what sets the run apart from its row, the run},
// named PROGRAM_WHAT_INPUT (harness::part).
template <class Make>
std::vector<Invocation> each(Make make)
{
    return entries::each<Run>([&make](const Entry& entry, const auto& add) {
        for (const auto& [what, run] : make(entry)) {
            add(run, harness::part(what, run.input), what + '\0' + run.input);
        }
    });
}

using Runs = std::vector<std::pair<std::string, Run>>;

// The rows of a piece of the entry, each with OPTIONS.
Runs with(const entries::Rows<Case>& rows, const Options& options)
{
    Runs runs;
    for (const Case& row : *rows) {
        runs.push_back({"", {row, options}});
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
    harness::expect_answer(GetParam().entry->name, GetParam().row, GetParam().row.options);
}

INSTANTIATE_TEST_SUITE_P(Table, Ordinary,
                         testing::ValuesIn(each([](const Entry& e) { return with(e.table, {}); })),
                         entries::by_name);

// Arguments that look like options, like input, or like nothing are all ignored.
Runs arguments_ignored(const Entry& entry)
{
    const std::vector<std::string> odd = {"-h", "--version", "1", "5", "-1", "--", "a.", ""};
    Runs runs = {{"help", {answering(entry), with_args({"--help"})}},
                 {"odd_args", {answering(entry), with_args(odd)}}};
    for (const Case& row : silent(entry)) {
        runs.push_back({"odd_args", {row, with_args(odd)}});
        break;
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(ArgumentsIgnored, Ordinary, testing::ValuesIn(each(arguments_ignored)),
                         entries::by_name);

// A program that never reads answers on a terminal where nothing is typed, too.
Runs input_left_open(const Entry& entry)
{
    Runs runs = with(entry.input_left_open, process::left_open(left_open_for));
    if (reader(entry) == nullptr) {
        runs.push_back(
            {"terminal",
             {{"", answering(entry).output}, process::left_open(left_open_for, In::Terminal)}});
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(InputLeftOpen, Ordinary, testing::ValuesIn(each(input_left_open)),
                         entries::by_name);

// A program with nothing to say writes nothing that could fail; one that never reads has no
// reading that could fail.
Runs nothing_to_fail(const Entry& entry)
{
    Runs runs;
    for (const harness::SystemError& error : harness::system_errors()) {
        if (error.reading && reader(entry) == nullptr) {
            const Case row{"", answering(entry).output};
            runs.push_back({error.name, {row, with_streams(error.in, error.out)}});
        }
        if (!error.reading && reader(entry) != nullptr) {
            for (const Case& row : silent(entry)) {
                runs.push_back({error.name, {row, with_streams(error.in, error.out)}});
                if (error.out == Out::Closed) {
                    break;
                }
            }
        }
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(NothingToFail, Ordinary, testing::ValuesIn(each(nothing_to_fail)),
                         entries::by_name);

// The answer, decided before the terminal fails, stands.
Runs decided_before_the_error(const Entry& entry)
{
    const entries::Reader* r = reader(entry);
    return r == nullptr ? Runs{} : with(r->decided_then_error, with_streams(In::TerminalEio));
}

INSTANTIATE_TEST_SUITE_P(DecidedBeforeTheError, Ordinary,
                         testing::ValuesIn(each(decided_before_the_error)), entries::by_name);

// A read or write that the system refuses: one line on standard error, in one write(2),
// naming the program, what failed and the system's reason; exit status 1, and no answer.
using Failure = entries::From<entries::Met>;

class SystemFailure : public testing::TestWithParam<Failure> {};

TEST_P(SystemFailure, IsReported)
{
    const entries::Met& f = GetParam().row;
    harness::expect_failure(GetParam().entry->name, f.error, f.input, f.options,
                            std::strerror(f.error.error));
}

// The failures of the programs to read, or to write; those part-way through the input, or
// the others.
std::vector<Failure> failures(bool reading, bool part_way)
{
    std::vector<Failure> chosen;
    for (const Failure& f : entries::failures()) {
        if (f.row.error.reading == reading && (f.row.error.in == In::TerminalEio) == part_way) {
            chosen.push_back(f);
        }
    }
    return chosen;
}

INSTANTIATE_TEST_SUITE_P(Reading, SystemFailure, testing::ValuesIn(failures(true, false)),
                         entries::by_name);

// The error comes part-way, after some bytes, before the answer is known.
INSTANTIATE_TEST_SUITE_P(ReadingPartWay, SystemFailure, testing::ValuesIn(failures(true, true)),
                         entries::by_name);

// The answer can't be written: to a full disk, or to no standard output at all (where the
// input is closed too, for a program that never reads it).
INSTANTIATE_TEST_SUITE_P(Writing, SystemFailure, testing::ValuesIn(failures(false, false)),
                         entries::by_name);

// A reader that has gone away ends the program by SIGPIPE, as it does any filter.
class ReaderGone : public testing::TestWithParam<Invocation> {};

TEST_P(ReaderGone, EndsBySigpipe)
{
    const Invocation& run = GetParam();
    const harness::Checks check(run.row.input.at,
                                cases::replay(run.entry->name, run.row.input, run.row.options));
    const process::Result result = cases::run(run.entry->name, run.row.input, run.row.options);
    check.equal(result.signal, SIGPIPE,
                "the signal (exit status " + std::to_string(result.status) + ")");
    check.equal(result.err, std::string(), "standard error");
}

// The first answer's input, to a reader of standard output that has gone.
Runs reader_gone(const Entry& e)
{
    return Runs{{"", {answering(e), with_streams(In::Pipe, Out::ReaderGone)}}};
}

INSTANTIATE_TEST_SUITE_P(Programs, ReaderGone, testing::ValuesIn(each(reader_gone)),
                         entries::by_name);

} // namespace
