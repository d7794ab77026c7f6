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
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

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
std::vector<std::string> disagreements(const std::string& program, const entries::Model& model,
                                       const std::vector<std::string>& inputs)
{
    process::Options options;
    options.in = process::In::File;
    options.measure_offset = true;
    std::vector<std::string> found;
    for (const std::string& input : inputs) {
        const model::Answer expected = model(input);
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

// Fewer inputs for programs that start slowly: the short inputs one or two symbols shorter,
// fewer random files.
std::size_t random_files()
{
    constexpr std::size_t counts[] = {2000, 700, 150};
    return counts[under_test::sample_cut()];
}

// Each check's inputs are dealt out to this many shards, each a test of its own, so that
// ctest spreads them over the processors it has. Fixed here, so that every build has the same
// tests.
constexpr std::size_t shards = 8;

std::vector<std::string> inputs(const entries::Reader& r, bool random, std::uint64_t seed)
{
    if (!random) {
        return every_input(r.short_inputs->symbols,
                           r.short_inputs->longest - under_test::sample_cut());
    }
    std::mt19937_64 engine(seed);
    std::vector<std::string> made;
    made.reserve(random_files());
    for (std::size_t i = 0; i < random_files(); ++i) {
        made.push_back((*r.random_input)(engine));
    }
    return made;
}

// A reader, and the inputs to hold it to its model: every short input, or random files; of
// those, the shard's, every shards-th from its index.
class Model : public testing::TestWithParam<std::tuple<std::string, bool, std::size_t>> {};

TEST_P(Model, AgreesWithTheProgram)
{
    const std::uint64_t seed = harness::random_seed();
    const auto& [program, random, shard] = GetParam();
    const entries::Reader& r = *reader(entries::of(program));
    const std::vector<std::string> all = inputs(r, random, seed);
    std::vector<std::string> dealt;
    for (std::size_t i = shard; i < all.size(); i += shards) {
        dealt.push_back(all[i]);
    }
    const std::vector<std::string> found = disagreements(program, *r.model, dealt);
    std::string shown;
    for (std::size_t i = 0; i < found.size() && i < 10; ++i) {
        shown += "  " + found[i] + "\n";
    }
    EXPECT_TRUE(found.empty()) << found.size() << " of " << dealt.size() << " inputs disagree"
                               << (random ? harness::replayed_by(seed) : "") << ":\n"
                               << shown;
}

// Named by what the shard holds: EveryShortInput_seqpick_1_of_8.
std::string check_name(const testing::TestParamInfo<Model::ParamType>& info)
{
    const auto& [program, random, shard] = info.param;
    return std::string(random ? "RandomFiles_" : "EveryShortInput_") + program + "_" +
           std::to_string(shard + 1) + "_of_" + std::to_string(shards);
}

INSTANTIATE_TEST_SUITE_P(Programs, Model,
                         testing::Combine(testing::ValuesIn(entries::readers()), testing::Bool(),
                                          testing::Range(std::size_t{0}, shards)),
                         check_name);

} // namespace
