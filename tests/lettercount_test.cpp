/*
 * Runs lettercount on a table of inputs and expected outputs: it must count the byte 'a' up to the
 * first period, or to the end of input where there is none.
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
    // The s suffix keeps NUL bytes, where a plain literal would stop. Literals are split after a
    // hex escape, which would otherwise take the next 'a' as a digit.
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
        // The two before the period count; the one after it doesn't.
        rows.push_back({s + "a" + s + "b" + s + s + "a" + s + "." + s + "a", "2\n"});
        rows.push_back({s + s + s, "0\n"});
    }
    return rows;
}

class Lettercount : public testing::TestWithParam<Case> {};

TEST_P(Lettercount, Answers) { harness::expect_answer("lettercount", GetParam()); }

INSTANTIATE_TEST_SUITE_P(Table, Lettercount, testing::ValuesIn(table()));

} // namespace
