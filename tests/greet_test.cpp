/*
 * Runs the greet program once for each row of a table of differing inputs and expects the same
 * output every time, through the shared answer check.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using harness::Case;
using namespace std::string_literals;

// Whatever standard input holds, the greeting is the same five bytes.
std::vector<Case> table()
{
    // The s suffix keeps the bytes after the leading NUL.
    return {
        {"", "hola\n"},
        {"hola", "hola\n"},
        {"a.\n", "hola\n"},
        {"3 10 20 30 40 -1\n", "hola\n"},
        {"\0\x80\xff"s, "hola\n"},
        {std::string(1 << 17, 'x'), "hola\n"},
    };
}

class Greet : public testing::TestWithParam<Case> {};

TEST_P(Greet, Answers) { harness::expect_answer("greet", GetParam()); }

INSTANTIATE_TEST_SUITE_P(Table, Greet, testing::ValuesIn(table()));

} // namespace
