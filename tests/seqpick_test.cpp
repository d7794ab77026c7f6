/*
 * Runs the program seqpick on a table of rows, each an input paired with the exact text expected
 * back, empty where no answer is due. Fixed rows come first, then two generated for each
 * whitespace byte, and every row becomes a test of its own.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using harness::Case;

// Both numbers are given as the program should print them, not as the input spells them: "+2 5 007
// -1" expects answer("2", "7").
std::string answer(const std::string& position, const std::string& element)
{
    return "A la posicio " + position + " hi ha un " + element + ".\n";
}

// In a row the first number is a position counted from 1 and the rest are elements, up to -1 or
// the end of input. The -1 is no element itself, so "1 -1" expects nothing, while -8 in "2 5 -8
// -1" is picked.
std::vector<Case> table()
{
    // Rows holding a NUL byte pass std::string a length, since a bare literal would be cut at the
    // NUL.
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
        {"1\xc3\xa0 5", ""},
        {"1 5\xc3\xa0", answer("1", "5")},
        {std::string("1 5\0", 4), answer("1", "5")},
        {std::string("1 \0 5", 5), ""},
        {"1 \xff", ""},
    };
    // Each whitespace byte, alone and repeated, between the tokens and before the first one.
    for (const char ws : std::string(" \t\n\v\f\r")) {
        // A string, because adding a char to a literal would move a pointer instead of joining
        // text.
        const std::string s(1, ws);
        rows.push_back({s + "2" + s + "5" + s + "7" + s + "-1", answer("2", "7")});
        // The sequence is just 4, so position 3 is missing; a program that read on past -1 would
        // count 9 as the third element.
        rows.push_back({s + s + "3" + s + s + "4" + s + s + "-1" + s + s + "9", ""});
    }
    rows.push_back({"\r\n 2\t\v\f 5 \n\n 6\r\n", answer("2", "6")});
    return rows;
}

class Seqpick : public testing::TestWithParam<Case> {};

TEST_P(Seqpick, Answers) { harness::expect_answer("seqpick", GetParam()); }

// With no name generator, tests are numbered by row, so a row inserted midway renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(Table, Seqpick, testing::ValuesIn(table()));

} // namespace
