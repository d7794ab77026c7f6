// Inputs too large to keep: made on the fly and written through the pipe as they are made.
// Each program must answer exactly, and hold only a buffer's worth of memory throughout.
#include "harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using harness::Piece;
using namespace std::string_literals;

// The peak resident memory allowed: the program and one input buffer, with room to spare.
constexpr long ceiling_kib = 8L * 1024;

struct Large {
    std::string name; // for the test's name
    std::string program;
    std::vector<Piece> input;
    std::string output;
};

void PrintTo(const Large& large, std::ostream* os) { *os << large.name; }

class Huge : public testing::TestWithParam<Large> {};

TEST_P(Huge, AnswersInConstantMemory)
{
    REQUIRE_TOOL(GNU_TIME, "time");
    const Large& large = GetParam();
    harness::Options options;
    options.deadline = std::chrono::minutes(8);
    options.measure_peak = true;
    const harness::Result result = harness::run(large.program, large.input, options);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.out, large.output);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    RecordProperty("peak_kib", std::to_string(result.peak_kib));
    EXPECT_GT(result.peak_kib, 0);
    EXPECT_LT(result.peak_kib, ceiling_kib) << "peak resident memory, KiB";
}

const std::string mib_of_a(1 << 20, 'a');
const std::string mib_of_7(1 << 20, '7');
const std::string mib_of_nul(1 << 20, '\0');

// A MiB of the six whitespace bytes, in turn.
std::string mib_of_whitespace()
{
    std::string s(1 << 20, ' ');
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = " \t\n\v\f\r"[i % 6];
    }
    return s;
}

// A MiB in which every other byte is NUL and the others are the letter a.
std::string mib_of_nul_a()
{
    std::string s(1 << 20, '\0');
    for (std::size_t i = 1; i < s.size(); i += 2) {
        s[i] = 'a';
    }
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Huge,
    testing::Values(
        // 2^31 + 5 letters a: past the 32-bit range, the count must still be exact.
        Large{"lettercount_2147483653_a",
              "lettercount",
              {{mib_of_a, 2048}, {"aaaaa.", 1}},
              "2147483653\n"},
        Large{"seqpick_100MiB_digit_token", "seqpick", {{mib_of_7, 100}, {" 1 -1", 1}}, ""},
        Large{"seqpick_100MiB_digit_element", "seqpick", {{"1 ", 1}, {mib_of_7, 100}}, ""},
        Large{"seqpick_5000000th_of_5000000",
              "seqpick",
              {{"5000000\n", 1}, {"-2147483648\n", 4999999}, {"2147483647\n", 1}},
              "A la posicio 5000000 hi ha un 2147483647.\n"},
        Large{"seqpick_100MiB_whitespace", "seqpick", {{mib_of_whitespace(), 100}}, ""},
        Large{"letterfind_100MiB_whitespace", "letterfind", {{mib_of_whitespace(), 100}}, "no\n"},
        Large{"lettercount_100MiB_whitespace", "lettercount", {{mib_of_whitespace(), 100}}, "0\n"},
        Large{"letterfind_100MiB_nul_then_a", "letterfind", {{mib_of_nul, 100}, {"a", 1}}, "si\n"},
        Large{"lettercount_100MiB_nul_and_a",
              "lettercount",
              {{mib_of_nul_a(), 100}, {".", 1}},
              "52428800\n"},
        Large{"seqpick_100MiB_after_nul", "seqpick", {{"1 \0"s, 1}, {mib_of_7, 100}}, ""}));

} // namespace
