#include "entry.h"

#include <cctype>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace entries {

const Reader* reader(const Entry& entry) { return std::get_if<Reader>(&entry.reading); }

const harness::Case& answering(const Entry& entry)
{
    for (const harness::Case& row : *entry.table) {
        if (!row.output.empty()) {
            return row;
        }
    }
    throw std::runtime_error(entry.name + "'s table has no row that writes an answer");
}

std::vector<Met> failures_of(const Entry& entry)
{
    const Reader* r = reader(entry);
    std::vector<Met> met;
    for (const harness::SystemError& error : harness::system_errors()) {
        if (error.reading && r != nullptr) {
            met.push_back({error, "", process::with_streams(error.in, error.out)});
        }
    }
    if (r != nullptr) {
        for (const harness::Text& input : *r->undecided_then_error) {
            met.push_back({harness::read_part_way(), input,
                           process::with_streams(harness::read_part_way().in)});
        }
    }
    for (const harness::SystemError& error : harness::system_errors()) {
        if (!error.reading) {
            const bool none = r == nullptr && error.out == process::Out::Closed;
            met.push_back(
                {error, none ? harness::Text("") : answering(entry).input,
                 process::with_streams(none ? process::In::Closed : error.in, error.out)});
        }
    }
    return met;
}

std::string row_name(const harness::Text& row) { return harness::name_part(row); }

std::string row_name(const harness::Case& row) { return harness::name_part(row.input); }

std::string row_name(const Stop& row) { return harness::name_part(row.input); }

// The stream, then the words of the script: file_NAME_cat for { NAME; cat; } on a file.
std::string row_name(const Script& row)
{
    std::string name = "terminal";
    if (row.in == process::In::File || row.in == process::In::Pipe) {
        name = row.in == process::In::File ? "file" : "pipe";
    }
    bool word = false;
    for (const char c : row.script) {
        const bool letter = std::isalnum(static_cast<unsigned char>(c)) != 0;
        name += letter && !word ? "_" : "";
        name += letter ? std::string(1, c) : "";
        word = letter;
    }
    return name;
}

std::string row_name(const Large& row) { return harness::name_part(row.name); }

std::string contents(const harness::Text& row) { return row; }

std::string contents(const harness::Case& row) { return row.input; }

std::string contents(const Stop& row) { return row.input; }

std::string contents(const Script& row)
{
    return row.script + '\0' + row.input + '\0' + std::to_string(static_cast<int>(row.in));
}

std::string contents(const Large& row) { return row.name; }

void tell_apart(const std::vector<std::string*>& names, const std::vector<std::string>& held,
                const std::vector<harness::Place>& places)
{
    const auto repeated = [&names] {
        std::map<std::string, int> seen;
        for (const std::string* name : names) {
            ++seen[*name];
        }
        std::vector<bool> again;
        again.reserve(names.size());
        for (const std::string* name : names) {
            again.push_back(seen[*name] > 1);
        }
        return again;
    };
    std::vector<bool> again = repeated();
    for (std::size_t i = 0; i < names.size(); ++i) {
        *names[i] += again[i] ? "_" + harness::hash_part(held[i]) : "";
    }
    again = repeated();
    for (std::size_t i = 0, count = 0; i < names.size(); ++i) {
        *names[i] += again[i]
                         ? "_line" + std::to_string(places[i].line) + "_" + std::to_string(++count)
                         : "";
    }
}

} // namespace entries
