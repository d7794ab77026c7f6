// How bench/run times each program of the list, NAME/bench.json: the file is there and in the
// form that bench/run reads, and its inputs do on the programs under test what they are there
// for. The early-stop input makes a reader answer at once, on a pipe that stays open; and on
// such a pipe a reader's input gives no answer before its last piece arrives, and one once it
// has: so that the throughput runs read the whole input, and the early-stop runs hardly any.
#include "cases.h"
#include "entry.h"
#include "process.h"
#include "under_test.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

std::string file_of(const std::string& program) { return program + "/bench.json"; }

// PROGRAM's bench.json, parsed; a runtime_error, naming the file, where it is missing or is
// not JSON.
json bench_file(const std::string& program)
{
    std::ifstream file(std::string(SOURCE_DIR) + "/" + file_of(program));
    if (!file) {
        throw std::runtime_error(file_of(program) + " is missing: every program of the list "
                                                    "says there how bench/run times it");
    }
    try {
        return json::parse(file);
    } catch (const json::parse_error& e) {
        throw std::runtime_error(file_of(program) + " is not JSON: " + e.what());
    }
}

// Whether VALUE is an object with exactly the keys of one of WANTED.
bool keys_are(const json& value, const std::vector<std::set<std::string>>& wanted)
{
    if (!value.is_object()) {
        return false;
    }
    std::set<std::string> keys;
    for (const auto& item : value.items()) {
        keys.insert(item.key());
    }
    return std::find(wanted.begin(), wanted.end(), keys) != wanted.end();
}

bool is_text(const json& value, bool may_be_empty = false)
{
    return value.is_string() && (may_be_empty || !value.get<std::string>().empty());
}

// What is wrong with DATA as bench/run reads it, or "" where nothing is.
std::string wrong(const json& data)
{
    if (!keys_are(data, {{"never_reads"}, {"input", "early_stop", "one_liners"}})) {
        return "it holds neither {never_reads} nor {input, early_stop, one_liners}";
    }
    if (data.contains("never_reads")) {
        return is_text(data["never_reads"]) ? "" : "never_reads is not a non-empty string";
    }
    const json& input = data["input"];
    if (!keys_are(input, {{"first", "line", "last"}}) || !is_text(input["first"], true) ||
        !is_text(input["line"]) || !is_text(input["last"])) {
        return "input is not {first, line, last}, strings, only first maybe empty";
    }
    const json& stop = data["early_stop"];
    if (!keys_are(stop, {{"input"}, {"does_not_apply"}}) || !is_text(stop.begin().value())) {
        return "early_stop is not {input} or {does_not_apply}, a non-empty string";
    }
    const json& one_liners = data["one_liners"];
    const bool commands =
        std::all_of(one_liners.begin(), one_liners.end(), [](const json& c) { return is_text(c); });
    if (!one_liners.is_object() || one_liners.empty() || !commands) {
        return "one_liners is not a non-empty object {NAME: COMMAND}";
    }
    return "";
}

// PROGRAM's bench.json, where it is a reader's in good form; else a runtime_error naming the
// file where it is not in good form, or an empty object for a program that never reads.
json reader(const std::string& program)
{
    json data = bench_file(program);
    if (const std::string problem = wrong(data); !problem.empty()) {
        throw std::runtime_error(file_of(program) + ": " + problem);
    }
    return data.contains("input") ? data : json::object();
}

// A reader's input with LINES lines: first, "{lines}" in it being LINES and "{lines+1}"
// LINES + 1; then line LINES times; then, WITH_LAST, last.
std::string shaped(const json& input, int lines, bool with_last)
{
    std::string out = input["first"];
    for (const auto& [key, value] :
         {std::pair{"{lines+1}", lines + 1}, std::pair{"{lines}", lines}}) {
        for (auto at = out.find(key); at != std::string::npos; at = out.find(key)) {
            out.replace(at, std::string(key).size(), std::to_string(value));
        }
    }
    for (int i = 0; i < lines; ++i) {
        out += input["line"].get<std::string>();
    }
    return with_last ? out + input["last"].get<std::string>() : out;
}

