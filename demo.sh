#!/bin/sh
# Runs the examples of each program's manual page as a shell session shows them: each
# command line, then what it prints.
# Usage: sh demo.sh DIR PROGRAM..., where DIR holds the built programs.
set -eu
source_dir=$(cd "$(dirname "$0")" && pwd)
PATH=$(cd "$1" && pwd):$PATH
shift
work=$(mktemp -d) # for the files that examples make
trap 'rm -rf "$work"' EXIT
cd "$work"
for program; do
  # The lines after "$ " in the page's EXAMPLES, with roff's \- and \e back to - and \.
  sed -n '/^\.Sh EXAMPLES/,/^\.Sh /s/^\$ //p' "$source_dir/$program/$program.1" |
    sed 's/\\-/-/g; s/\\e/\\/g' |
    while IFS= read -r line; do
      printf '$ %s\n' "$line"
      sh -c "$line" </dev/null
    done
done
