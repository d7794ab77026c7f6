// spawner FILE COMMAND [ARG...]: runs COMMAND (found on PATH) as its child, writes the child's
// peak resident memory in KiB, as wait4(2) gives it, to FILE, and ends as the child did: with
// its status, or by its signal.
//
// The suite cannot read that figure from its own wait4: a child counts the memory of the
// process it was started from (with fork or posix_spawn alike) until it has exec'd, and the
// suite's process holds ten times what a program does. Started from this small one, the
// figure is the program's.
#include <csignal>
#include <cstdio>
#include <sys/resource.h> // IWYU pragma: keep (struct rusage, which wait4 fills)
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        (void)std::fputs("usage: spawner FILE COMMAND [ARG...]\n", stderr);
        return 2;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execvp(argv[2], argv + 2);
        std::perror(argv[2]);
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) {
        std::perror("spawner");
        return 2;
    }
    std::FILE* figure = std::fopen(argv[1], "w");
    if (figure == nullptr || std::fprintf(figure, "%ld\n", usage.ru_maxrss) < 0 ||
        std::fclose(figure) != 0) {
        std::perror(argv[1]);
        return 2;
    }
    if (WIFSIGNALED(status) && std::signal(WTERMSIG(status), SIG_DFL) != SIG_ERR) {
        (void)std::raise(WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
