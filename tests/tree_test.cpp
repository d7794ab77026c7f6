// What the build's structure can't make impossible to forget: each program of the list has
// its row in the README's table and its line in the changelog, and the README names no
// program that is not in the list; and every piece of every entry is given rows or declared
// not to apply.
#include "entry.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string source(const std::string& path)
{
    std::ifstream in(path);
    EXPECT_TRUE(in) << "cannot read " << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first column of the README's table of programs, the rows that name a program in it.
std::vector<std::string> readme_programs()
{
    std::vector<std::string> named;
    std::istringstream lines(source(std::string(SOURCE_DIR) + "/README.md"));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("| `", 0) == 0) {
            named.push_back(line.substr(3, line.find('`', 3) - 3));
        }
    }
    return named;
}

TEST(Readme, HasARowForEachProgramOfTheList)
{
    EXPECT_EQ(readme_programs(), harness::programs())
        << "README.md's table of programs has a row for each program of the list in "
           "CMakeLists.txt, in its order: | `NAME` | what it prints |";
}

// Whether TEXT has WORD as a whole word.
bool names(const std::string& text, const std::string& word)
{
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool starts = at == 0 || std::isalnum(static_cast<unsigned char>(text[at - 1])) == 0;
        const std::size_t end = at + word.size();
        if (starts &&
            (end == text.size() || std::isalnum(static_cast<unsigned char>(text[end])) == 0)) {
            return true;
        }
    }
    return false;
}

TEST(Changelog, NamesEachProgram)
{
    const std::string changelog = source(std::string(SOURCE_DIR) + "/changelog");
    for (const std::string& program : harness::programs()) {
        EXPECT_TRUE(names(changelog, program))
            << "changelog names no " << program << ": add a line for it to the newest entry";
    }
}

template <class T>
void expect_rows(const std::string& program, const char* piece, const harness::Rows<T>& rows)
{
    EXPECT_TRUE(!rows.applies() || !rows->empty())
        << program << "'s entry gives " << piece
        << " no rows: give it rows, or harness::DoesNotApply{\"why\"}";
}

TEST(Entries, GiveEachPieceRowsOrSayWhyNot)
{
    for (const harness::Entry* entry : harness::entries()) {
        expect_rows(entry->name, "table", entry->table);
        expect_rows(entry->name, "input_left_open", entry->input_left_open);
        EXPECT_NO_THROW(answering(*entry));
        if (const harness::Reader* r = reader(*entry)) {
            expect_rows(entry->name, "undecided_then_error", r->undecided_then_error);
            expect_rows(entry->name, "decided_then_error", r->decided_then_error);
            expect_rows(entry->name, "offsets", r->offsets);
            expect_rows(entry->name, "read_on", r->read_on);
            expect_rows(entry->name, "large", r->large);
        }
    }
}

} // namespace
