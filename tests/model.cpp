/*
 * Reads integers and single bytes off the front of a byte string, moving one shared position
 * forward and latching a failure flag, and builds random strings to feed such reads. Both reads
 * check the flag first, so a failed read stops later ones from moving the position. The generators
 * draw solely from the engine passed in, so an equal engine state repeats the same input with the
 * same standard library.
 */
#include "model.h"

#include <cstdint>
#include <vector>

namespace model {

// Space, \t, \n, \v, \f and \r; no byte above 0x7F.
void Tokens::skip_whitespace()
{
    while (more() && (peek() == ' ' || (peek() >= '\t' && peek() <= '\r'))) {
        ++at;
    }
}

bool Tokens::integer(std::int32_t& value)
{
    if (failed) {
        return false;
    }
    skip_whitespace();
    bool negative = false;
    if (more() && (peek() == '+' || peek() == '-')) {
        negative = peek() == '-';
        ++at;
    }
    bool digits = false;
    std::int64_t magnitude = 0;
    while (more() && peek() >= '0' && peek() <= '9') {
        digits = true;
        magnitude = (magnitude * 10) + (peek() - '0');
        // A magnitude of exactly 2^31 is let through because -2147483648 needs it. Resetting to
        // 2^32 keeps the next product near 4.3e10, so no run of digits can overflow 64 bits.
        if (magnitude > (std::int64_t{1} << 31)) {
            magnitude = std::int64_t{1} << 32; // past the range; stays past it
        }
        ++at;
    }
    const std::int64_t signed_value = negative ? -magnitude : magnitude;
    // On failure value is left untouched, but the bytes taken stay taken: "- 5" fails with the
    // position just after the sign.
    if (!digits || signed_value > INT32_MAX || signed_value < INT32_MIN) {
        failed = true;
        return false;
    }
    value = static_cast<std::int32_t>(signed_value);
    return true;
}

bool Tokens::character(unsigned char& c)
{
    if (failed) {
        return false;
    }
    skip_whitespace();
    if (!more()) {
        failed = true;
        return false;
    }
    c = peek();
    ++at;
    return true;
}

namespace {

// N must be at least 1: at 0, n - 1 wraps to the largest size.
std::size_t below(std::mt19937_64& engine, std::size_t n)
{
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine);
}

} // namespace

std::string random_text(std::mt19937_64& engine)
{
    static const std::string common = " \t\n\v\f\r.aaA";
    std::string s(below(engine, 80), '\0');
    for (char& c : s) {
        c = below(engine, 2) == 0 ? common[below(engine, common.size())]
                                  : static_cast<char>(below(engine, 256));
    }
    return s;
}

std::string random_numbers(std::mt19937_64& engine)
{
    static const std::vector<std::string> near = {
        "2147483647",  "2147483648", "-2147483648",
        "-2147483649", "4294967296", "-1",
        "-01",         "+0",         "00000000000000000000012"};
    static const std::string whitespace = " \t\n\v\f\r";
    std::string s;
    for (std::size_t tokens = below(engine, 12); tokens > 0; --tokens) {
        switch (below(engine, 6)) {
        case 0: s += near[below(engine, near.size())]; break;
        case 1: s += std::to_string(below(engine, 6)); break;
        case 2: s += std::to_string(static_cast<std::int64_t>(engine()) - (1LL << 31)); break;
        case 3: s += "+-x."[below(engine, 4)]; break;
        case 4: s += static_cast<char>(below(engine, 256)); break;
        default: s += std::string(below(engine, 20), '9'); break;
        }
        // One token in eight gets no separator, so "-1" and "+0" can meet as "-1+0".
        const bool glued = below(engine, 8) == 0;
        s +=
            glued ? std::string() : std::string(1 + below(engine, 2), whitespace[below(engine, 6)]);
    }
    return s;
}

} // namespace model
