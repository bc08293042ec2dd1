#!/usr/bin/env python3
"""End to end: the operator's chain on a long cable, where the screen and the
search both have to reach the far end.

Starts korvansim with the scenario and korvanscan on it (headless) and, only
through the automation socket:

  * picks the cable's line in the velocity list (VelocitySet) and presses OK;
  * types the display range DialogLength asks for, 1.2 times the cable's
    length, and presses OK;
  * presses 波形A; about 3 s later the automatic fault search has run:
    lblFaultType names the kind of the nearest reflection (the fault, or the
    far end when the cable has none), and the distance label shows its
    distance within 1 % plus one sample;
  * the screen spans the typed range at the interval the capture was taken
    at (whole part of 300 / velocity x range x 12.5 / interval samples, at
    most the 65,536 of the recording), and the end cursor stands on it.

A cable given by its type (a telephone pair) has no velocity in its file:
--velocity names the velocity list's line the operator picks for it. A weak
echo (the pair's, a few per cent of the launch) needs the gain raised before
the capture, as the operator raises it: --gain-presses up-key presses in the
gain menu.

Standard library only. Exit status 0 when every check holds.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browse_test import raise_gain  # noqa: E402
from fault_location_test import (Fault_Words, choose_velocity, type_range,  # noqa: E402
                                 wait_for_fault_search)
from korvan_e2e import (capture, check, exit_status, read_scenario, rig_arguments, Rig,  # noqa: E402
                        scenario_sections)

Advised_Share = 1.2     # DialogLength: a display range of 1.2 cable lengths
Recording = 65536       # samples 0..65535 of a capture


def cable_length(path):
    for section in scenario_sections(path):
        if section[""] == "cable" and "length" in section:
            return float(section["length"])
    raise ValueError(f"{path}: no cable length")


def scenario_facts(path, list_velocity):
    """velocity, nearest reflection's distance and kind: read_scenario's, but
    for a cable given by type the velocity is the list's line the operator picks."""
    cable = next(s for s in scenario_sections(path) if s[""] == "cable")
    if "velocity" in cable:
        velocity, distance, kind, _ = read_scenario(path)
        return velocity, distance, kind
    check(list_velocity is not None, "a cable given by type needs --velocity")
    faults = [s for s in scenario_sections(path) if s[""].startswith("fault")]
    if faults:
        nearest = min(faults, key=lambda s: float(s["distance"]))
        return list_velocity, float(nearest["distance"]), nearest["kind"].lower()
    return list_velocity, float(cable["length"]), cable.get("end", "open").lower()


def screen_width(velocity, metres, interval):
    """The samples across the screen, worked out here rather than asked for."""
    return min(Recording, round(math.floor(300 / velocity) * metres * 12.5 / interval))


def run(args):
    velocity, distance, kind = scenario_facts(args.scenario, args.velocity)
    check(kind in Fault_Words, "the nearest reflection must be a short or an open")
    metres = round(Advised_Share * cable_length(args.scenario))
    with Rig(args.korvanscan, args.korvansim, args.scenario) as rig:
        client = rig.client
        choose_velocity(client, int(velocity))
        type_range(client, metres)
        if args.gain_presses:
            raise_gain(client, args.gain_presses)
        capture(client)
        wait_for_fault_search(client)

        interval = client.state("SampleInterval")
        width = client.state("sWidth")
        expected = screen_width(velocity, metres, interval)
        check(width == expected, f"sWidth is {width} at {interval} ns, not {expected}")

        word = client.get("lblFaultType.caption")
        check(word == Fault_Words[kind], f"lblFaultType shows {word!r}, not {Fault_Words[kind]!r}")
        label = client.get("lbldefault.caption")
        sample = velocity * interval * 0.001 / 2
        check(abs(float(label) - distance) <= 0.01 * distance + sample,
              f"distance {label} m, the reflection is at {distance} m (tolerance 1 % + {sample} m)")

        t2 = client.state("T2")
        check(client.get("Line2.visible"), "the end cursor is not shown")
        # The line's x is drawn in floating point: equal to the sample up to rounding.
        check(0 < t2 < width and abs(client.get("Line2.x1") - t2) < 1e-6,
              f"the end cursor stands at {client.get('Line2.x1')} (T2 {t2}), the screen is {width} wide")
        check(client.ask("msglog") == [], f"messages shown: {client.ask('msglog')}")
        print(f"range {metres} m at {interval} ns: {word} at {label} m (scenario {distance} m), "
              f"end cursor at {t2} of {width}", flush=True)


def main():
    parser = rig_arguments(__doc__)
    parser.add_argument("--velocity", type=float,
                        help="velocity list line (m/us) for a cable given by type")
    parser.add_argument("--gain-presses", type=int, default=0,
                        help="up-key presses in the gain menu before the capture")
    return exit_status(run, parser.parse_args())


if __name__ == "__main__":
    sys.exit(main())
