// Inputs too large to keep: made on the fly and written through the pipe as they are made.
#include "harness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using harness::Piece;

// 2147483653 letters a, then a period: a count past the 32-bit range must still be exact.
TEST(Large, LettercountPastThirtyTwoBits)
{
    const std::string block(1 << 16, 'a');
    harness::Options options;
    options.deadline = std::chrono::minutes(8);
    const harness::Result result =
        harness::run("lettercount", {Piece{block, 32768}, Piece{"aaaaa.", 1}}, options);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.out, "2147483653\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
}

} // namespace
