// Prints what the benchmarks need of each program that reads its input, from its entry, as
// JSON: {"NAME": {"first": ..., "line": ..., "last": ..., "decider": ...,
// "one-liners": {"NAME": "COMMAND", ...}}, ...}. bench/run reads it.
#include "entry.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

std::string json(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        // Where char is signed, a byte above 0x7f is negative and would be taken for a control
        // byte below.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += std::string("\\") + c;
        } else if (byte < 0x20) {
            char escape[8];
            (void)std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// Writes one member of the outer object: the first entry brings its opening brace, and main writes
// the closing one.
void print(const std::string& name, const harness::Bench& bench, bool first_entry)
{
    std::cout << (first_entry ? "{" : ",\n ") << json(name) << ": {\"first\": " << json(bench.first)
              << ", \"line\": " << json(bench.line) << ", \"last\": " << json(bench.last)
              << ", \"decider\": " << json(bench.decider) << ", \"one-liners\": {";
    const char* separator = "";
    for (const auto& [one_liner, command] : bench.one_liners) {
        std::cout << separator << json(one_liner) << ": " << json(command);
        separator = ", ";
    }
    std::cout << "}}";
}

} // namespace

int main()
{
    bool first = true;
    for (const harness::Entry* entry : harness::entries()) {
        const harness::Reader* r = harness::reader(*entry);
        if (r != nullptr && r->bench.applies()) {
            print(entry->name, *r->bench, first);
            // Cleared only after printing, so that skipped entries before it don't cost the
            // opening brace.
            first = false;
        }
    }
    // With no entry printed, no brace is open yet, so the empty object is written whole.
    std::cout << (first ? "{}\n" : "}\n");
    return std::cout ? 0 : 1;
}
