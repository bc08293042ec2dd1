#!/usr/bin/env python3
"""End to end: capture, save under the automatic and a typed name, export.

Starts korvanscan on korvansim with a cable scenario, an application folder
with its wave folder, and [Devices] ExportDisk=folder with ExportRoot on a
plain folder standing in for the removable disk. Then, through the automation
socket:

  * presses 波形A and waits for the capture;
  * 波形存储 (cmdSelect(8)) and 保存 at once: HOME/wave holds
    "wave<date> <hh>时<mm>分<ss>秒.tdr", whose header and samples are the live
    measurement;
  * 波形存储 again, keys "A" and "7", 保存: a second file ending "秒A7.tdr";
  * 文件导出 (cmdSelect(14)): the panel finds the disk, OK copies, "Finish!"
    (波形文件导出结束) with the disk's list, and both files on the disk are
    byte for byte those of HOME/wave; 返回 closes the panel.

Standard library only. Exit status 0 when every check holds.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from korvan_e2e import Rig, capture, check, exit_status, rig_arguments, write_settings  # noqa: E402

Name_Pattern = re.compile(r"^wave\d{4}-\d\d-\d\d \d\d时\d\d分\d\d秒(A7)?\.tdr$")


def stick_of(home):
    return os.path.join(os.path.dirname(home), "stick")


def settings_with_disk(home, simdir):
    write_settings(home, simdir)
    os.makedirs(os.path.join(home, "wave"))
    os.makedirs(stick_of(home))
    with open(os.path.join(home, "korvan.ini"), "a", encoding="utf-8") as f:
        f.write(f"ExportRoot={stick_of(home)}\n")
        f.write("ExportDisk=folder\n")


def wave_files(folder):
    return sorted(os.listdir(folder))


def save(client, keys):
    client.click("cmdSelect(8)")
    client.until("the save dialog", lambda: "frmSaveFile" in client.ask("forms"))
    stamp = client.get("frmSaveFile.filename.caption")
    check(Name_Pattern.match(stamp + ".tdr"), f"the dialog shows {stamp!r}")
    check(client.get("frmSaveFile.txtBack.text") == ".tdr", "the extension is not .tdr")
    for key in keys:
        client.click(f"frmSaveFile.cmdKey({key})")
    client.click("frmSaveFile.OKButton")
    client.until("the dialog to close", lambda: "frmSaveFile" not in client.ask("forms"))
    check(client.ask("msglog") == [], f"saving showed a message: {client.ask('msglog')}")


def check_saved(client, path):
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    check(len(lines) == 65537 and lines[-1] == b"", f"{path}: {len(lines) - 1} lines, not 65536")
    header = lines[0].decode("ascii").split(",")
    check(header[0] == "1", f"method field {header[0]!r}")
    check(float(header[1]) == client.state("Velocity"), f"velocity field {header[1]!r}")
    check(int(header[2]) == client.state("LScope"), f"range field {header[2]!r}")
    wave_a = client.state("WaveA[0:200]")
    for k in range(1, 200):
        check(int(lines[k].split(b",")[0]) == wave_a[k], f"sample {k} differs from WaveA")


def export(client, home):
    client.click("cmdSelect(14)")
    client.until("the disk", lambda: client.get("Label1.caption") == "U盘已插好！")
    check(client.get("File1.listcount") == 2, "File1 does not list the two files")
    client.click("fileoutputok")
    client.until("the copy", lambda: client.get("Label1.caption") == "波形文件导出结束")
    check(client.get("fileoutputcancel.caption") == "返回", "the panel's second button is not 返回")
    check(not client.get("fileoutputok.visible"), "OK is still shown after the copy")
    target = os.path.join(stick_of(home), "wave")
    check(client.get("File2.list") == wave_files(target), "File2 does not list the disk's folder")
    check(wave_files(target) == wave_files(os.path.join(home, "wave")), "the disk lacks files")
    for name in wave_files(target):
        with open(os.path.join(target, name), "rb") as a, open(os.path.join(home, "wave", name), "rb") as b:
            check(a.read() == b.read(), f"{name} differs on the disk")
    client.click("fileoutputcancel")
    client.until("the panel to close", lambda: not client.get("fileoutput.visible"))
    check(client.get("fileoutputok.visible"), "OK stays hidden after Back")


def run(args):
    with Rig(args.korvanscan, args.korvansim, args.scenario, settings=settings_with_disk) as rig:
        client, wave = rig.client, os.path.join(rig.home, "wave")
        capture(client)

        save(client, [])
        files = wave_files(wave)
        check(len(files) == 1 and Name_Pattern.match(files[0]), f"after the first save: {files}")
        check_saved(client, os.path.join(wave, files[0]))
        print("saved", files[0])

        save(client, [10, 7])
        typed = [f for f in wave_files(wave) if f.endswith("秒A7.tdr")]
        check(len(typed) == 1 and len(wave_files(wave)) == 2, f"after the typed save: {wave_files(wave)}")
        check_saved(client, os.path.join(wave, typed[0]))
        print("saved", typed[0])

        export(client, rig.home)
        print("exported", wave_files(os.path.join(stick_of(rig.home), "wave")))
        check(client.ask("msglog") == [], "the export showed a message")


if __name__ == "__main__":
    sys.exit(exit_status(run, rig_arguments(__doc__).parse_args()))
