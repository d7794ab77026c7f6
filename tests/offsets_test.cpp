// A reader that stops before the end of a seekable input leaves its offset just past the
// last byte it used, so that the next command reads on from there; a program that never
// reads leaves it where it was. Piped input is unchanged.
#include "cases.h"
#include "checks.h"
#include "entry.h"
#include "harness.h"
#include "process.h"

#include <gtest/gtest.h>

#include <csignal> // IWYU pragma: keep (SIGPIPE, which clang-tidy 21 takes from signal.h)
#include <string>
#include <vector>

namespace {

using entries::Stop;
using process::In;
using process::with_streams;

// The file as standard input, its offset read once the program is gone.
process::Options measured()
{
    process::Options options = with_streams(In::File);
    options.measure_offset = true;
    return options;
}

using Offset = entries::From<Stop>;

// The entries' rows, and for a program that never reads, its table's first rows at 0, named
// after the program alone.
std::vector<Offset> offsets()
{
    std::vector<Offset> all = entries::rows(&entries::Reader::offsets);
    const std::vector<Offset> never =
        entries::each<Stop>([](const entries::Entry& entry, const auto& add) {
            if (reader(entry) == nullptr) {
                const harness::Case& row = answering(entry);
                const Stop stop{row.input + "banana. 3 10 -1", row.output, 0};
                add(stop, "", stop.input);
            }
        });
    all.insert(all.end(), never.begin(), never.end());
    return all;
}

class FileOffset : public testing::TestWithParam<Offset> {};

TEST_P(FileOffset, IsJustPastTheLastByteUsed)
{
    const Offset& stop = GetParam();
    const harness::Checks check(place(stop.row),
                                cases::replay(stop.entry->name, stop.row.input, measured()));
    const process::Result result = cases::run(stop.entry->name, stop.row.input, measured());
    check.equal(result.out, stop.row.output, "standard output");
    check.equal(result.status, 0, "exit status");
    check.equal(result.err, std::string(), "standard error");
    check.equal(result.input_offset, stop.row.offset, "the offset left on the file");
}

// The offset is left before the answer is written: where the write kills the program (the
// reader of standard output has gone), it is already where it belongs. (Through the C
// library's stdin, the offset is set by fflush(3), which exit(3) would also do: only a
// program that never exits tells the two apart.)
TEST_P(FileOffset, IsLeftBeforeTheAnswer)
{
    const Offset& stop = GetParam();
    process::Options options = measured();
    options.out = process::Out::ReaderGone;
    const harness::Checks check(place(stop.row),
                                cases::replay(stop.entry->name, stop.row.input, options));
    const process::Result result = cases::run(stop.entry->name, stop.row.input, options);
    check.equal(result.signal, stop.row.output.empty() ? 0 : SIGPIPE, "the signal");
    check.equal(result.input_offset, stop.row.offset, "the offset left on the file");
}

INSTANTIATE_TEST_SUITE_P(Programs, FileOffset, testing::ValuesIn(offsets()), entries::by_name);

// The same, as a shell user writes it.
class ReadOn : public testing::TestWithParam<entries::From<entries::Script>> {};

// The script's input, at the script's row.
TEST_P(ReadOn, FromWhereTheLastStopped)
{
    const entries::Script& s = GetParam().row;
    const harness::Text input(s.input, s.script.at.file, s.script.at.line);
    harness::expect_answer(s.script, {input, s.output}, with_streams(s.in));
}

INSTANTIATE_TEST_SUITE_P(Scripts, ReadOn,
                         testing::ValuesIn(entries::rows(&entries::Reader::read_on)),
                         entries::by_name);

} // namespace
