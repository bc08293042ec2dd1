#!/usr/bin/env python3
"""End to end: saved measurements come back from the browser as they were saved.

Starts korvanscan on korvansim (headless) with its wave folder and, only
through the automation socket:

  * captures, lets the fault search run and saves under the automatic name;
  * changes the velocity and the range, captures again and saves under a
    typed name: two files that differ in every value the test compares;
  * opens the browser (波形导入): the first file is previewed, its range and
    velocity on the labels; selects the second, then the first again;
  * Back (返回) restores the live measurement kept when the browser opened:
    range, fault distance, date and the labels; the method is where it was,
    and, as the method button's three presses do, wave A is cleared and the
    velocity is back at 160;
  * opens the browser again, selects each file in turn and opens it, the one
    with OK (确定), the other with a double click on the list: the trace, the range, the velocity, the sample interval and the
    fault distance are those live when the file was saved.

Standard library only. Exit status 0 when every check holds.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from korvan_e2e import Rig, capture, check, exit_status, rig_arguments  # noqa: E402
from fault_location_test import choose_velocity, type_range, wait_for_fault_search  # noqa: E402
from save_export_test import check_saved, save, settings_with_disk, wave_files  # noqa: E402

Samples = 65536        # sample indexes 1..65535 are stored
Default_Velocity = 160


def measurement(client):
    """What a saved file must give back, read from the live state."""
    return {
        "Velocity": client.state("Velocity"),
        "LScope": client.state("LScope"),
        "SampleInterval": client.state("SampleInterval"),
        "FaultDistance": client.state("FaultDistance"),
        "TestDate": client.state("TestDate"),
        "WaveA": client.state(f"WaveA[1:{Samples}]"),
        "lbldefault": client.get("lbldefault.caption"),
    }


def captured_and_saved(client, wave_folder, keys):
    capture(client)
    wait_for_fault_search(client)
    check(client.state("FaultDistance") > 0, "the fault search found no distance to save")
    before = set(wave_files(wave_folder))
    save(client, keys)
    # After the save, which takes the date shown into the state.
    live = measurement(client)
    added = sorted(set(wave_files(wave_folder)) - before)
    check(len(added) == 1, f"the save added {added}")
    check_saved(client, os.path.join(wave_folder, added[0]))
    print(f"saved {added[0]}: range {live['LScope']}, velocity {live['Velocity']}, "
          f"fault {live['FaultDistance']} m", flush=True)
    return added[0], live


def open_browser(client, names):
    client.click("cmdSelect(13)")
    client.until("the file list", lambda: client.get("wavefilelist.visible"))
    check(client.get("wavefilelist.list") == names, f"the list shows {client.get('wavefilelist.list')}")
    check(client.get("wavefilelist.listindex") == 0, "the first file is not selected")


def preview(client, index, saved):
    client.ask(f"select wavefilelist {index}")
    client.until("the preview", lambda: client.get("wavefilelist.listindex") == index
                 and client.get("lblcablelength.caption") == str(saved["LScope"]))
    check(client.get("picPreview.visible") and client.get("picPreview.drawn") > 0, "nothing previewed")
    check(client.get("lblwavespeed.caption") == f"{saved['Velocity']:02.0f}",
          f"the preview shows velocity {client.get('lblwavespeed.caption')}")
    check(client.get("lbldefault.caption") == saved["lbldefault"],
          f"the preview shows distance {client.get('lbldefault.caption')}")


def check_back_restores(client, live, method):
    client.click("cmdSelect(19)")
    client.until("the browser to close", lambda: not client.get("wavefilelist.visible"))
    for name in ("LScope", "FaultDistance", "TestDate"):
        check(client.state(name) == live[name], f"Back left {name} {client.state(name)}, live was {live[name]}")
    check(client.get("lblcablelength.caption") == str(live["LScope"]), "the range label is not restored")
    check(client.get("lbldefault.caption") == live["lbldefault"], "the distance label is not restored")
    check(client.state("Method") == method, "Back did not bring the method round to where it was")
    check(client.state("Velocity") == Default_Velocity, "the method presses did not reset the velocity")
    check(max(client.state("WaveA[0:2000]")) == 0, "the method presses did not clear wave A")
    check(client.get("cmdSelect(5).visible") and not client.get("cmdSelect(20).visible"),
          "the main menu is not back")
    print("Back: range, fault distance and date restored; method presses cleared wave A", flush=True)


def check_opened(client, saved, name, how):
    client.ask(how)
    client.until("the file to open", lambda: not client.get("wavefilelist.visible")
                 and client.state("FileLoaded"))
    check(client.state("datafilename").endswith("/" + name), f"opened {client.state('datafilename')}")
    for field in ("Velocity", "LScope", "SampleInterval", "FaultDistance", "TestDate"):
        check(client.state(field) == saved[field],
              f"{name}: {field} reads {client.state(field)}, saved {saved[field]}")
    wave = client.state(f"WaveA[1:{Samples}]")
    differing = [k + 1 for k in range(len(wave)) if wave[k] != saved["WaveA"][k]]
    check(not differing, f"{name}: wave A differs at {len(differing)} samples from {differing[:5]}")
    check(client.get("lbldefault.caption") == saved["lbldefault"], "the distance label differs")
    check(client.get("lblcablelength.caption") == str(saved["LScope"]), "the range label differs")
    check(client.get("picmain.drawn") > 0, "the opened file is not drawn")
    print(f"opened {name} ({how}): trace, range, velocity, interval and fault distance as saved", flush=True)


def run(args):
    with Rig(args.korvanscan, args.korvansim, args.scenario, settings=settings_with_disk) as rig:
        client, folder = rig.client, os.path.join(rig.home, "wave")
        method = client.state("Method")
        first, first_saved = captured_and_saved(client, folder, [])

        choose_velocity(client, 172)
        type_range(client, 1000)
        second, second_saved = captured_and_saved(client, folder, [10, 7])
        check(first_saved["LScope"] != second_saved["LScope"]
              and first_saved["Velocity"] != second_saved["Velocity"], "the two saves do not differ")
        names = sorted([first, second])
        check(names == [first, second], f"the files do not sort in saving order: {names}")

        open_browser(client, names)
        preview(client, 0, first_saved)
        preview(client, 1, second_saved)
        preview(client, 0, first_saved)
        check_back_restores(client, second_saved, method)

        # The second file with OK, the first with a double click on the list.
        for index, name, saved, how in ((1, second, second_saved, "click cmdSelect(20)"),
                                        (0, first, first_saved, "dblclick wavefilelist")):
            open_browser(client, names)
            if index:
                preview(client, index, saved)
            check_opened(client, saved, name, how)
        check(client.ask("msglog") == [], f"messages shown: {client.ask('msglog')}")
        check(rig.app.poll() is None, "korvanscan ended")


if __name__ == "__main__":
    sys.exit(exit_status(run, rig_arguments(__doc__).parse_args()))
