#!/usr/bin/env python3
"""End to end: korvanscan on korvansim, driven through the automation socket.

Starts the simulator with a cable scenario and the instrument application on
it (headless), presses "波形A" (cmdSelect(5)) in each of the three methods
(cmdSelect(0) cycles them) and checks what the operator would see:

  * the launch lands at index 11 of wave A (methods 1 and 2 align the pulse);
  * the scenario's first reflection lies 2*d/v after the launch, counted in
    samples of SampleInterval, with the sign the physics gives it;
  * in the pulse-current method the first current pulse lies where the
    read-out puts the launch, and at a fault the pulses repeat every 2*d/v;
  * the buttons' colours and captions, read over the socket;
  * with --sim-exit: the simulator dies while a press is under way and the
    application keeps answering.

Standard library only. Exit status 0 when every check holds.
"""
import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from korvan_e2e import (Baseline_Tolerance, Echo_Threshold, Echo_Tolerance, Idle, Launch_Index,  # noqa: E402
                        Pulse_Current_Launch, Red, Rig, Yellow, board_request_unread, capture, check,
                        exit_status, first_departure, read_scenario, rig_arguments)


def check_aligned_capture(client, velocity, distance, kind, method):
    head = client.state(f"WaveA[0:{40}]")
    base = head[2]
    launch = first_departure(head, 0, base, Baseline_Tolerance)
    check(launch == Launch_Index, f"method {method}: the launch is at {launch}, not {Launch_Index}: {head}")

    interval = client.state("SampleInterval")
    delay = round(2 * distance / velocity * 1000 / interval)
    expected = Launch_Index + delay
    # Past the launch pulse (at most a few hundred ns) and short of the echo.
    search_from = Launch_Index + max(40, delay // 2)
    wave = client.state(f"WaveA[0:{expected + 200}]")
    echo = first_departure(wave, search_from, base, Echo_Threshold)
    check(echo is not None, f"method {method}: no echo after index {search_from}")
    check(abs(echo - expected) <= Echo_Tolerance,
          f"method {method}: echo at {echo}, expected {expected} (2*d/v = {delay} samples of {interval} ns)")
    sign = 1 if wave[echo] > base else -1
    expected_sign = -1 if kind in ("short", "arc") else 1
    check(sign == expected_sign, f"method {method}: the {kind} echoes with the wrong sign")
    print(f"method {method}: launch at 11, echo at {echo} (expected {expected}, {interval} ns/sample)")


def check_pulse_current_capture(client, velocity, distance, breaks_down):
    interval = client.state("SampleInterval")
    period = 2 * distance / velocity * 1000 / interval
    wave = client.state(f"WaveA[0:{int(3 * period) + 200}]")
    base = wave[2]
    first = first_departure(wave, 0, base, Echo_Threshold)
    check(first == Pulse_Current_Launch, f"method 3: first current pulse at {first}, not {Pulse_Current_Launch}")
    if not breaks_down:
        print(f"method 3: current pulse at {first}; no fault to break down")
        return
    # The next pulse: the first departure after the first one has decayed.
    quiet = next((i for i in range(first, len(wave)) if abs(wave[i] - base) <= Baseline_Tolerance), None)
    check(quiet is not None, "method 3: the first pulse never returns to the baseline")
    second = first_departure(wave, quiet + 1, base, Echo_Threshold)
    check(second is not None, "method 3: no second current pulse")
    check(abs((second - first) - period) <= Echo_Tolerance,
          f"method 3: pulses {second - first} samples apart, expected {period:.1f}")
    print(f"method 3: current pulses at {first} and {second} ({period:.1f} samples apart)")


def check_buttons_after_capture(client, method):
    check(client.get("cmdSelect(5).backcolor") == Yellow, "wave A is not yellow again after the pass")
    for i in (0, 1, 4, 6):
        check(client.get(f"cmdSelect({i}).backcolor") == Yellow, f"cmdSelect({i}) is not yellow")
    check(client.get("cmdSelect(15).backcolor") == Idle, "the indicator is not back to idle")
    check(client.get("cmdSelect(15).caption") == "正常触发", "the indicator caption after drawing")
    check(client.get("picmain.drawn") > 0, "nothing drawn on picmain")
    check(client.get("cmdRun.visible") == (method == 2), "cmdRun is offered only in the stable-arc method")
    check(client.get("cmdSelect(16).visible") == (method == 1), "L1-L2 is offered only in method 1")


def switch_method(client, method):
    client.click("cmdSelect(0)")
    check(client.state("Method") == method, f"button 0 did not select method {method}")
    check(client.get("cmdSelect(0).backcolor") == Red, "the method button is not red after its press")
    check(client.get("cmdSelect(5).backcolor") == Yellow, "the other buttons are not yellow")
    labels = {1: "低压脉冲法", 2: "稳定电弧法", 3: "脉冲电流法"}
    check(client.get("lblMethod.caption") == labels[method], "lblMethod does not name the method")
    check(client.get("cmdSelect(2).caption") == ("采样延时" if method == 3 else "脉冲宽度"), "button 2 caption")
    check(client.get("cmdSelect(6).caption") == ("X轴法" if method == 3 else "波形B"), "button 6 caption")
    check(max(client.state("WaveA[0:64]")) == 0, "the method switch did not clear wave A")


def check_simulator_exit(client, sim, simdir):
    """The simulator dies while a press is in its board calls."""
    sim.send_signal(signal.SIGSTOP)
    try:
        client.ask("click cmdSelect(5)")
        deadline = time.monotonic() + 30
        while not board_request_unread(simdir):
            check(time.monotonic() < deadline, "the press never reached its board calls")
            time.sleep(0.02)
    finally:
        sim.kill()
        sim.wait()
    # The press finishes on failed board calls; the panel command may fail too,
    # which shows the message box an operator would acknowledge.
    deadline = time.monotonic() + 30
    while True:
        box = client.ask("msgbox")
        if box is not None:
            check(box["text"] == "对不起,下位机不存在,无法正常操作", f"unexpected message {box}")
            check(box["title"] == "KORVAN200", "the message's title")
            client.ask("msgok")
        if box is None and not client.state("WaitingTrig") and client.get("TimerXin.interval") == 0:
            break
        check(time.monotonic() < deadline, "korvanscan did not finish the press without its simulator")
        client.ask("wait 50")
    check(client.state("Method") in (1, 2, 3), "korvanscan does not answer after the simulator died")
    print("simulator exit mid-press: korvanscan still answers")


def run(args):
    velocity, distance, kind, fault = read_scenario(args.scenario)
    with Rig(args.korvanscan, args.korvansim, args.scenario) as rig:
        client = rig.client
        check(client.state("Method") == 1, "korvanscan does not start in method 1")
        for method in (1, 2, 3):
            if method != 1:
                switch_method(client, method)
            capture(client)
            if method == 3:
                check_pulse_current_capture(client, velocity, distance, fault)
            else:
                check_aligned_capture(client, velocity, distance, kind, method)
            check_buttons_after_capture(client, method)
        switch_method(client, 1)

        if args.sim_exit:
            check_simulator_exit(client, rig.sim, rig.simdir)
        check(rig.app.poll() is None, "korvanscan ended")


def main():
    parser = rig_arguments(__doc__)
    parser.add_argument("--sim-exit", action="store_true", help="end with the simulator dying mid-press")
    return exit_status(run, parser.parse_args())


if __name__ == "__main__":
    sys.exit(main())
