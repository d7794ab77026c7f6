// What the suite knows of one program, in one place: its entry, tests/entries/NAME.cpp. The
// shared tests take their rows from the entries. Every piece is given: an entry that leaves
// one out does not compile. A piece that can't apply to a program is an empty list of rows,
// with a comment in the entry that says why.
#pragma once

#include "harness.h"
#include "model.h"
#include "process.h"
#include "under_test.h"

#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace entries {

// A piece of an entry. It has no default, so that a piece left out of an entry is a compile
// error at the entry's line (GCC's -Wextra and Clang's note name the piece).
template <class T>
class Given {
public:
    // Implicit, so that an entry says a piece plainly: .table = table().
    // cppcheck-suppress noExplicitConstructor
    Given(T value) : value_(std::move(value)) {}
    Given() = delete;

    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }

private:
    T value_;
};

template <class Row>
using Rows = Given<std::vector<Row>>;

// Where a reader leaves a regular file's offset after answering from INPUT.
struct Stop {
    harness::Text input;
    std::string output;
    long long offset = 0;
};

// A shell script that runs the program, on INPUT given as IN, and what it prints.
struct Script {
    harness::Text script;
    std::string input;
    process::In in = process::In::Pipe;
    std::string output;
};

// An input too large to keep, made on the fly, and the answer to it.
struct Large {
    harness::Text name; // the test's, after the program's
    std::vector<process::Piece> input;
    std::string output;
};

// Every concatenation of up to LONGEST symbols is one short input (fewer for slow programs).
struct Alphabet {
    std::vector<std::string> symbols;
    int longest = 0;
};

using Model = model::Answer (*)(const std::string& input);
using RandomInput = std::string (*)(std::mt19937_64& engine);

// What a program that reads its standard input adds.
struct Reader {
    Given<Model> model;              // an independent statement of its answers
    Given<Alphabet> short_inputs;    // every short input over these symbols
    Given<RandomInput> random_input; // random files of this kind
    // Inputs on a terminal that fails with EIO after them, before the answer is known.
    Rows<harness::Text> undecided_then_error;
    // Inputs that decide, on a terminal that fails with EIO after them.
    Rows<harness::Case> decided_then_error;
    Rows<Stop> offsets;   // where a regular file's offset is left
    Rows<Script> read_on; // shell scripts that go on reading where it stopped
    Rows<Large> large;    // gigabytes through a pipe, in constant memory
};

// A program that never reads its standard input.
struct NeverReads {};

struct Entry {
    std::string name;
    Rows<harness::Case> table; // exact input, exact standard output
    // Inputs that decide, on a pipe held open afterwards: the answer comes without more input.
    Rows<harness::Case> input_left_open;
    std::variant<Reader, NeverReads> reading;
};

// The entry of PROGRAM, a program of the build's list (under_test::programs()).
const Entry& of(const std::string& program);

// The entry's Reader, or null for a program that never reads.
const Reader* reader(const Entry& entry);

// The programs of the build that read their input, in the build's order.
std::vector<std::string> readers();

// The first row of the table that writes an answer.
const harness::Case& answering(const Entry& entry);

// A failure of the system as an entry's program meets it: on INPUT, with OPTIONS' streams.
struct Met {
    harness::SystemError error;
    harness::Text input;
    process::Options options;
};

// A row as a test takes it: from ENTRY, and named for its test.
template <class Row>
struct From {
    const Entry* entry = nullptr;
    Row row;
    std::string name;
};

template <class Row>
void PrintTo(const From<Row>& from, std::ostream* os)
{
    *os << from.name;
}

// The name generator of a test of From rows.
inline constexpr auto by_name = [](const auto& info) { return info.param.name; };

// All that tells a row of a piece from another, and where it was written.
inline harness::Text contents(const harness::Text& row) { return row; }
inline const harness::Text& contents(const harness::Case& row) { return row.input; }
inline const harness::Text& contents(const Stop& row) { return row.input; }
harness::Text contents(const Script& row);
inline const harness::Text& contents(const Large& row) { return row.name; }
template <class Row>
harness::Place place(const Row& row)
{
    return contents(row).at;
}

// What a row of a piece holds, as a part of its test's name; a script's is its stream and its
// words (file_NAME_cat for { NAME; cat; } on a file).
template <class Row>
std::string row_name(const Row& row)
{
    return harness::name_part(contents(row));
}
std::string row_name(const Script& row);

// The rows that MAKE(entry, add) gives for each entry of the build, each by add(ROW, PART,
// HELD): named PROGRAM_PART (PROGRAM where PART is empty), the program's then what the row
// holds, so that a row put anywhere in a table renames no other; where two names are alike,
// told apart by HELD, all that the row holds.
template <class Row, class Make>
std::vector<From<Row>> each(Make make)
{
    std::vector<From<Row>> all;
    std::vector<std::string> names;
    std::vector<std::string> held;
    for (const std::string& program : under_test::programs()) {
        const Entry* entry = &of(program);
        make(*entry, [&](Row row, const std::string& part, std::string holds) {
            all.push_back({entry, std::move(row), ""});
            names.push_back(part.empty() ? program : program + "_" + part);
            held.push_back(std::move(holds));
        });
    }
    harness::tell_apart(names, held);
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i].name = names[i];
    }
    return all;
}

// The failures of the system that each entry's program reports, named PROGRAM_WHAT_INPUT
// (harness::part()), WHAT the failure's: for a reader, its input a directory or closed, and
// failing part-way after each of its inputs that decide nothing; then, on its first answer's
// input, its output a full disk or closed (and its input closed too, for a program that never
// reads it).
std::vector<From<Met>> failures();

template <class Row>
using Piece = Rows<Row> Reader::*;

// Every row of a reader's piece, from each entry that reads.
template <class Row>
std::vector<From<Row>> rows(Piece<Row> piece)
{
    return each<Row>([piece](const Entry& entry, const auto& add) {
        if (const Reader* r = reader(entry)) {
            for (const Row& row : *(r->*piece)) {
                add(row, row_name(row), contents(row));
            }
        }
    });
}

} // namespace entries
