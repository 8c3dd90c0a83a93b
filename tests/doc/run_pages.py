#!/usr/bin/env python3
"""Runs the commands of a user page as written and compares what each
prints with what the page shows.

    run_pages.py SOURCE_DIR BUILD_DIR PAGE

PAGE is a path under SOURCE_DIR (README.md, doc/output.md). In its fenced
blocks a line that starts with "$ " is a command, and the lines after it, up
to the next command or the fence, are what it prints. The commands of a page
run in order, in one shell, from a scratch copy of the project root whose
build/ is BUILD_DIR, on a terminal as a person's would be (ls prints its
columns), standard input closed to /dev/null.

The scratch copy is open to every user, and its build/ links to each entry
of BUILD_DIR but the tool, build/tolva/tolva, which is a copy: another
user's run (setpriv, then prlimit) reaches it even when the tree lies in a
folder closed to others, as root's home or a mktemp -d is.

Each command's status is checked too: it must be 0, unless the last line
the page shows under the command is the tool's error line ("tolva:4.0:
..."); then the command must fail: its status is not 0, or that of a
program of its last pipeline is (the tool's, whose error "2>&1 | tail -1"
passes on). A page shows any other failure with the status itself: the
command ends with `; echo "status $?"`.

What the comparison lets through, and nothing else:
- a word of the page that ends in a temporary file's suffix (out.pdb.MqwJq9)
  matches the same name with any six letters or digits there;
- a line holding only "…" stands for any number of lines;
- the shell's own line about a background job that a signal ended ("line
  12:  4242 Terminated  build/tolva/tolva …"), which the pages leave out and
  a shell prints or not as the job's end and the shell's next step fall.

A block whose commands need what the machine lacks (root for chattr, mount
namespaces, another user, an X display, xdotool) is not run, and the page is
reported as skipped, naming what was missing, once every other block passed.

Exit status: 0 all passed, 1 a command printed something else, ended with
another status or did not end, 77 passed but for the skipped blocks.
"""

import ctypes
import os
import platform
import pty
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import fcntl
import struct
import time

# No single command of the pages takes ten seconds under the address
# checker on one loaded core; a command still running after this is stuck.
COMMAND_BOUND_SECONDS = 300

# Printed before command K, with the status of the one before it: $? and
# each process of its last pipeline (${PIPESTATUS[*]}, empty after a "&").
MARK = "\x01tolva-page-command %d %s %s\x01"
MARK_OF = r"\x01tolva-page-command %d (\d+) ([\d ]*)\x01"

TOOL = ("tolva", "tolva")
ERROR_LINE = re.compile(r"tolva:\S*: ")


def parse(page_text):
    """Blocks: (line number of the fence, [(line number, command, [expected lines])])."""
    blocks, block, fenced = [], None, False
    for number, line in enumerate(page_text.split("\n"), 1):
        if line.startswith("```"):
            if fenced and block[1]:
                blocks.append(block)
            fenced = not fenced
            block = (number, []) if fenced else None
            continue
        if not fenced:
            continue
        if line.startswith("$ "):
            block[1].append((number, line[2:], []))
        elif block[1]:
            block[1][-1][2].append(line)
    return blocks


# rt_sigaction, for the two signals the C library keeps to itself.
RT_SIGACTION = {"x86_64": 13, "aarch64": 134, "riscv64": 134, "ppc64le": 173, "s390x": 174, "i686": 174,
                "armv7l": 174}.get(platform.machine())


def as_from_a_terminal():
    """Signals as a terminal's shell has them: none blocked, each at its
    default action. A test runner may hand signals 32 and 33 down ignored
    (posix_spawn does, from a parent that handles them), and no call of the
    C library sets them back."""
    signal.pthread_sigmask(signal.SIG_SETMASK, set())
    for number in range(1, signal.NSIG):
        try:
            signal.signal(number, signal.SIG_DFL)
        except (OSError, ValueError):
            if RT_SIGACTION is not None:
                action = ctypes.create_string_buffer(64)  # a null handler: SIG_DFL
                ctypes.CDLL(None, use_errno=True).syscall(RT_SIGACTION, number, action, None, 8)


def probe(script, cwd):
    try:
        return subprocess.run(["bash", "-c", script], cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=60, preexec_fn=as_from_a_terminal).returncode == 0
    except subprocess.TimeoutExpired:
        return False


