// Cases: the bytes of an input, a word, a command and a whole case as a POSIX shell line,
// which a failure prints so that it can be replayed by hand; and the runs of the programs
// under test, directly or by that very line.
#include "cases.h"

#include "locales.h"
#include "under_test.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace cases {

std::string shell_quoted(const std::string& word)
{
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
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

namespace {

// WORD as it is written in a shell line: as it is where no byte of it means anything to the
// shell, so that a path reads plainly, else quoted.
std::string shell_word(const std::string& word)
{
    const bool plain =
        !word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyz"
                                                "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                "0123456789/._+-=:,@%") == std::string::npos;
    return plain ? word : shell_quoted(word);
}

bool is_program(const std::string& name)
{
    const std::vector<std::string> all = under_test::programs();
    return std::find(all.begin(), all.end(), name) != all.end();
}

// The command that starts the program NAME under test by its path, through the launcher
// where there is one: what a line pasted into any shell runs, whatever its PATH.
std::string program_command(const std::string& name)
{
    std::string line;
    for (const std::string& word : under_test::launcher()) {
        line += shell_word(word) + " ";
    }
    return line + shell_word(under_test::program_path(name));
}

// Whether COMMAND starts a program under test by its path, as program_command() writes it.
bool starts_by_path(const std::string& command)
{
    const std::vector<std::string> all = under_test::programs();
    return std::any_of(all.begin(), all.end(), [&](const std::string& name) {
        const std::string start = program_command(name);
        return command.rfind(start, 0) == 0 &&
               (command.size() == start.size() || command[start.size()] == ' ');
    });
}

} // namespace

std::string shell_command(const std::string& name, const std::vector<std::string>& args)
{
    std::string line = is_program(name) ? program_command(name) : name;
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
Setup input_setup(process::In in, const std::string& bytes, const process::Options& options)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(options.deadline);
    switch (in) {
    case process::In::Pipe: return {bytes + " | ", "", ""};
    case process::In::PipeLeftOpen:
        // The sleep holds the pipe open past the deadline; the harness holds it open until the
        // program has gone, so that the program's own exit is what it waits for.
        return {"{ " + bytes + "; sleep " + std::to_string(seconds.count() + 1) + "; } | ", "",
                "the input held open until the program has gone"};
    case process::In::Terminal: return {"", "", "standard input a terminal where nothing is typed"};
    case process::In::Closed: return {"", " <&-", ""};
    case process::In::Directory: return {"", " < /", ""};
    case process::In::File: return {bytes + " > file; ", " < file", ""};
    case process::In::TerminalEio:
        return {"", "",
                "standard input a pseudo-terminal that gives the bytes of " + bytes +
                    ", then fails with EIO"};
    }
    return {};
}

Setup output_setup(process::Out out)
{
    switch (out) {
    case process::Out::Pipe: return {};
    case process::Out::Full: return {"", " > /dev/full", ""};
    case process::Out::Closed: return {"", " >&-", ""};
    case process::Out::ReaderGone: return {"", "", "standard output a pipe whose reader has gone"};
    }
    return {};
}

} // namespace

namespace {

const std::string& shell_programs_dir();

// The directory that a script's line puts first on its PATH: that of the programs under test,
// or, where they need a launcher, the one of their names that starts them through it.
std::string script_programs_dir()
{
    return under_test::launcher().empty() ? under_test::programs_dir() : shell_programs_dir();
}

} // namespace

Line shell_line(const std::string& command, const std::string& input,
                const process::Options& options)
{
    const std::string started = shell_command(command);
    const Setup in = input_setup(options.in, shell_bytes(input), options);
    const Setup out = output_setup(options.out);
    // The variables set for a simple command, before it.
    std::string assignments;
    for (const std::string& variable : options.env) {
        const std::size_t equals = variable.find('=');
        assignments +=
            variable.substr(0, equals + 1) + shell_quoted(variable.substr(equals + 1)) + " ";
    }
    Line line{in.before + assignments + started + in.after + out.after, ""};
    if (!starts_by_path(started)) {
        // A script names the programs: those under test come first on its PATH.
        line.text = "(PATH=" + shell_word(script_programs_dir()) + ":$PATH; " + line.text + ")";
    }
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
        say("its peak memory measured");
    }
    return line;
}

std::string replay(const std::string& command, const std::string& input,
                   const process::Options& options)
{
    const Line line = shell_line(command, input, options);
    return line.said.empty() ? line.text : line.text + "    # " + line.said;
}

process::Result run(const std::string& name, const std::string& input,
                    const process::Options& options)
{
    return run(name, std::vector<process::Piece>{{input, 1}}, options);
}

process::Result run(const std::string& name, const std::vector<process::Piece>& input,
                    const process::Options& options)
{
    // The launcher's words (an emulator and its options, say) come first.
    std::vector<std::string> args = under_test::launcher();
    args.push_back(under_test::program_path(name));
    args.insert(args.end(), options.args.begin(), options.args.end());
    return process::launch(args, environment(options.env), input, options);
}

namespace {

// A directory of the programs' names, which the shell lines put first on PATH, so that a
// name finds the program under test and never another copy: a link to each program where it
// can be run directly, a script that starts it through the launcher where one is needed, and
// a script that says so and fails (as the shell does, 127) where it is missing or can't be
// run. (Given no such name, or one it can't run, the shell would go on down PATH.)
// It lasts as long as the tests.
std::string make_shell_programs_dir()
{
    static const process::TempDir dir;
    std::string launched;
    for (const std::string& word : under_test::launcher()) {
        launched += shell_quoted(word) + " ";
    }
    for (const std::string& program : under_test::programs()) {
        const std::string link = dir.path + "/" + program;
        const std::string target = under_test::program_path(program);
        const bool runs = ::access(target.c_str(), X_OK) == 0;
        if (runs && launched.empty()) {
            std::filesystem::create_symlink(target, link);
            continue;
        }
        std::ofstream script(link);
        script << "#!/bin/sh\n";
        if (runs) {
            script << "exec " << launched << shell_quoted(target) << " \"$@\"\n";
        } else {
            script << "echo " << shell_quoted(target + ": not there, or not executable")
                   << " >&2\nexit 127\n";
        }
        script.close();
        ::chmod(link.c_str(), 0755);
    }
    return dir.path;
}

const std::string& shell_programs_dir()
{
    static const std::string dir = make_shell_programs_dir();
    return dir;
}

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
    env.push_back("PATH=" + shell_programs_dir() + ":/usr/bin:/bin");
    return env;
}

} // namespace

process::Result run_shell(const std::string& script, const std::string& input,
                          const process::Options& options)
{
    return process::launch({"/bin/sh", "-c", script}, shell_environment(), {{input, 1}}, options);
}

process::Result run_script(const std::string& script, std::chrono::milliseconds deadline)
{
    process::Options options;
    options.deadline = deadline;
    return run_shell(script, "", options);
}

process::Result run_case(const std::string& name, const std::string& input,
                         const process::Options& options)
{
    const Line line = shell_line(shell_command(name, options.args), input, options);
    if (!line.said.empty()) {
        return run(name, input, options);
    }
    // The line sets up the streams itself; the shell's own input is empty, its output and
    // standard error the harness's. A line that writes a file writes it here.
    const process::TempDir dir;
    process::Options shell;
    shell.deadline = options.deadline;
    return process::launch({"/bin/sh", "-c", line.text}, shell_environment(options.env), {}, shell,
                           dir.path.c_str());
}

} // namespace cases
