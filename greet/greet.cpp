// greet: prints "hola". Standard input is never read, so it is never waited for.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

int main()
{
    // As in the other programs: the streams unsynchronised, and standard error buffered so
    // that the diagnostic line leaves in one write(2).
    std::ios_base::sync_with_stdio(false);
    (void)std::setvbuf(stderr, nullptr, _IOFBF, BUFSIZ);
    std::cerr << std::nounitbuf;

    // Flushed here, so that a failed write shows in the stream's state.
    std::cout << "hola\n" << std::flush;
    if (!std::cout) {
        const char* reason = std::strerror(errno);
        std::cerr << "greet: error d'escriptura: " << reason << '\n' << std::flush;
        return 1;
    }
    return 0;
}
