#!/usr/bin/env python3
"""The unpacked package runs: korvanscan and korvansim from a staging root.

    installed_run_test.py --root STAGE [--scenario NAME]

STAGE holds the package unpacked with `dpkg -x`. korvansim runs on a scenario
the package ships; korvanscan runs headless from STAGE/usr/bin without --home,
so it takes the installed layout: settings from $XDG_CONFIG_HOME/korvan (which
this test wires to the simulator beforehand) and wave files under
$XDG_DATA_HOME/korvan. One press of "波形A" must end in a drawn, aligned
capture with no message shown. Standard library only; exit status 0 when every
check holds.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from korvan_e2e import (Baseline_Tolerance, Launch_Index, Client, capture, check,  # noqa: E402
                        end_with_this_test, exit_status, first_departure, start_simulator,
                        stop_process, wait_for_main_form, write_settings)


def run(args):
    usr = os.path.join(args.root, "usr")
    korvanscan, korvansim = (os.path.join(usr, "bin", p) for p in ("korvanscan", "korvansim"))
    scenario = os.path.join(usr, "share", "korvan", "scenarios", args.scenario + ".ini")
    check(os.path.isfile(scenario), f"the package holds no scenario {args.scenario}")
    work = tempfile.mkdtemp(prefix="korvan-install-")
    sim = app = None
    try:
        simdir = os.path.join(work, "sim")
        config, data = os.path.join(work, "config"), os.path.join(work, "data")
        settings = os.path.join(config, "korvan")
        os.makedirs(settings)
        write_settings(settings, simdir)
        sim = start_simulator(korvansim, simdir, scenario)

        control = os.path.join(work, "control.sock")
        # No LD_LIBRARY_PATH: the program must find the package's library itself.
        env = {k: v for k, v in os.environ.items() if k != "LD_LIBRARY_PATH"}
        env.update(QT_QPA_PLATFORM="offscreen", HOME=os.path.join(work, "home"),
                   XDG_CONFIG_HOME=config, XDG_DATA_HOME=data)
        app = subprocess.Popen([korvanscan, "--control", control], env=env,
                               stdout=sys.stderr, stderr=sys.stderr, preexec_fn=end_with_this_test)
        client = Client(control, timeout=30)
        # A library that failed to load shows the board check's message here.
        wait_for_main_form(client)
        capture(client)
        head = client.state("WaveA[0:40]")
        launch = first_departure(head, 0, head[2], Baseline_Tolerance)
        check(launch == Launch_Index, f"the launch is at {launch}, not {Launch_Index}: {head}")
        check(client.get("picmain.drawn") > 0, "nothing drawn on picmain")
        check(os.path.isdir(os.path.join(data, "korvan", "wave")),
              "the installed program did not make its wave folder in the data home")
        check(not os.path.exists(os.path.join(work, "home")),
              "the installed program wrote into HOME although the XDG folders were given")
        print(f"installed korvanscan: capture on {args.scenario} drawn, launch at {launch}")
    finally:
        for proc in (app, sim):
            stop_process(proc)
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--scenario", default="oilpaper-short-120m")
    return exit_status(run, parser.parse_args())


if __name__ == "__main__":
    sys.exit(main())
