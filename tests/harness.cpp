#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <locale.h>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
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
            const posix_spawn_file_actions_t& actions)
{
    // The child gets the default action for SIGPIPE back, whatever this process does with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // A process group of its own, so that a deadline ends whatever the child started too.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    std::vector<char*> argv = c_strings(args);
    std::vector<char*> envp = c_strings(env);
    pid_t pid = 0;
    const int spawned =
        ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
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

// Waits for the child, killing it first if the deadline has passed, and records how it ended.
void reap(pid_t pid, std::chrono::steady_clock::time_point deadline, Result& result)
{
    int status = 0;
    for (;;) {
        if (!result.timed_out && std::chrono::steady_clock::now() >= deadline) {
            result.timed_out = true;
        }
        if (result.timed_out) {
            ::kill(-pid, SIGKILL);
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
    if (WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
}

// Starts ARGS (ARGS[0] found on PATH) with the environment ENV, feeds it INPUT and collects
// what it writes, as OPTIONS say.
Result launch(const std::vector<std::string>& args, const std::vector<std::string>& env,
              const std::vector<Piece>& input, const Options& options, const char* cwd = nullptr)
{
    // Writing to a child that stopped reading must give EPIPE here, not kill the test.
    if (std::signal(SIGPIPE, SIG_IGN) == SIG_ERR) {
        fail_system("signal");
    }
    Streams streams;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    set_up_input(streams, actions, options.in, input);
    set_up_output(streams, actions, options.out);
    if (cwd != nullptr) {
        posix_spawn_file_actions_addchdir_np(&actions, cwd);
    }
    const auto deadline = std::chrono::steady_clock::now() + options.deadline;
    const pid_t pid = spawn(args, env, actions);
    posix_spawn_file_actions_destroy(&actions);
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

// The suite's environment, in the C locale whatever the user's, with EXTRA over it; or, with
// IN_LINE, without EXTRA, which a shell line sets for its command itself, though still with
// no C locale where EXTRA names a locale variable, which the C locale would override.
std::vector<std::string> environment(const std::vector<std::string>& extra = {},
                                     bool in_line = false)
{
    std::vector<std::string> env;
    const auto named = [](const std::string& variable, const std::string& name) {
        return variable.compare(0, name.size() + 1, name + "=") == 0;
    };
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string v = *variable;
        const bool locale = v.rfind("LC_", 0) == 0 || named(v, "LANG") || named(v, "LANGUAGE") ||
                            named(v, "LSAN_OPTIONS");
        const bool overridden = std::any_of(extra.begin(), extra.end(), [&](const std::string& e) {
            return named(v, e.substr(0, e.find('=')));
        });
        if (!locale && !overridden) {
            env.push_back(v);
        }
    }
    // The C locale, unless one is asked for.
    if (std::none_of(extra.begin(), extra.end(), [&](const std::string& e) {
            return named(e, "LC_ALL") || named(e, "LANG") || named(e, "LC_MESSAGES");
        })) {
        env.emplace_back("LC_ALL=C");
    }
    if (!in_line) {
        env.insert(env.end(), extra.begin(), extra.end());
    }
    // The C library's leak of LOCPATH's list, which a sanitized program would report.
    env.emplace_back("LSAN_OPTIONS=print_suppressions=0:suppressions=" LEAK_SUPPRESSIONS);
    return env;
}

} // namespace

namespace {

// The words of TEXT, as the shell splits a line with no quotes in it.
std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        found.push_back(word);
    }
    return found;
}

} // namespace

std::vector<std::string> programs() { return words(PROGRAM_NAMES); }

namespace {

// The programs under test: those in RESPOSTES_TEST_BIN_DIR, read when the tests run, or this
// build's own. The build that made them says, in build.txt beside them (lines KEY=VALUE),
// which programs it built, how it linked them, how many generated cases they can take, the
// objdump that reads them and the emulator that runs them; an installed tree says nothing.
struct UnderTest {
    std::string programs_dir;
    bool described = false;
    std::vector<std::string> built;
    std::string link;
    std::string objdump = "objdump";
    std::string launcher; // an emulator and its options, or none
    Sample sample = Sample::Full;
    bool big_endian = false;
    // What the suite's shell scripts put on PATH to find the programs by name: where a
    // launcher is needed, a directory of scripts of the programs' names that start them
    // through it.
    std::string shell_programs_dir;
};

Sample sample_named(const std::string& file, const std::string& name)
{
    if (name == "full") {
        return Sample::Full;
    }
    if (name == "reduced") {
        return Sample::Reduced;
    }
    if (name == "small") {
        return Sample::Small;
    }
    throw std::runtime_error(file + ": unknown sample " + name);
}

void read_description(UnderTest& under, const std::string& file)
{
    std::ifstream in(file);
    under.described = static_cast<bool>(in);
    for (std::string line; std::getline(in, line);) {
        const std::size_t equals = line.find('=');
        const std::string key = line.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
        if (key == "programs") {
            under.built = words(value);
        } else if (key == "link") {
            under.link = value;
        } else if (key == "objdump") {
            under.objdump = value.empty() ? under.objdump : value;
        } else if (key == "launcher") {
            under.launcher = value;
        } else if (key == "sample") {
            under.sample = sample_named(file, value);
        } else if (key == "byte_order") {
            under.big_endian = value == "BIG_ENDIAN";
        } else {
            throw std::runtime_error(file + ": unknown line " + line);
        }
    }
}

// A script for each program that starts it through LAUNCHER, in a directory that lasts as
// long as the tests.
std::string launched(const UnderTest& under)
{
    static const TempDir dir;
    for (const std::string& program : programs()) {
        const std::string path = dir.path + "/" + program;
        std::ofstream(path) << "#!/bin/sh\nexec " << under.launcher << " "
                            << shell_quoted(under.programs_dir + "/" + program) << " \"$@\"\n";
        ::chmod(path.c_str(), 0755);
    }
    return dir.path;
}

const UnderTest& under_test()
{
    static const UnderTest under = [] {
        UnderTest u;
        const char* dir = std::getenv("RESPOSTES_TEST_BIN_DIR");
        u.programs_dir = dir != nullptr && *dir != 0 ? dir : PROGRAMS_DIR;
        read_description(u, u.programs_dir + "/build.txt");
        u.shell_programs_dir = u.launcher.empty() ? u.programs_dir : launched(u);
        return u;
    }();
    return under;
}

} // namespace

Sample sample() { return under_test().sample; }

std::string expected_link() { return under_test().link; }

std::string objdump() { return under_test().objdump; }

std::string locales_for_programs()
{
    return std::string(LOCALES_DIR) + (under_test().big_endian ? "/big" : "/little");
}

std::vector<std::string> in_locale(const std::string& locale)
{
    return {"LC_ALL=" + locale, "LOCPATH=" + locales_for_programs()};
}

} // namespace harness

