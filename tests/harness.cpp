#include "harness.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace harness {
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

// A template for mkostemp: STEM-XXXXXX in $TMPDIR, or in /tmp.
std::string temp_template(const std::string& stem)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr && *dir != 0 ? dir : "/tmp") + "/" + stem + "-XXXXXX";
}

// Reads what is there; false once the writer has closed its end.
bool drain(int fd, std::string& into)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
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

Result run(const std::string& name, const std::string& input, const Options& options)
{
    return run(name, std::vector<Piece>{{input, 1}}, options);
}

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
    void refill()
    {
        chunk_.clear();
        at_ = 0;
        while (piece_ < pieces_.size() && chunk_.size() < 65536) {
            if (repetition_ < pieces_[piece_].times && !pieces_[piece_].bytes.empty()) {
                chunk_ += pieces_[piece_].bytes;
                ++repetition_;
            } else {
                ++piece_;
                repetition_ = 0;
            }
        }
    }

    const std::vector<Piece>& pieces_;
    std::size_t piece_ = 0;
    std::uint64_t repetition_ = 0;
    std::string chunk_;
    std::size_t at_ = 0;
};

// Starts PATH with ARGV (ARGV[0] included) and the environment ENV, feeds it INPUT and
// collects what it writes, as OPTIONS say.
Result launch(const std::string& path, const std::vector<std::string>& args,
              const std::vector<std::string>& env, const std::vector<Piece>& input,
              const Options& options)
{
    // Writing to a child that stopped reading must give EPIPE here, not kill the test.
    if (std::signal(SIGPIPE, SIG_IGN) == SIG_ERR) {
        fail_system("signal");
    }

    Fd in_read;
    Fd in_write;
    Fd out_read;
    Fd out_write;
    Fd err_read;
    Fd err_write;
    Fd terminal;
    Fd file;
    make_pipe(err_read, err_write);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    switch (options.in) {
    case In::Pipe:
    case In::PipeLeftOpen:
        make_pipe(in_read, in_write);
        posix_spawn_file_actions_adddup2(&actions, in_read.fd, 0);
        break;
    case In::Terminal: {
        open_terminal(terminal);
        posix_spawn_file_actions_addopen(&actions, 0, ::ptsname(terminal.fd), O_RDWR | O_NOCTTY, 0);
        break;
    }
    case In::TerminalEio: {
        open_terminal(terminal);
        const Fd slave(::open(::ptsname(terminal.fd), O_RDWR | O_NOCTTY | O_CLOEXEC));
        termios raw{};
        if (slave.fd < 0 || ::tcgetattr(slave.fd, &raw) != 0) {
            fail_system("pseudo-terminal slave");
        }
        ::cfmakeraw(&raw); // the bytes pass as they are
        ::tcsetattr(slave.fd, TCSANOW, &raw);
        // Small inputs only: the terminal holds a few KiB until the child reads them.
        for (Feed feed(input); !feed.done(); feed.consume(feed.size())) {
            if (::write(slave.fd, feed.data(), feed.size()) != static_cast<ssize_t>(feed.size())) {
                fail_system("write");
            }
        }
        posix_spawn_file_actions_adddup2(&actions, terminal.fd, 0);
        break;
    }
    case In::Closed: posix_spawn_file_actions_addclose(&actions, 0); break;
    case In::Directory:
        posix_spawn_file_actions_addopen(&actions, 0, "/", O_RDONLY | O_DIRECTORY, 0);
        break;
    case In::File: {
        // An unlinked temporary file, shared with the child so that its offset can be read.
        std::string name = temp_template("harness");
        file.fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (file.fd < 0) {
            fail_system("mkostemp");
        }
        ::unlink(name.c_str());
        for (Feed feed(input); !feed.done(); feed.consume(feed.size())) {
            if (::write(file.fd, feed.data(), feed.size()) != static_cast<ssize_t>(feed.size())) {
                fail_system("write");
            }
        }
        ::lseek(file.fd, 0, SEEK_SET);
        posix_spawn_file_actions_adddup2(&actions, file.fd, 0);
        break;
    }
    }
    switch (options.out) {
    case Out::Pipe:
    case Out::ReaderGone:
        make_pipe(out_read, out_write);
        posix_spawn_file_actions_adddup2(&actions, out_write.fd, 1);
        if (options.out == Out::ReaderGone) {
            out_read.reset();
        }
        break;
    case Out::Full: posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0); break;
    case Out::Closed: posix_spawn_file_actions_addclose(&actions, 1); break;
    }
    posix_spawn_file_actions_adddup2(&actions, err_write.fd, 2);

    // The child gets the default action for SIGPIPE back, whatever this process does with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (const std::string& variable : env) {
        envp.push_back(const_cast<char*>(variable.c_str()));
    }
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int spawned =
        ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        errno = spawned;
        fail_system(path.c_str());
    }
    in_read.reset();
    out_write.reset();
    err_write.reset();

    Result result;
    const auto deadline = std::chrono::steady_clock::now() + options.deadline;
    Feed feed(input);
    if (in_write.fd >= 0) {
        set_nonblocking(in_write.fd);
    }
    if (out_read.fd >= 0) {
        set_nonblocking(out_read.fd);
    }
    set_nonblocking(err_read.fd);

    // Feed the input and collect both outputs until the child has closed them (it exits).
    while (out_read.fd >= 0 || err_read.fd >= 0) {
        const bool feeding = in_write.fd >= 0 && !feed.done();
        if (in_write.fd >= 0 && !feeding && options.in == In::Pipe) {
            in_write.reset();
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timed_out = true;
            break;
        }
        pollfd fds[3] = {{feeding ? in_write.fd : -1, POLLOUT, 0},
                         {out_read.fd, POLLIN, 0},
                         {err_read.fd, POLLIN, 0}};
        if (::poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            fail_system("poll");
        }
        if (feeding && fds[0].revents != 0) {
            const ssize_t n = ::write(in_write.fd, feed.data(), feed.size());
            if (n > 0) {
                feed.consume(static_cast<std::size_t>(n));
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                in_write.reset(); // EPIPE: the child has stopped reading, as it may
            }
        }
        if (out_read.fd >= 0 && fds[1].revents != 0 && !drain(out_read.fd, result.out)) {
            out_read.reset();
        }
        if (err_read.fd >= 0 && fds[2].revents != 0 && !drain(err_read.fd, result.err)) {
            err_read.reset();
        }
    }

    // A child still running at the deadline is killed, then reaped.
    int status = 0;
    for (;;) {
        if (!result.timed_out && std::chrono::steady_clock::now() >= deadline) {
            result.timed_out = true;
        }
        if (result.timed_out) {
            ::kill(pid, SIGKILL);
        }
        const pid_t done = ::waitpid(pid, &status, result.timed_out ? 0 : WNOHANG);
        if (done == pid) {
            break;
        }
        if (done < 0 && errno != EINTR) {
            fail_system("waitpid");
        }
        if (done == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (file.fd >= 0) {
        result.input_offset = ::lseek(file.fd, 0, SEEK_CUR);
    }
    if (WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

std::vector<std::string> environment()
{
    std::vector<std::string> env;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        env.emplace_back(*variable);
    }
    return env;
}

} // namespace

Result run(const std::string& name, const std::vector<Piece>& input, const Options& options)
{
    const std::string path = std::string(BIN_DIR) + "/" + name;
    std::vector<std::string> args{path};
    args.insert(args.end(), options.args.begin(), options.args.end());
    if (!options.measure_peak) {
        return launch(path, args, environment(), input, options);
    }
    std::string figure = temp_template("peak");
    const Fd placeholder(::mkostemp(figure.data(), O_CLOEXEC));
    if (placeholder.fd < 0) {
        fail_system("mkostemp");
    }
    args.insert(args.begin(), {PEAK, figure});
    Result result = launch(PEAK, args, environment(), input, options);
    std::ifstream in(figure);
    if (!(in >> result.peak_kib)) {
        result.peak_kib = -1;
    }
    ::unlink(figure.c_str());
    return result;
}

Result run_shell(const std::string& script, const std::string& input, const Options& options)
{
    std::vector<std::string> env;
    for (const std::string& variable : environment()) {
        if (variable.rfind("PATH=", 0) != 0) {
            env.push_back(variable);
        }
    }
    env.push_back(std::string("PATH=") + BIN_DIR + ":/usr/bin:/bin");
    return launch("/bin/sh", {"sh", "-c", script}, env, {{input, 1}}, options);
}

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

// WORD as one shell word, whatever it holds.
std::string shell_quoted(const std::string& word)
{
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The bytes as printf's format: C escapes for what is not printable, quoted for the shell.
std::string printf_command(const std::string& bytes)
{
    std::string line = "printf '";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\n': line += "\\n"; break;
        case '\t': line += "\\t"; break;
        case '\v': line += "\\v"; break;
        case '\f': line += "\\f"; break;
        case '\r': line += "\\r"; break;
        case '\\': line += "\\\\"; break;
        case '%': line += "%%"; break;
        case '\'': line += "'\\''"; break;
        default:
            if (byte >= 0x20 && byte < 0x7F) {
                line += c;
            } else {
                line += "\\x";
                line += hex_digits[byte >> 4];
                line += hex_digits[byte & 0xF];
            }
        }
    }
    return line + "'";
}

