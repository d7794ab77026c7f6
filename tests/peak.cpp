// peak FILE PROGRAM [ARG...]: runs PROGRAM (found on PATH) with this process's standard
// streams, writes its peak resident memory in KiB to FILE, and ends as it did: with its exit
// status, or by the signal that ended it.
//
// The figure from wait4 covers the memory a child had before its exec too. A child forked
// by a large test process starts out with that size; one forked by this small, static
// process starts out with this one's few hundred KiB.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        (void)std::fputs("usage: peak FILE PROGRAM [ARG...]\n", stderr);
        return 125;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("peak: fork");
        return 125;
    }
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL); // dies with this process, as at a test's deadline
        ::execvp(argv[2], argv + 2);
        std::perror("peak: exec");
        ::_exit(126);
    }
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::perror("peak: wait4");
            return 125;
        }
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr || std::fprintf(out, "%ld\n", usage.ru_maxrss) < 0 ||
        std::fclose(out) != 0) {
        std::perror("peak: writing the figure");
        return 125;
    }
    if (WIFSIGNALED(status)) {
        // The same signal, with its default action, ends this process too; should it not
        // (a signal that only stops), the shell's convention for a signal stands in.
        (void)std::signal(WTERMSIG(status), SIG_DFL);
        (void)std::raise(WTERMSIG(status));
        return 128 + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}
