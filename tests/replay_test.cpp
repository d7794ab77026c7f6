// A failing case prints the shell line that replays it, and the harness runs that very line
// where one can set the case up. So the bytes that the line writes must be the case's input,
// byte for byte, under the POSIX shell (/bin/sh, which is dash on Debian), whatever they are.
#include "cases.h"
#include "process.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct Bytes {
    std::string name;
    std::string bytes;
};

void PrintTo(const Bytes& b, std::ostream* os) { *os << b.name; }

std::string every_byte(bool reversed = false)
{
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        all += static_cast<char>(reversed ? 255 - byte : byte);
    }
    return all;
}

class Replay : public testing::TestWithParam<Bytes> {};

TEST_P(Replay, WritesTheInputUnderTheShell)
{
    const Bytes& b = GetParam();
    const std::string line = cases::shell_bytes(b.bytes);
    const process::Result written = cases::run_script(line);
    EXPECT_EQ(written.status, 0) << line << "\n" << written.err;
    EXPECT_EQ(written.out, b.bytes) << line;
}

INSTANTIATE_TEST_SUITE_P(Lines, Replay,
                         testing::Values(Bytes{"every_byte", every_byte()},
                                         Bytes{"every_byte_reversed", every_byte(true)},
                                         Bytes{"leading_minus", "-3 5 -1"},
                                         Bytes{"only_minus", "-"}, Bytes{"formats", "%d %s %% %b"},
                                         Bytes{"escapes", "\\x61 \\n \\101 \\"},
                                         Bytes{"quotes", "'\"' ''"},
                                         Bytes{"octal_then_digit", "\x01"
                                                                   "7\xaa"
                                                                   "0"},
                                         Bytes{"run_of_nul", std::string(40, '\0') + "a"},
                                         Bytes{"run_of_quote", std::string(40, '\'') + "x"},
                                         Bytes{"run_of_backslash", std::string(40, '\\')},
                                         Bytes{"run_of_high_byte", "a" + std::string(40, '\xaa')},
                                         Bytes{"run_of_minus", std::string(40, '-') + "1"},
                                         Bytes{"empty", ""}),
                         [](const testing::TestParamInfo<Bytes>& info) { return info.param.name; });

} // namespace
