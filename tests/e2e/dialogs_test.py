#!/usr/bin/env python3
"""End to end: the range, delay and velocity dialogs through the automation socket.

Starts korvansim and korvanscan (headless) and, as an operator would, only
through the socket:

  * opens the velocity list from the velocity submenu, clicks the oil-paper
    line (it turns red) and presses OK: Velocity is 160, lblwavespeed shows
    it, the end-cursor button has been pressed and the list is gone;
  * opens DialogLength with the display-range button, types a letter (the
    message comes up and is answered; the entry is emptied), keys in 2000
    and presses OK: the range step and pulse are set, and Timerreflesh
    redraws for the new range (lblcablelength, sWidth);
  * opens it again from the range figure lblcablelength and cancels;
  * switches to the pulse-current method, opens frmDelay with the pulse-width
    button, is refused 60000 and then takes 1250 ns: TrigDelay in samples and
    the delay label on the main form.

Standard library only. Exit status 0 when every check holds.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from korvan_e2e import Rig, Red, check, exit_status, rig_arguments  # noqa: E402


def press_keys(client, form, keys):
    for key in keys:
        client.click(f"{form}.cmdKey({key})")


def shown(client, form):
    return form in client.ask("forms")


def velocity_list(client):
    client.click("cmdSelect(3)")
    client.click("cmdSelect(17)")
    client.until("the velocity list", lambda: shown(client, "VelocitySet"))
    client.click("VelocitySet.Velocity(2)")
    check(client.get("VelocitySet.Velocity(2).backcolor") == Red, "the clicked line is not red")
    client.click("VelocitySet.OKButton")
    client.until("the list to close", lambda: not shown(client, "VelocitySet"))
    check(client.state("Velocity") == 160, f"Velocity is {client.state('Velocity')}, not 160")
    check(client.get("lblwavespeed.caption") == "160", "lblwavespeed does not show 160")
    check(client.state("WorkSelect") == 11, "OK did not press the end-cursor button")
    client.click("cmdSelect(18)")
    print("velocity list: oil-paper cable, 160 m/us, end cursor pressed", flush=True)


def display_range(client):
    client.click("cmdSelect(1)")
    client.until("DialogLength", lambda: shown(client, "DialogLength"))
    client.ask("type DialogLength.TxtInput 1x")
    message = client.until("the key filter's message", lambda: client.ask("msgbox"))
    check(message["text"] == "对不起，请输入数值", f"the filter said {message!r}")
    client.ask("msgok")
    client.until("the emptied entry", lambda: client.get("DialogLength.TxtInput.text") == "")
    press_keys(client, "DialogLength", (2, 11))
    check(client.get("DialogLength.TxtInput.text") == "2000", "the keys did not type 2000")
    client.click("DialogLength.OKButton")
    client.until("the redraw", lambda: client.get("lblcablelength.caption") == "2000"
                 and client.get("Timerreflesh.interval") == 0)
    for name, expected in (("LScope", 2000), ("RangeIndex", 4), ("PulseCode", 3), ("sWidth", 2000)):
        actual = client.state(name)
        check(actual == expected, f"{name} is {actual}, not {expected}")
    check(client.get("lblPulseWidth.caption") == "500ns", "the pulse width is not 500ns")
    check(not shown(client, "DialogLength"), "DialogLength is still up")

    client.click("lblcablelength")
    client.until("DialogLength from the range figure", lambda: shown(client, "DialogLength"))
    client.click("DialogLength.CancelButton")
    check(not shown(client, "DialogLength") and client.state("LScope") == 2000, "Cancel changed the range")
    print("display range: 2000 m, step 4, 500ns, redrawn; the filter's message answered", flush=True)


def trigger_delay(client):
    while client.state("Method") != 3:
        client.click("cmdSelect(0)")
    client.click("cmdSelect(2)")
    client.until("frmDelay", lambda: shown(client, "frmDelay"))
    press_keys(client, "frmDelay", (6, 0))
    client.click("frmDelay.OKButton")
    message = client.until("the out-of-range message", lambda: client.ask("msgbox"))
    check(message["text"] == "对不起，请输入合适的范围值", f"the range check said {message!r}")
    client.ask("msgok")
    client.until("the emptied entry", lambda: client.get("frmDelay.TxtInput.text") == "")
    check(shown(client, "frmDelay"), "a refused delay closed the dialog")
    client.ask("type frmDelay.TxtInput 1250")
    client.click("frmDelay.OKButton")
    client.until("frmDelay to close", lambda: not shown(client, "frmDelay"))
    interval = client.state("SampleInterval")
    expected = round(1250 / interval)
    check(client.state("TrigDelay") == expected, f"TrigDelay is {client.state('TrigDelay')}, not {expected}")
    check(client.get("lblPulseWidth.caption") == "1250ns", "lblPulseWidth does not show 1250ns")
    check(client.get("lblwavespeedname(2).caption") == "采样延时：", "the delay title is not shown")
    print(f"trigger delay: 60000 refused, 1250 ns = {expected} samples of {interval} ns", flush=True)


def checks(args):
    with Rig(args.korvanscan, args.korvansim, args.scenario) as rig:
        velocity_list(rig.client)
        display_range(rig.client)
        trigger_delay(rig.client)
        check(rig.client.ask("msglog")[-1]["text"] == "对不起，请输入合适的范围值", "unexpected messages")
        check(rig.app.poll() is None, "korvanscan ended")


if __name__ == "__main__":
    sys.exit(exit_status(checks, rig_arguments(__doc__).parse_args()))
