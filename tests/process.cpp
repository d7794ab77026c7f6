// Starting processes: pipes, terminals, files and sockets for their standard streams, fed and
// read under a deadline.
#include "process.h"

#include "spawner.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace process {
namespace {

[[noreturn]] void fail_system(const char* what)
{
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// A descriptor that closes itself.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int value) : fd(value) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    void reset()
    {
        if (fd >= 0) {
            ::close(fd);
        }
        fd = -1;
    }
};

void make_pipe(Fd& read_end, Fd& write_end)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        fail_system("pipe2");
    }
    read_end.fd = fds[0];
    write_end.fd = fds[1];
}

void set_nonblocking(int fd)
{
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        fail_system("fcntl");
    }
}

// The master side of a new pseudo-terminal, ready for its slave side to be opened.
void open_terminal(Fd& master)
{
    master.fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master.fd < 0 || ::grantpt(master.fd) != 0 || ::unlockpt(master.fd) != 0) {
        fail_system("posix_openpt");
    }
}

// Reads what is there, counting the reads that give bytes where READS is given; false once
// the writer has closed its end.
bool drain(int fd, std::string& into, int* reads = nullptr)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
            if (reads != nullptr) {
                ++*reads;
            }
        } else if (n == 0) {
            return false;
        } else if (errno == EAGAIN || errno == EINTR) {
            return true;
        } else {
            fail_system("read");
        }
    }
}

} // namespace

namespace {

// The input in chunks of about 64 KiB, made from the pieces as they are wanted.
class Feed {
public:
    explicit Feed(const std::vector<Piece>& pieces) : pieces_(pieces) { refill(); }

    bool done() const { return at_ == chunk_.size(); }
    const char* data() const { return chunk_.data() + at_; }
    std::size_t size() const { return chunk_.size() - at_; }

    void consume(std::size_t n)
    {
        at_ += n;
        if (done()) {
            refill();
        }
    }

private:
    static constexpr std::size_t chunk_bytes = 65536;

    // Whole repetitions of the pieces, as many as fill the chunk (one at least), each run of
    // them doubled in place: a piece of one byte a hundred million times is cheap to make.
    void refill()
    {
        chunk_.clear();
        at_ = 0;
        while (piece_ < pieces_.size() && chunk_.size() < chunk_bytes) {
            const std::string& bytes = pieces_[piece_].bytes;
            const std::uint64_t left = bytes.empty() ? 0 : pieces_[piece_].times - repetition_;
            if (left == 0) {
                ++piece_;
                repetition_ = 0;
                continue;
            }
            const std::uint64_t room = (chunk_bytes - chunk_.size()) / bytes.size();
            const std::uint64_t n = std::min(left, std::max<std::uint64_t>(room, 1));
            const std::size_t start = chunk_.size();
            const std::size_t end = start + (n * bytes.size());
            chunk_ += bytes;
            while (chunk_.size() < end) {
                chunk_.append(chunk_, start, std::min(chunk_.size() - start, end - chunk_.size()));
            }
            repetition_ += n;
        }
    }

