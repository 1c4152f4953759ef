#!/usr/bin/env python3
"""The program as it ships, started under Xvfb and left alone, uses next to no processor: once
start-up is over, its processor time over REST seconds (read from /proc) stays under LIMIT.
Exits 77 (a skip) when Xvfb is not installed. The program is ended in every case: asked to end,
waited for, and killed with its X server if it does not.

usage: program_at_rest.py PROGRAM [--screen WxH] [--scale F] [--file DATAFILE]
                          [--rest SECONDS] [--limit SECONDS]
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        # The fields after the command's name, which stands in parentheses, start at field 3;
        # utime and stime are fields 14 and 15.
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def running(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] not in ("Z", "X")
    except OSError:
        return False


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("--screen", default="1024x768")
    ap.add_argument("--scale", default="")
    ap.add_argument("--file", default="")
    ap.add_argument("--rest", type=float, default=10.0)
    ap.add_argument("--limit", type=float, default=0.5)
    a = ap.parse_args()
    if not shutil.which("xvfb-run") or not shutil.which("Xvfb"):
        print("Xvfb is not installed: skipped")
        return SKIP
    program = os.path.realpath(a.program)

    with tempfile.TemporaryDirectory(prefix="dezavu-rest-") as work:
        # The program's settings file and the platform's folders go to a folder of its own.
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        env = dict(os.environ, HOME=work, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb")
        env.pop("DISPLAY", None)
        if a.scale:
            env["QT_SCALE_FACTOR"] = a.scale
        args = []
        if a.file:
            args.append(shutil.copy(a.file, work))
        pidfile = os.path.join(work, "pid")
        log = open(os.path.join(work, "log"), "wb")
        cmd = ["xvfb-run", "-a", "-s", f"-screen 0 {a.screen}x24",
               "sh", "-c", f'echo $$ > "{pidfile}"; exec "$@"', "sh", program] + args
        runner = subprocess.Popen(cmd, cwd=work, env=env, stdout=log, stderr=subprocess.STDOUT,
                                  start_new_session=True)
        pid = None
        try:
            # The shell writes its id, then becomes the program.
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline:
                if os.path.exists(pidfile):
                    text = open(pidfile).read().strip()
                    if text and os.path.realpath(f"/proc/{text}/exe") == program:
                        pid = int(text)
                        break
                if runner.poll() is not None:
                    break
                time.sleep(0.1)
            if pid is None:
                print("the program did not start")
                return 1
            # Start-up is over once a whole second passes with next to no processor time; a loop
            # never gets there, and is measured all the same after 30 s.
            deadline = time.monotonic() + 30
            before = cpu_seconds(pid)
            while time.monotonic() < deadline:
                time.sleep(1)
                now = cpu_seconds(pid)
                if now - before < 0.05:
                    break
                before = now
            start = cpu_seconds(pid)
            time.sleep(a.rest)
            if not running(pid):
                print("the program ended by itself")
                return 1
            used = cpu_seconds(pid) - start
            print(f"processor time in {a.rest:g} s at rest: {used:.2f} s (start-up {start:.2f} s)")
            if used >= a.limit:
                print(f"FAILED: at rest the program used {used:.2f} s, the most allowed is {a.limit:g} s")
                return 1
            return 0
        finally:
            if pid is not None and running(pid):
                os.kill(pid, signal.SIGTERM)
            try:
                runner.wait(timeout=15)
            except subprocess.TimeoutExpired:
                os.killpg(runner.pid, signal.SIGKILL)
                runner.wait()
            log.close()


if __name__ == "__main__":
    sys.exit(main())
