#!/usr/bin/env python3
"""Start-up to the first paint and resident memory, headless (offscreen), on
korvansim, each beside its peer: an empty Qt Widgets window (bare_qt_window).

korvanscan: from starting the program to the automation socket listing
frmMain and then answering `wait 0` (the events queued before it, the first
paint among them, have run). korvanlook keeps its window hidden until it has
something to say: until its socket answers `wait 0`.
The peer: until it prints that its first paint has run. VmRSS and VmHWM are
read from /proc at that moment; the CPU time is the program's own until then.

Reports only; never fails on a figure.

usage: startup_memory.py --korvanscan BIN --korvanlook BIN --korvansim BIN
                         --bare BIN --scenario FILE [--runs N]
"""
import argparse
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from korvan_e2e import (Failure, end_with_this_test, read_line_within, start_simulator,  # noqa: E402
                        stop_process, write_settings)

TICK = os.sysconf("SC_CLK_TCK")
LIMIT = 60.0


def memory_kb(pid):
    figures = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                figures[key] = int(value.split()[0])
    return figures


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def connect(path, started):
    """Connects as soon as the socket listens (2 ms steps, not the tests' 100 ms)."""
    while time.monotonic() - started < LIMIT:
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        sock.settimeout(LIMIT)
        try:
            sock.connect(path)
            return sock, sock.makefile("rb")
        except OSError:
            sock.close()
            time.sleep(0.002)
    raise Failure("the automation socket never opened")


def ask(sock, reader, line):
    sock.sendall((line + "\n").encode())
    reply = reader.readline().decode("utf-8", "replace").rstrip("\n")
    if not reply:
        raise Failure("the program closed the automation socket")
    return reply


def until_form_painted(control, started, form):
    sock, reader = connect(control, started)
    try:
        while form and form not in ask(sock, reader, "forms"):
            if time.monotonic() - started > LIMIT:
                raise Failure(f"{form} never came up")
            time.sleep(0.001)
        ask(sock, reader, "wait 0")
        return time.monotonic() - started
    finally:
        sock.close()


def one_start(command, env, measure):
    """Starts, measures with measure(proc, started), reads the figures, ends it."""
    started = time.monotonic()
    proc = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            preexec_fn=end_with_this_test)
    try:
        seconds = measure(proc, started)
        figures = memory_kb(proc.pid)
        figures.update(wall=seconds, cpu=cpu_seconds(proc.pid))
        return figures
    finally:
        stop_process(proc)


def median_of(runs):
    return {key: statistics.median(r[key] for r in runs) for key in runs[0]}


def measure(args):
    work = tempfile.mkdtemp(prefix="korvan-startup-")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=work)
    sim = None
    try:
        simdir = os.path.join(work, "sim")
        sim = start_simulator(args.korvansim, simdir, args.scenario)

        def program(binary, form, n):
            home = os.path.join(work, f"{os.path.basename(binary)}-{n}")
            os.makedirs(home)
            write_settings(home, simdir)
            control = os.path.join(home, "control.sock")
            return one_start([binary, "--home", home, "--control", control], env,
                             lambda proc, started: until_form_painted(control, started, form))

        def bare(proc, started):
            if read_line_within(proc, proc.stdout, LIMIT) != "painted":
                raise Failure("bare_qt_window did not paint")
            return time.monotonic() - started

        runs = max(1, args.runs)
        figures = {}
        # Interleaved, so the machine's load weighs on all three alike.
        scan, look, peer = [], [], []
        for n in range(runs):
            scan.append(program(args.korvanscan, '"frmMain"', n))
            look.append(program(args.korvanlook, None, n))
            peer.append(one_start([args.bare], env, bare))
        figures["korvanscan"], figures["korvanlook"], figures["bare"] = (
            median_of(scan), median_of(look), median_of(peer))
        figures["runs"] = runs
        return figures
    finally:
        stop_process(sim)
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("korvanscan", "korvanlook", "korvansim", "bare", "scenario"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    try:
        figures = measure(args)
    except Failure as failure:
        print("bench did not complete:", failure, file=sys.stderr)
        return 0
    print(f"{'':28s}{'to paint ms':>12s}{'CPU ms':>9s}{'VmRSS kB':>10s}{'VmHWM kB':>10s}")
    for name in ("korvanscan", "korvanlook", "bare"):
        f = figures[name]
        print(f"{name:28s}{f['wall'] * 1e3:12.1f}{f['cpu'] * 1e3:9.0f}{f['VmRSS']:10.0f}{f['VmHWM']:10.0f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
