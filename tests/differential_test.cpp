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
#include <random>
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
        for (std::size_t i = next++; i < inputs.size(); i = next++) {
            const model::Answer expected = oracle(inputs[i]);
            const harness::Result got = harness::run(program, inputs[i], options);
            const bool offset_ok = in != harness::In::File ||
                                   got.input_offset == static_cast<long long>(expected.used);
            if (got.out == expected.output && got.status == 0 && got.err.empty() && offset_ok &&
                !got.timed_out) {
                continue;
            }
            std::ostringstream what;
            what << harness::shell_line(program, inputs[i]) << "\n    expected "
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
    const unsigned threads = std::max(2U, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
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

// A sanitized program takes several times as long to start: fewer inputs there.
#ifdef RESPOSTES_SANITIZED
constexpr int letters_longest = 4;
constexpr int numbers_longest = 3;
constexpr std::size_t random_inputs = 500;
#else
constexpr int letters_longest = 5;
constexpr int numbers_longest = 4;
constexpr std::size_t random_inputs = 1500;
#endif

const std::vector<std::string> letters = {"a", "A", ".", "x", " ", "\n"};
const std::vector<std::string> numbers = {"1", "2", "0",  "-",   "+",
                                          " ", "x", "-1", "-01", "2147483648"};

TEST(Exhaustive, Letterfind)
{
    const auto inputs = every_input(letters, letters_longest);
    expect_none(disagreements("letterfind", model::letterfind, inputs, harness::In::Pipe),
                inputs.size());
}

TEST(Exhaustive, Lettercount)
{
    const auto inputs = every_input(letters, letters_longest);
    expect_none(disagreements("lettercount", model::lettercount, inputs, harness::In::Pipe),
                inputs.size());
}

TEST(Exhaustive, Seqpick)
{
    const auto inputs = every_input(numbers, numbers_longest);
    expect_none(disagreements("seqpick", model::seqpick, inputs, harness::In::Pipe), inputs.size());
}

// Random inputs, from a seed that a failure prints.
class Random : public testing::Test {
protected:
    static std::uint64_t choose_seed()
    {
        const char* given = std::getenv("RESPOSTES_SEED");
        return given != nullptr ? std::strtoull(given, nullptr, 10) : std::random_device{}();
    }

    std::size_t below(std::size_t n)
    {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine);
    }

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
    std::string numbers_text()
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
            case 2: s += std::to_string(static_cast<std::int64_t>(engine()) - (1LL << 31)); break;
            case 3: s += "+-x."[below(4)]; break;
            case 4: s += static_cast<char>(below(256)); break;
            default: s += std::string(below(20), '9'); break;
            }
            s += below(8) == 0 ? std::string() : std::string(1 + below(2), whitespace[below(6)]);
        }
        return s;
    }

    static std::vector<std::string> many(const std::function<std::string()>& make,
                                         std::size_t count)
    {
        std::vector<std::string> inputs;
        for (std::size_t i = 0; i < count; ++i) {
            inputs.push_back(make());
        }
        return inputs;
    }

    std::string replay() const { return " (RESPOSTES_SEED=" + std::to_string(seed) + ")"; }

    std::uint64_t seed = choose_seed();
    std::mt19937_64 engine{seed};
};

// A file as standard input, so that where each program stopped reading is checked too.
TEST_F(Random, Letterfind)
{
    const auto inputs = many([this] { return text(); }, random_inputs);
    expect_none(disagreements("letterfind", model::letterfind, inputs, harness::In::File),
                inputs.size(), replay());
}

TEST_F(Random, Lettercount)
{
    const auto inputs = many([this] { return text(); }, random_inputs);
    expect_none(disagreements("lettercount", model::lettercount, inputs, harness::In::File),
                inputs.size(), replay());
}

TEST_F(Random, Seqpick)
{
    const auto inputs = many([this] { return numbers_text(); }, 2 * random_inputs);
    expect_none(disagreements("seqpick", model::seqpick, inputs, harness::In::File), inputs.size(),
                replay());
}

} // namespace
