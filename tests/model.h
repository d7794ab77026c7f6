// An independent statement of what the readers must print, on byte strings: the oracle for
// the differential tests. It shares nothing with the programs' code.
#pragma once

#include <cstddef>
#include <random>
#include <string>

namespace model {

struct Answer {
    std::string output;   // exactly what goes to standard output
    std::size_t used = 0; // how many input bytes reading takes before it stops
};

Answer seqpick(const std::string& input);
Answer letterfind(const std::string& input);
Answer lettercount(const std::string& input);

// Random inputs for the readers, from ENGINE. Any byte, with whitespace, a and the period
// more often than chance would give them:
std::string random_text(std::mt19937_64& engine);
// numbers near and past the 32-bit limits, signs, -1, whitespace and stray bytes:
std::string random_numbers(std::mt19937_64& engine);

} // namespace model
