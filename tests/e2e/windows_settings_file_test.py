#!/usr/bin/env python3
"""End to end: korvanscan on a korvan.ini written on Windows.

The settings file is in the ANSI code page GBK, with the CR CR LF line ends a
Windows text-mode write of CR LF leaves, and a DOS end-of-file mark (^Z) after
its last line. Starts korvansim and korvanscan on it (headless) and checks
through the automation socket that:

  * "显示界面=中文" brings the display up in English (captions read back);
  * the other values read as written: the output cable of 30 m, and the
    mouse-cursor setting "NO" on the last line, just before the ^Z;
  * the serial device and board of the [Devices] section were found (no
    start-up message on the simulator);
  * in the stable-arc method, which shows the output-cable label, a click on
    the label writes " 50" into the file, and every other byte of it, line
    ends and ^Z included, stays as it was.

Standard library only. Exit status 0 when every check holds.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from korvan_e2e import Failure, Rig, check  # noqa: E402

Line_End = "\r\r\n"
End_Of_File = b"\x1a"


def settings_text(simdir, cable):
    lines = ["[Devices]",
             f"SerialPort={simdir}/panel",
             f"Board=sim:{simdir}/board.sock",
             "PowerOff=log",
             "",
             "[系统设置]",
             "显示界面=中文",
             f"输出电缆长度={cable}",
             "鼠标移动光标线=NO"]
    # No break after the last line: the ^Z follows it directly.
    return Line_End.join(lines).encode("gbk") + End_Of_File


def write_windows_settings(home, simdir):
    with open(os.path.join(home, "korvan.ini"), "wb") as f:
        f.write(settings_text(simdir, " 30"))


def run(args):
    try:
        with Rig(args.korvanscan, args.korvansim, args.scenario, settings=write_windows_settings) as rig:
            client = rig.client
            for prop, expected in (("cmdLangue.caption", "中文"), ("cmdSelect(0).caption", "Work Mode"),
                                   ("lblMethod.caption", "TDR"),
                                   ("lblCableOutLength.caption", "The length of output cable is 30 m")):
                actual = client.get(prop)
                check(actual == expected, f"{prop} is {actual!r}, not {expected!r}")
            check(client.state("OutCableLen") == 30, "输出电缆长度 did not read as 30")
            check(client.state("MouseCursorMode") == "NO", "the last line, before ^Z, did not read as NO")
            print("GBK, CR CR LF, ^Z: English display, cable 30 m, mouse-cursor setting NO", flush=True)

            path = os.path.join(rig.home, "korvan.ini")
            client.click("cmdSelect(0)")
            client.until("the stable-arc method", lambda: client.state("Method") == 2)
            client.click("lblCableOutLength")
            client.until("the cable step", lambda: client.state("OutCableLen") == 50)
            check(client.ask("msglog") == [], "the settings write showed a message")
            with open(path, "rb") as f:
                written = f.read()
            expected = settings_text(rig.simdir, " 50")
            check(written == expected, f"korvan.ini after the click is {written!r}, not {expected!r}")
            print("the click wrote ' 50' and kept every other byte", flush=True)
            check(rig.app.poll() is None, "korvanscan ended")
        return 0
    except Failure as failure:
        print("FAILED:", failure, file=sys.stderr)
        return 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--korvanscan", required=True)
    parser.add_argument("--korvansim", required=True)
    parser.add_argument("--scenario", required=True)
    return run(parser.parse_args())


if __name__ == "__main__":
    sys.exit(main())