// COUNT copies of one byte: head -c COUNT /dev/zero | tr '\0' 'C'.
std::string run_command(std::size_t count, char c)
{
    std::string line = "head -c " + std::to_string(count) + " /dev/zero";
    if (c == 0) {
        return line;
    }
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = byte > 0x20 && byte < 0x7F && c != '\\' && c != '\'';
    const std::string octal = {'\\', static_cast<char>('0' + (byte >> 6)),
                               static_cast<char>('0' + ((byte >> 3) & 7)),
                               static_cast<char>('0' + (byte & 7))};
    return line + " | tr '\\0' '" + (plain ? std::string(1, c) : octal) + "'";
}

} // namespace

std::string shell_bytes(const std::string& input)
{
    // Long runs of one byte are made by a pipeline rather than spelled out.
    constexpr std::size_t long_run = 32;
    std::vector<std::string> commands;
    std::size_t literal = 0; // where the bytes not yet written out begin
    std::size_t i = 0;
    while (i < input.size()) {
        std::size_t j = i;
        while (j < input.size() && input[j] == input[i]) {
            ++j;
        }
        if (j - i >= long_run) {
            if (literal < i) {
                commands.push_back(printf_command(input.substr(literal, i - literal)));
            }
            commands.push_back(run_command(j - i, input[i]));
            literal = j;
        }
        i = j;
    }
    if (literal < input.size() || commands.empty()) {
        commands.push_back(printf_command(input.substr(literal)));
    }
    if (commands.size() == 1 && commands[0].rfind("printf", 0) == 0) {
        return commands[0];
    }
    std::string line = "{";
    for (const std::string& command : commands) {
        line += " " + command + ";";
    }
    return line + " }";
}

std::string shell_line(const std::string& name, const std::string& input,
                       const std::vector<std::string>& args)
{
    std::string line = shell_bytes(input) + " | " + name;
    for (const std::string& arg : args) {
        line += " " + shell_quoted(arg);
    }
    return line;
}

void PrintTo(const Case& row, std::ostream* os) { *os << shell_bytes(row.input); }

void expect_answer(const std::string& name, const Case& row, const Options& options)
{
    const Result result = run(name, row.input, options);
    const std::string line = shell_line(name, row.input, options.args);
    EXPECT_FALSE(result.timed_out) << line << "\n  did not end";
    EXPECT_EQ(result.out, row.output) << line;
    EXPECT_EQ(result.status, 0) << line << "\n  signal " << result.signal;
    EXPECT_EQ(result.err, "") << line;
}

} // namespace harness
