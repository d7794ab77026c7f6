#!/bin/sh
# The examples of the manual pages, read from their sources: the one reader of them, for
# the demo and for the manual tests alike.
#
#   sh demo.sh --list PAGE       the examples of PAGE's EXAMPLES (EXEMPLES) section
#   sh demo.sh --lines PAGE      the same, each line after its line number in PAGE and a tab
#   sh demo.sh --displays PAGE   every display of PAGE, wherever it is
#   sh demo.sh DIR PROGRAM...    runs the examples of each program's English page, DIR
#                                holding the built programs
#
# A listing shows each display (an .EX/.EE block) as the page shows it, with roff's \-, \e
# and \& undone, and an empty line between two displays. In an example, the lines that start
# with "$ " are commands, and the lines after each command are what the page shows it
# printing. The demo runs the commands as a shell session shows them: each command line,
# then what it prints.
set -eu

# Stops the script when the page $1 can't be read, which awk would only say in a pipeline.
readable() {
  if [ ! -r "$1" ] || [ -d "$1" ]; then
    echo "demo.sh: cannot read $1" >&2
    exit 1
  fi
}

# The displays of the page $2: all of them, or with $1 = examples those of its examples;
# with $3 = numbered, each line after its line number and a tab.
displays() {
  readable "$2"
  awk -v which="$1" -v numbered="${3-}" '
    /^\.SH/ { in_examples = $0 ~ /^\.SH +"?EX[AE]MPLES"? *$/; next }
    /^\.EX *$/ {
      if (which == "all" || in_examples) {
        if (shown) print ""
        inside = shown = 1
      }
      next
    }
    /^\.EE *$/ { inside = 0; next }
    # Requests and comments within a display are not shown.
    inside && substr($0, 1, 1) != "." && substr($0, 1, 1) != "\047" {
      print (numbered == "numbered" ? NR "\t" : "") $0
    }
  ' "$2" | sed 's/\\-/-/g; s/\\&//g; s/\\e/\\/g' # \e last: the \ it leaves starts nothing
}

usage="usage: demo.sh DIR PROGRAM... | --list PAGE | --lines PAGE | --displays PAGE"
# refuse MESSAGE: says what was refused, and the usage, and stops.
refuse() {
  echo "demo.sh: $1; $usage" >&2
  exit 2
}
for arg; do
  case $arg in
  -h | --help) echo "$usage"; exit 0 ;;
  esac
done

case ${1-} in
--list | --lines | --displays)
  [ $# -ge 2 ] || refuse "$1 takes a PAGE"
  [ $# -eq 2 ] || refuse "unexpected argument '$3' after $1 PAGE"
  case $1 in
  --list) displays examples "$2" ;;
  --lines) displays examples "$2" numbered ;;
  *) displays all "$2" ;;
  esac
  exit 0
  ;;
'') refuse "no arguments" ;;
-*) refuse "unknown option '$1'" ;;
esac
[ -d "$1" ] || refuse "DIR '$1' is not a directory"
[ $# -ge 2 ] || refuse "no PROGRAM after DIR '$1'"

source_dir=$(cd "$(dirname "$0")" && pwd)
PATH=$(cd "$1" && pwd):$PATH
shift
work=$(mktemp -d) # for the files that examples make
trap 'rm -rf "$work"' EXIT
cd "$work"
for program; do
  readable "$source_dir/$program/$program.1"
  displays examples "$source_dir/$program/$program.1" | sed -n 's/^\$ //p' > "$work/.commands"
  while IFS= read -r line; do
    printf '$ %s\n' "$line"
    sh -c "$line" </dev/null
  done < "$work/.commands"
done