// Input on a pipe that stays open until the program is gone, which is killed at DEADLINE.
harness::Options left_open(std::chrono::milliseconds deadline)
{
    harness::Options options = harness::with_streams(harness::In::PipeLeftOpen);
    options.deadline = deadline;
    return options;
}

bool is_answer_line(const std::string& out)
{
    return out.size() > 1 && out.find('\n') == out.size() - 1;
}

// A reader's bench.json in good form; a runtime_error, naming the file, where it is not.
json timed_reader(const std::string& program)
{
    json data = reader(program);
    if (data.empty()) {
        throw std::runtime_error(file_of(program) + " says never_reads, but the program reads");
    }
    return data;
}

// Whether PROGRAM's entry says it reads its input.
bool reads(const std::string& program)
{
    const auto& all = harness::entries();
    return std::any_of(all.begin(), all.end(), [&](const harness::Entry* entry) {
        return entry->name == program && harness::reader(*entry) != nullptr;
    });
}

// The programs that read their input, whose inputs the tests below run.
std::vector<std::string> readers()
{
    std::vector<std::string> names = harness::programs();
    std::erase_if(names, [](const std::string& name) { return !reads(name); });
    return names;
}

class FormTest : public testing::TestWithParam<std::string> {};

TEST_P(FormTest, IsWhatBenchRunReads)
{
    try {
        const bool timed_as_reader = !reader(GetParam()).empty();
        EXPECT_EQ(timed_as_reader, reads(GetParam()))
            << file_of(GetParam()) << (timed_as_reader ? " times a reader" : " says never_reads")
            << ", but the program's entry says otherwise";
    } catch (const std::runtime_error& e) {
        FAIL() << e.what();
    }
}

class EarlyStopTest : public testing::TestWithParam<std::string> {};

TEST_P(EarlyStopTest, AnswersWithoutMoreInput)
{
    const json data = timed_reader(GetParam());
    if (!data["early_stop"].contains("input")) {
        GTEST_SKIP() << GetParam() << ": early stop does not apply to it";
    }
    const std::string decider = data["early_stop"]["input"];
    const harness::Result result = harness::run(GetParam(), decider, left_open(10s));
    const std::string said = file_of(GetParam()) + ": early_stop's input " + json(decider).dump();
    EXPECT_FALSE(result.timed_out) << said << " leaves the program waiting for more input";
    EXPECT_TRUE(is_answer_line(result.out)) << said << " gives no answer line: " << result.out;
    EXPECT_EQ(result.status, 0);
}

class LastTest : public testing::TestWithParam<std::string> {};

TEST_P(LastTest, DecidesTheAnswer)
{
    const json data = timed_reader(GetParam());
    const json& input = data["input"];
    const std::string said = file_of(GetParam()) + ": first, line 3 times";
    const harness::Result before = harness::run(GetParam(), shaped(input, 3, false), left_open(2s));
    EXPECT_TRUE(before.timed_out && before.out.empty())
        << said << ", without last, does not leave the program waiting for last: it printed \""
        << before.out << "\"" << (before.timed_out ? "" : " and ended");
    const harness::Result after = harness::run(GetParam(), shaped(input, 3, true), left_open(10s));
    EXPECT_FALSE(after.timed_out) << said << ", then last, leaves the program waiting";
    EXPECT_TRUE(is_answer_line(after.out))
        << said << ", then last, gives no answer line: \"" << after.out << "\"";
    EXPECT_EQ(after.status, 0);
}

std::string named(const testing::TestParamInfo<std::string>& info) { return info.param; }

} // namespace

INSTANTIATE_TEST_SUITE_P(Tree, FormTest, testing::ValuesIn(harness::programs()), named);
INSTANTIATE_TEST_SUITE_P(Programs, EarlyStopTest, testing::ValuesIn(readers()), named);
INSTANTIATE_TEST_SUITE_P(Programs, LastTest, testing::ValuesIn(readers()), named);
