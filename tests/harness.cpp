/*
 * Runs a program on a table's row and compares its output, exit status and standard error with
 * what is expected, and builds the test names, tool lookups and seeds that go with such runs.
 * expect_answer and expect_failure share one path: a Checks object tied to the row's place is made
 * first, with the replay line, then cases::run_case gives the result that it checks. Names are
 * made in two stages, name_part for one row and then tell_apart over the whole list, since
 * different inputs can give the same name.
 */
#include "harness.h"

#include "cases.h"
#include "checks.h"
#include "process.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>

namespace harness {

bool have(const std::string& tool)
{
    return cases::run_script("command -v " + cases::shell_quoted(tool)).status == 0;
}

std::string package_of(const std::string& tool)
{
    // The list holds bare command names, so a path such as /usr/bin/readelf is looked up as
    // readelf.
    const std::string command = std::filesystem::path(tool).filename().string();
    std::ifstream list(TOOLS_LIST);
    for (std::string line; std::getline(list, line);) {
        // A line is a package, a second word that is read only to step over it, then the commands;
        // what follows a '#' is dropped. With no '#', find gives npos and substr keeps the whole
        // line.
        std::istringstream words(line.substr(0, line.find('#')));
        std::string package;
        std::string builds;
        words >> package >> builds;
        for (std::string word; words >> word;) {
            if (word == command) {
                return package;
            }
        }
    }
    return "";
}

bool tools_required()
{
    const char* required = std::getenv("RESPOSTES_REQUIRE_TOOLS");
    // Set but empty counts as not set; any other value, even "0", makes the tools required.
    return required != nullptr && *required != 0;
}

std::uint64_t random_seed()
{
    const char* given = std::getenv("RESPOSTES_SEED");
    // Text that doesn't start with a number gives the seed 0, not a fresh one.
    return given != nullptr ? std::strtoull(given, nullptr, 10) : std::random_device{}();
}

std::string replayed_by(std::uint64_t seed)
{
    return " (RESPOSTES_SEED=" + std::to_string(seed) + " makes the same random inputs)";
}

std::set<std::string> files_under(const std::string& root)
{
    std::set<std::string> files;
    // Throws if ROOT can't be opened, so a missing tree is not taken for an empty one.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_directory()) {
            files.insert(std::filesystem::relative(entry.path(), root).string());
        }
    }
    return files;
}

std::string tree_copied_to(const std::string& source, const std::string& dir)
{
    // Archiving "." gives members that start with "./", which is why the excluded names do too.
    // DIR must exist already: tar's -C doesn't create it.
    return "tar -C " + cases::shell_quoted(source) +
           " --exclude=./build --exclude=./.git -cf - . | tar -C " + cases::shell_quoted(dir) +
           " -xf -";
}

Checks::Checks(const Place& row, const std::string& replay_line)
    : row_(row), trace_(row.file, row.line, replay_line)
{
}

void Checks::fail(const std::string& message, const char* file, int line) const
{
    // The failure is placed at the row, which is what differs between runs of a shared check; the
    // check's own place goes in the message.
    ADD_FAILURE_AT(row_.file, row_.line)
        << message << "\n  (checked at " << file << ":" << line << ")";
}

namespace {

// The word for C in a name, or nullptr where name_part must fall back to hex.
const char* spelling(char c)
{
    switch (c) {
    case '-': return "minus";
    case '+': return "plus";
    case '.': return "dot";
    case ',': return "comma";
    case '\n': return "nl";
    case '\t': return "tab";
    case '\r': return "cr";
    case '\v': return "vt";
    case '\f': return "ff";
    case '\0': return "nul";
    default: return nullptr;
    }
}

// VALUE in DIGITS hex digits.
std::string hex(unsigned value, int digits)
{
    std::ostringstream text;
    text << std::hex << std::setfill('0') << std::setw(digits) << value;
    return text.str();
}

// A hash of BYTES, in eight hex digits, for a name.
std::string hash_part(const std::string& bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325U; // FNV-1a
    for (const char c : bytes) {
        // Through unsigned char, since a negative char would be sign-extended and change the
        // hash's upper bits too.
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3U;
    }
    // Folds the upper half into the lower, so that all 64 bits count in the eight digits.
    return hex(static_cast<std::uint32_t>(hash ^ (hash >> 32)), 8);
}

} // namespace

