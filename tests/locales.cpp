/*
 * Builds the variable lists that programs are started with, and looks up the C library's error
 * texts inside the test process itself. What in_locale returns can be passed as EXTRA to
 * environment, where its LC_ALL entry keeps the default C locale out. Programs get the locale
 * directory of their own byte order, while reason loads the little one.
 */
#include "locales.h"

#include "under_test.h"

#include <algorithm>
#include <cstdlib> // IWYU pragma: keep (setenv, which clang-tidy 21 takes from stdlib.h)
#include <cstring>
#include <filesystem>
#include <locale.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace cases {

std::vector<std::string> environment(const std::vector<std::string>& extra, bool in_line)
{
    std::vector<std::string> env;
    // The '=' is part of the match, so LANG does not match LANGUAGE=ca.
    const auto named = [](const std::string& variable, const std::string& name) {
        return variable.compare(0, name.size() + 1, name + "=") == 0;
    };
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string v = *variable;
        const bool locale = v.rfind("LC_", 0) == 0 || named(v, "LANG") || named(v, "LANGUAGE") ||
                            named(v, "LSAN_OPTIONS");
        // With PATH=/x in EXTRA the inherited PATH is dropped, leaving no duplicate name; this
        // holds with IN_LINE too, where nothing replaces it here.
        const bool overridden = std::any_of(extra.begin(), extra.end(), [&](const std::string& e) {
            return named(v, e.substr(0, e.find('=')));
        });
        if (!locale && !overridden) {
            env.push_back(v);
        }
    }
    // The C locale, unless one is asked for.
    if (std::none_of(extra.begin(), extra.end(), [&](const std::string& e) {
            return named(e, "LC_ALL") || named(e, "LANG") || named(e, "LC_MESSAGES");
        })) {
        env.emplace_back("LC_ALL=C");
    }
    if (!in_line) {
        env.insert(env.end(), extra.begin(), extra.end());
    }
    // The C library's leak of LOCPATH's list, which a sanitized program would report.
    env.emplace_back("LSAN_OPTIONS=print_suppressions=0:suppressions=" LEAK_SUPPRESSIONS);
    return env;
}

const char* const catalan = CATALAN_LOCALE;
const char* const english = ENGLISH_LOCALE;

std::string locales_for_programs()
{
    return std::string(LOCALES_DIR) + (under_test::big_endian() ? "/big" : "/little");
}

std::vector<std::string> in_locale(const std::string& locale)
{
    return {"LC_ALL=" + locale, "LOCPATH=" + locales_for_programs()};
}

std::string reason(int error, const std::string& locale)
{
    ::setenv("LOCPATH", LOCALES_DIR "/little", 1);
    // LC_CTYPE goes with LC_MESSAGES because it sets the encoding that the message is converted
    // to.
    const locale_t made = ::newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, locale.c_str(), nullptr);
    ::unsetenv("LOCPATH");
    if (made == nullptr) {
        return "";
    }
    // Copied before freelocale, as the returned pointer need not outlive the locale.
    std::string text = ::strerror_l(error, made);
    ::freelocale(made);
    return text;
}

const char* locale_missing(const std::string& locale)
{
    if (locale == "C") {
        return nullptr;
    }
    // The C library's messages in the Catalan locale's language, the part before '_'.
    const std::string language(catalan, std::strcspn(catalan, "_"));
    // Checked whichever locale is asked for, English included; only C returns earlier.
    if (!std::filesystem::exists("/usr/share/locale/" + language + "/LC_MESSAGES/libc.mo")) {
        return "libc-l10n";
    }
    if (!std::filesystem::exists(locales_for_programs() + "/" + locale + "/LC_CTYPE")) {
        return "locales";
    }
    return nullptr;
}

} // namespace cases
