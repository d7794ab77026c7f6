// What a test process and its spawner (spawner.cpp) say to each other over their stream
// socket, in the order they say it, one child at a time.
#pragma once

#include <cstdint>

namespace spawner {

// The descriptor the spawner finds its socket at.
constexpr int socket_fd = 3;

// To the spawner: start a child. This header, with the descriptors that become the child's
// standard streams attached (those of `streams`, in order), then `bytes` bytes of strings,
// each ended by a zero byte: the directory to start it in (empty: the spawner's own), the
// `words` words of the command (the first found on the test process's PATH), and the
// `variables` variables of its environment.
struct Request {
    std::uint32_t bytes = 0;
    std::uint32_t words = 0;
    std::uint32_t variables = 0;
    std::uint32_t streams = 0; // bit N set: descriptor N given, else closed in the child
};

// From the spawner: the child's process id, or why it could not start (an errno).
struct Started {
    int error = 0;
    int pid = 0;
};

// To the spawner, once the child has started: kill its process group now (its deadline has
// passed), or answer with Ended once it has ended, having killed what it left running there.
constexpr char kill_now = 'k';
constexpr char finish = 'f';

// From the spawner: how the child ended, as wait4(2) gives it.
struct Ended {
    int status = 0;
    long peak_kib = 0; // its peak resident memory, or -1 where it can't be told
};

} // namespace spawner
