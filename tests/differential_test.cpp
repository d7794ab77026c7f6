// The programs against the model in model.cpp, byte for byte: every short input over small
// alphabets that reach each token rule, then seeded random inputs over all byte values.
// RESPOSTES_SEED=N replays a random run.
#include "harness.h"
#include "model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <ostream>
#include <random>
#include <sched.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Oracle = std::function<model::Answer(const std::string&)>;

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

// The processors this process may run on (its affinity mask), which can be fewer than the
// machine has: a pool sized to the machine would crowd them.
int processors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    return ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
}

// Runs PROGRAM on every input, several at a time, and describes each disagreement with the
// model. With a file as standard input, the offset left behind is compared too.
std::vector<std::string> disagreements(const std::string& program, const Oracle& oracle,
                                       const std::vector<std::string>& inputs, harness::In in)
{
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::vector<std::string> found;
    const auto work = [&] {
        harness::Options options;
        options.in = in;
        options.measure_offset = in == harness::In::File;
        for (std::size_t i = next++; i < inputs.size(); i = next++) {
            const model::Answer expected = oracle(inputs[i]);
            // Started directly, not through the shell line that a disagreement prints: a line
            // costs a shell and a printf for each of thousands of inputs, three times the time.
            // The line is the tables' own, which they run, and Lines/Replay proves its bytes.
            const harness::Result got = harness::run(program, inputs[i], options);
            const bool offset_ok = in != harness::In::File ||
                                   got.input_offset == static_cast<long long>(expected.used);
            if (got.out == expected.output && got.status == 0 && got.err.empty() && offset_ok &&
                !got.timed_out) {
                continue;
            }
            std::ostringstream what;
            what << harness::replay(program, inputs[i], options) << "\n    expected "
                 << testing::PrintToString(expected.output) << ", got "
                 << testing::PrintToString(got.out) << " status " << got.status << " stderr "
                 << testing::PrintToString(got.err);
            if (in == harness::In::File) {
                what << "; offset expected " << expected.used << ", got " << got.input_offset;
            }
            const std::lock_guard<std::mutex> lock(mutex);
            found.push_back(what.str());
        }
    };
    const int threads = std::max(2, processors());
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(threads));
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back(work);
    }
    for (std::thread& thread : pool) {
        thread.join();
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

// How many inputs: a sanitized or emulated program takes many times as long to start.
struct Sizes {
    int letters_longest;       // of the short inputs over letters
    int numbers_longest;       // of the short inputs over numbers
    std::size_t random_inputs; // of text, and twice as many of numbers
};

Sizes sizes()
{
    switch (harness::sample()) {
    case harness::Sample::Full: return {5, 4, 1500};
    case harness::Sample::Reduced: return {4, 3, 500};
    case harness::Sample::Small: return {3, 2, 100};
    }
    return {5, 4, 1500};
}

// Random inputs from a seed, which a failure prints.
class Maker {
public:
    explicit Maker(std::uint64_t seed) : engine_(seed) {}

    // Any byte, with whitespace, a and the period more often than chance would give them.
    std::string text()
    {
        static const std::string common = " \t\n\v\f\r.aaA";
        std::string s(below(80), '\0');
        for (char& c : s) {
            c = below(2) == 0 ? common[below(common.size())] : static_cast<char>(below(256));
        }
        return s;
    }

    // Numbers near and past the 32-bit limits, signs, -1, whitespace and stray bytes.
    std::string numbers()
    {
        static const std::vector<std::string> near = {
            "2147483647",  "2147483648", "-2147483648",
            "-2147483649", "4294967296", "-1",
            "-01",         "+0",         "00000000000000000000012"};
        static const std::string whitespace = " \t\n\v\f\r";
        std::string s;
        for (std::size_t tokens = below(12); tokens > 0; --tokens) {
            switch (below(6)) {
            case 0: s += near[below(near.size())]; break;
            case 1: s += std::to_string(below(6)); break;
            case 2: s += std::to_string(static_cast<std::int64_t>(engine_()) - (1LL << 31)); break;
            case 3: s += "+-x."[below(4)]; break;
            case 4: s += static_cast<char>(below(256)); break;
            default: s += std::string(below(20), '9'); break;
            }
            s += below(8) == 0 ? std::string() : std::string(1 + below(2), whitespace[below(6)]);
        }
        return s;
    }

private:
    std::size_t below(std::size_t n)
    {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine_);
    }

    std::mt19937_64 engine_;
};

const std::vector<std::string> letters = {"a", "A", ".", "x", " ", "\n"};
const std::vector<std::string> numbers = {"1", "2", "0",  "-",   "+",
                                          " ", "x", "-1", "-01", "2147483648"};

std::vector<std::string> short_letters(Maker& /*unused*/)
{
    return every_input(letters, sizes().letters_longest);
}

std::vector<std::string> short_numbers(Maker& /*unused*/)
{
    return every_input(numbers, sizes().numbers_longest);
}

std::vector<std::string> random_text(Maker& maker)
{
    std::vector<std::string> inputs;
    for (std::size_t i = 0; i < sizes().random_inputs; ++i) {
        inputs.push_back(maker.text());
    }
    return inputs;
}

std::vector<std::string> random_numbers(Maker& maker)
{
    std::vector<std::string> inputs;
    for (std::size_t i = 0; i < 2 * sizes().random_inputs; ++i) {
        inputs.push_back(maker.numbers());
    }
    return inputs;
}

// A program, its model, and the inputs to hold them to. The random inputs come in a file,
// so that where the program stopped reading is checked too.
struct Check {
    std::string name;
    std::string program;
    Oracle oracle;
    std::vector<std::string> (*inputs)(Maker&) = nullptr;
    harness::In in = harness::In::Pipe;
};

void PrintTo(const Check& check, std::ostream* os) { *os << check.name; }

const std::vector<Check> checks = {
    {"EveryShortInput_letterfind", "letterfind", model::letterfind, short_letters,
     harness::In::Pipe},
    {"EveryShortInput_lettercount", "lettercount", model::lettercount, short_letters,
     harness::In::Pipe},
    {"EveryShortInput_seqpick", "seqpick", model::seqpick, short_numbers, harness::In::Pipe},
    {"RandomFiles_letterfind", "letterfind", model::letterfind, random_text, harness::In::File},
    {"RandomFiles_lettercount", "lettercount", model::lettercount, random_text, harness::In::File},
    {"RandomFiles_seqpick", "seqpick", model::seqpick, random_numbers, harness::In::File},
};

class Model : public testing::TestWithParam<Check> {};

TEST_P(Model, AgreesWithTheProgram)
{
    const char* given = std::getenv("RESPOSTES_SEED");
    const std::uint64_t seed =
        given != nullptr ? std::strtoull(given, nullptr, 10) : std::random_device{}();
    Maker maker(seed);
    const Check& check = GetParam();
    const std::vector<std::string> inputs = check.inputs(maker);
    expect_none(disagreements(check.program, check.oracle, inputs, check.in), inputs.size(),
                " (RESPOSTES_SEED=" + std::to_string(seed) + " makes the same random inputs)");
}

INSTANTIATE_TEST_SUITE_P(Programs, Model, testing::ValuesIn(checks),
                         [](const testing::TestParamInfo<Check>& info) { return info.param.name; });

} // namespace