std::string name_part(const std::string& bytes)
{
    if (bytes.empty()) {
        return "empty";
    }
    std::string name;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // isalnum needs a value in unsigned char's range; the bound keeps out letters that a
        // locale adds beyond ASCII.
        if (std::isalnum(byte) != 0 && byte < 0x80) {
            name += c;
        } else if (c == ' ' || c == '_') {
            name += '_';
        } else if (const char* word = spelling(c)) {
            name += word;
        } else {
            name += "x" + hex(byte, 2);
        }
    }
    constexpr std::size_t longest = 40;
    // 31 characters, '_' and 8 hex digits make exactly 40. The hash is of the original bytes, so
    // long inputs that differ only after the cut still get different names.
    return name.size() <= longest ? name : name.substr(0, 31) + "_" + hash_part(bytes);
}

std::string part(const std::string& what, const std::string& input)
{
    if (what.empty()) {
        return name_part(input);
    }
    return input.empty() ? what : what + "_" + name_part(input);
}

// HELD runs parallel to NAMES and must be at least as long.
void tell_apart(std::vector<std::string>& names, const std::vector<std::string>& held)
{
    const auto repeated = [&names] {
        std::map<std::string, int> seen;
        for (const std::string& name : names) {
            ++seen[name];
        }
        return seen;
    };
    std::map<std::string, int> seen = repeated();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The counts are taken before any name changes, so every one of a repeated group gets its
        // hash, the first included. "a b" and "a_b" both start as "a_b" and part here.
        names[i] += seen[names[i]] > 1 ? "_" + hash_part(held[i]) : "";
    }
    seen = repeated();
    std::map<std::string, int> counted;
    for (std::string& name : names) {
        // What still repeats held the same bytes, or bytes with the same hash: two such rows end
        // in "_1" and "_2".
        name += seen[name] > 1 ? "_" + std::to_string(++counted[name]) : "";
    }
}

void expect_answer(const std::string& name, const Case& row, const process::Options& options)
{
    const Checks check(row.input.at, cases::replay(name, row.input, options));
    const process::Result result = cases::run_case(name, row.input, options);
    check.that(!result.timed_out, "the program did not end");
    // Only a pipe shows what was written; elsewhere (/dev/full, closed) an answer written
    // fails, which the status and standard error show.
    if (options.out == process::Out::Pipe) {
        check.equal(result.out, row.output, "standard output");
    } else {
        // Guards the row itself: with output that can't be read back, an expected answer would
        // otherwise go unchecked.
        check.equal(row.output, std::string(), "an answer expected where none can be seen");
    }
    check.equal(result.status, 0, "exit status (signal " + std::to_string(result.signal) + ")");
    check.equal(result.err, std::string(), "standard error");
}

const std::vector<SystemError>& system_errors()
{
    // The reading failures keep standard output on a pipe, so that expect_failure can also check
    // that no answer came out.
    static const std::vector<SystemError> all = {
        {"in_directory", true, EISDIR, process::In::Directory, process::Out::Pipe},
        {"in_closed", true, EBADF, process::In::Closed, process::Out::Pipe},
        {"out_full", false, ENOSPC, process::In::Pipe, process::Out::Full},
        {"out_closed", false, EBADF, process::In::Pipe, process::Out::Closed},
    };
    return all;
}

std::string diagnostic(const std::string& program, const SystemError& failure,
                       const std::string& reason)
{
    return program + (failure.reading ? ": error de lectura: " : ": error d'escriptura: ") + reason;
}

// FAILURE only chooses the wording of the line here; its streams are not applied, so OPTIONS must
// already carry them.
void expect_failure(const std::string& name, const SystemError& failure, const Text& input,
                    const process::Options& options, const std::string& reason)
{
    const Checks check(input.at, cases::replay(name, input, options));
    const process::Result result = cases::run_case(name, input, options);
    check.that(!result.timed_out, "the program did not end");
    check.equal(result.status, 1, "exit status (signal " + std::to_string(result.signal) + ")");
    if (options.out == process::Out::Pipe) { // elsewhere nothing written can be seen
        check.equal(result.out, std::string(), "no answer after a failure");
    }
    check.equal(result.err, diagnostic(name, failure, reason) + "\n", "standard error");
    check.equal(result.err_writes, 1, "the line should leave in one write(2)");
}

} // namespace harness
