#!/bin/sh
# Shows each program answering a few inputs, as a shell session would.
# Usage: sh demo.sh DIR, where DIR holds the built programs.
set -eu
bin=$1
show() { # show PROGRAM INPUT [NOTE]: print the command line, then what the program prints
  printf "\$ printf '%s' | %s%s\n" "$2" "$1" "${3:+    # $3}"
  printf '%s' "$2" | "$bin/$1"
}
show seqpick '3 10 20 30 40 -1'
show seqpick '2 5 -8 -1'
show seqpick '4 1 2 3 -1' 'prints nothing: no element at position 4'
show letterfind 'casa.'
show letterfind 'bcd.'
show lettercount 'banana.'
show lettercount 'Aa.'
printf '$ greet\n'
"$bin/greet"