// The same for this process, where it is sanitized: it reads the locales through LOCPATH too.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): LeakSanitizer's name
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:argz_add_sep\nleak:argz_create_sep\n";
}

namespace harness {

std::string reason(int error, const std::string& locale)
{
    ::setenv("LOCPATH", LOCALES_DIR "/little", 1);
    const locale_t made = ::newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, locale.c_str(), nullptr);
    ::unsetenv("LOCPATH");
    if (made == nullptr) {
        return "";
    }
    std::string text = ::strerror_l(error, made);
    ::freelocale(made);
    return text;
}

const char* locale_missing(const std::string& locale)
{
    if (locale == "C") {
        return nullptr;
    }
    if (!std::filesystem::exists("/usr/share/locale/ca/LC_MESSAGES/libc.mo")) {
        return "libc-l10n";
    }
    if (!std::filesystem::exists(locales_for_programs() + "/" + locale + "/LC_CTYPE")) {
        return "locales";
    }
    return nullptr;
}

const std::string& programs_dir() { return under_test().programs_dir; }

bool described() { return under_test().described; }

const std::vector<std::string>& built() { return under_test().built; }

Options with_streams(In in, Out out)
{
    Options options;
    options.in = in;
    options.out = out;
    return options;
}

std::string program_path(const std::string& name) { return under_test().programs_dir + "/" + name; }

