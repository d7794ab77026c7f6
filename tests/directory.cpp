// The check that comes before every test that starts a program: the directory under test
// holds each program of the list, executable. Where it does not, one line names the directory
// and what it lacks, and the status is 1.
#include "under_test.h"

#include <iostream>
#include <string>

int main()
{
    const std::string lacking = under_test::lacking();
    if (!lacking.empty()) {
        std::cerr << lacking << "\n";
        return 1;
    }
    return 0;
}
