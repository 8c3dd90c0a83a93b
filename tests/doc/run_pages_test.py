#!/usr/bin/env python3
"""The page runner's own rows: each writes a page into a made-up project,
whose build/ holds a made-up tool, and runs the runner on it. Exit status
0, 1 a row wrong, 77 right but for rows this machine cannot run (named)."""

import os
import subprocess
import sys
import tempfile

RUNNER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "run_pages.py")

TOOL = """#!/bin/sh
case $1 in
  -V) echo 'tolva 4.0' ;;
  fail) echo 'tolva:4.0: Bad input.' >&2; exit 1 ;;
  fail0) echo 'tolva:4.0: Bad input.' >&2 ;;
  *) echo "ran $1 as $(id -un)" ;;
esac
"""

NOBODY = ("root and user nobody", "[ $(id -u) = 0 ] && setpriv --reuid=nobody --regid=nogroup --clear-groups true")

# (what the row shows, the page's blocks, the runner's status, a line it prints, what the row needs)
ROWS = [
    ("a right page passes",
     ["$ echo one\none", "$ build/tolva/tolva fail\ntolva:4.0: Bad input.\n$ build/tolva/tolva fail 2>&1 | tail -1\n"
      "tolva:4.0: Bad input.\n$ false; echo \"status $?\"\nstatus 1"], 0,
     "page.md: 4 commands, 4 passed, 0 failed, 0 blocks skipped", None),
    ("a wrong output fails", ["$ echo one\ntwo\n$ echo three\nthree"], 1, "page.md:2: $ echo one", None),
    ("a wrong last command fails", ["$ echo one\none", "$ echo two\nthree"], 1, "page.md:6: $ echo two", None),
    ("a silent failure fails, where it happens", ["$ mkfifo slow; false\n$ echo next\nnext"], 1,
     "page.md: 2 commands, 1 passed, 1 failed, 0 blocks skipped", None),
    ("an error line shown after status 0 fails", ["$ build/tolva/tolva fail0\ntolva:4.0: Bad input."], 1,
     "--- the page shows its failure, but it ended with status 0", None),
    ("a block the machine cannot run is a skip", ["$ echo one\none", "$ xdotool getactivewindow"], 77,
     "page.md:5: skipped, this machine lacks an X display (DISPLAY) and xdotool", None),
    ("another user runs the tool of a tree in a closed folder",
     ["$ setpriv --reuid=nobody --regid=nogroup --clear-groups prlimit --nofile=64 build/tolva/tolva x\n"
      "ran x as nobody"], 0, "page.md: 1 commands, 1 passed, 0 failed, 0 blocks skipped", NOBODY),
]


def main():
    with tempfile.TemporaryDirectory(prefix="tolva-page-runner-") as top:  # mode 0700, closed to other users
        project, build = os.path.join(top, "project"), os.path.join(top, "build")
        os.makedirs(os.path.join(project, "examples"))
        os.makedirs(os.path.join(build, "tolva"))
        open(os.path.join(project, "examples", "one.pdb"), "w").write("the probe for another user reads examples/\n")
        open(os.path.join(build, "tolva", "tolva"), "w").write(TOOL)
        os.chmod(os.path.join(build, "tolva", "tolva"), 0o755)
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        wrong, skipped = 0, []
        for what, blocks, status, line, need in ROWS:
            if need and subprocess.run(["sh", "-c", need[1]], stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL).returncode:
                skipped.append("%s: skipped, this machine lacks %s" % (what, need[0]))
                continue
            open(os.path.join(project, "page.md"), "w").write("".join("```\n%s\n```\n" % b for b in blocks))
            run = subprocess.run([sys.executable, RUNNER, project, build, "page.md"], env=env, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, universal_newlines=True)
            if run.returncode != status or line not in run.stdout.split("\n"):
                wrong += 1
                print("%s: wanted status %d and the line\n%s\n--- it ended with %d, printing:\n%s---" %
                      (what, status, line, run.returncode, run.stdout))
    print("\n".join(skipped + ["%d rows, %d wrong, %d skipped" % (len(ROWS), wrong, len(skipped))]))
    return 1 if wrong else 77 if skipped else 0


if __name__ == "__main__":
    sys.exit(main())
