#!/usr/bin/env python3
"""End to end: the low-battery switch-off and the end of the program.

Starts korvansim with a battery that falls from level 80 to 71 after two
seconds, sending a frame every 0.1 s, and korvanscan on it with
[Devices] PowerOff=log, so nothing can power the machine off. Then, through
the automation socket and the two programs' logs:

  * the 74th low frame switches korvanscan off: its log says the power-off was
    asked for, the status line reads "电池欠压，即将自动关机！", and the
    simulator logs the shut-down command 0x07 it received;
  * five presses of the trigger-mode indicator cmdSelect(15) put up the
    terminate prompt ("是否终止软件运行？" with the language button), and its
    OK ends korvanscan at once with exit status 0, its automation socket file
    removed;
  * with [Devices] PowerOff=exit, button 12 (关机) and OK send the shut-down
    command and end korvanscan at once with exit status 0.

Standard library only. Exit status 0 when every check holds.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from korvan_e2e import Rig, check, exit_status, rig_arguments, write_settings  # noqa: E402

Battery = ["--battery", "0:80,2:71", "--battery-interval", "0.1"]
Power_Off_Logged = "power-off requested (set to log only"
Shut_Down_Command = "shut-down request (command 0x07)"


def switched_off_by_the_battery(rig):
    client = rig.client
    client.until("the low-battery switch-off", lambda: Power_Off_Logged in rig.log_text("app"),
                 timeout=90)
    check(client.state("LowVoltCount") >= 74, f"LowVoltCount {client.state('LowVoltCount')}")
    check(client.get("BatStatusText.caption") == "电池欠压，即将自动关机！",
          f"the status line reads {client.get('BatStatusText.caption')!r}")
    client.until("the simulator to log the shut-down command",
                 lambda: Shut_Down_Command in rig.log_text("sim"))


def ended_by_the_terminate_prompt(rig):
    client = rig.client
    for _ in range(5):
        client.click("cmdSelect(15)")
    client.until("the terminate prompt", lambda: client.get("fileoutput.visible"))
    check(client.get("Label1.caption") == "是否终止软件运行？",
          f"the prompt reads {client.get('Label1.caption')!r}")
    check(client.get("cmdLangue.visible"), "the language button is not on the prompt")
    check(client.get("fileoutput.tag") == "xin", "the panel is not tagged as the terminate prompt")
    # Only the click: the program may be gone before it could answer a wait.
    client.ask("click fileoutputok")
    wait_for_exit(rig, "OK")
    check(not os.path.exists(rig.control), "the automation socket file was left behind")
    check(Power_Off_Logged in rig.log_text("app"), "the log lost the power-off line")


def wait_for_exit(rig, what):
    deadline = time.monotonic() + 30
    while rig.app.poll() is None:
        check(time.monotonic() < deadline, f"korvanscan did not end after {what}")
        time.sleep(0.1)
    check(rig.app.returncode == 0, f"korvanscan ended with status {rig.app.returncode}")


def settings_ending_the_program(home, simdir):
    write_settings(home, simdir)
    path = os.path.join(home, "korvan.ini")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    check("PowerOff=log\n" in text, "the rig's settings no longer say PowerOff=log")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace("PowerOff=log\n", "PowerOff=exit\n"))


def ended_by_button_12(rig):
    client = rig.client
    client.click("cmdSelect(12)")
    client.until("the shut-down question", lambda: client.get("fileoutput.visible"))
    client.ask("click fileoutputok")
    wait_for_exit(rig, "OK on the shut-down question")
    # korvanscan is gone: the simulator's log is read without its socket.
    deadline = time.monotonic() + 30
    while Shut_Down_Command not in rig.log_text("sim"):
        check(time.monotonic() < deadline, "the simulator never logged the shut-down command")
        time.sleep(0.1)
    check("set to end the program; ending it" in rig.log_text("app"),
          "korvanscan's log lacks the power service's line")


def checks(args):
    with Rig(args.korvanscan, args.korvansim, args.scenario, sim_args=Battery, logs=True) as rig:
        switched_off_by_the_battery(rig)
        ended_by_the_terminate_prompt(rig)
    with Rig(args.korvanscan, args.korvansim, args.scenario, settings=settings_ending_the_program,
             logs=True) as rig:
        ended_by_button_12(rig)


if __name__ == "__main__":
    sys.exit(exit_status(checks, rig_arguments(__doc__).parse_args()))
