/*
 * Runs letterfind on a table of inputs: the answer is "si" when a byte 'a' comes before the first
 * period, or before the end of input where there is none, and "no" otherwise.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using harness::Case;
using namespace std::string_literals;

std::vector<Case> table()
{
    std::vector<Case> rows = {
        {"casa.", "si\n"},
        {"bcd.", "no\n"},
        {".", "no\n"},
        {".a", "no\n"},
        {"a", "si\n"},
        {"a.", "si\n"},
        {"xyz a", "si\n"},
        {"AAA.", "no\n"},
        {"AAA", "no\n"},
        {"AAAa.", "si\n"},
        {"   a", "si\n"},
        {"b\na", "si\n"},
        {"l\xc3\xa0.", "no\n"},
        {"l\xc3\xa0 a", "si\n"},
        {"bcd", "no\n"},
        {" \n \n  \n", "no\n"},
        {"", "no\n"},
        {"?!,;:-1 0 a", "si\n"},
        // Bytes outside printable ASCII are ordinary characters, never whitespace.
        {"\0\x80\xff."s, "no\n"},
        {"\0a"s, "si\n"},
        {"\x80\xff\x85\xa0 a"s, "si\n"},
        {"\xff\0"s, "no\n"},
        {"\x7f\x1b\x01.", "no\n"},
    };
    // Each whitespace byte, alone and repeated, between the characters and before the first.
    for (const char ws : " \t\n\v\f\r"s) {
        // The s suffix on the loop's string leaves out the literal's closing NUL, which would
        // otherwise be tried as whitespace.
        const std::string s(1, ws);
        rows.push_back({s + "b" + s + "a", "si\n"});
        // The only 'a' follows the period, too late to be found.
        rows.push_back({s + s + "b" + s + s + "." + s + "a", "no\n"});
        rows.push_back({s + s + s, "no\n"});
    }
    return rows;
}

class Letterfind : public testing::TestWithParam<Case> {};

TEST_P(Letterfind, Answers) { harness::expect_answer("letterfind", GetParam()); }

// GoogleTest numbers the rows from 0, so inserting one renames the tests after it.
INSTANTIATE_TEST_SUITE_P(Table, Letterfind, testing::ValuesIn(table()));

} // namespace