Result run(const std::string& name, const std::vector<Piece>& input, const Options& options)
{
    // The launcher's words (an emulator and its options, say) come first.
    std::vector<std::string> args = words(under_test().launcher);
    args.push_back(program_path(name));
    args.insert(args.end(), options.args.begin(), options.args.end());
    if (!options.measure_peak) {
        return launch(args, environment(options.env), input, options);
    }
    // GNU time writes the child's maximum resident set, in KiB, to a file of its own. It
    // ends with the child's status, and with 128 + N for a child ended by signal N.
    std::string figure = temp_template("peak");
    const Fd placeholder(::mkostemp(figure.data(), O_CLOEXEC));
    if (placeholder.fd < 0) {
        fail_system("mkostemp");
    }
    args.insert(args.begin(), {GNU_TIME, "--quiet", "--format=%M", "--output=" + figure});
    Result result = launch(args, environment(options.env), input, options);
    std::ifstream in(figure);
    if (!(in >> result.peak_kib)) {
        result.peak_kib = -1;
    }
    ::unlink(figure.c_str());
    return result;
}

namespace {

// The environment of the shell scripts: the programs under test first on PATH, and the
// variables IN_LINE left to the script, which sets them for its command.
std::vector<std::string> shell_environment(const std::vector<std::string>& in_line = {})
{
    std::vector<std::string> env;
    for (const std::string& variable : environment(in_line, true)) {
        if (variable.rfind("PATH=", 0) != 0) {
            env.push_back(variable);
        }
    }
    env.push_back("PATH=" + under_test().shell_programs_dir + ":/usr/bin:/bin");
    return env;
}

} // namespace

Result run_shell(const std::string& script, const std::string& input, const Options& options)
{
    return launch({"/bin/sh", "-c", script}, shell_environment(), {{input, 1}}, options);
}

Result run_script(const std::string& script, std::chrono::milliseconds deadline)
{
    Options options;
    options.deadline = deadline;
    return run_shell(script, "", options);
}

std::string shell_quoted(const std::string& word)
{
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

bool have(const std::string& tool)
{
    return run_shell("command -v " + shell_quoted(tool), "").status == 0;
}

bool tools_required()
{
    const char* required = std::getenv("RESPOSTES_REQUIRE_TOOLS");
    return required != nullptr && *required != 0;
}

std::uint64_t random_seed()
{
    const char* given = std::getenv("RESPOSTES_SEED");
    return given != nullptr ? std::strtoull(given, nullptr, 10) : std::random_device{}();
}

std::string replayed_by(std::uint64_t seed)
{
    return " (RESPOSTES_SEED=" + std::to_string(seed) + " makes the same random inputs)";
}

std::set<std::string> files_under(const std::string& root)
{
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_directory()) {
            files.insert(std::filesystem::relative(entry.path(), root).string());
        }
    }
    return files;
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

namespace {

// The byte as a POSIX escape of three octal digits, \ooo, which printf's format and tr take.
std::string octal(unsigned char byte)
{
    return {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
            static_cast<char>('0' + (byte & 7))};
}

// The bytes as printf's format: POSIX escapes for what is not printable, quoted for the
// shell.
std::string printf_command(const std::string& bytes)
{
    const std::string start = "printf '";
    std::string line = start;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '-' && line == start) { // a format that begins with - is taken for an option
            line += octal(byte);
            continue;
        }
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
                line += octal(byte);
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
    return line + " | tr '\\0' '" + (plain ? std::string(1, c) : octal(byte)) + "'";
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
        line.append(" ").append(command).append(";");
    }
    return line + " }";
}

std::string shell_command(const std::string& name, const std::vector<std::string>& args)
{
    std::string line = name;
    for (const std::string& arg : args) {
        line.append(" ").append(shell_quoted(arg));
    }
    return line;
}

