// The programs in a user's locale. The reading follows the C locale's rules whatever the
// user's: the tables answer alike under a Catalan, an English and the C locale, and so do the
// readers on random inputs, against their models (RESPOSTES_SEED=N replays them). A
// diagnostic gives the system's reason in the user's language, as the C library gives it
// under the same settings; where the user's locale is not installed, the C locale's.
#include "cases.h"
#include "checks.h"
#include "entry.h"
#include "harness.h"
#include "locales.h"
#include "process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using entries::Entry;

using Setting = entries::From<std::string>; // a locale for a program

// Each program under a Catalan and an English locale, and each reader (with its model) under
// the C locale too. A table's run in the C locale is the table's own (Table/): the same lines in
// the same environment (LOCPATH aside, which the C locale never reads), with the same checks;
// so in the C locale only the random inputs run here.
std::vector<Setting> settings()
{
    return entries::each<std::string>([](const Entry& entry, const auto& add) {
        for (const std::string locale : {cases::catalan, cases::english, "C"}) {
            if (locale != "C" || reader(entry) != nullptr) {
                add(locale, locale.substr(0, 2), locale);
            }
        }
    });
}

class Reading : public testing::TestWithParam<Setting> {};

// Every row of the table, and for a reader random inputs against its model.
TEST_P(Reading, FollowsTheCLocale)
{
    const Setting& s = GetParam();
    REQUIRE_LOCALE(s.row);
    process::Options options;
    options.env = cases::in_locale(s.row);
    if (s.row != "C") {
        for (const harness::Case& row : *s.entry->table) {
            harness::expect_answer(s.entry->name, row, options);
        }
    }
    const entries::Reader* r = reader(*s.entry);
    if (r == nullptr) {
        return;
    }
    const std::uint64_t seed = harness::random_seed();
    std::mt19937_64 engine(seed);
    for (int i = 0; i < 50; ++i) {
        const std::string input = (*r->random_input)(engine);
        const process::Result got = cases::run(s.entry->name, input, options);
        const std::string line =
            cases::replay(s.entry->name, input, options) + harness::replayed_by(seed);
        EXPECT_FALSE(got.timed_out) << line;
        EXPECT_EQ(got.out, (*r->model)(input).output) << line;
        EXPECT_EQ(got.status, 0) << line << "\nsignal " << got.signal;
        EXPECT_EQ(got.err, "") << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, Reading, testing::ValuesIn(settings()), entries::by_name);

using Failure = entries::From<entries::Met>;

class Diagnostic : public testing::TestWithParam<Failure> {};

TEST_P(Diagnostic, GivesTheReasonInTheUsersLanguage)
{
    const std::string catalan = cases::catalan;
    REQUIRE_LOCALE(catalan);
    const entries::Met& f = GetParam().row;
    const std::string& program = GetParam().entry->name;
    const std::string expected = cases::reason(f.error.error, catalan);
    ASSERT_NE(expected, std::strerror(f.error.error)) << "no Catalan text from the C library";
    process::Options options = f.options;
    options.env = cases::in_locale(catalan);
    harness::expect_failure(program, f.error, f.input, options, expected);
}

INSTANTIATE_TEST_SUITE_P(Locales, Diagnostic, testing::ValuesIn(entries::failures()),
                         entries::by_name);

// The user's locale named but not installed: newlocale finds nothing, and the reason is the
// C locale's, in the same one line. LOCPATH is the suite's locales (which hold the Catalan
// one, not xx_YY.UTF-8), an empty directory, or unset (the system's, which lack xx_YY.UTF-8
// too).
enum class Locpath { Unset, Suite, Empty };

struct Missing {
    const char* name = "";
    std::vector<std::string> env;
    Locpath locpath = Locpath::Unset;
    // A locale of the suite's that the row names beside the missing one.
    const char* installed = nullptr;
};

const Missing missing[] = {
    {"LANG", {"LANG=xx_YY.UTF-8"}, Locpath::Unset, nullptr},
    {"LC_ALL", {"LC_ALL=xx_YY.UTF-8"}, Locpath::Suite, nullptr},
    {"LC_MESSAGES", {"LC_MESSAGES=xx_YY.UTF-8"}, Locpath::Unset, nullptr},
    {"LC_MESSAGES_under_ca",
     {std::string("LANG=") + cases::catalan, "LC_MESSAGES=xx_YY.UTF-8"},
     Locpath::Suite,
     cases::catalan},
    {"ca_without_it", {std::string("LC_ALL=") + cases::catalan}, Locpath::Empty, nullptr},
};

struct Unfound {
    entries::Met met;
    const Missing* locale = nullptr;
};

// For each program, its first failure to read (where it reads) and its first to write, under
// each missing locale, named after the failure and the locale.
std::vector<entries::From<Unfound>> unfound()
{
    std::vector<entries::From<Unfound>> all;
    for (const Failure& f : entries::failures()) {
        const bool first = std::none_of(all.begin(), all.end(), [&](const auto& u) {
            return u.entry == f.entry && u.row.met.error.reading == f.row.error.reading;
        });
        if (!first) {
            continue;
        }
        for (const Missing& locale : missing) {
            all.push_back({f.entry, {f.row, &locale}, f.name + "_" + locale.name});
        }
    }
    return all;
}

class MissingLocale : public testing::TestWithParam<entries::From<Unfound>> {};

TEST_P(MissingLocale, GivesTheCLocalesReason)
{
    const entries::Met& f = GetParam().row.met;
    const std::string& program = GetParam().entry->name;
    const Missing& locale = *GetParam().row.locale;
    if (locale.installed != nullptr) {
        REQUIRE_LOCALE(locale.installed);
    }
    const process::TempDir empty;
    process::Options options = f.options;
    options.env = locale.env;
    if (locale.locpath != Locpath::Unset) {
        options.env.push_back("LOCPATH=" + (locale.locpath == Locpath::Suite
                                                ? cases::locales_for_programs()
                                                : empty.path));
    }
    harness::expect_failure(program, f.error, f.input, options, std::strerror(f.error.error));
}

INSTANTIATE_TEST_SUITE_P(Locales, MissingLocale, testing::ValuesIn(unfound()), entries::by_name);

} // namespace