    const std::vector<Piece>& pieces_;
    std::size_t piece_ = 0;
    std::uint64_t repetition_ = 0;
    std::string chunk_;
    std::size_t at_ = 0;
};

// Writes the whole input to FD, which takes it all without blocking (a file, a terminal).
void write_all(int fd, const std::vector<Piece>& input)
{
    for (Feed feed(input); !feed.done(); feed.consume(feed.size())) {
        if (::write(fd, feed.data(), feed.size()) != static_cast<ssize_t>(feed.size())) {
            fail_system("write");
        }
    }
}

// This process's ends of the child's standard streams, and what it must keep open while
// the child runs.
struct Streams {
    Fd in_write;  // a piped input, fed as the child reads
    Fd out_read;  // standard output, read to its end
    Fd err_read;  // standard error: a datagram socket, so that each write(2) is one record
    Fd file;      // In::File: the file, to read its offset once the child is gone
    Fd terminal;  // the master side of a pseudo-terminal
    Fd child_in;  // the child's own ends of the pipes, the socket and the files opened for it,
    Fd child_out; // closed here once it has started
    Fd child_err;
    int child[3] = {-1, -1, -1}; // what becomes the child's descriptor N; -1: it has none
};

// Opens PATH for the child into INTO.
int open_for_child(Fd& into, const char* path, int flags)
{
    into.fd = ::open(path, flags | O_CLOEXEC);
    if (into.fd < 0) {
        fail_system(path);
    }
    return into.fd;
}

void set_up_input(Streams& streams, In in, const std::vector<Piece>& input)
{
    switch (in) {
    case In::Pipe:
    case In::PipeLeftOpen:
        make_pipe(streams.child_in, streams.in_write);
        streams.child[0] = streams.child_in.fd;
        break;
    case In::Terminal:
        open_terminal(streams.terminal);
        streams.child[0] =
            open_for_child(streams.child_in, ::ptsname(streams.terminal.fd), O_RDWR | O_NOCTTY);
        break;
    case In::TerminalEio: {
        open_terminal(streams.terminal);
        const Fd slave(::open(::ptsname(streams.terminal.fd), O_RDWR | O_NOCTTY | O_CLOEXEC));
        termios raw{};
        if (slave.fd < 0 || ::tcgetattr(slave.fd, &raw) != 0) {
            fail_system("pseudo-terminal slave");
        }
        ::cfmakeraw(&raw); // the bytes pass as they are
        ::tcsetattr(slave.fd, TCSANOW, &raw);
        // Small inputs only: the terminal holds a few KiB until the child reads them.
        write_all(slave.fd, input);
        streams.child[0] = streams.terminal.fd;
        break;
    }
    case In::Closed: break;
    case In::Directory:
        streams.child[0] = open_for_child(streams.child_in, "/", O_RDONLY | O_DIRECTORY);
        break;
    case In::File: {
        // An unlinked temporary file, shared with the child so that its offset can be read.
        std::string name = temp_template("harness");
        streams.file.fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (streams.file.fd < 0) {
            fail_system("mkostemp");
        }
        ::unlink(name.c_str());
        write_all(streams.file.fd, input);
        ::lseek(streams.file.fd, 0, SEEK_SET);
        streams.child[0] = streams.file.fd;
        break;
    }
    }
}

void set_up_output(Streams& streams, Out out)
{
    switch (out) {
    case Out::Pipe:
    case Out::ReaderGone:
        make_pipe(streams.out_read, streams.child_out);
        if (out == Out::ReaderGone) {
            streams.out_read.reset();
        }
        break;
    case Out::Full: open_for_child(streams.child_out, "/dev/full", O_WRONLY); break;
    case Out::Closed: break;
    }
    streams.child[1] = streams.child_out.fd;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) {
        fail_system("socketpair");
    }
    streams.err_read.fd = fds[0];
    streams.child_err.fd = fds[1];
    ::shutdown(streams.err_read.fd, SHUT_WR);
    streams.child[2] = streams.child_err.fd;
}

// This process's spawner (spawner.cpp), in a process group of its own: this process's end of
// their socket. Should this process end without closing it (a crash, a kill), the system
// closes it, and the spawner ends too, having killed the child it serves. On a plain exit,
// the spawner is reaped here, so that its time is counted in this process's children's.
struct Spawner {
    Fd socket;
    pid_t pid = 0;
    Spawner();
    ~Spawner()
    {
        socket.reset();
        while (pid > 0 && ::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
    }
    Spawner(const Spawner&) = delete;
    Spawner& operator=(const Spawner&) = delete;
};

Spawner::Spawner()
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        fail_system("socketpair");
    }
    socket.fd = fds[0];
    const Fd theirs(fds[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, theirs.fd, spawner::socket_fd);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    char* argv[] = {const_cast<char*>(SPAWNER), nullptr};
    const int spawned = ::posix_spawn(&pid, SPAWNER, &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        errno = spawned;
        fail_system(SPAWNER);
    }
}

