// greet: prints "hola". Standard input is never read, so it is never waited for.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <locale.h>

int main()
{
    // As in the other programs: the streams unsynchronised, and standard error buffered so
    // that the diagnostic line leaves in one write(2).
    std::ios_base::sync_with_stdio(false);
    (void)std::setvbuf(stderr, nullptr, _IOFBF, BUFSIZ);
    std::cerr << std::nounitbuf;

    // Flushed here, so that a failed write shows in the stream's state.
    if (!(std::cout << "hola\n" << std::flush)) {
        // The system's reason in the language and character set that the environment names,
        // where that locale is installed; for this line alone.
        const int error = errno;
        const locale_t user = newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "", nullptr);
        std::cerr << "greet: error d'escriptura: "
                  << (user != nullptr ? strerror_l(error, user) : std::strerror(error)) << '\n'
                  << std::flush;
        if (user != nullptr) {
            freelocale(user);
        }
        return 1;
    }
    return 0;
}
