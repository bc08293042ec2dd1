#!/usr/bin/env python3
"""End to end: korvanwave reads a measurement the way the instrument showed it.

Starts korvanscan on korvansim with a cable scenario, presses 波形A and waits
for the capture and the automatic fault search, saves the measurement
(波形存储, 保存), and then runs korvanwave on the saved file:

  * `check` calls it good;
  * `info --json` gives the velocity, range, sample interval and fault
    distance the instrument held;
  * `find` names the kind the instrument showed in lblFaultType and a distance
    within the instrument's own cut of it (whole metres above 100 m, tenths
    below) and one sample;
  * `plot` paints a PNG with no display set.

Standard library only. Exit status 0 when every check holds.
"""
import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from korvan_e2e import Rig, capture, check, exit_status, rig_arguments, write_settings  # noqa: E402

Kinds = {"短路故障": "short circuit", "开路故障": "open circuit"}
Find_Line = re.compile(r": (short circuit|open circuit) at ([0-9.]+) m ± ([0-9.]+) m$")


def settings(home, simdir):
    write_settings(home, simdir)
    os.makedirs(os.path.join(home, "wave"))


def korvanwave(binary, *args):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "QT_QPA_PLATFORM")}
    return subprocess.run([binary, *args], capture_output=True, text=True, env=env, timeout=60)


def run(args):
    with Rig(args.korvanscan, args.korvansim, args.scenario, settings=settings) as rig:
        client = rig.client
        capture(client)
        client.until("the fault search", lambda: client.get("lblFaultType.caption") in Kinds)
        kind = Kinds[client.get("lblFaultType.caption")]
        shown = float(client.get("lbldefault.caption"))
        held = {name: client.state(name)
                for name in ("Velocity", "LScope", "SampleInterval", "FaultDistance")}

        client.click("cmdSelect(8)")
        client.until("the save dialog", lambda: "frmSaveFile" in client.ask("forms"))
        client.click("frmSaveFile.OKButton")
        client.until("the dialog to close", lambda: "frmSaveFile" not in client.ask("forms"))
        folder = os.path.join(rig.home, "wave")
        files = os.listdir(folder)
        check(len(files) == 1, f"the wave folder holds {files}")
        saved = os.path.join(folder, files[0])

        r = korvanwave(args.korvanwave, "check", saved)
        check(r.returncode == 0 and r.stdout.endswith(": good\n"), f"check: {r}")

        r = korvanwave(args.korvanwave, "info", "--json", saved)
        check(r.returncode == 0, f"info: {r}")
        info = json.loads(r.stdout)[0]
        for name, value in held.items():
            check(info[name] == value, f"info {name} {info[name]!r}, the instrument held {value!r}")

        r = korvanwave(args.korvanwave, "find", saved)
        match = Find_Line.search(r.stdout.strip())
        check(r.returncode == 0 and match, f"find: {r}")
        check(match.group(1) == kind, f"find says {match.group(1)}, the instrument {kind}")
        one_sample = held["Velocity"] * held["SampleInterval"] / 2000
        cut = 1 if shown >= 100 else 0.1
        check(abs(float(match.group(2)) - shown) <= cut + one_sample,
              f"find says {match.group(2)} m, the instrument {shown} m")
        print("instrument", kind, shown, "m; korvanwave", r.stdout.strip())

        png = os.path.join(rig.work, "plot.png")
        r = korvanwave(args.korvanwave, "plot", saved, "-o", png)
        check(r.returncode == 0, f"plot: {r}")
        with open(png, "rb") as f:
            check(f.read(8) == b"\x89PNG\r\n\x1a\n", "plot wrote no PNG")


if __name__ == "__main__":
    parser = rig_arguments(__doc__)
    parser.add_argument("--korvanwave", required=True)
    sys.exit(exit_status(run, parser.parse_args()))
