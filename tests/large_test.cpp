// Inputs too large to keep: made on the fly and written through the pipe as they are made.
// Each program must answer exactly, and hold only a buffer's worth of memory throughout.
#include "entry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The peak resident memory allowed: the program and one input buffer, with room to spare.
constexpr long ceiling_kib = 8L * 1024;

using Large = harness::From<harness::Large>;

class Huge : public testing::TestWithParam<Large> {};

TEST_P(Huge, AnswersInConstantMemory)
{
    // GNU time, as the build found it, or its name where it found none.
    REQUIRE_TOOL(*GNU_TIME != 0 ? GNU_TIME : "time", "time");
    const Large& large = GetParam();
    const harness::ReportedAt here(place(large.row));
    harness::Options options;
    options.deadline = std::chrono::minutes(8);
    options.measure_peak = true;
    const harness::Result result = harness::run(large.entry->name, large.row.input, options);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.out, large.row.output);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    RecordProperty("peak_kib", std::to_string(result.peak_kib));
    EXPECT_GT(result.peak_kib, 0);
    EXPECT_LT(result.peak_kib, ceiling_kib) << "peak resident memory, KiB";
}

// Named PROGRAM_WHAT, from the entry's name for the case.
INSTANTIATE_TEST_SUITE_P(Inputs, Huge, testing::ValuesIn(harness::rows(&harness::Reader::large)),
                         [](const testing::TestParamInfo<Large>& info) { return info.param.name; });

} // namespace