def missing_needs(commands, scratch, cache):
    """What the machine lacks for these commands, in words; empty when nothing."""
    text = "\n".join(c for _, c, _ in commands)
    checks = [
        ("chattr", "chattr +i and +a (root, a file system with attributes)",
         "touch .probe && chattr +i .probe && chattr -i .probe; r=$?; rm -f .probe; exit $r"),
        ("unshare -m", "a mount namespace and bind mounts (unshare -m, as root)",
         "touch .p1 .p2 && unshare -m sh -c 'mount --bind .p1 .p2'; r=$?; rm -f .p1 .p2; exit $r"),
        ("unshare -pf", "a PID namespace (unshare -pf --mount-proc, as root)", "unshare -pf --mount-proc true"),
        # As the page's prlimit does: setpriv itself still holds root's
        # capabilities when it starts a program, so the tool is started by
        # a program of the other user's own.
        ("setpriv", "another user (setpriv as root, user nobody and group nogroup)",
         "[ $(id -u) = 0 ] && setpriv --reuid=nobody --regid=nogroup --clear-groups "
         "sh -c 'build/tolva/tolva -V && cat examples/*' > /dev/null"),
        ("xdotool", "an X display (DISPLAY) and xdotool",
         "[ -n \"$DISPLAY\" ] && command -v xdotool && xdotool getdisplaygeometry"),
        # Bits 31 and 32 of the mask are signals 32 and 33.
        (r"kill -3[23]\b", "signals 32 and 33 at their default action (they were handed down ignored)",
         "while read k v; do [ $k = SigIgn: ] && m=$v; done < /proc/$$/status; (( (0x$m & 0x180000000) == 0 ))"),
    ]
    missing = []
    for word, need, script in checks:
        if re.search(word, text):
            if word not in cache:
                cache[word] = probe(script, scratch)
            if not cache[word]:
                missing.append(need)
    return missing


def special_files(folder, names):
    """A FIFO or a socket left in the sources is no source, and no copy
    of one could be made."""
    return [n for n in names if not (os.path.islink(os.path.join(folder, n)) or os.path.isfile(os.path.join(folder, n))
                                     or os.path.isdir(os.path.join(folder, n)))]


def link_all_but_tool(tree, made, tool):
    """made/: a link to each entry of tree, but a copy of the tool (a path
    under tree), in folders of its own."""
    os.mkdir(made)
    for name in os.listdir(tree):
        path, there = os.path.join(tree, name), os.path.join(made, name)
        if name != tool[0]:
            os.symlink(path, there)
        elif len(tool) > 1:
            link_all_but_tool(path, there, tool[1:])
        else:
            shutil.copyfile(path, there)
            os.chmod(there, 0o755)


def scratch_copy(source, build):
    scratch = tempfile.mkdtemp(prefix="tolva-page-")
    for name in os.listdir(source):
        if name.startswith("build") or name == ".git":
            continue
        path = os.path.join(source, name)
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.copytree(path, os.path.join(scratch, name), symlinks=True, ignore=special_files)
        elif os.path.islink(path) or os.path.isfile(path):
            shutil.copy2(path, os.path.join(scratch, name), follow_symlinks=False)
    link_all_but_tool(os.path.abspath(build), os.path.join(scratch, "build"), TOOL)
    # Another user's run (setpriv) reads the copy, whatever the umask of
    # the checkout and of this run.
    for folder, _, files in os.walk(scratch):
        os.chmod(folder, os.stat(folder).st_mode | 0o555)
        for name in files:
            path = os.path.join(folder, name)
            if not os.path.islink(path):
                os.chmod(path, os.stat(path).st_mode | 0o444)
    return scratch


def run_script(script_path, scratch, count, env):
    """Runs the script on a terminal; the text and the statuses of each
    command, or None and the index of the command that did not end."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    process = subprocess.Popen(["bash", script_path], cwd=scratch, env=env, stdin=subprocess.DEVNULL, stdout=slave,
                               stderr=slave, start_new_session=True, preexec_fn=as_from_a_terminal)
    os.close(slave)
    data, seen, deadline = b"", 0, time.monotonic() + COMMAND_BOUND_SECONDS
    end = re.compile((MARK_OF % count).encode())
    try:
        while not end.search(data):
            left = deadline - time.monotonic()
            if left <= 0:
                return None, seen
            ready, _, _ = select.select([master], [], [], left)
            if not ready:
                continue
            try:
                chunk = os.read(master, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                break
            data += chunk
            now_seen = data.count(b"\x01tolva-page-command ")
            if now_seen > seen:
                seen, deadline = now_seen, time.monotonic() + COMMAND_BOUND_SECONDS
    finally:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()
        os.close(master)
    if not end.search(data):
        return None, seen
    text = data.decode("utf-8", "replace").replace("\r\n", "\n")
    marks = [re.search(MARK_OF % k, text) for k in range(count + 1)]
    outputs = []
    for k in range(count):
        status, pipeline = int(marks[k + 1].group(1)), [int(s) for s in marks[k + 1].group(2).split()]
        outputs.append((text[marks[k].end() + 1:marks[k + 1].start() - 1], status, pipeline or [status]))
    return outputs, None


def status_fault(expected, status, pipeline):
    """What is wrong with a command's status, as its page shows it; None."""
    shown = [line for line in expected if line.strip()]
    if shown and ERROR_LINE.match(shown[-1]):
        if not any(pipeline):
            return "the page shows its failure, but it ended with status 0"
    elif status:
        return "it ended with status %d, and the page shows no failure under it" % status
    return None


