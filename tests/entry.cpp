/*
 * Sorts the build's programs by whether their entry holds a Reader, and turns entries into rows
 * for tests of system failures. The null that reader() gives for a program that never reads
 * decides which failures it meets: readers() drops such programs, and failures() skips their input
 * errors. The rest names script rows and tells them apart.
 */
#include "entry.h"

#include <cctype>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

namespace entries {

// The pointer leads into ENTRY itself, so it is good only as long as the entry lives.
const Reader* reader(const Entry& entry) { return std::get_if<Reader>(&entry.reading); }

std::vector<std::string> readers()
{
    std::vector<std::string> all = under_test::programs();
    std::erase_if(all, [](const std::string& p) { return reader(of(p)) == nullptr; });
    return all;
}

const harness::Case& answering(const Entry& entry)
{
    // An output error shows only when something is written, so rows with an empty answer won't do
    // for failures().
    for (const harness::Case& row : *entry.table) {
        if (!row.output.empty()) {
            return row;
        }
    }
    throw std::runtime_error(entry.name + "'s table has no row that writes an answer");
}

std::vector<From<Met>> failures()
{
    return each<Met>([](const Entry& entry, const auto& add) {
        const auto meet = [&add](const harness::SystemError& error, const harness::Text& input,
                                 const process::Options& options) {
            // The NUL keeps the name and the input apart, so that two different pairs can't join
            // into the same text.
            add(Met{error, input, options}, harness::part(error.name, input),
                error.name + '\0' + input);
        };
        const Reader* r = reader(entry);
        for (const harness::SystemError& error : harness::system_errors()) {
            if (error.reading && r != nullptr) {
                meet(error, "", process::with_streams(error.in, error.out));
            }
        }
        // A terminal that gives some input, then fails with EIO.
        const harness::SystemError part_way = {"in_eio", true, EIO, process::In::TerminalEio};
        if (r != nullptr) {
            for (const harness::Text& input : *r->undecided_then_error) {
                meet(part_way, input, process::with_streams(part_way.in));
            }
        }
        for (const harness::SystemError& error : harness::system_errors()) {
            if (!error.reading) {
                const bool none = r == nullptr && error.out == process::Out::Closed;
                meet(error, none ? harness::Text("") : answering(entry).input,
                     process::with_streams(none ? process::In::Closed : error.in, error.out));
            }
        }
    });
}

// The stream, then the words of the script.
std::string row_name(const Script& row)
{
    std::string name = "terminal";
    if (row.in == process::In::File || row.in == process::In::Pipe) {
        name = row.in == process::In::File ? "file" : "pipe";
    }
    bool word = false;
    for (const char c : row.script) {
        // isalnum() is undefined for a negative char, hence the cast.
        const bool letter = std::isalnum(static_cast<unsigned char>(c)) != 0;
        // An underscore goes before each run of letters and digits: "{ seqpick; cat; }" on a file
        // gives file_seqpick_cat.
        name += letter && !word ? "_" : "";
        name += letter ? std::string(1, c) : "";
        word = letter;
    }
    return name;
}

harness::Text contents(const Script& row)
{
    // row_name() leaves out the input, so rows that differ only there are told apart by this.
    return {row.script + '\0' + row.input + '\0' + std::to_string(static_cast<int>(row.in)),
            row.script.at.file, row.script.at.line};
}

} // namespace entries
