#!/usr/bin/python3
"""A whole press of songgen against the bare file work it must do.

Runs `songgen --tick N` and press_floor in turn, many rounds, in a folder on
tmpfs (/dev/shm) and in one on the disk (inside the build folder), and
prints the median wall time of each and the ratio of the medians. The floor
makes as many writes as songgen does, counted with strace, of as many bytes
as songgen's files hold.

With --window (on an X display, e.g. under `xvfb-run -a`) it measures
instead the time from starting randomsong until its window is mapped,
against a GTK window that shows one Japanese label (window_floor).

    bench/press_ratio.py [--build build] [--rounds 21] [--tick 1000] [--window]
"""

import argparse
import os
import re
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXAMPLE = os.path.join(SOURCE_DIR, "examples", "source.txt")


def spawn(argv, folder, env=None):
    """Starts argv in folder, its output thrown away; the pid."""
    here = os.getcwd()
    null = os.open(os.devnull, os.O_WRONLY)
    actions = [(os.POSIX_SPAWN_DUP2, null, 1), (os.POSIX_SPAWN_DUP2, null, 2)]
    os.chdir(folder)
    try:
        return os.posix_spawn(argv[0], argv, env if env is not None else os.environ,
                              file_actions=actions)
    finally:
        os.chdir(here)
        os.close(null)


def run_once(argv, folder):
    """Wall seconds of one whole run of argv in folder."""
    start = time.perf_counter()
    pid = spawn(argv, folder)
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s failed in %s" % (argv[0], folder))
    return elapsed


def file_work(songgen, tick, folder):
    """The write calls songgen makes to each output and the bytes it leaves
    in it, as [text writes, text bytes, midi writes, midi bytes]."""
    if shutil.which("strace") is None:
        sys.exit("press_ratio.py counts songgen's writes with strace: install it "
                 "(scripts/install-deps.sh scripts/packages-bench.txt)")
    log = os.path.join(folder, "strace.log")
    subprocess.run(["strace", "-qq", "-e", "trace=openat,write", "-o", log, songgen, "--tick",
                    str(tick)], cwd=folder, stdout=subprocess.DEVNULL, check=True)
    names, counts = {}, {"tmp.txt": 0, "random.mid": 0}
    with open(log) as f:
        for line in f:
            opened = re.match(r'openat\(.*"([^"]+)\.new".* = (\d+)$', line)
            if opened:
                names[opened.group(2)] = opened.group(1)
            written = re.match(r"write\((\d+),", line)
            if written and names.get(written.group(1)) in counts:
                counts[names[written.group(1)]] += 1
    os.remove(log)
    return [n for name in ("tmp.txt", "random.mid")
            for n in (counts[name], os.path.getsize(os.path.join(folder, name)))]


def compare(label, first, second, rounds, run):
    """Runs first and second in turn and prints their medians and ratio."""
    times = {first[0]: [], second[0]: []}
    run(first[1])
    run(second[1])  # each once before counting: caches warm
    for _ in range(rounds):
        for name, argv in (first, second):
            times[name].append(run(argv))
    medians = [statistics.median(times[name]) for name, _ in (first, second)]
    print("%-8s %s %.3f ms, %s %.3f ms, ratio %.2f (medians of %d)" %
          (label, first[0], medians[0] * 1e3, second[0], medians[1] * 1e3,
           medians[0] / medians[1], rounds))


def press(build, rounds, tick):
    songgen = os.path.join(build, "tools", "songgen")
    floor = os.path.join(build, "bench", "press_floor")
    for label, parent in (("tmpfs", "/dev/shm"), ("disk", build)):
        folder = tempfile.mkdtemp(prefix="press-", dir=parent)
        try:
            shutil.copy(EXAMPLE, os.path.join(folder, "source.txt"))
            work = file_work(songgen, tick, folder)
            if label == "tmpfs":
                print("per press: tmp.txt %d writes of %d bytes, random.mid %d writes of %d bytes"
                      % tuple(work))
            compare(label, ("songgen", [songgen, "--tick", str(tick)]),
                    ("floor", [floor] + [str(n) for n in work]), rounds,
                    lambda argv: run_once(argv, folder))
        finally:
            shutil.rmtree(folder)


def wait_for_map(display, deadline):
    from Xlib import X
    while time.perf_counter() < deadline:
        while display.pending_events():
            if display.next_event().type == X.MapNotify:
                return True
        select.select([display.fileno()], [], [], max(0.0, deadline - time.perf_counter()))
    return False


def window_start(argv, folder, display):
    """Seconds from starting argv until it maps a window."""
    env = dict(os.environ, NO_AT_BRIDGE="1")
    start = time.perf_counter()
    pid = spawn(argv, folder, env)
    mapped = wait_for_map(display, start + 10)
    elapsed = time.perf_counter() - start
    os.kill(pid, signal.SIGTERM)
    os.waitpid(pid, 0)
    display.sync()
    while display.pending_events():
        display.next_event()
    if not mapped:
        sys.exit("%s showed no window" % argv[0])
    return elapsed


def window(build, rounds):
    from Xlib import X, display as xdisplay
    display = xdisplay.Display()
    display.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
    display.sync()
    folder = tempfile.mkdtemp(prefix="window-", dir="/dev/shm")
    try:
        shutil.copy(EXAMPLE, os.path.join(folder, "source.txt"))
        compare("window", ("randomsong", [os.path.join(build, "shell", "randomsong")]),
                ("gtk", [os.path.join(build, "bench", "window_floor")]), rounds,
                lambda argv: window_start(argv, folder, display))
    finally:
        shutil.rmtree(folder)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(SOURCE_DIR, "build"))
    parser.add_argument("--rounds", type=int, default=21)
    parser.add_argument("--tick", type=int, default=1000)
    parser.add_argument("--window", action="store_true")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    if args.window:
        window(build, args.rounds)
    else:
        press(build, args.rounds, args.tick)


if __name__ == "__main__":
    main()
