// seqpick: reads a position, then integers ended by -1, and names the element that stands
// at that position (counting from 1), or prints nothing when the sequence is shorter.
#include <cerrno>
#include <cstring>
#include <iostream>

int main()
{
    // Unsynchronised, the streams read and write through their own buffers: faster, and a
    // failed read(2) sets badbit, which the end of input never does.
    std::ios_base::sync_with_stdio(false);
    std::cin.tie(nullptr);

    int position = 0;
    int element = 0;
    int count = 0;

    // Nothing past the element at the position is read: it may never arrive.
    if (std::cin >> position) {
        while (count < position && std::cin >> element && element != -1) {
            ++count;
        }
    }
    if (std::cin.bad()) {
        std::cerr << "seqpick: error de lectura: " << std::strerror(errno) << '\n';
        return 1;
    }

    // Leave a seekable standard input just past the last byte used, for whatever reads it
    // next: the stream has read ahead. On a pipe or a terminal the seek fails; no change.
    const std::streampos used = std::cin.rdbuf()->pubseekoff(0, std::ios_base::cur);
    if (used != std::streampos(-1)) {
        std::cin.rdbuf()->pubseekpos(used);
    }

    if (position >= 1 && count == position) {
        std::cout << "A la posicio " << position << " hi ha un " << element << '.' << std::endl;
        if (!std::cout) {
            std::cerr << "seqpick: error d'escriptura: " << std::strerror(errno) << '\n';
            return 1;
        }
    }
    return 0;
}
