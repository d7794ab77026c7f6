#include "cases.h"

#include "locales.h"
#include "under_test.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cases {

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
    // A format that begins with - would be taken for an option.
    std::string line = bytes.rfind('-', 0) == 0 ? "printf -- '" : "printf '";
    // The bytes that printf spells by a letter, and those letters.
    const std::string_view lettered = "\n\t\v\f\r\\";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (const std::size_t letter = lettered.find(c); letter != std::string_view::npos) {
            line += {'\\', "ntvfr\\"[letter]};
        } else if (c == '%' || c == '\'') {
            line += c == '%' ? "%%" : "'\\''";
        } else if (byte >= 0x20 && byte < 0x7F) {
            line += c;
        } else {
            line += octal(byte);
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

bool is_program(const std::string& name)
{
    const std::vector<std::string> all = under_test::programs();
    return std::find(all.begin(), all.end(), name) != all.end();
}

// The words that start the program NAME under test with ARGS: its path, after the launcher's
// words where it has one.
std::vector<std::string> argv(const std::string& name, const std::vector<std::string>& args)
{
    std::vector<std::string> words = under_test::launcher();
    words.push_back(under_test::program_path(name));
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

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

// A shell function for each program of the list whose name is in SCRIPT, which starts it by
// its path (through the launcher where there is one): so that the name finds the program under
// test, and never another copy, even where it is missing (the shell then says that the path is
// not found, where it would go on down PATH). Functions, not files, so that a pasted line lasts
// as long as the programs do. No script of the suite hands a program's name to exec, env or
// xargs, which would not see them.
std::string names(const std::string& script)
{
    std::string functions;
    for (const std::string& program : under_test::programs()) {
        if (script.find(program) != std::string::npos) {
            functions += program + "() { " + shell_command(program) + " \"$@\"; }; ";
        }
    }
    return functions;
}

// The shell line of a case, and what no shell line can set up of it ("" where it sets up all).
struct Line {
    std::string text;
    std::string said;
};

Line line_of(const std::string& command, const std::string& input, const process::Options& options)
{
    const Setup in = input_setup(options.in, shell_bytes(input), options);
    const Setup out = output_setup(options.out);
    std::string variables;
    for (const std::string& variable : options.env) {
        const std::size_t equals = variable.find('=');
        variables +=
            variable.substr(0, equals + 1) + shell_quoted(variable.substr(equals + 1)) + " ";
    }
    const std::string started = shell_command(command, options.args) + in.after + out.after;
    Line line;
    if (is_program(command)) {
        // The variables set for a simple command, before it.
        line.text = in.before + variables + started;
    } else {
        // A script's are exported in its subshell, for each of its commands.
        const std::string exported =
            variables.empty() ? "" : "export " + variables.substr(0, variables.size() - 1) + "; ";
        line.text = "(" + names(command) + exported + in.before + started + ")";
    }
    const std::vector<std::string> said = {
        in.said, out.said, options.measure_offset ? "then the offset left on file read" : "",
        options.measure_peak ? "its peak memory measured" : ""};
    for (const std::string& part : said) {
        line.said += part.empty() ? "" : (line.said.empty() ? "" : "; ") + part;
    }
    return line;
}

// Runs SCRIPT with /bin/sh -c in CWD, on the system's PATH, in the suite's environment but for
// the variables IN_LINE, which the script sets for its command itself.
process::Result shell(const std::string& script, const std::vector<std::string>& in_line,
                      const process::Options& options, const char* cwd = nullptr)
{
    std::vector<std::string> env = environment(in_line, true);
    std::erase_if(env, [](const std::string& variable) { return variable.rfind("PATH=", 0) == 0; });
    env.emplace_back("PATH=/usr/bin:/bin");
    return process::launch({"/bin/sh", "-c", script}, env, {}, options, cwd);
}

} // namespace

std::string shell_quoted(const std::string& word)
{
    // Left as it is where no byte of it means anything to the shell, so that a path reads
    // plainly.
    if (!word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyz"
                                                "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                "0123456789/._+-:,@%") == std::string::npos) {
        return word;
    }
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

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
    if (commands.size() == 1) {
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
    const bool program = is_program(name);
    std::string line = program ? "" : name;
    for (const std::string& word : program ? argv(name, args) : args) {
        line += (line.empty() ? "" : " ") + shell_quoted(word);
    }
    return line;
}

std::string replay(const std::string& command, const std::string& input,
                   const process::Options& options)
{
    const Line line = line_of(command, input, options);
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
    return process::launch(argv(name, options.args), environment(options.env), input, options);
}

process::Result run_script(const std::string& script, std::chrono::milliseconds deadline)
{
    process::Options options;
    options.deadline = deadline;
    return shell(names(script) + script, {}, options);
}

process::Result run_case(const std::string& name, const std::string& input,
                         const process::Options& options)
{
    const Line line = line_of(name, input, options);
    if (!line.said.empty()) {
        return run(name, input, options);
    }
    // The line sets up the streams itself; the shell's own input is empty, its output and
    // standard error the harness's. A line that writes a file writes it here.
    const process::TempDir dir;
    process::Options streams;
    streams.deadline = options.deadline;
    return shell(line.text, options.env, streams, dir.path.c_str());
}

} // namespace cases
