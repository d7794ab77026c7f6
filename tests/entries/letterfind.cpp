// letterfind's entry: all that the suite knows of it.
#include "entry.h"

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
        const std::string s(1, ws);
        rows.push_back({s + "b" + s + "a", "si\n"});
        rows.push_back({s + s + "b" + s + s + "." + s + "a", "no\n"});
        rows.push_back({s + s + s, "no\n"});
    }
    return rows;
}

std::vector<entries::Stop> offsets()
{
    return {
        {"xxa yy", "si\n", 3},
        {" . a", "no\n", 2},
        {"bcd", "no\n", 3},
        {"  \n", "no\n", 3},
    };
}

std::vector<entries::Large> large()
{
    return {
        {"100MiB_whitespace", {{" \t\n\v\f\r", (100 << 20) / 6}}, "no\n"},
        {"100MiB_nul_then_a", {{"\0"s, 100 << 20}, {"a", 1}}, "si\n"},
    };
}

// An independent statement of what letterfind prints, and how far it reads.
model::Answer modelled(const std::string& input)
{
    model::Tokens in{input};
    unsigned char c = 0;
    while (in.character(c)) {
        if (c == 'a') {
            return {"si\n", in.at};
        }
        if (c == '.') {
            break;
        }
    }
    return {"no\n", in.at};
}

} // namespace

namespace entries {
extern const entries::Entry letterfind; // the build lists it among the entries
} // namespace entries

const entries::Entry entries::letterfind = {
    .name = "letterfind",
    .table = table(),
    .input_left_open = std::vector<Case>{{"xa", "si\n"}, {"b.", "no\n"}},
    .reading = entries::Reader{
        .model = modelled,
        .short_inputs = entries::Alphabet{{"a", "A", ".", "x", " ", "\n"}, 5},
        .random_input = model::random_text,
        .undecided_then_error = std::vector<harness::Text>{"bcd"},
        .decided_then_error = std::vector<Case>{{"xxa", "si\n"}, {"b.", "no\n"}},
        .offsets = offsets(),
        .read_on = std::vector<entries::Script>{{"{ letterfind; letterfind; letterfind; }",
                                                 "xa.b a.", process::In::File, "si\nno\nsi\n"}},
        .large = large(),
    }};
