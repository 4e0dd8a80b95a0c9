#!/bin/bash
# Shows a build's progress on one line: reads the build's output (ninja's
# "[done/total] ..." lines) on standard input and writes each counter over
# the one before, then a newline when the build ends.
#
# Read line by line, as the build writes them: Debian's awk (mawk) reads a
# pipe in blocks, and a newcomer saw no counter until the build ended.
while IFS= read -r line || [ -n "$line" ]; do
  case $line in
    \[[0-9]*/[0-9]*\]*) printf '\r   %s' "${line%%]*}]" ;;
  esac
done
echo