// The spawner's socket, the spawner started with the first child.
int spawner_socket()
{
    static const Spawner spawner;
    return spawner.socket.fd;
}

void receive(int socket, void* into, std::size_t size)
{
    if (::recv(socket, into, size, MSG_WAITALL) != static_cast<ssize_t>(size)) {
        throw std::runtime_error("the spawner has gone");
    }
}

void tell(int socket, char word)
{
    if (::send(socket, &word, 1, MSG_NOSIGNAL) != 1) {
        fail_system("the spawner");
    }
}

// Has the spawner start ARGS[0], found on PATH, with ARGS and the environment ENV, in CWD
// where one is given, its standard streams those of STREAMS; returns the child's number.
pid_t spawn(int socket, const std::vector<std::string>& args, const std::vector<std::string>& env,
            const char* cwd, const Streams& streams)
{
    std::string strings = std::string(cwd != nullptr ? cwd : "") + '\0';
    for (const std::vector<std::string>* list : {&args, &env}) {
        for (const std::string& string : *list) {
            strings += string + '\0';
        }
    }
    spawner::Request request;
    request.bytes = static_cast<std::uint32_t>(strings.size());
    request.words = static_cast<std::uint32_t>(args.size());
    request.variables = static_cast<std::uint32_t>(env.size());
    int given[3];
    std::size_t count = 0;
    for (int slot = 0; slot < 3; ++slot) {
        if (streams.child[slot] >= 0) {
            request.streams |= 1U << slot;
            given[count++] = streams.child[slot];
        }
    }
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof given)] = {};
    iovec part = {&request, sizeof request};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    if (count > 0) {
        message.msg_control = control;
        message.msg_controllen = CMSG_SPACE(count * sizeof(int));
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(count * sizeof(int));
        std::memcpy(CMSG_DATA(header), given, count * sizeof(int));
    }
    if (::sendmsg(socket, &message, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof request) ||
        ::send(socket, strings.data(), strings.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(strings.size())) {
        fail_system("the spawner");
    }
    spawner::Started started;
    receive(socket, &started, sizeof started);
    if (started.error != 0) {
        errno = started.error;
        fail_system(args.at(0).c_str());
    }
    return started.pid;
}

// Writes what the child's input pipe takes of the feed; EPIPE, a child that has stopped
// reading as it may, ends the feeding.
void feed_some(Fd& in_write, Feed& feed)
{
    const ssize_t n = ::write(in_write.fd, feed.data(), feed.size());
    if (n > 0) {
        feed.consume(static_cast<std::size_t>(n));
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        in_write.reset();
    }
}

// Feeds the input and collects both outputs until the child has closed them (it exits) or
// the deadline passes.
void exchange(Streams& streams, const std::vector<Piece>& input, In in,
              std::chrono::steady_clock::time_point deadline, Result& result)
{
    Feed feed(input);
    for (const Fd* fd : {&streams.in_write, &streams.out_read, &streams.err_read}) {
        if (fd->fd >= 0) {
            set_nonblocking(fd->fd);
        }
    }
    while (streams.out_read.fd >= 0 || streams.err_read.fd >= 0) {
        if (feed.done() && in == In::Pipe) {
            streams.in_write.reset(); // the end of input
        }
        const bool feeding = streams.in_write.fd >= 0 && !feed.done();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timed_out = true;
            return;
        }
        pollfd fds[3] = {{feeding ? streams.in_write.fd : -1, POLLOUT, 0},
                         {streams.out_read.fd, POLLIN, 0},
                         {streams.err_read.fd, POLLIN, 0}};
        if (::poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            fail_system("poll");
        }
        if (feeding && fds[0].revents != 0) {
            feed_some(streams.in_write, feed);
        }
        if (fds[1].revents != 0 && !drain(streams.out_read.fd, result.out)) {
            streams.out_read.reset();
        }
        if (fds[2].revents != 0 && !drain(streams.err_read.fd, result.err, &result.err_writes)) {
            streams.err_read.reset();
        }
    }
}

