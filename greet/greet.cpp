// greet: prints "hola". Standard input is never read, so it is never waited for.
#include <cerrno>
#include <cstring>
#include <iostream>

int main()
{
    // Unsynchronised, std::cout writes through its own buffer and a failed write(2) sets
    // badbit, as in the other programs.
    std::ios_base::sync_with_stdio(false);

    std::cout << "hola" << std::endl;
    if (!std::cout) {
        std::cerr << "greet: error d'escriptura: " << std::strerror(errno) << '\n';
        return 1;
    }
    return 0;
}
