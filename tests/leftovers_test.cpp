// Whatever a case starts ends with it: at its deadline, once it has ended (what it left running
// in the background), and when the test process itself is killed, which nothing in the test
// process can then do. Each case runs in a child of this process that launches a shell line and
// then waits to be killed; the shell's commands are found by a mark of the case's own.
#include "process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal> // IWYU pragma: keep (kill and SIGKILL, which clang-tidy 21 takes from signal.h)
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The commands that sleep for MARK seconds, by the processes that run them now.
std::vector<pid_t> marked(const std::string& mark)
{
    const std::string command = std::string("sleep") + '\0' + mark + '\0';
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        // Copied by the stream, which takes a read that fails (the process has just ended) as
        // the end; a streambuf iterator lets a newer C++ library's exception through.
        std::ostringstream line;
        line << std::ifstream(entry.path() / "cmdline").rdbuf();
        if (name.find_first_not_of("0123456789") == std::string::npos && line.str() == command) {
            found.push_back(std::stoi(name));
        }
    }
    return found;
}

// The marked processes once COUNT of them run (or 5 s have passed).
std::vector<pid_t> wait_for(const std::string& mark, std::size_t count)
{
    std::vector<pid_t> found = marked(mark);
    for (int tries = 0; found.size() != count && tries < 500; ++tries) {
        std::this_thread::sleep_for(10ms);
        found = marked(mark);
    }
    return found;
}

struct Leftover {
    const char* name = "";
    const char* script = ""; // MARK stands for the mark
    std::chrono::milliseconds deadline{0};
    // The test process is killed once this many sleeps run; with 0, once launch has returned.
    std::size_t sleeping = 0;
    bool timed_out = false;      // what launch says of it, once it has returned
    bool spawner_killed = false; // the spawner killed then, alone, not the test process
};

// The parent of the process PID, from /proc: the field after the state, which follows the
// command's name in parentheses.
pid_t parent_of(pid_t pid)
{
    std::string line;
    std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/stat"), line);
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    return parent;
}

// The byte that comes on FD within 10 s, or 0.
char said(int fd)
{
    pollfd ready = {fd, POLLIN, 0};
    char word = 0;
    return ::poll(&ready, 1, 10000) == 1 && ::read(fd, &word, 1) == 1 ? word : '\0';
}

void PrintTo(const Leftover& leftover, std::ostream* os) { *os << leftover.name; }

class Launched : public testing::TestWithParam<Leftover> {};

TEST_P(Launched, LeavesNoProcessBehind)
{
    const Leftover& leftover = GetParam();
    static int cases = 0;
    const std::string mark = "61." + std::to_string(::getpid()) + std::to_string(++cases);
    std::string script = leftover.script;
    for (std::size_t at; (at = script.find("MARK")) != std::string::npos;) {
        script.replace(at, 4, mark);
    }
    int returned[2];
    ASSERT_EQ(::pipe2(returned, O_CLOEXEC), 0);
    // A child of this process is the test process that starts the shell, in its turn.
    const pid_t test = ::fork();
    if (test == 0) {
        process::Options options;
        options.deadline = leftover.deadline;
        const char* word = "r";
        try {
            if (process::launch({"/bin/sh", "-c", script}, {"PATH=/usr/bin:/bin"}, {}, options)
                    .timed_out) {
                word = "t";
            }
        } catch (...) {
            ::_exit(1);
        }
        if (::write(returned[1], word, 1) == 1) {
            ::pause();
        }
        ::_exit(0);
    }
    ::close(returned[1]);
    pid_t killed = test;
    if (leftover.sleeping > 0) {
        const std::vector<pid_t> sleeps = wait_for(mark, leftover.sleeping);
        EXPECT_EQ(sleeps.size(), leftover.sleeping) << script;
        if (leftover.spawner_killed && !sleeps.empty()) {
            // The shell's parent, which the test process started.
            const pid_t spawner = parent_of(parent_of(sleeps[0]));
            const bool found = parent_of(spawner) == test;
            EXPECT_TRUE(found) << "no spawner found for " << script;
            killed = found ? spawner : test;
        }
    } else {
        const char word = said(returned[0]);
        EXPECT_NE(word, 0) << "launch did not return: " << script;
        EXPECT_EQ(word == 't', leftover.timed_out) << "timed out, as launch said: " << script;
    }
    ::kill(killed, SIGKILL);
    const std::vector<pid_t> left = wait_for(mark, 0);
    ::kill(test, SIGKILL);
    ::waitpid(test, nullptr, 0);
    ::close(returned[0]);
    EXPECT_TRUE(left.empty()) << left.size() << " processes left running: " << script;
    for (const pid_t pid : left) {
        ::kill(pid, SIGKILL);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Launched,
    testing::Values(Leftover{"test_process_killed", "sleep MARK | sleep MARK", 50s, 2},
                    // Its group killed by the test process at the deadline.
                    Leftover{"spawner_killed", "sleep MARK | sleep MARK", 2s, 2, false, true},
                    Leftover{"deadline", "sleep MARK | sleep MARK", 300ms, 0, true},
                    Leftover{"left_in_the_background",
                             "sleep MARK >/dev/null 2>&1 & sleep MARK >/dev/null 2>&1 &", 50s, 0}),
    testing::PrintToStringParamName());

} // namespace
