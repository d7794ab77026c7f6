// lettercount: prints how many letters a come before the first period (or the end of input).
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>

int main()
{
    // Unsynchronised, the streams read and write through their own buffers: faster, and a
    // failed read(2) sets badbit, which the end of input never does.
    std::ios_base::sync_with_stdio(false);
    std::cin.tie(nullptr);

    // 64 bits: more than 2147483647 letters a must still count up, not overflow.
    std::int64_t count = 0;
    char character = 0;

    // Nothing past the first period is read: it may never arrive.
    while (std::cin >> character && character != '.') {
        if (character == 'a') {
            ++count;
        }
    }
    if (std::cin.bad()) {
        std::cerr << "lettercount: error de lectura: " << std::strerror(errno) << '\n';
        return 1;
    }

    // Leave a seekable standard input just past the last byte used, for whatever reads it
    // next: the stream has read ahead. On a pipe or a terminal the seek fails; no change.
    const std::streampos used = std::cin.rdbuf()->pubseekoff(0, std::ios_base::cur);
    if (used != std::streampos(-1)) {
        std::cin.rdbuf()->pubseekpos(used);
    }

    std::cout << count << std::endl;
    if (!std::cout) {
        std::cerr << "lettercount: error d'escriptura: " << std::strerror(errno) << '\n';
        return 1;
    }
    return 0;
}
