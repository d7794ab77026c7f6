#include "model.h"

#include <cstdint>
#include <vector>

namespace model {
namespace {

// The input as tokens are taken from it. Once a read fails, every later read fails.
struct Tokens {
    const std::string& bytes;
    std::size_t at = 0;
    bool failed = false;

    explicit Tokens(const std::string& input) : bytes(input) {}

    bool more() const { return at < bytes.size(); }
    unsigned char peek() const { return static_cast<unsigned char>(bytes[at]); }

    // Space, \t, \n, \v, \f and \r; no byte above 0x7F.
    void skip_whitespace()
    {
        while (more() && (peek() == ' ' || (peek() >= '\t' && peek() <= '\r'))) {
            ++at;
        }
    }

    // Optional sign, then decimal digits, as many as follow; the value must fit 32 bits.
    bool integer(std::int32_t& value)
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
            if (magnitude > (std::int64_t{1} << 31)) {
                magnitude = std::int64_t{1} << 32; // past the range; stays past it
            }
            ++at;
        }
        const std::int64_t signed_value = negative ? -magnitude : magnitude;
        if (!digits || signed_value > INT32_MAX || signed_value < INT32_MIN) {
            failed = true;
            return false;
        }
        value = static_cast<std::int32_t>(signed_value);
        return true;
    }

    // One byte that is not whitespace.
    bool character(unsigned char& c)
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
};

} // namespace

Answer seqpick(const std::string& input)
{
    Tokens in{input};
    std::int32_t position = 0;
    if (!in.integer(position) || position < 1) {
        return {"", in.at};
    }
    std::int32_t element = 0;
    for (std::int32_t count = 0; in.integer(element) && element != -1;) {
        if (++count == position) {
            return {"A la posicio " + std::to_string(position) + " hi ha un " +
                        std::to_string(element) + ".\n",
                    in.at};
        }
    }
    return {"", in.at};
}

Answer letterfind(const std::string& input)
{
    Tokens in{input};
    unsigned char c = 0;
    while (in.character(c)) {
        if (c == 'a') {
            return {"si\n", in.at};
        }
        if (c == '.') {
            break;
        }
    }
    return {"no\n", in.at};
}

Answer lettercount(const std::string& input)
{
    Tokens in{input};
    std::uint64_t count = 0;
    unsigned char c = 0;
    while (in.character(c) && c != '.') {
        count += c == 'a' ? 1 : 0;
    }
    return {std::to_string(count) + "\n", in.at};
}

namespace {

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
        const bool glued = below(engine, 8) == 0;
        s +=
            glued ? std::string() : std::string(1 + below(engine, 2), whitespace[below(engine, 6)]);
    }
    return s;
}

} // namespace model
