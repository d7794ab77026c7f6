// Locales: the environment the programs run in, the locales the suite makes for them, and the
// C library's reasons in each.
#pragma once

#include <string>
#include <vector>

namespace cases {

// The suite's environment, in the C locale whatever the user's, with EXTRA over it; or, with
// IN_LINE, without EXTRA, which a shell line sets for its command itself, though still with
// no C locale where EXTRA names a locale variable, which the C locale would override. A
// sanitized program is given the leak suppressions of the C library's locale code.
std::vector<std::string> environment(const std::vector<std::string>& extra = {},
                                     bool in_line = false);

// The variables that run a program in LOCALE, one of those that the suite makes.
std::vector<std::string> in_locale(const std::string& locale);

// The C library's own text for ERROR in LOCALE ("" where it can't be had), as the suite's
// locales give it.
std::string reason(int error, const std::string& locale);

// Where the suite could not make LOCALE for the programs, the Debian package that it lacks;
// else null (REQUIRE_LOCALE, checks.h, skips a test on it).
const char* locale_missing(const std::string& locale);

// The locales that the suite makes for the programs, as LC_ALL names them: a Catalan one and
// an English one.
extern const char* const catalan;
extern const char* const english;

// The directory of the locales that the suite makes, in the byte
// order of the programs' C library: LOCPATH for them. The suite's own are in LOCALES_DIR/little.
std::string locales_for_programs();

} // namespace cases
