// Each reader against the model in its entry, byte for byte and in where it stopped reading:
// every short input over the small alphabet of its entry, which reaches each of its rules,
// then seeded random files. RESPOSTES_SEED=N replays a random run. Each check is dealt out
// to shards, tests of their own, each running its inputs one at a time.
#include "cases.h"
#include "entry.h"
#include "harness.h"
#include "model.h"
#include "process.h"
#include "under_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Oracle = entries::Model;

// Every concatenation of up to LONGEST symbols.
std::vector<std::string> every_input(const std::vector<std::string>& symbols, int longest)
{
    std::vector<std::string> all{""};
    std::size_t from = 0;
    for (int length = 1; length <= longest; ++length) {
        const std::size_t to = all.size();
        for (std::size_t i = from; i < to; ++i) {
            for (const std::string& symbol : symbols) {
                all.push_back(all[i] + symbol);
            }
        }
        from = to;
    }
    return all;
}

// Runs PROGRAM on every input, each from a file, and describes each disagreement with the
// model, in the answer or in the offset the program left in the file. (The tables run every
// rule on a pipe.)
std::vector<std::string> disagreements(const std::string& program, const Oracle& oracle,
                                       const std::vector<std::string>& inputs)
{
    process::Options options;
    options.in = process::In::File;
    options.measure_offset = true;
    std::vector<std::string> found;
    for (const std::string& input : inputs) {
        const model::Answer expected = oracle(input);
        // Started directly, not through the shell line that a disagreement prints: a line
        // costs a shell and a printf for each of thousands of inputs, three times the time.
        // The line is the tables' own, which they run, and Lines/Replay proves its bytes.
        const process::Result got = cases::run(program, input, options);
        const bool offset_ok = got.input_offset == static_cast<long long>(expected.used);
        if (got.out == expected.output && got.status == 0 && got.err.empty() && offset_ok &&
            !got.timed_out) {
            continue;
        }
        std::ostringstream what;
        what << cases::replay(program, input, options) << "\n    expected "
             << testing::PrintToString(expected.output) << ", got "
             << testing::PrintToString(got.out) << " status " << got.status << " stderr "
             << testing::PrintToString(got.err) << "; offset expected " << expected.used << ", got "
             << got.input_offset;
        found.push_back(what.str());
    }
    return found;
}

void expect_none(const std::vector<std::string>& found, std::size_t inputs,
                 const std::string& note = "")
{
    std::string shown;
    for (std::size_t i = 0; i < found.size() && i < 10; ++i) {
        shown += "  " + found[i] + "\n";
    }
    EXPECT_TRUE(found.empty()) << found.size() << " of " << inputs << " inputs disagree" << note
                               << ":\n"
                               << shown;
}

// Fewer inputs for programs that start slowly: the short inputs one or two symbols shorter,
// fewer random files.
int shorter_by()
{
    switch (under_test::sample()) {
    case under_test::Sample::Full: return 0;
    case under_test::Sample::Reduced: return 1;
    case under_test::Sample::Small: return 2;
    }
    return 0;
}

std::size_t random_files()
{
    constexpr std::size_t counts[] = {2000, 700, 150};
    return counts[shorter_by()];
}

// Each check's inputs are dealt out to this many shards, each a test of its own, so that
// ctest spreads them over the processors it has. Fixed here, so that every build has the same
// tests.
constexpr std::size_t shards = 8;

// A reader, its model, and the inputs to hold it to: every short input, or random files; of
// those, the shard's, every shards-th from its index.
struct Check {
    std::string name;
    const entries::Entry* entry = nullptr;
    bool random = false;
    std::size_t shard = 0;
};

void PrintTo(const Check& check, std::ostream* os) { *os << check.name; }

std::vector<Check> checks()
{
    std::vector<Check> all;
    for (const std::string& program : under_test::programs()) {
        const entries::Entry* entry = &entries::of(program);
        const entries::Reader* r = reader(*entry);
        if (r == nullptr) {
            continue;
        }
        for (const bool random : {false, true}) {
            for (std::size_t shard = 0; shard < shards; ++shard) {
                all.push_back({std::string(random ? "RandomFiles_" : "EveryShortInput_") +
                                   entry->name + "_" + std::to_string(shard + 1) + "_of_" +
                                   std::to_string(shards),
                               entry, random, shard});
            }
        }
    }
    return all;
}

std::vector<std::string> inputs(const entries::Reader& r, bool random, std::uint64_t seed)
{
    if (!random) {
        return every_input(r.short_inputs->symbols, r.short_inputs->longest - shorter_by());
    }
    std::mt19937_64 engine(seed);
    std::vector<std::string> made;
    made.reserve(random_files());
    for (std::size_t i = 0; i < random_files(); ++i) {
        made.push_back((*r.random_input)(engine));
    }
    return made;
}

class Model : public testing::TestWithParam<Check> {};

TEST_P(Model, AgreesWithTheProgram)
{
    const std::uint64_t seed = harness::random_seed();
    const Check& check = GetParam();
    const entries::Reader& r = *reader(*check.entry);
    const std::vector<std::string> all = inputs(r, check.random, seed);
    std::vector<std::string> dealt;
    for (std::size_t i = check.shard; i < all.size(); i += shards) {
        dealt.push_back(all[i]);
    }
    expect_none(disagreements(check.entry->name, *r.model, dealt), dealt.size(),
                check.random ? harness::replayed_by(seed) : "");
}

INSTANTIATE_TEST_SUITE_P(Programs, Model, testing::ValuesIn(checks()),
                         [](const testing::TestParamInfo<Check>& info) { return info.param.name; });

} // namespace
