#!/usr/bin/env python3
"""End to end: korvanscan against a simulator that misbehaves.

One fault mode of korvansim per run (--mode):

  stall    the board falls silent a quarter into its third read-out, that is
           in the first pass of the second 波形A press. korvanscan waits out
           the library's reply time-out, ends the pass without a message and
           keeps the wave it had; every later press finds no board and ends at
           once, again without a message.
  garbage  noise bursts between the battery frames. Bursts are dropped whole,
           the frames between them still light the gauge (level 74: two
           segments), and no warning or message appears.
  battery  a level byte jumping through 255, 71, 200, 78. Only 71 counts as
           low and 78 takes it back, so the low-frame count stays at 0 or 1,
           the gauge shows all or none of its segments, and the only text is
           the four-minute warning. Levels above 127 are not low.

In every mode korvanscan keeps answering the automation socket, is still
running at the end, and the wave file saved before the fault is byte for
byte what it was. Standard library only; exit status 0 when every check holds.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from korvan_e2e import (Idle, Red, Rig, Yellow, capture, check, exit_status,  # noqa: E402
                        rig_arguments, save_wave, write_settings)

Sim_Args = {
    "stall": ["--stall-readout", "3"],
    "garbage": ["--panel-garbage", "64", "--battery", "74", "--battery-interval", "0.2"],
    "battery": ["--battery-jumps", "255,71,200,78", "--battery-interval", "0.1"],
}
# The library gives up on a silent board after 5 s; the pass then ends.
Stall_Bound = 30
Four_Minutes = "电池欠压，四分钟后自动关机！"


def settings_with_wave_folder(home, simdir):
    write_settings(home, simdir)
    os.makedirs(os.path.join(home, "wave"))


def gauge(client):
    """The lit segments, left to right: BatValue(3) .. BatValue(0)."""
    return [client.get(f"BatValue({i}).backcolor") == Red for i in (3, 2, 1, 0)]


def whole_gauge(client):
    """The gauge read segment by segment while frames keep arriving: a frame
    between two reads gives a mix of two states, so a mixed read is taken
    again. A gauge that really shows a mix shows it every time."""
    for _ in range(5):
        lit = gauge(client)
        if lit in ([True] * 4, [False] * 4):
            return lit
    return lit


def pass_ended(client):
    return not client.state("WaitingTrig") and client.get("TimerXin.interval") == 0


def press_wave_a(client):
    """Presses 波形A and waits, with a bound that covers the board's time-out,
    until both capture passes are over."""
    client.click("cmdSelect(5)")
    client.until("the capture passes to end", lambda: pass_ended(client), timeout=Stall_Bound)


def stall(client):
    before = client.state("WaveA[0:65536]")
    started = time.monotonic()
    press_wave_a(client)
    print(f"the stalled press ended after {time.monotonic() - started:.1f} s")
    check(client.ask("msglog") == [], f"the silent board showed a message: {client.ask('msglog')}")
    after = client.state("WaveA[0:65536]")
    differ = [i for i in range(len(before)) if before[i] != after[i]]
    check(not differ, f"wave A changed where a read-out broke off: {len(differ)} samples, "
          f"first at {differ[:1]}")
    # The board is gone for good now: each further press ends at once.
    for _ in range(3):
        press_wave_a(client)
    check(client.ask("msglog") == [], "a press without a board showed a message")
    check(client.state("WaveA[0:65536]") == before, "wave A changed without a board")


def garbage(client):
    client.until("the gauge to show level 74", lambda: gauge(client) == [True, True, False, False])
    for _ in range(40):  # some 2 s of frames and bursts
        check(gauge(client) == [True, True, False, False], f"gauge {gauge(client)} at level 74")
        check(client.get("BatStatusText.text") == "", "a text appeared on a good battery")
        check(client.state("LowVoltCount") == 0, "noise counted as a low-voltage frame")
        client.ask("wait 50")
    # The line's noise runs inside the capture waits too.
    for _ in range(3):
        capture(client)
    check(client.ask("msglog") == [], "the noisy line showed a message")


def battery(client):
    client.until("a low frame to be counted", lambda: client.state("LowVoltCount") == 1)
    shown = set()
    for _ in range(80):  # some 4 s, 10 frames a second
        count = client.state("LowVoltCount")
        check(count in (0, 1), f"LowVoltCount {count}: a high level byte counted as low")
        lit = whole_gauge(client)
        check(lit in ([True] * 4, [False] * 4), f"gauge {lit}")
        text = client.get("BatStatusText.text")
        check(text in ("", Four_Minutes), f"status text {text!r}")
        shown.add((count, tuple(lit), text))
        client.ask("wait 50")
    check(len(shown) > 1, f"the gauge did not follow the jumps: {shown}")
    capture(client)
    check(client.ask("msglog") == [], "the jumping level showed a message")


Modes = {"stall": stall, "garbage": garbage, "battery": battery}


def run(args):
    with Rig(args.korvanscan, args.korvansim, args.scenario, settings=settings_with_wave_folder,
             sim_args=Sim_Args[args.mode]) as rig:
        client = rig.client
        capture(client)
        name = save_wave(client, os.path.join(rig.home, "wave"))
        check(name and client.ask("msglog") == [], "the measurement was not saved")
        path = os.path.join(rig.home, "wave", name)
        with open(path, "rb") as f:
            stored = f.read()
        files = sorted(os.listdir(os.path.join(rig.home, "wave")))

        Modes[args.mode](client)

        check(rig.app.poll() is None, f"korvanscan ended with {rig.app.returncode}")
        check("frmMain" in client.ask("forms"), "the main form is gone")
        check(client.get("cmdSelect(15).backcolor") in (Idle, Red, Yellow), "the menu is unreadable")
        check(sorted(os.listdir(os.path.join(rig.home, "wave"))) == files, "the wave folder changed")
        with open(path, "rb") as f:
            check(f.read() == stored, f"{name} changed")
        print(args.mode, "passed; kept", name)


if __name__ == "__main__":
    parser = rig_arguments(__doc__)
    parser.add_argument("--mode", choices=sorted(Modes), required=True)
    sys.exit(exit_status(run, parser.parse_args()))
