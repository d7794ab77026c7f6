// seqpick's entry: all that the suite knows of it.
#include "entry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using harness::Case;
using process::In;
using namespace std::string_literals;

std::string answer(const std::string& position, const std::string& element)
{
    return "A la posicio " + position + " hi ha un " + element + ".\n";
}

std::vector<Case> table()
{
    std::vector<Case> rows = {
        {"3 10 20 30 40 -1", answer("3", "30")},
        {"1 7 -1", answer("1", "7")},
        {"2 5 -8 -1", answer("2", "-8")},
        {"+2 5 007 -1", answer("2", "7")},
        {"4 1 2 3 -1", ""},
        {"2 6 -1 9", ""},
        {"2 5 -01 7", ""},
        {"1 -1", ""},
        {"1 -1 5 -1", ""},
        {"3 1 2", ""},
        {"3 1 2\n", ""},
        {"2 1 2", answer("2", "2")},
        {"1 7", answer("1", "7")},
        {"1", ""},
        {"2 1 2 x y z", answer("2", "2")},
        {"2 1 x 3 -1", ""},
        {"0 5 -1", ""},
        {"-3 5 -1", ""},
        {"-1 5 -1", ""},
        {"", ""},
        {" \n\t", ""},
        {"abc 1 2 -1", ""},
        {"x", ""},
        // The 32-bit range, at both ends and just past them.
        {"1 -2147483648 -1", answer("1", "-2147483648")},
        {"1 2147483647 -1", answer("1", "2147483647")},
        {"1 2147483648 -1", ""},
        {"1 -2147483649 -1", ""},
        {"1 99999999999999999999999 -1", ""},
        {"2147483648 1 -1", ""},
        {"-2147483649 1 -1", ""},
        {"2147483647 1 2 3 -1", ""},
        {"1 000000000000000000002147483647", answer("1", "2147483647")},
        // A failed token ends all reading: nothing after it is taken as an element.
        {"1 2147483648 5 -1", ""},
        {"2 5 x 7 -1", ""},
        {"1 +-1 5", ""},
        {"1 - 5", ""},
        {"1 -", ""},
        {"1 +", ""},
        {"- 1 5", ""},
        // A number ends at the first byte that can't continue it, which is left unread.
        {"1 12abc", answer("1", "12")},
        {"2 5 12abc", answer("2", "12")},
        {"3 5 12abc 7", ""},
        {"2 5 7-1", answer("2", "7")},
        {"2 5-1", ""},
        {"1 0x10", answer("1", "0")},
        {"1 1.5", answer("1", "1")},
        {"1abc 9", ""},
        {"2 3.4", ""},
        {"1 -0", answer("1", "0")},
        {"1 +5", answer("1", "5")},
        {"01 7", answer("1", "7")},
        {"+1 -01", ""},
        // Read by the C locale's rules, whatever the user's: no digit grouping, no other point.
        {"1 1.000 -1", answer("1", "1")},
        {"1 1,000 -1", answer("1", "1")},
        {"1.000 5 -1", ""},
        {"1\xc3\xa0 5", ""},
        {"1 5\xc3\xa0", answer("1", "5")},
        {std::string("1 5\0", 4), answer("1", "5")},
        {std::string("1 \0 5", 5), ""},
        {"1 \xff", ""},
    };
    // Each whitespace byte, alone and repeated, between the tokens and before the first one.
    for (const char ws : std::string(" \t\n\v\f\r")) {
        const std::string s(1, ws);
        rows.push_back({s + "2" + s + "5" + s + "7" + s + "-1", answer("2", "7")});
        rows.push_back({s + s + "3" + s + s + "4" + s + s + "-1" + s + s + "9", ""});
    }
    rows.push_back({"\r\n 2\t\v\f 5 \n\n 6\r\n", answer("2", "6")});
    return rows;
}

// Inputs that decide, on a pipe held open afterwards.
std::vector<Case> left_open()
{
    return {
        {"3 10 20 30 ", answer("3", "30")},
        {"1\n7\n", answer("1", "7")},
        {"2 6 -1 ", ""},
        {"2 5 x", ""},
        {"0 ", ""},
    };
}

std::vector<entries::Stop> offsets()
{
    const std::string many_x(100000, 'x');
    return {
        {"2 5 7 8 -1", answer("2", "7"), 5},
        {"2 6 -1 9", "", 6},
        {"2 5 x 7", "", 4},         // the x stays unread
        {"1 +-1", "", 3},           // the sign is taken, the - stays unread
        {"1 2147483648 5", "", 12}, // the digits out of range are all taken
        {"3 1 2", "", 5},
        {"1 " + many_x, "", 2},
        // A position below 1 asks for nothing: not a byte after it is read.
        {"0 5 -1", "", 1},
        {"-3 5 -1", "", 2},
        // A position that does not parse uses nothing at all: the offset stays at 0.
        {"abc 1 2 -1", "", 0},
    };
}

std::vector<entries::Script> read_on()
{
    const std::string input = "2 5 7 then the rest\n";
    return {
        {"{ seqpick; cat; }", input, In::File, answer("2", "7") + " then the rest\n"},
        // A pipe can't be sought: what was read past the answer is gone.
        {"{ seqpick; cat; }", input, In::Pipe, answer("2", "7")},
    };
}

std::vector<entries::Large> large()
{
    return {
        {"100MiB_digit_token", {{"7", 100 << 20}, {" 1 -1", 1}}, ""},
        {"100MiB_digit_element", {{"1 ", 1}, {"7", 100 << 20}}, ""},
        {"5000000th_of_5000000",
         {{"5000000\n", 1}, {"-2147483648\n", 4999999}, {"2147483647\n", 1}},
         answer("5000000", "2147483647")},
        {"100MiB_whitespace", {{" \t\n\v\f\r", (100 << 20) / 6}}, ""},
        {"100MiB_after_nul", {{"1 \0"s, 1}, {"7", 100 << 20}}, ""},
    };
}

// An independent statement of what seqpick prints, and how far it reads.
model::Answer modelled(const std::string& input)
{
    model::Tokens in{input};
    std::int32_t position = 0;
    if (!in.integer(position) || position < 1) {
        return {"", in.at};
    }
    std::int32_t element = 0;
    for (std::int32_t count = 0; in.integer(element) && element != -1;) {
        if (++count == position) {
            return {answer(std::to_string(position), std::to_string(element)), in.at};
        }
    }
    return {"", in.at};
}

} // namespace

namespace entries {
extern const entries::Entry seqpick; // the build lists it among the entries
} // namespace entries

const entries::Entry entries::seqpick = {
    .name = "seqpick",
    .table = table(),
    .input_left_open = left_open(),
    .reading = entries::Reader{
        .model = modelled,
        .short_inputs =
            entries::Alphabet{{"1", "2", "0", "-", "+", " ", "x", "-1", "-01", "2147483648"}, 4},
        .random_input = model::random_numbers,
        .undecided_then_error = std::vector<harness::Text>{"2 5 ", "2 5 7"},
        .decided_then_error = std::vector<Case>{{"2 5 7 ", answer("2", "7")}},
        .offsets = offsets(),
        .read_on = read_on(),
        .large = large(),
    }};
