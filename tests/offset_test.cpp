// A reader that stops before the end of a seekable input leaves its offset just past the
// last byte it used, so that the next command reads on from there. Piped input is unchanged.
#include "harness.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using harness::In;
using harness::with_streams;

struct Stop {
    std::string program;
    std::string input;
    std::string output;
    long long offset = 0; // where the file's offset must be left
};

// The file as standard input, its offset read once the program is gone.
harness::Options measured()
{
    harness::Options options = with_streams(In::File);
    options.measure_offset = true;
    return options;
}

void PrintTo(const Stop& stop, std::ostream* os)
{
    *os << harness::replay(stop.program, stop.input, measured());
}

class FileOffset : public testing::TestWithParam<Stop> {};

TEST_P(FileOffset, IsJustPastTheLastByteUsed)
{
    const Stop& stop = GetParam();
    const harness::Result result = harness::run(stop.program, stop.input, measured());
    EXPECT_EQ(result.out, stop.output);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.input_offset, stop.offset);
}

const std::string many_x(100000, 'x');

INSTANTIATE_TEST_SUITE_P(
    Programs, FileOffset,
    testing::Values(
        Stop{"lettercount", "banana. casa. pa.", "3\n", 7}, Stop{"lettercount", "a a", "2\n", 3},
        Stop{"lettercount", "", "0\n", 0}, Stop{"lettercount", "a." + many_x, "1\n", 2},
        Stop{"lettercount", many_x + "a." + many_x, "1\n", 100002},
        Stop{"letterfind", "xxa yy", "si\n", 3}, Stop{"letterfind", " . a", "no\n", 2},
        Stop{"letterfind", "bcd", "no\n", 3}, Stop{"letterfind", "  \n", "no\n", 3},
        Stop{"seqpick", "2 5 7 8 -1", "A la posicio 2 hi ha un 7.\n", 5},
        Stop{"seqpick", "2 6 -1 9", "", 6}, Stop{"seqpick", "2 5 x 7", "", 4}, // the x stays unread
        Stop{"seqpick", "1 +-1", "", 3},           // the sign is taken, the - stays unread
        Stop{"seqpick", "1 2147483648 5", "", 12}, // the digits out of range are all taken
        Stop{"seqpick", "3 1 2", "", 5}, Stop{"seqpick", "1 " + many_x, "", 2},
        Stop{"greet", "banana.", "hola\n", 0}));

// The same, as a shell user writes it.
struct Script {
    std::string script;
    std::string input;
    In in = In::Pipe;
    std::string output;
};

void PrintTo(const Script& s, std::ostream* os)
{
    *os << harness::replay(s.script, s.input, with_streams(s.in));
}

class ReadOn : public testing::TestWithParam<Script> {};

TEST_P(ReadOn, FromWhereTheLastStopped)
{
    const Script& s = GetParam();
    const harness::Result result = harness::run_case(s.script, s.input, with_streams(s.in));
    EXPECT_EQ(result.out, s.output);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ReadOn,
    testing::Values(Script{"{ lettercount; lettercount; lettercount; }", "banana. casa. pa.",
                           In::File, "3\n2\n1\n"},
                    Script{"{ seqpick; cat; }", "2 5 7 then the rest\n", In::File,
                           "A la posicio 2 hi ha un 7.\n then the rest\n"},
                    Script{"{ letterfind; letterfind; letterfind; }", "xa.b a.", In::File,
                           "si\nno\nsi\n"},
                    // A pipe can't be sought: the first reader takes the whole block it read.
                    Script{"{ lettercount; lettercount; }", "banana. casa.", In::Pipe, "3\n0\n"},
                    Script{"{ seqpick; cat; }", "2 5 7 then the rest\n", In::Pipe,
                           "A la posicio 2 hi ha un 7.\n"}));

} // namespace
