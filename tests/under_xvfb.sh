#!/bin/sh
# Runs a test program on an X server of its own (Xvfb), as people see the windows; exits 77, which
# the tests count as skipped, when Xvfb is not installed.
if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb is not installed: skipped"
  exit 77
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
