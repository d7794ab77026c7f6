// An independent statement of what the readers must print, on byte strings: the oracle for
// the differential tests. It shares nothing with the programs' code.
#pragma once

#include <cstddef>
#include <string>

namespace model {

struct Answer {
    std::string output;   // exactly what goes to standard output
    std::size_t used = 0; // how many input bytes reading takes before it stops
};

Answer seqpick(const std::string& input);
Answer letterfind(const std::string& input);
Answer lettercount(const std::string& input);

} // namespace model
