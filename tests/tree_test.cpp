// What the build's structure can't make impossible to forget: each program of the list has
// its row in the README's table and its line in the changelog, and the README names no
// program that is not in the list; and every entry names its program, has a table row that
// answers, and holds each row of each piece once.
#include "cases.h"
#include "entry.h"
#include "harness.h"
#include "under_test.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TEST(Readme, HasARowForEachProgramOfTheList)
{
    std::string listed;
    for (const std::string& program : under_test::programs()) {
        listed += program + "\n";
    }
    const std::string readme = cases::shell_quoted(std::string(SOURCE_DIR) + "/README.md");
    EXPECT_EQ(cases::run_script("sed -n 's/^| `\\([^`]*\\)`.*/\\1/p' " + readme).out, listed)
        << "README.md's table of programs has a row for each program of the list in "
           "cmake/programs.cmake, in its order: | `NAME` | what it prints |";
}

TEST(Changelog, NamesEachProgram)
{
    const std::string changelog = cases::shell_quoted(std::string(SOURCE_DIR) + "/changelog");
    for (const std::string& program : under_test::programs()) {
        EXPECT_EQ(cases::run_script("grep -qw -e " + program + " " + changelog).status, 0)
            << "changelog names no " << program << ": add a line for it to the newest entry";
    }
}

// Calls CHECK(piece's name, piece) on each piece of ENTRY that holds rows.
template <class Check>
void each_piece(const entries::Entry& entry, Check check)
{
    check("table", entry.table);
    check("input_left_open", entry.input_left_open);
    if (const entries::Reader* r = reader(entry)) {
        check("undecided_then_error", r->undecided_then_error);
        check("decided_then_error", r->decided_then_error);
        check("offsets", r->offsets);
        check("read_on", r->read_on);
        check("large", r->large);
    }
}

// The shared tests start the program that an entry names: an entry copied from another
// program's and not renamed would test that program with the new one's rows.
TEST(Entries, NameTheirPrograms)
{
    for (const std::string& program : under_test::programs()) {
        EXPECT_EQ(entries::of(program).name, program)
            << "tests/entries/" << program << ".cpp: give its entry .name = \"" << program << "\"";
    }
}

// The shared tests run the first row of the table that writes an answer.
TEST(Entries, HaveATableRowThatAnswers)
{
    for (const std::string& program : under_test::programs()) {
        EXPECT_NO_THROW(answering(entries::of(program)));
    }
}

// Every row of PIECE is told apart from the others by what it holds: a row given twice would
// run twice under two names. A repeated one fails at its own line.
template <class Row>
void expect_once(const std::string& program, const char* piece, const entries::Rows<Row>& rows)
{
    std::map<std::string, harness::Place> seen;
    for (const Row& row : *rows) {
        const harness::Place& at = entries::place(row);
        const auto [first, fresh] = seen.emplace(entries::contents(row), at);
        if (!fresh) {
            ADD_FAILURE_AT(at.file, at.line)
                << program << "'s " << piece << " holds this row twice: also at "
                << first->second.file << ":" << first->second.line;
        }
    }
}

TEST(Entries, HoldEachRowOnce)
{
    for (const std::string& program : under_test::programs()) {
        each_piece(entries::of(program),
                   [&](const char* piece, const auto& rows) { expect_once(program, piece, rows); });
    }
}

} // namespace
