// How bench/run times each program of the list, NAME/bench.json, which bench/run alone reads:
// each file is in the form that bench/run reads (as its --check says), and says what the
// program's entry says, that the program reads its input or never does (Tree/); and what the
// inputs that bench/run makes of it do on the programs under test (Programs/), on a pipe that
// stays open: the early-stop input makes a reader answer at once; and a reader's input gives
// no answer before its last piece arrives, and one once it has. So that the throughput runs
// read the whole input, and the early-stop runs hardly any.
#include "cases.h"
#include "entry.h"
#include "process.h"
#include "under_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// bench/run's exit status where a program has no input of the kind asked for.
constexpr int no_such_input = 3;

// The shell line that runs the bench/run of the tree at ROOT with ARGUMENTS.
std::string bench_run(const std::string& root, const std::string& arguments)
{
    return harness::shell_quoted(root + "/bench/run") + " " + arguments;
}

// Whether PROGRAM's entry says it reads its input.
bool reads(const std::string& program)
{
    const auto& all = harness::entries();
    return std::any_of(all.begin(), all.end(), [&](const harness::Entry* entry) {
        return entry->name == program && harness::reader(*entry) != nullptr;
    });
}

class FormTest : public testing::TestWithParam<std::string> {};

TEST_P(FormTest, IsWhatBenchRunReads)
{
    const std::string name = harness::shell_quoted(GetParam());
    const harness::Result check = harness::run_script(bench_run(SOURCE_DIR, "--check " + name));
    ASSERT_TRUE(check.status == 0 && check.err.empty())
        << "bench/run --check " << GetParam() << " exits " << check.status << ":\n"
        << check.err;
    const harness::Result input =
        harness::run_script(bench_run(SOURCE_DIR, "--input " + name) + " >/dev/null");
    ASSERT_TRUE(input.status == 0 || input.status == no_such_input) << input.err;
    EXPECT_EQ(input.status == 0, reads(GetParam()))
        << GetParam() << "/bench.json"
        << (input.status == 0 ? " times a reader" : " says never_reads")
        << ", but the program's entry says otherwise";
}

// What the tree's bench/run writes with ARGUMENTS, NAME's input among them.
harness::Result made(const std::string& arguments)
{
    return harness::run_script(bench_run(SOURCE_DIR, arguments));
}

// Input on a pipe that stays open until the program is gone, which is killed at DEADLINE.
harness::Options left_open(std::chrono::milliseconds deadline)
{
    harness::Options options = harness::with_streams(harness::In::PipeLeftOpen);
    options.deadline = deadline;
    return options;
}

bool is_answer_line(const std::string& out)
{
    return out.size() > 1 && out.find('\n') == out.size() - 1;
}

// The programs that read their input, whose inputs the tests below run.
std::vector<std::string> readers()
{
    std::vector<std::string> names = harness::programs();
    std::erase_if(names, [](const std::string& name) { return !reads(name); });
    return names;
}

class EarlyStopTest : public testing::TestWithParam<std::string> {};

TEST_P(EarlyStopTest, AnswersWithoutMoreInput)
{
    const std::string asked = "--early-stop " + harness::shell_quoted(GetParam());
    const harness::Result decider = made(asked);
    if (decider.status == no_such_input) {
        GTEST_SKIP() << decider.err;
    }
    ASSERT_EQ(decider.status, 0) << decider.err;
    const harness::Result result = harness::run(GetParam(), decider.out, left_open(10s));
    const std::string said =
        "bench/run " + asked + ", " + testing::PrintToString(decider.out) + ",";
    EXPECT_FALSE(result.timed_out) << said << " leaves the program waiting for more input";
    EXPECT_TRUE(is_answer_line(result.out))
        << said << " gives no answer line: " << testing::PrintToString(result.out);
    EXPECT_EQ(result.status, 0);
}

class LastTest : public testing::TestWithParam<std::string> {};

TEST_P(LastTest, DecidesTheAnswer)
{
    const std::string asked = "--input " + harness::shell_quoted(GetParam()) + " --lines 3";
    const harness::Result without_last = made(asked + " --no-last");
    ASSERT_EQ(without_last.status, 0) << without_last.err;
    const harness::Result whole = made(asked);
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::string said = "bench/run " + asked;
    const harness::Result before = harness::run(GetParam(), without_last.out, left_open(2s));
    EXPECT_TRUE(before.timed_out && before.out.empty())
        << said << " --no-last does not leave the program waiting for last: it printed "
        << testing::PrintToString(before.out) << (before.timed_out ? "" : " and ended");
    const harness::Result after = harness::run(GetParam(), whole.out, left_open(10s));
    EXPECT_FALSE(after.timed_out) << said << " leaves the program waiting";
    EXPECT_TRUE(is_answer_line(after.out))
        << said << " gives no answer line: " << testing::PrintToString(after.out);
    EXPECT_EQ(after.status, 0);
}

std::string named(const testing::TestParamInfo<std::string>& info) { return info.param; }

} // namespace

INSTANTIATE_TEST_SUITE_P(Tree, FormTest, testing::ValuesIn(harness::programs()), named);
INSTANTIATE_TEST_SUITE_P(Programs, EarlyStopTest, testing::ValuesIn(readers()), named);
INSTANTIATE_TEST_SUITE_P(Programs, LastTest, testing::ValuesIn(readers()), named);
