// letterfind: answers "si" when a letter a comes before the first period, "no" when the
// period or the end of input comes first.
#include <cerrno>
#include <cstring>
#include <iostream>

int main()
{
    // Unsynchronised, the streams read and write through their own buffers: faster, and a
    // failed read(2) sets badbit, which the end of input never does.
    std::ios_base::sync_with_stdio(false);
    std::cin.tie(nullptr);

    char character = 0;

    // Nothing past the deciding character is read: it may never arrive.
    while (std::cin >> character && character != 'a' && character != '.') {}
    if (std::cin.bad()) {
        std::cerr << "letterfind: error de lectura: " << std::strerror(errno) << '\n';
        return 1;
    }

    // Leave a seekable standard input just past the last byte used, for whatever reads it
    // next: the stream has read ahead. On a pipe or a terminal the seek fails; no change.
    const std::streampos used = std::cin.rdbuf()->pubseekoff(0, std::ios_base::cur);
    if (used != std::streampos(-1)) {
        std::cin.rdbuf()->pubseekpos(used);
    }

    std::cout << (character == 'a' ? "si" : "no") << std::endl;
    if (!std::cout) {
        std::cerr << "letterfind: error d'escriptura: " << std::strerror(errno) << '\n';
        return 1;
    }
    return 0;
}
