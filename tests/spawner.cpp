// spawner: the one process that starts the children of a test process, on its behalf, each in
// a process group of its own. The test process starts it once, with their socket as
// descriptor 3, and asks it for each child in turn (spawner.h says how).
//
// It kills a child's whole group, the child and whatever it started (a shell line's commands),
// when the test process says the deadline has passed; once the child has ended and the test
// process is done with its streams, whatever it left running there; and when the test process
// is gone, however it ended (a crash, a kill, ctest interrupted): its end of the socket closes.
// A group of its own keeps the spawner from a terminal's signals meanwhile.
//
// It also gives each child's peak resident memory, from wait4(2). The test process can't read
// that figure from its own wait4: a child counts the memory of the process it was started from
// (with fork or posix_spawn alike) until it has exec'd, and a test process holds ten times what
// a program does. From this small one, with its own peak reset before each child, the figure
// is the program's.
#include "spawner.h"

#include <cerrno>
#include <csignal> // IWYU pragma: keep (kill, SIGKILL and sigaddset, which clang-tidy 21 takes from signal.h)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h> // IWYU pragma: keep (struct rusage, which wait4 fills)
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using spawner::socket_fd;

// Reads exactly SIZE bytes from the socket; false once the test process has gone.
bool receive_all(void* into, std::size_t size)
{
    auto* at = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t n = ::read(socket_fd, at, size);
        if (n > 0) {
            at += n;
            size -= static_cast<std::size_t>(n);
        } else if (n == 0 || errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool send_all(const void* from, std::size_t size)
{
    const auto* at = static_cast<const char*>(from);
    while (size > 0) {
        const ssize_t n = ::send(socket_fd, at, size, MSG_NOSIGNAL);
        if (n > 0) {
            at += n;
            size -= static_cast<std::size_t>(n);
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// A request's header, and the descriptors that came with it in their slots (-1: none).
bool receive_request(spawner::Request& request, int (&streams)[3])
{
    alignas(cmsghdr) char control[CMSG_SPACE(3 * sizeof(int))] = {};
    iovec part = {&request, sizeof request};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n = 0;
    while ((n = ::recvmsg(socket_fd, &message, MSG_CMSG_CLOEXEC | MSG_WAITALL)) < 0 &&
           errno == EINTR) {}
    if (n != static_cast<ssize_t>(sizeof request)) {
        return false;
    }
    int given[3] = {-1, -1, -1};
    const cmsghdr* header = CMSG_FIRSTHDR(&message);
    if (header != nullptr && header->cmsg_type == SCM_RIGHTS) {
        std::memcpy(given, CMSG_DATA(header), header->cmsg_len - CMSG_LEN(0));
    }
    int next = 0;
    for (int slot = 0; slot < 3; ++slot) {
        streams[slot] = (request.streams & (1U << slot)) != 0 ? given[next++] : -1;
    }
    return true;
}

// The request's strings as exec takes them: the directory, the command's words, a null, its
// variables, a null. Null where there is no word, or fewer strings than the header says.
char** split(const spawner::Request& request, char* strings)
{
    const std::size_t count = 1 + request.words + request.variables;
    auto** pointers = static_cast<char**>(std::calloc(count + 2, sizeof(char*)));
    if (pointers == nullptr || request.words == 0) {
        std::free(static_cast<void*>(pointers));
        return nullptr;
    }
    std::size_t at = 0;
    for (std::size_t n = 0; n < count; ++n) {
        if (at >= request.bytes) {
            std::free(static_cast<void*>(pointers));
            return nullptr;
        }
        pointers[n <= request.words ? n : n + 1] = strings + at;
        at += std::strlen(strings + at) + 1;
    }
    return pointers;
}

// Starts the command, in a process group of its own, with the default action for SIGPIPE,
// whatever the test process does with it; 0 or an errno.
int start(char* const* words, char* const* variables, const char* dir, const int (&streams)[3],
          pid_t& pid)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int slot = 0; slot < 3; ++slot) {
        if (streams[slot] >= 0) {
            posix_spawn_file_actions_adddup2(&actions, streams[slot], slot);
        } else {
            posix_spawn_file_actions_addclose(&actions, slot);
        }
    }
    if (dir != nullptr && *dir != 0) {
        posix_spawn_file_actions_addchdir_np(&actions, dir);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    const int error = words[0] == nullptr
                          ? EINVAL
                          : ::posix_spawnp(&pid, words[0], &actions, &attributes, words, variables);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

// Resets this process's peak resident memory to what it holds now, which its next child
// would otherwise count: the peak that the largest request so far has left.
bool reset_peak()
{
    const int file = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    const bool reset = file >= 0 && ::write(file, "5", 1) == 1;
    if (file >= 0) {
        ::close(file);
    }
    return reset;
}

// Watches the child PID until it has ended and the test process has said finish, killing its
// group when told to; then kills what it left in its group, reaps it and answers, with its
// peak where PEAK_RESET. False once the test process has gone, the group killed.
bool serve(pid_t pid, bool peak_reset)
{
    // By the system call (Linux 5.3): the C library of Debian 12 declares pidfd_open without C
    // linkage for C++.
    const int child = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (child < 0) {
        std::perror("spawner: pidfd_open");
        ::kill(-pid, SIGKILL);
        return false;
    }
    bool ended = false;
    bool finishing = false;
    while (!ended || !finishing) {
        pollfd ready[2] = {{socket_fd, POLLIN, 0}, {ended ? -1 : child, POLLIN, 0}};
        if (::poll(ready, 2, -1) < 0) {
            continue; // EINTR: nothing else can fail here
        }
        ended = ended || ready[1].revents != 0;
        if (ready[0].revents != 0) {
            char word = 0;
            if (!receive_all(&word, 1)) {
                ::kill(-pid, SIGKILL);
                return false;
            }
            if (word == spawner::kill_now) {
                ::kill(-pid, SIGKILL);
            }
            finishing = finishing || word == spawner::finish;
        }
    }
    ::close(child);
    // Unreaped, the child holds its number, the group's, from any other process.
    ::kill(-pid, SIGKILL);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {}
    const spawner::Ended ended_as = {status, peak_reset ? usage.ru_maxrss : -1};
    return send_all(&ended_as, sizeof ended_as);
}

// Serves one request; false once the test process has gone.
bool serve_request()
{
    spawner::Request request;
    int streams[3];
    if (!receive_request(request, streams)) {
        return false;
    }
    char* strings = static_cast<char*>(std::malloc(request.bytes + 1));
    const bool received = strings != nullptr && receive_all(strings, request.bytes);
    if (received) {
        strings[request.bytes] = 0; // no string runs past the end
    }
    char** split_up = received ? split(request, strings) : nullptr;
    spawner::Started started = {EINVAL, 0};
    const bool peak_reset = reset_peak();
    if (split_up != nullptr) {
        started.error =
            start(split_up + 1, split_up + 2 + request.words, split_up[0], streams, started.pid);
    }
    for (const int stream : streams) {
        if (stream >= 0) {
            ::close(stream);
        }
    }
    std::free(static_cast<void*>(split_up));
    std::free(strings);
    return received && send_all(&started, sizeof started) &&
           (started.error != 0 || serve(started.pid, peak_reset));
}

} // namespace

int main()
{
    // A write to a test process that has gone fails with EPIPE, and this process goes on to
    // kill the group it serves.
    if (std::signal(SIGPIPE, SIG_IGN) == SIG_ERR || ::fcntl(socket_fd, F_SETFD, FD_CLOEXEC) != 0) {
        return 2;
    }
    while (serve_request()) {}
    return 0;
}
