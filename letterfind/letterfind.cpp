// letterfind: answers "si" when a letter a comes before the first period, "no" when the
// period or the end of input comes first.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <locale.h>

int main()
{
    // Unsynchronised, the streams read and write through buffers of their own where the
    // library allows it, which is much faster. Standard error is buffered too, so that the
    // diagnostic line leaves in one write(2) and never interleaves with other jobs'. (The
    // benchmarks' comparison build, RESPOSTES_SYNCED_STREAMS, leaves them synchronised.)
#ifndef RESPOSTES_SYNCED_STREAMS
    std::ios_base::sync_with_stdio(false);
    std::cin.tie(nullptr);
#endif
    (void)std::setvbuf(stderr, nullptr, _IOFBF, BUFSIZ);
    std::cerr << std::nounitbuf;

    char character = 0;
    const char* failed = nullptr; // what the system refused, if it refused a read or a write

    // Nothing past the deciding character is read: it may never arrive.
    while (std::cin >> character && character != 'a' && character != '.') {}
    // A failed read(2) sets badbit where the stream reads for itself (libstdc++), and the
    // error indicator of stdin where it reads through the C library (libc++); the end of
    // input does neither.
    if (std::cin.bad() || std::ferror(stdin) != 0) {
        failed = "error de lectura";
    } else {
        // Leave a seekable standard input just past the last byte used, for whatever reads
        // it next: the stream has read ahead, into its own buffer (seek back to its position)
        // or into the C library's (fflush sets the offset to the stream's, as POSIX has it).
        // On a pipe or a terminal both fail and nothing changes.
        const std::streampos used = std::cin.rdbuf()->pubseekoff(0, std::ios_base::cur);
        if (used != std::streampos(-1)) {
            std::cin.rdbuf()->pubseekpos(used);
        } else {
            // cppcheck-suppress fflushOnInputStream
            (void)std::fflush(stdin);
        }
        // Flushed here, so that a failed write shows in the stream's state.
        if (!(std::cout << (character == 'a' ? "si" : "no") << '\n' << std::flush)) {
            failed = "error d'escriptura";
        }
    }
    if (failed != nullptr) {
        // The system's reason in the language and character set that the environment names,
        // where that locale is installed; for this line alone, so the reading stays in the C
        // locale.
        const int error = errno;
        const locale_t user = newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "", nullptr);
        std::cerr << "letterfind: " << failed << ": "
                  << (user != nullptr ? strerror_l(error, user) : std::strerror(error)) << '\n'
                  << std::flush;
        if (user != nullptr) {
            freelocale(user);
        }
        return 1;
    }
    return 0;
}
