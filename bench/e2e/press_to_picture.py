#!/usr/bin/env python3
"""Press to picture: from pressing "波形A" (cmdSelect(5)) to the captured trace
drawn on picmain, with korvanscan on korvansim, offscreen.

Each round first cycles the method button three times, which clears wave A
and leaves the low-voltage pulse method; then it sends `click cmdSelect(5)`
and polls the automation socket until wave A holds the new shot (the capture
pass writes wave A and draws it in one step, so a changed sample means the
picture is drawn). That is the menu's own capture pass: it does not wait for
the 200 ms timer TimerXin. The second figure is until TimerXin's pass, which
the same press starts, has finished too.

The press to picture is split into three shares, from what korvansim writes
while the press runs: the library's settle waits (50 ms after every apply
written to register 120, counted in the bridge trace), the simulator's
rendering of the shot (its --shot-times figures) and the rest, which is our
own software (korvanscan, the library and the transport). The CPU time of
korvanscan and korvansim over the same window is given beside them.

Reports only; never fails on a figure.

usage: press_to_picture.py --korvanscan BIN --korvansim BIN --scenario FILE [--rounds N]
"""
import argparse
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from korvan_e2e import Failure, Launch_Index, Rig  # noqa: E402

SETTLE_SECONDS = 0.050
# The library writes these to register 120 (apply the attenuators, apply the
# offsets) and then lets the relays settle for SETTLE_SECONDS.
APPLY_LINES = ("write 120 1 01", "write 120 1 02")
TICK = os.sysconf("SC_CLK_TCK")


def poll(client, done, limit=30.0):
    """Asks back to back until done(); seconds when it held, from the first ask."""
    start = time.monotonic()
    while not done():
        if time.monotonic() - start > limit:
            raise Failure("no picture within %.0f s" % limit)
    return time.monotonic()


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK  # utime + stime


class Growing:
    """The lines a file gained since the last look."""

    def __init__(self, path):
        self.path, self.offset = path, 0

    def new_lines(self):
        with open(self.path, "rb") as f:
            f.seek(self.offset)
            data = f.read()
        complete = data[:data.rfind(b"\n") + 1]
        self.offset += len(complete)
        return complete.decode("ascii").splitlines()


def one_round(rig, trace, shots):
    client = rig.client
    for _ in range(3):
        client.click("cmdSelect(0)")
    poll(client, lambda: client.state(f"WaveA[{Launch_Index}]") == 0
         and client.get("TimerXin.interval") == 0 and not client.state("WaitingTrig"))
    trace.new_lines()
    shots.new_lines()
    cpu_app, cpu_sim = cpu_seconds(rig.app.pid), cpu_seconds(rig.sim.pid)
    start = time.monotonic()
    client.ask("click cmdSelect(5)")
    picture = poll(client, lambda: client.state(f"WaveA[{Launch_Index}]") != 0)
    cpu_app, cpu_sim = cpu_seconds(rig.app.pid) - cpu_app, cpu_seconds(rig.sim.pid) - cpu_sim
    settles = sum(1 for line in trace.new_lines() if line in APPLY_LINES)
    rendering = sum(int(line) for line in shots.new_lines()) / 1e6
    # Still armed: the picture came from the menu's pass, before TimerXin fired.
    before_timer = client.get("TimerXin.interval") != 0
    timer = poll(client, lambda: client.get("TimerXin.interval") == 0 and not client.state("WaitingTrig"))
    total = picture - start
    return {"picture": total, "timer": timer - start, "before_timer": before_timer,
            "settle": settles * SETTLE_SECONDS, "settles": settles, "shot": rendering,
            "own": total - settles * SETTLE_SECONDS - rendering,
            "app_cpu": cpu_app, "sim_cpu": cpu_sim}


def round_trip(client, count=200):
    start = time.monotonic()
    for _ in range(count):
        client.state("Method")
    return (time.monotonic() - start) / count


def measure(korvanscan, korvansim, scenario, rounds):
    """Median figures of `rounds` presses, in seconds, and the counts."""
    with tempfile.TemporaryDirectory(prefix="korvan-press-") as logs:
        trace_path, shots_path = os.path.join(logs, "trace.log"), os.path.join(logs, "shots.log")
        extra = ("--trace", trace_path, "--shot-times", shots_path)
        with Rig(korvanscan, korvansim, scenario, sim_args=extra) as rig:
            trace, shots = Growing(trace_path), Growing(shots_path)
            one_round(rig, trace, shots)  # warm-up: first library calls, caches
            results = [one_round(rig, trace, shots) for _ in range(max(1, rounds))]
            poll_step = round_trip(rig.client)
    figures = {key: statistics.median(r[key] for r in results)
               for key in ("picture", "timer", "settle", "settles", "shot", "own")}
    # The CPU times come in clock ticks: the mean over all presses is the steadier figure.
    for key in ("app_cpu", "sim_cpu"):
        figures[key] = statistics.fmean(r[key] for r in results)
    figures["presses"] = len(results)
    figures["before_timer"] = sum(1 for r in results if r["before_timer"])
    figures["poll_step"] = poll_step
    figures["all"] = results
    return figures


def describe(name, seconds):
    ms = sorted(s * 1000 for s in seconds)
    p90 = ms[min(len(ms) - 1, int(round(0.9 * (len(ms) - 1))))]
    print(f"{name:<34} median {statistics.median(ms):8.2f} ms   min {ms[0]:8.2f}   p90 {p90:8.2f}"
          f"   max {ms[-1]:8.2f}   ({len(ms)} presses)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--korvanscan", required=True)
    parser.add_argument("--korvansim", required=True)
    parser.add_argument("--scenario", required=True)
    parser.add_argument("--rounds", type=int, default=20)
    args = parser.parse_args()
    try:
        figures = measure(args.korvanscan, args.korvansim, args.scenario, args.rounds)
    except Failure as failure:
        print("bench did not complete:", failure, file=sys.stderr)
        return 0
    results = figures["all"]
    print(f"scenario {os.path.basename(args.scenario)}, low-voltage pulse method, offscreen")
    describe("press to picture (menu pass)", [r["picture"] for r in results])
    describe("  settle waits of the library", [r["settle"] for r in results])
    describe("  the simulator's shot", [r["shot"] for r in results])
    describe("  the rest: our own software", [r["own"] for r in results])
    describe("press to TimerXin pass finished", [r["timer"] for r in results])
    print(f"{'CPU per press, korvanscan':<34} {figures['app_cpu'] * 1000:8.2f} ms"
          f"   korvansim {figures['sim_cpu'] * 1000:8.2f} ms")
    print(f"{'picture before TimerXin fired':<34} {figures['before_timer']} of {len(results)} presses")
    print(f"{'socket round trip (poll step)':<34} {figures['poll_step'] * 1000:8.3f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