namespace {

// The shell's part of a replay: what comes before the command, after it, and in words.
struct Setup {
    std::string before;
    std::string after;
    std::string said;
};

// A switch, so that a new kind of stream can't go without a replay (-Wswitch).
Setup input_setup(In in, const std::string& bytes, const Options& options)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(options.deadline);
    switch (in) {
    case In::Pipe: return {bytes + " | ", "", ""};
    case In::PipeLeftOpen:
        // The sleep holds the pipe open past the deadline; the harness holds it open until the
        // program has gone, so that the program's own exit is what it waits for.
        return {"{ " + bytes + "; sleep " + std::to_string(seconds.count() + 1) + "; } | ", "",
                "the input held open until the program has gone"};
    case In::Terminal: return {"", "", "standard input a terminal where nothing is typed"};
    case In::Closed: return {"", " <&-", ""};
    case In::Directory: return {"", " < /", ""};
    case In::File: return {bytes + " > file; ", " < file", ""};
    case In::TerminalEio:
        return {"", "",
                "standard input a pseudo-terminal that gives the bytes of " + bytes +
                    ", then fails with EIO"};
    }
    return {};
}

Setup output_setup(Out out)
{
    switch (out) {
    case Out::Pipe: return {};
    case Out::Full: return {"", " > /dev/full", ""};
    case Out::Closed: return {"", " >&-", ""};
    case Out::ReaderGone: return {"", "", "standard output a pipe whose reader has gone"};
    }
    return {};
}

// The shell line of a case, and what no shell line can set up of it ("" where it sets up all).
struct Line {
    std::string text;
    std::string said;
};

Line shell_line(const std::string& command, const std::string& input, const Options& options)
{
    const Setup in = input_setup(options.in, shell_bytes(input), options);
    const Setup out = output_setup(options.out);
    // The variables set for a simple command, before it.
    std::string assignments;
    for (const std::string& variable : options.env) {
        const std::size_t equals = variable.find('=');
        assignments +=
            variable.substr(0, equals + 1) + shell_quoted(variable.substr(equals + 1)) + " ";
    }
    Line line{in.before + assignments + command + in.after + out.after, ""};
    const auto say = [&line](const std::string& part) {
        if (!part.empty()) {
            line.said += (line.said.empty() ? "" : "; ") + part;
        }
    };
    say(in.said);
    say(out.said);
    if (options.measure_offset) {
        say("then the offset left on file read");
    }
    if (options.measure_peak) {
        say("its peak memory measured by GNU time");
    }
    return line;
}

} // namespace

std::string replay(const std::string& command, const std::string& input, const Options& options)
{
    const Line line = shell_line(command, input, options);
    return line.said.empty() ? line.text : line.text + "    # " + line.said;
}

Result run_case(const std::string& name, const std::string& input, const Options& options)
{
    const Line line = shell_line(shell_command(name, options.args), input, options);
    if (!line.said.empty()) {
        return run(name, input, options);
    }
    // The line sets up the streams itself; the shell's own input is empty, its output and
    // standard error the harness's. A line that writes a file writes it here.
    const TempDir dir;
    Options shell;
    shell.deadline = options.deadline;
    return launch({"/bin/sh", "-c", line.text}, shell_environment(options.env), {}, shell,
                  dir.path.c_str());
}

void PrintTo(const Case& row, std::ostream* os) { *os << shell_bytes(row.input); }

void expect_answer(const std::string& name, const Case& row, const Options& options)
{
    const Result result = run_case(name, row.input, options);
    const std::string line = replay(shell_command(name, options.args), row.input, options);
    EXPECT_FALSE(result.timed_out) << line << "\n  did not end";
    // Only a pipe shows what was written; elsewhere (/dev/full, closed) an answer written
    // fails, which the status and standard error show.
    if (options.out == Out::Pipe) {
        EXPECT_EQ(result.out, row.output) << line;
    } else {
        EXPECT_EQ(row.output, "") << line << "\n  an answer expected where none can be seen";
    }
    EXPECT_EQ(result.status, 0) << line << "\n  signal " << result.signal;
    EXPECT_EQ(result.err, "") << line;
}

} // namespace harness
