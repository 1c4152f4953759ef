#!/bin/sh
# Runs a test program in a temporary folder of its own and fails when the program, or any child
# that ran a test again from its start and ended abruptly, left something in it.
tmp=$(mktemp -d) || exit 1
TMPDIR=$tmp "$@"
rc=$?
left=$(ls -A "$tmp")
rm -rf "$tmp"
[ "$rc" -eq 0 ] || exit "$rc"
if [ -n "$left" ]; then
  echo "left in the temporary folder:" $left
  exit 1
fi
