// The token rules of the C locale's formatted extraction, stated independently of the
// programs' code, on byte strings: what each reader's model (in its entry) is written with,
// the oracle of the differential tests. And random inputs for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace model {

// What a reader must print, and how far it reads.
struct Answer {
    std::string output;   // exactly what goes to standard output
    std::size_t used = 0; // how many input bytes reading takes before it stops
};

// The input as tokens are taken from it. Once a read fails, every later read fails.
struct Tokens {
    const std::string& bytes;
    std::size_t at = 0; // the bytes taken so far
    bool failed = false;

    explicit Tokens(const std::string& input) : bytes(input) {}

    bool more() const { return at < bytes.size(); }
    unsigned char peek() const { return static_cast<unsigned char>(bytes[at]); }
    void skip_whitespace();
    // Whitespace skipped, an optional sign, then decimal digits, as many as follow; the value
    // must fit 32 bits.
    bool integer(std::int32_t& value);
    // Whitespace skipped, one byte.
    bool character(unsigned char& c);
};

// Random inputs for the readers, from ENGINE. Any byte, with whitespace, a and the period
// more often than chance would give them:
std::string random_text(std::mt19937_64& engine);
// numbers near and past the 32-bit limits, signs, -1, whitespace and stray bytes:
std::string random_numbers(std::mt19937_64& engine);

} // namespace model
