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

Reports only; never fails on a figure.

usage: press_to_picture.py --korvanscan BIN --korvansim BIN --scenario FILE [--rounds N]
"""
import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from korvan_e2e import Failure, Launch_Index, Rig  # noqa: E402


def poll(client, done, limit=30.0):
    """Asks back to back until done(); seconds when it held, from the first ask."""
    start = time.monotonic()
    while not done():
        if time.monotonic() - start > limit:
            raise Failure("no picture within %.0f s" % limit)
    return time.monotonic()


def one_round(client):
    for _ in range(3):
        client.click("cmdSelect(0)")
    poll(client, lambda: client.state(f"WaveA[{Launch_Index}]") == 0
         and client.get("TimerXin.interval") == 0 and not client.state("WaitingTrig"))
    start = time.monotonic()
    client.ask("click cmdSelect(5)")
    picture = poll(client, lambda: client.state(f"WaveA[{Launch_Index}]") != 0)
    # Still armed: the picture came from the menu's pass, before TimerXin fired.
    before_timer = client.get("TimerXin.interval") != 0
    timer = poll(client, lambda: client.get("TimerXin.interval") == 0 and not client.state("WaitingTrig"))
    return picture - start, timer - start, before_timer


def round_trip(client, count=200):
    start = time.monotonic()
    for _ in range(count):
        client.state("Method")
    return (time.monotonic() - start) / count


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
        with Rig(args.korvanscan, args.korvansim, args.scenario) as rig:
            client = rig.client
            one_round(client)  # warm-up: first library calls, caches
            results = [one_round(client) for _ in range(max(1, args.rounds))]
            print(f"scenario {os.path.basename(args.scenario)}, low-voltage pulse method, offscreen")
            describe("press to picture (menu pass)", [r[0] for r in results])
            describe("press to TimerXin pass finished", [r[1] for r in results])
            early = sum(1 for r in results if r[2])
            print(f"{'picture before TimerXin fired':<34} {early} of {len(results)} presses")
            print(f"{'socket round trip (poll step)':<34} {round_trip(client) * 1000:8.3f} ms")
    except Failure as failure:
        print("bench did not complete:", failure, file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
