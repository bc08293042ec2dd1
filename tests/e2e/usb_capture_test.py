#!/usr/bin/env python3
"""End to end on the USB path: korvanscan with TARNIXIO_BRIDGE=usb on the
CH341 that korvansim --usb puts on an emulated bus (umockdev), beside a
chip strapped for serial mode that must never be taken for the board, through
Debian's libusb and the library's CH341 bridge.

korvanscan gets the variables of DIR/usb.env ([Devices] Board=usb), presses
波形A on the scenario's cable and, 3 s later, the automatic fault search
names the fault and its distance as it does over the board socket. The
simulator's trace of the socket stays empty: every register access went over
USB.

Standard library only. Exit status 0 when every check holds.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fault_location_test import check_fault_found, wait_for_fault_search  # noqa: E402
from korvan_e2e import Rig, capture, check, exit_status, read_scenario, rig_arguments  # noqa: E402


def usb_environment(simdir):
    """The KEY=VALUE lines of DIR/usb.env, their single quotes taken off."""
    variables = {}
    with open(os.path.join(simdir, "usb.env"), encoding="utf-8") as f:
        for line in f:
            key, value = line.rstrip("\n").split("=", 1)
            check(value.startswith("'") and value.endswith("'"), f"usb.env: {line!r} is not quoted")
            variables[key] = value[1:-1].replace("'\\''", "'")
    check({"LD_PRELOAD", "UMOCKDEV_DIR"} <= variables.keys(), f"usb.env lacks a variable: {variables}")
    return variables


def run(args):
    velocity, distance, kind, fault = read_scenario(args.scenario)
    check(fault and kind == "short", "the scenario needs a short")
    saved = dict(os.environ)

    def settings(home, simdir):
        with open(os.path.join(home, "korvan.ini"), "w", encoding="utf-8") as f:
            f.write(f"[Devices]\nSerialPort={simdir}/panel\nBoard=usb\nPowerOff=log\n")
        # korvanscan inherits this process's environment.
        os.environ.update(usb_environment(simdir))
        # The preload library comes ahead of a sanitizer's runtime.
        asan = os.environ.get("ASAN_OPTIONS", "")
        os.environ["ASAN_OPTIONS"] = (asan + ":" if asan else "") + "verify_asan_link_order=0"

    trace = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"korvan-usb-e2e-{os.getpid()}.trace")
    try:
        with Rig(args.korvanscan, args.korvansim, args.scenario, settings=settings,
                 sim_args=("--usb", "--usb-serial-chip", "--trace", trace)) as rig:
            os.environ.clear()
            os.environ.update(saved)
            client = rig.client
            capture(client)
            wait_for_fault_search(client)
            check_fault_found(client, velocity, distance, kind)
            with open(trace, encoding="utf-8") as f:
                socket_requests = f.read()
            check(socket_requests == "", f"korvanscan used the board socket: {socket_requests[:200]!r}")
            check(client.ask("msglog") == [], f"messages shown: {client.ask('msglog')}")
    finally:
        os.environ.clear()
        os.environ.update(saved)
        if os.path.exists(trace):
            os.remove(trace)


def main():
    return exit_status(run, rig_arguments(__doc__).parse_args())


if __name__ == "__main__":
    sys.exit(main())