SUFFIX = re.compile(r"(?<=[^\s])\.[A-Za-z0-9]{6}(?=\s|$)")


def pattern_of(expected_lines):
    parts = []
    for line in expected_lines:
        if line == "…":
            parts.append(r"(?:[^\n]*\n)*?")
            continue
        words = re.split(r"(\s+)", line)
        line_re = ""
        for word in words:
            m = SUFFIX.search(word)
            if m and re.search(r"[A-Za-z]", word[:m.start()]):
                line_re += re.escape(word[:m.start()]) + r"\.[A-Za-z0-9]{6}"
            else:
                line_re += re.escape(word)
        parts.append(line_re + "\n")
    return "".join(parts)


def main():
    source, build, page = sys.argv[1:4]
    blocks = parse(open(os.path.join(source, page), encoding="utf-8").read())
    scratch = scratch_copy(source, build)
    env = dict(os.environ)
    for name in ("POSIXLY_CORRECT", "TOLVA_PHASE_TIMES", "TMPDIR", "CDPATH", "ENV", "BASH_ENV"):
        env.pop(name, None)
    env.update({"LC_ALL": "C.UTF-8", "TERM": "dumb", "PWD": scratch})
    try:
        cache, skipped, commands = {}, [], []
        for fence, block in blocks:
            missing = missing_needs(block, scratch, cache)
            if missing:
                skipped.append("%s:%d: skipped, this machine lacks %s" % (page, fence, "; ".join(missing)))
            else:
                commands += block
        lines = ["cd %s || exit 1" % scratch]
        mark = "printf '\\n%s\\n' \"$?\" \"${PIPESTATUS[*]}\""
        for k, (_, command, _) in enumerate(commands):
            lines += [mark % (MARK % (k, "%s", "%s")).replace("\x01", "\\001"), command]
        lines.append(mark % (MARK % (len(commands), "%s", "%s")).replace("\x01", "\\001"))
        script = os.path.join(scratch, ".page-commands.sh")
        with open(script, "w") as f:
            f.write("\n".join(lines) + "\n")
        outputs, stuck = run_script(script, scratch, len(commands), env)
        if outputs is None:
            number, command, _ = commands[max(stuck - 1, 0)]
            print("%s:%d: did not end within %d s, or ended the shell: $ %s" %
                  (page, number, COMMAND_BOUND_SECONDS, command))
            return 1
        failed = 0
        job_line = re.compile(r"^%s: line \d+: +\d+ [^\n]*\n" % re.escape(script), re.M)
        for (number, command, expected), (output, status, pipeline) in zip(commands, outputs):
            output = job_line.sub("", output)
            if output and not output.endswith("\n"):
                output += "\n"  # shown on the page as a line
            fault = status_fault(expected, status, pipeline)
            if fault or not re.fullmatch(pattern_of(expected), output):
                failed += 1
                ended = "status %d" % status
                if pipeline != [status]:
                    ended += ", its last pipeline's %s" % " | ".join(map(str, pipeline))
                print("%s:%d: $ %s\n%s--- the page shows:\n%s\n--- it printed, %s:\n%s\n---" %
                      (page, number, command, "--- %s\n" % fault if fault else "", "\n".join(expected), ended,
                       output))
        for line in skipped:
            print(line)
        print("%s: %d commands, %d passed, %d failed, %d blocks skipped" %
              (page, len(commands), len(commands) - failed, failed, len(skipped)))
        return 1 if failed else 77 if skipped else 0
    finally:
        # A page that stopped half-way may leave a file chattr keeps.
        if shutil.which("chattr"):
            subprocess.run(["chattr", "-R", "-i", "-a", scratch], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
