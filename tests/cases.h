// Shell lines: a case as the POSIX shell line that replays it, which a failure prints.
#pragma once

#include "process.h"

#include <string>
#include <vector>

namespace harness {

// A POSIX shell command that writes exactly INPUT, to paste into a shell: printf 'ESCAPED',
// with octal escapes for bytes that are not printable, and long runs of one byte made by head
// and tr.
std::string shell_bytes(const std::string& input);

// WORD as one shell word, whatever it holds.
std::string shell_quoted(const std::string& word);

// NAME and its arguments as a shell command.
std::string shell_command(const std::string& name, const std::vector<std::string>& args = {});

// A shell line that replays a run of COMMAND (a shell command) on INPUT as OPTIONS set it
// up: the bytes, the redirections, an input that stays open. What no shell line can set up
// (a terminal, an I/O error, a reader that has gone, the offset read afterwards) is said in a
// comment at the end.
std::string replay(const std::string& command, const std::string& input,
                   const Options& options = {});

// The shell line of a case, and what no shell line can set up of it ("" where it sets up all).
struct Line {
    std::string text;
    std::string said;
};
Line shell_line(const std::string& command, const std::string& input, const Options& options);

} // namespace harness
