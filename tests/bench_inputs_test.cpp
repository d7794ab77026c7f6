// What the inputs that bench/run makes of NAME/bench.json do on the programs under test, on a
// pipe that stays open: the early-stop input makes a reader answer at once; and a reader's
// input gives no answer before its last piece arrives, and one once it has. So that the
// throughput runs read the whole input, and the early-stop runs hardly any.
#include "cases.h"
#include "entry.h"
#include "process.h"
#include "under_test.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// bench/run's exit status where a program has no input of the kind asked for.
constexpr int no_such_input = 3;

// What the tree's bench/run writes with ARGUMENTS, NAME's input among them.
process::Result made(const std::string& arguments)
{
    return cases::run_script(cases::shell_quoted(std::string(SOURCE_DIR) + "/bench/run") + " " +
                             arguments);
}

// Input on a pipe that stays open until the program is gone, which is killed at DEADLINE.
process::Options left_open(std::chrono::milliseconds deadline)
{
    process::Options options = process::with_streams(process::In::PipeLeftOpen);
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
    std::vector<std::string> names = under_test::programs();
    std::erase_if(names,
                  [](const std::string& name) { return reader(entries::of(name)) == nullptr; });
    return names;
}

class EarlyStopTest : public testing::TestWithParam<std::string> {};

TEST_P(EarlyStopTest, AnswersWithoutMoreInput)
{
    const process::Result decider = made("--early-stop " + cases::shell_quoted(GetParam()));
    if (decider.status == no_such_input) {
        GTEST_SKIP() << decider.err;
    }
    ASSERT_EQ(decider.status, 0) << decider.err;
    const process::Result result = cases::run(GetParam(), decider.out, left_open(10s));
    const std::string said =
        "bench/run --early-stop " + GetParam() + ", " + testing::PrintToString(decider.out) + ",";
    EXPECT_FALSE(result.timed_out) << said << " leaves the program waiting for more input";
    EXPECT_TRUE(is_answer_line(result.out))
        << said << " gives no answer line: " << testing::PrintToString(result.out);
    EXPECT_EQ(result.status, 0);
}

class LastTest : public testing::TestWithParam<std::string> {};

TEST_P(LastTest, DecidesTheAnswer)
{
    const std::string asked = "--input " + cases::shell_quoted(GetParam()) + " --lines 3";
    const process::Result without_last = made(asked + " --no-last");
    ASSERT_EQ(without_last.status, 0) << without_last.err;
    const process::Result whole = made(asked);
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::string said = "bench/run --input " + GetParam() + " --lines 3";
    const process::Result before = cases::run(GetParam(), without_last.out, left_open(2s));
    EXPECT_TRUE(before.timed_out && before.out.empty())
        << said << " --no-last does not leave the program waiting for last: it printed "
        << testing::PrintToString(before.out) << (before.timed_out ? "" : " and ended");
    const process::Result after = cases::run(GetParam(), whole.out, left_open(10s));
    EXPECT_FALSE(after.timed_out) << said << " leaves the program waiting";
    EXPECT_TRUE(is_answer_line(after.out))
        << said << " gives no answer line: " << testing::PrintToString(after.out);
    EXPECT_EQ(after.status, 0);
}

std::string named(const testing::TestParamInfo<std::string>& info) { return info.param; }

} // namespace

INSTANTIATE_TEST_SUITE_P(Programs, EarlyStopTest, testing::ValuesIn(readers()), named);
INSTANTIATE_TEST_SUITE_P(Programs, LastTest, testing::ValuesIn(readers()), named);
