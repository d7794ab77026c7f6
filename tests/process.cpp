// Starting processes: pipes, terminals, files and sockets for their standard streams, fed and
// read under a deadline.
#include "process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/syscall.h>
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
    Fd child_in;  // the child's ends of the pipes and the socket, closed here once it has
    Fd child_out; // started
    Fd child_err;
};

// The file actions of a spawn, destroyed on every path.
struct Actions {
    posix_spawn_file_actions_t actions{};
    Actions() { posix_spawn_file_actions_init(&actions); }
    ~Actions() { posix_spawn_file_actions_destroy(&actions); }
    Actions(const Actions&) = delete;
    Actions& operator=(const Actions&) = delete;
};

// The attributes of a spawn: the child gets the default action for SIGPIPE back, whatever this
// process does with it, and a process group of its own, so that a deadline ends whatever the
// child started too.
struct Attributes {
    posix_spawnattr_t attributes{};
    Attributes()
    {
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    }
    ~Attributes() { posix_spawnattr_destroy(&attributes); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;
};

void set_up_input(Streams& streams, posix_spawn_file_actions_t& actions, In in,
                  const std::vector<Piece>& input)
{
    switch (in) {
    case In::Pipe:
    case In::PipeLeftOpen:
        make_pipe(streams.child_in, streams.in_write);
        posix_spawn_file_actions_adddup2(&actions, streams.child_in.fd, 0);
        break;
    case In::Terminal:
        open_terminal(streams.terminal);
        posix_spawn_file_actions_addopen(&actions, 0, ::ptsname(streams.terminal.fd),
                                         O_RDWR | O_NOCTTY, 0);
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
        posix_spawn_file_actions_adddup2(&actions, streams.terminal.fd, 0);
        break;
    }
    case In::Closed: posix_spawn_file_actions_addclose(&actions, 0); break;
    case In::Directory:
        posix_spawn_file_actions_addopen(&actions, 0, "/", O_RDONLY | O_DIRECTORY, 0);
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
        posix_spawn_file_actions_adddup2(&actions, streams.file.fd, 0);
        break;
    }
    }
}

void set_up_output(Streams& streams, posix_spawn_file_actions_t& actions, Out out)
{
    switch (out) {
    case Out::Pipe:
    case Out::ReaderGone:
        make_pipe(streams.out_read, streams.child_out);
        posix_spawn_file_actions_adddup2(&actions, streams.child_out.fd, 1);
        if (out == Out::ReaderGone) {
            streams.out_read.reset();
        }
        break;
    case Out::Full: posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0); break;
    case Out::Closed: posix_spawn_file_actions_addclose(&actions, 1); break;
    }
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) {
        fail_system("socketpair");
    }
    streams.err_read.fd = fds[0];
    streams.child_err.fd = fds[1];
    ::shutdown(streams.err_read.fd, SHUT_WR);
    posix_spawn_file_actions_adddup2(&actions, streams.child_err.fd, 2);
}

// The strings as the null-terminated array of pointers that exec takes.
std::vector<char*> c_strings(const std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (const std::string& s : strings) {
        pointers.push_back(const_cast<char*>(s.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Starts ARGS[0], found on PATH, with ARGS and the environment ENV.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const Actions& actions)
{
    const Attributes attributes;
    std::vector<char*> argv = c_strings(args);
    std::vector<char*> envp = c_strings(env);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions.actions, &attributes.attributes,
                                       argv.data(), envp.data());
    if (spawned != 0) {
        errno = spawned;
        fail_system(argv[0]);
    }
    return pid;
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

// Whether the child PID has ended by DEADLINE. Its pidfd turns readable once it has, so the
// wait costs no processor and ends the moment the child does. (By the system call: the C
// library of Debian 12 declares pidfd_open without C linkage for C++.)
bool ends_by(pid_t pid, std::chrono::steady_clock::time_point deadline)
{
    const Fd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (pidfd.fd < 0) {
        fail_system("pidfd_open");
    }
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd fd = {pidfd.fd, POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            fail_system("poll");
        }
        if (ready == 0 && left.count() <= 0) {
            return false;
        }
    }
}

// Waits for the child until the deadline, killing it first if the deadline has passed, and
// records how it ended.
void reap(pid_t pid, std::chrono::steady_clock::time_point deadline, Result& result)
{
    if (!result.timed_out && !ends_by(pid, deadline)) {
        result.timed_out = true;
    }
    if (result.timed_out) {
        ::kill(-pid, SIGKILL);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) != pid) {
        if (errno != EINTR) {
            fail_system("waitpid");
        }
    }
    if (WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
}

// Starts ARGS and exchanges the streams with it, as launch() does.
Result launched(const std::vector<std::string>& args, const std::vector<std::string>& env,
                const std::vector<Piece>& input, const Options& options, const char* cwd)
{
    // Writing to a child that stopped reading must give EPIPE here, not kill the test.
    if (std::signal(SIGPIPE, SIG_IGN) == SIG_ERR) {
        fail_system("signal");
    }
    Streams streams;
    pid_t pid = 0;
    {
        Actions actions;
        set_up_input(streams, actions.actions, options.in, input);
        set_up_output(streams, actions.actions, options.out);
        if (cwd != nullptr) {
            posix_spawn_file_actions_addchdir_np(&actions.actions, cwd);
        }
        pid = spawn(args, env, actions);
    }
    const auto deadline = std::chrono::steady_clock::now() + options.deadline;
    streams.child_in.reset();
    streams.child_out.reset();
    streams.child_err.reset();

    Result result;
    exchange(streams, input, options.in, deadline, result);
    reap(pid, deadline, result);
    if (streams.file.fd >= 0) {
        result.input_offset = ::lseek(streams.file.fd, 0, SEEK_CUR);
    }
    return result;
}

} // namespace

Options with_streams(In in, Out out)
{
    Options options;
    options.in = in;
    options.out = out;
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
    if (!options.measure_peak) {
        return launched(argv, env, input, options, cwd);
    }
    // A small process of the suite's own starts ARGV and writes its peak resident memory, in
    // KiB, to a file (spawner.cpp says why the figure can't be read here); it ends as ARGV did.
    std::string figure = temp_template("peak");
    const Fd placeholder(::mkostemp(figure.data(), O_CLOEXEC));
    if (placeholder.fd < 0) {
        fail_system("mkostemp");
    }
    std::vector<std::string> timed = {SPAWNER, figure};
    timed.insert(timed.end(), argv.begin(), argv.end());
    Result result = launched(timed, env, input, options, cwd);
    std::ifstream in(figure);
    if (!(in >> result.peak_kib)) {
        result.peak_kib = -1;
    }
    ::unlink(figure.c_str());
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
