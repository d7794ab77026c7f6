// greet's entry: all that the suite knows of it.
#include "entry.h"

#include <string>
#include <vector>

namespace {

using harness::Case;
using namespace std::string_literals;

std::vector<Case> table()
{
    return {
        {"", "hola\n"},
        {"hola", "hola\n"},
        {"a.\n", "hola\n"},
        {"3 10 20 30 40 -1\n", "hola\n"},
        {"\0\x80\xff"s, "hola\n"},
        {std::string(1 << 17, 'x'), "hola\n"},
    };
}

} // namespace

namespace entries {
extern const entries::Entry greet; // the build lists it among the entries
} // namespace entries

const entries::Entry entries::greet = {
    .name = "greet",
    .table = table(),
    .input_left_open = std::vector<Case>{{"", "hola\n"}, {"3 10 ", "hola\n"}},
    // It prints its greeting whatever standard input holds.
    .reading = entries::NeverReads{},
};
