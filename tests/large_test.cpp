// Inputs too large to keep: made on the fly and written through the pipe as they are made.
// Each program must answer exactly, and hold only a buffer's worth of memory throughout.
#include "cases.h"
#include "checks.h"
#include "entry.h"
#include "process.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The peak resident memory allowed: the program and one input buffer, with room to spare.
constexpr long ceiling_kib = 8L * 1024;

using Large = entries::From<entries::Large>;

class Huge : public testing::TestWithParam<Large> {};

TEST_P(Huge, AnswersInConstantMemory)
{
    const Large& large = GetParam();
    process::Options options;
    options.deadline = std::chrono::minutes(8);
    options.measure_peak = true;
    const harness::Checks check(place(large.row), large.entry->name + " on " +
                                                      std::string(large.row.name) +
                                                      ", made on the fly");
    const process::Result result = cases::run(large.entry->name, large.row.input, options);
    check.that(!result.timed_out, "the program did not end");
    check.equal(result.out, large.row.output, "standard output");
    check.equal(result.status, 0, "exit status");
    check.equal(result.err, std::string(), "standard error");
    RecordProperty("peak_kib", std::to_string(result.peak_kib));
    check.that(result.peak_kib > 0, "a peak measured");
    check.that(result.peak_kib < ceiling_kib, "a peak resident memory below " +
                                                  std::to_string(ceiling_kib) + " KiB, not " +
                                                  std::to_string(result.peak_kib));
}

// Named PROGRAM_WHAT, from the entry's name for the case.
INSTANTIATE_TEST_SUITE_P(Inputs, Huge, testing::ValuesIn(entries::rows(&entries::Reader::large)),
                         entries::by_name);

} // namespace
