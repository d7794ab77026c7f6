// lettercount's entry: all that the suite knows of it.
#include "entry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using harness::Case;
using namespace std::string_literals;

std::vector<Case> table()
{
    std::vector<Case> rows = {
        {"banana.", "3\n"},
        {".", "0\n"},
        {"xyz.", "0\n"},
        {"Aa.", "1\n"},
        {"ab.aa", "1\n"},
        {"a a a", "3\n"},
        {"aaa", "3\n"},
        {"a\na\n.", "2\n"},
        {"", "0\n"},
        {" \n  \n", "0\n"},
        {"l\xc3\xa0.", "0\n"},
        {"la casa.", "3\n"},
        {"a..a", "1\n"},
        {".aaa.", "0\n"},
        {std::string(1000, 'a') + ".", "1000\n"},
        // Bytes outside printable ASCII are ordinary characters, never whitespace.
        {"a\0a\x80"
         "a\xff."s,
         "3\n"},
        {"\0\0\0"s, "0\n"},
        {"\x85\xa0"
         "a\xe1."s,
         "1\n"},
    };
    // Each whitespace byte, alone and repeated, between the characters and before the first.
    for (const char ws : " \t\n\v\f\r"s) {
        const std::string s(1, ws);
        rows.push_back({s + "a" + s + "b" + s + s + "a" + s + "." + s + "a", "2\n"});
        rows.push_back({s + s + s, "0\n"});
    }
    return rows;
}

std::vector<entries::Stop> offsets()
{
    const std::string many_x(100000, 'x');
    return {
        {"banana. casa. pa.", "3\n", 7},
        {"a a", "2\n", 3},
        {"", "0\n", 0},
        {"a." + many_x, "1\n", 2},
        {many_x + "a." + many_x, "1\n", 100002},
    };
}

std::vector<entries::Script> read_on()
{
    return {
        {"{ lettercount; lettercount; lettercount; }", "banana. casa. pa.", process::In::File,
         "3\n2\n1\n"},
        // A pipe can't be sought: the first reader takes the whole block it read.
        {"{ lettercount; lettercount; }", "banana. casa.", process::In::Pipe, "3\n0\n"},
    };
}

std::vector<entries::Large> large()
{
    return {
        // 2^31 + 5 letters a: past the 32-bit range, the count must still be exact.
        {"2147483653_a", {{"a", 1ULL << 31}, {"aaaaa.", 1}}, "2147483653\n"},
        {"100MiB_whitespace", {{" \t\n\v\f\r", (100 << 20) / 6}}, "0\n"},
        {"100MiB_nul_and_a", {{"\0a"s, 50 << 20}, {".", 1}}, "52428800\n"},
    };
}

// An independent statement of what lettercount prints, and how far it reads.
model::Answer modelled(const std::string& input)
{
    model::Tokens in{input};
    std::uint64_t count = 0;
    unsigned char c = 0;
    while (in.character(c) && c != '.') {
        count += c == 'a' ? 1 : 0;
    }
    return {std::to_string(count) + "\n", in.at};
}

} // namespace

namespace entries {
extern const entries::Entry lettercount; // the build lists it among the entries
} // namespace entries

const entries::Entry entries::lettercount = {
    .name = "lettercount",
    .table = table(),
    .input_left_open = std::vector<Case>{{"ab.", "1\n"}, {" .", "0\n"}},
    .reading = entries::Reader{
        .model = modelled,
        .short_inputs = entries::Alphabet{{"a", "A", ".", "x", " ", "\n"}, 5},
        .random_input = model::random_text,
        .undecided_then_error = std::vector<harness::Text>{"aaa"},
        .decided_then_error = std::vector<Case>{{"aa.", "2\n"}},
        .offsets = offsets(),
        .read_on = read_on(),
        .large = large(),
    }};
