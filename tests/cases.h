// Cases: a program under test run on an input, started directly or by the POSIX shell line
// that replays the case, which a failure prints. Shell lines start the programs under test by
// their paths, a script's names through functions that it defines first: never another copy
// on the machine.
#pragma once

#include "process.h"

#include <string>
#include <vector>

namespace cases {

// A POSIX shell command that writes exactly INPUT, to paste into a shell: printf 'ESCAPED',
// with octal escapes for bytes that are not printable, and long runs of one byte made by head
// and tr.
std::string shell_bytes(const std::string& input);

// WORD as one shell word, whatever it holds: quoted where a byte of it means something to
// the shell.
std::string shell_quoted(const std::string& word);

// NAME and its arguments as a shell command. A program of the list is started by its path
// under test (through its launcher, where it has one), so that the line, pasted, runs the
// very program that the suite ran.
std::string shell_command(const std::string& name, const std::vector<std::string>& args = {});

// A shell line that replays a run of COMMAND (a program of the list, or a script) with
// OPTIONS' arguments on INPUT, as OPTIONS set it up: the bytes, the redirections, an input
// that stays open. A script runs in a subshell that first defines, for each program it names,
// a function that starts the program under test. What no shell line can set up (a terminal, an
// I/O error, a reader that has gone, the offset read afterwards) is said in a comment at the end.
std::string replay(const std::string& command, const std::string& input,
                   const process::Options& options = {});

// Runs the program NAME under test with INPUT on standard input, in the C locale with
// OPTIONS' variables over it.
process::Result run(const std::string& name, const std::string& input,
                    const process::Options& options = {});
process::Result run(const std::string& name, const std::vector<process::Piece>& input,
                    const process::Options& options = {});

// Runs SCRIPT with /bin/sh -c, its names of programs those under test, with no input and a
// DEADLINE long enough for slow work (installing, rendering pages), and shorter than the
// shortest TIMEOUT of the tests that call it, so that a script that hangs is ended here, and
// fails its test, not killed by ctest.
process::Result run_script(const std::string& script,
                           std::chrono::milliseconds deadline = std::chrono::seconds(50));

// A case: the program NAME (or a shell script) run with OPTIONS' arguments on INPUT, as
// OPTIONS set it up. Where a shell line sets the whole case up (bytes on a pipe or in a file,
// < /, <&-, >&-, > /dev/full), it runs that very line, the one that replay() prints, under
// /bin/sh in a directory of its own; elsewhere it sets up what no line can (a terminal, an
// input left open, a reader gone, the offset read afterwards) and starts NAME itself.
process::Result run_case(const std::string& name, const std::string& input,
                         const process::Options& options = {});

} // namespace cases
