// What the inputs that bench/run makes of NAME/bench.json do on the programs under test, on a
// pipe that stays open: the early-stop input makes a reader give its answer at once; and a
// reader's input gives no answer before its last piece arrives, and the answer once it has.
// So that the throughput runs read the whole input, and the early-stop runs hardly any. The
// answer is the one the reader's model gives for that input.
#include "cases.h"
#include "entry.h"
#include "locales.h"
#include "process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// What the tree's bench/run writes with ARGUMENTS, NAME's input among them. Its deadline,
// twice over and a run's besides, stays within the test's TIMEOUT.
process::Result made(const std::string& arguments)
{
    return cases::run_script(cases::shell_quoted(SOURCE_DIR "/bench/run") + " " + arguments, 15s);
}

// What ENTRY's model answers to INPUT.
std::string model_answer(const entries::Entry& entry, const std::string& input)
{
    return (*reader(entry)->model)(input).output;
}

// The readers that bench/run has an early-stop input for (EARLY_STOPPING, which the build
// asks bench/run): a program to which early stop does not apply has no test of it.
std::vector<std::string> early_stops()
{
    std::vector<std::string> all = entries::readers();
    const std::string listed = " " + std::string(EARLY_STOPPING) + " ";
    std::erase_if(all, [&listed](const std::string& p) {
        return listed.find(" " + p + " ") == std::string::npos;
    });
    return all;
}

class EarlyStopTest : public testing::TestWithParam<std::string> {};

TEST_P(EarlyStopTest, AnswersWithoutMoreInput)
{
    const entries::Entry& entry = entries::of(GetParam());
    const process::Result decider = made("--early-stop " + entry.name);
    ASSERT_EQ(decider.status, 0) << "bench/run --early-stop " << entry.name << ":\n" << decider.err;
    const process::Options options = process::left_open(10s);
    const process::Result result = cases::run(entry.name, decider.out, options);
    const std::string line = "bench/run --early-stop " + entry.name + "'s input:\n  " +
                             cases::replay(entry.name, decider.out, options);
    EXPECT_FALSE(result.timed_out) << line << "\nleaves the program waiting for more input";
    EXPECT_EQ(result.out, model_answer(entry, decider.out)) << line;
    EXPECT_EQ(result.status, 0) << line << "\nsignal " << result.signal;
    EXPECT_EQ(result.err, "") << line;
}

// The shell line that feeds COMMAND with BEFORE, then, SECONDS later, LAST, holding its input
// open until it has gone. Just before LAST it writes the line MARK on the same output as the
// program, so that an answer given too early comes before it. The program's exit is the
// line's.
std::string fed_in_two(const std::string& command, const std::string& before,
                       const std::string& last, int seconds, const std::string& mark)
{
    return "{ { " + cases::shell_bytes(before) + "; sleep " + std::to_string(seconds) + "; echo " +
           cases::shell_quoted(mark) + " >&3; " + cases::shell_bytes(last) +
           "; until [ -e gone ]; do sleep 0.1; done; } | { " + command +
           "; status=$?; : > gone; exit $status; }; } 3>&1";
}

class LastTest : public testing::TestWithParam<std::string> {};

// One run: the input without its last piece, a second with no answer, then the last
// piece, and the answer within the deadline.
TEST_P(LastTest, DecidesTheAnswer)
{
    const entries::Entry& entry = entries::of(GetParam());
    const std::string asked = "--input " + entry.name + " --lines 3";
    const process::Result without_last = made(asked + " --no-last");
    ASSERT_EQ(without_last.status, 0) << without_last.err;
    const process::Result whole = made(asked);
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_EQ(whole.out.rfind(without_last.out, 0), 0U)
        << "bench/run --input " << entry.name
        << ": the input without last does not begin the whole";
    const std::string mark = "(last written)";
    const std::string line = fed_in_two(cases::shell_command(entry.name), without_last.out,
                                        whole.out.substr(without_last.out.size()), 1, mark);
    const process::TempDir dir;
    process::Options options;
    options.deadline = 12s;
    const process::Result result = process::launch({"/bin/sh", "-c", line}, cases::environment(),
                                                   {}, options, dir.path.c_str());
    const std::string said =
        "bench/run --input " + entry.name + " --lines 3, the last piece a second after the rest: ";
    EXPECT_FALSE(result.timed_out) << said << "no answer within the deadline\n  " << line;
    EXPECT_EQ(result.out, mark + "\n" + model_answer(entry, whole.out))
        << said << "expected the mark, then the answer\n  " << line;
    EXPECT_EQ(result.status, 0) << line << "\nsignal " << result.signal;
    EXPECT_EQ(result.err, "") << line;
}

std::string named(const testing::TestParamInfo<std::string>& info) { return info.param; }

} // namespace

INSTANTIATE_TEST_SUITE_P(Programs, EarlyStopTest, testing::ValuesIn(early_stops()), named);
INSTANTIATE_TEST_SUITE_P(Programs, LastTest, testing::ValuesIn(entries::readers()), named);