// The child the spawner serves, PID, the leader of its group. Once it has started, the spawner
// waits for finish, then answers: on a path that leaves before the answer is read, the child is
// killed and the answer read here, so that the next request finds the spawner ready. Where the
// spawner has gone (killed alone), the group is killed from here.
struct Served {
    int socket;
    pid_t pid;
    bool finish_said = false;
    bool answered = false;
    Served(int to, pid_t child) : socket(to), pid(child) {}
    Served(const Served&) = delete;
    Served& operator=(const Served&) = delete;
    ~Served()
    {
        spawner::Ended ignored;
        if (answered) {
            return;
        }
        if (::send(socket, &spawner::kill_now, 1, MSG_NOSIGNAL) == 1 &&
            (finish_said || ::send(socket, &spawner::finish, 1, MSG_NOSIGNAL) == 1)) {
            (void)::recv(socket, &ignored, sizeof ignored, MSG_WAITALL);
        } else {
            ::kill(-pid, SIGKILL);
        }
    }
};

// Waits for the child to end, having its group killed first if the deadline has passed, and
// records how it ended. What it left running in its group is killed then: a case leaves no
// process behind.
void reap(Served& child, std::chrono::steady_clock::time_point deadline, Result& result)
{
    if (result.timed_out) {
        tell(child.socket, spawner::kill_now);
    }
    tell(child.socket, spawner::finish);
    child.finish_said = true;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd answer = {child.socket, POLLIN, 0};
        const int ready = ::poll(
            &answer, 1, result.timed_out ? -1 : static_cast<int>(std::max<long>(left.count(), 0)));
        if (ready > 0) {
            break;
        }
        if (ready == 0) {
            result.timed_out = true;
            tell(child.socket, spawner::kill_now);
        } else if (errno != EINTR) {
            fail_system("poll");
        }
    }
    spawner::Ended ended;
    receive(child.socket, &ended, sizeof ended);
    child.answered = true;
    if (WIFEXITED(ended.status)) {
        result.status = WEXITSTATUS(ended.status);
    } else if (WIFSIGNALED(ended.status)) {
        result.signal = WTERMSIG(ended.status);
    }
    result.peak_kib = ended.peak_kib;
}

} // namespace

Options with_streams(In in, Out out)
{
    Options options;
    options.in = in;
    options.out = out;
    return options;
}

Options left_open(std::chrono::milliseconds deadline, In in)
{
    Options options = with_streams(in);
    options.deadline = deadline;
    return options;
}

std::string temp_template(const std::string& stem)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr && *dir != 0 ? dir : "/tmp") + "/" + stem + "-XXXXXX";
}

Result launch(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              const std::vector<Piece>& input, const Options& options, const char* cwd)
{
    // Writing to a child that stopped reading must give EPIPE here, not kill the test.
    if (std::signal(SIGPIPE, SIG_IGN) == SIG_ERR) {
        fail_system("signal");
    }
    const int socket = spawner_socket();
    Streams streams;
    set_up_input(streams, options.in, input);
    set_up_output(streams, options.out);
    Served child(socket, spawn(socket, argv, env, cwd, streams));
    const auto deadline = std::chrono::steady_clock::now() + options.deadline;
    streams.child_in.reset();
    streams.child_out.reset();
    streams.child_err.reset();

    Result result;
    exchange(streams, input, options.in, deadline, result);
    reap(child, deadline, result);
    if (!options.measure_peak) {
        result.peak_kib = -1;
    }
    if (streams.file.fd >= 0) {
        result.input_offset = ::lseek(streams.file.fd, 0, SEEK_CUR);
    }
    return result;
}

TempDir::TempDir()
{
    std::string name = temp_template("respostes");
    if (::mkdtemp(name.data()) == nullptr) {
        fail_system("mkdtemp");
    }
    path = name;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

} // namespace process
