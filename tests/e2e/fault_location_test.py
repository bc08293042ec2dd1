#!/usr/bin/env python3
"""End to end: a measurement as the operator makes it, then the cursor keys.

Starts korvansim with a cable that has a fault and korvanscan on it (headless)
and, only through the automation socket:

  * picks the cable's line in the velocity list (VelocitySet) and presses OK;
  * types a display range into DialogLength and presses OK;
  * presses 波形A; about 3 s later the automatic fault search has run: the end
    cursor stands at the reflection, lblFaultType names the kind, and the
    distance label shows the scenario's fault distance within 1 % plus one
    sample;
  * finds the end cursor on the screen; changes the range, moves the start cursor with a latched right-button hold until it stops at
    the end cursor, then steps the end cursor with single cmdRight and cmdLeft
    presses: after each, the cursor has moved by Xmove and the distance label
    shows Calculate's figure, cut (not rounded) to one decimal below 100 m and
    to whole metres above.

Standard library only. Exit status 0 when every check holds.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from korvan_e2e import (Echo_Threshold, Echo_Tolerance, Launch_Index, Rig, capture, check,  # noqa: E402
                        exit_status, first_departure, read_scenario, rig_arguments)

Blue, Red = "0000FF", "FF0000"
# Velocity lines of the list, by the cable velocity they set (m/us).
Velocity_Lines = {172: 1, 160: 2, 220: 3, 168: 6, 170: 7, 213: 8, 182: 9}
Fault_Words = {"short": "短路故障", "open": "开路故障"}
Searching = "找故障点"


def shown(client, form):
    return form in client.ask("forms")


def choose_velocity(client, velocity):
    client.click("cmdSelect(3)")
    client.click("cmdSelect(17)")
    client.until("the velocity list", lambda: shown(client, "VelocitySet"))
    client.click(f"VelocitySet.Velocity({Velocity_Lines[velocity]})")
    client.click("VelocitySet.OKButton")
    client.until("the list to close", lambda: not shown(client, "VelocitySet"))
    check(client.state("Velocity") == velocity, f"Velocity is {client.state('Velocity')}, not {velocity}")
    client.click("cmdSelect(18)")


def type_range(client, metres):
    client.click("cmdSelect(1)")
    client.until("DialogLength", lambda: shown(client, "DialogLength"))
    client.ask(f"type DialogLength.TxtInput {metres}")
    client.click("DialogLength.OKButton")
    client.until("the redraw", lambda: client.get("lblcablelength.caption") == str(metres)
                 and client.get("Timerreflesh.interval") == 0)
    check(client.state("LScope") == metres, f"LScope is {client.state('LScope')}, not {metres}")


def shown_distance(client):
    """What Calculate must show for the cursors as they stand now."""
    delta_t = abs(client.state("T1") - client.state("T2")) * client.state("SampleInterval")
    d = client.state("Velocity") * (delta_t - client.state("OutCableCoef")) * 0.001 / 2
    d = max(d, 0.0)
    d = math.floor(d) if d > 100 else math.floor(d * 10) / 10
    return str(int(d)) if d == int(d) else repr(d)


def wait_for_fault_search(client):
    """TimerFault fires 3 s after the capture and leaves its word."""
    client.until("the fault search", lambda: client.get("TimerFault.interval") == 0
                 and client.get("lblFaultType.caption") != Searching, timeout=30)


def check_fault_found(client, velocity, distance, kind):
    word = client.get("lblFaultType.caption")
    check(word == Fault_Words[kind], f"lblFaultType shows {word!r}, not {Fault_Words[kind]!r}")

    interval = client.state("SampleInterval")
    t1, t2 = client.state("T1"), client.state("T2")
    check(client.get("Line2.visible"), "the end cursor is not shown")
    check(client.get("Line2.x1") == t2, f"Line2 stands at {client.get('Line2.x1')}, T2 is {t2}")
    check(t1 == Launch_Index, f"the start cursor stands at {t1}, not on the launch at {Launch_Index}")

    # The end cursor on the reflection: where the trace first leaves its base
    # after the launch has died away.
    delay = round(2 * distance / velocity * 1000 / interval)
    wave = client.state(f"WaveA[0:{Launch_Index + delay + 200}]")
    echo = first_departure(wave, Launch_Index + max(40, delay // 2), wave[2], Echo_Threshold)
    check(echo is not None and abs(t2 - echo) <= Echo_Tolerance,
          f"the end cursor is at {t2}, the reflection at {echo}")

    label = client.get("lbldefault.caption")
    check(label == shown_distance(client), f"the distance label shows {label!r}, not {shown_distance(client)!r}")
    sample = velocity * interval * 0.001 / 2
    check(abs(float(label) - distance) <= 0.01 * distance + sample,
          f"distance {label} m, the fault is at {distance} m (tolerance 1 % + {sample} m)")
    check(client.state("FaultDistance") == float(label), "FaultDistance differs from the label")
    print(f"fault search: {word} at {label} m (scenario {distance} m), end cursor at {t2}, echo at {echo}",
          flush=True)


def latch_start_cursor_to_end(client):
    """A right-button press keeps stepping after its release, until the start
    cursor would pass the end cursor."""
    client.click("cmdSelect(10)")
    check(client.state("WorkSelect") == 10, "button 10 did not select the start cursor")
    client.ask("mousedown cmdRight 2 100 100")
    client.ask("mouseup cmdRight 2 100 100")
    client.until("the latched move to start", lambda: client.get("cmdStopLineMove.enabled"))
    client.until("the start cursor to reach the end cursor",
                 lambda: client.get("cmdRight.backcolor") == Blue and not client.get("cmdStopLineMove.enabled"),
                 timeout=120)
    t1, t2, step = client.state("T1"), client.state("T2"), client.state("Xmove")
    check(0 <= t2 - t1 < step, f"the latched move stopped at T1 {t1}, T2 {t2} (step {step})")
    print(f"latched start cursor: stopped at {t1}, end cursor at {t2}", flush=True)


def select_end_cursor(client):
    client.click("cmdSelect(11)")
    check(client.state("WorkSelect") == 11 and not client.get("picZoom.visible"),
          "button 11 did not select the end cursor without zoom")


def step_end_cursor(client, button, presses):
    step = client.state("Xmove")
    direction = 1 if button == "cmdRight" else -1
    for _ in range(presses):
        before = client.state("T2")
        client.ask(f"mousedown {button} 1 100 100")
        client.ask(f"mouseup {button} 1 100 100")
        client.until(f"the {button} press", lambda: client.state("T2") != before
                     and client.get(f"{button}.backcolor") == Blue)
        client.ask("wait 50")
        t2 = client.state("T2")
        check(t2 == before + direction * step, f"{button} moved T2 from {before} to {t2}, step {step}")
        label, expected = client.get("lbldefault.caption"), shown_distance(client)
        check(label == expected, f"T2 {t2}: the distance label shows {label!r}, not {expected!r}")
        print(f"{button}: T2 {t2}, distance {label} m", flush=True)


def run(args):
    velocity, distance, kind, fault = read_scenario(args.scenario)
    check(fault and kind in Fault_Words, "the scenario needs a short or an open fault")
    with Rig(args.korvanscan, args.korvansim, args.scenario) as rig:
        client = rig.client
        choose_velocity(client, int(velocity))
        type_range(client, args.range)
        capture(client)
        wait_for_fault_search(client)
        check_fault_found(client, velocity, distance, kind)

        # The screen spans the typed range at 6.25 ns a sample as at 12.5 ns:
        # the end cursor stands on it as the search left it.
        check(client.state("T2") < client.state("sWidth") - 1, "the end cursor is off the screen")
        # Then the cursor keys, on a wider range.
        type_range(client, args.cursor_range)
        check(client.state("T2") < client.state("sWidth") - 1, "the end cursor is off the screen")
        latch_start_cursor_to_end(client)
        select_end_cursor(client)
        step_end_cursor(client, "cmdRight", 5)
        step_end_cursor(client, "cmdLeft", 2)
        check(client.ask("msglog") == [], f"messages shown: {client.ask('msglog')}")
        check(rig.app.poll() is None, "korvanscan ended")


def main():
    parser = rig_arguments(__doc__)
    parser.add_argument("--range", type=int, required=True, help="the display range to type, m")
    parser.add_argument("--cursor-range", type=int, required=True,
                        help="the display range for the cursor keys, m")
    return exit_status(run, parser.parse_args())


if __name__ == "__main__":
    sys.exit(main())
