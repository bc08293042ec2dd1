#!/usr/bin/env python3
"""End to end: saved measurements come back from the browser as they were saved.

Starts korvanscan on korvansim (headless) with its wave folder and, only
through the automation socket:

  * captures, lets the fault search run and saves under the automatic name;
  * changes the velocity (172 m/us) and the range, raises the gain, captures,
    holds wave B, captures again and saves under a typed name: two files that
    differ in every value the test compares;
  * opens the browser (波形导入): the first file is previewed, its range and
    velocity on the labels; selects the second, then the first again;
  * Back (返回) brings back everything live when the browser opened: wave A
    and wave B sample for sample, wave B still held, the method, velocity,
    range, pulse, gain, trigger delay, cursors, fault distance, date and the
    labels that show them;
  * captures again on that state: the capture runs, wave B stays held, and
    velocity and gain are still those set;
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
Live_Velocity = 172
Gain_Presses = 2       # up-key presses in the gain menu
# What Back must bring back as it was live: the settings and what they show.
Live_States = ("Method", "Velocity", "LScope", "RangeIndex", "PulseCode", "Gain", "TrigDelay",
               "SampleInterval", "WaveBShown", "T1", "T2", "FaultDistance", "TestDate")
Live_Labels = ("lblcablelength", "lbldefault", "lblwavespeed", "lblVolDiv", "lblMethod",
               "lbltestdate", "cmdSelect(6)")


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


def raise_gain(client, presses):
    """The gain menu, then the up key: each press one step more."""
    client.click("cmdSelect(4)")
    for _ in range(presses):
        before = client.state("Gain")
        client.click("cmdUp")
        client.until("the gain step", lambda: client.state("Gain") > before)
    check(client.get("lblVolDiv.caption") == str(client.state("Gain")), "the gain label lags")


def hold_wave_b(client):
    client.click("cmdSelect(6)")
    client.until("wave B held", lambda: client.state("WaveBShown") == -1)
    check(client.get("cmdSelect(6).caption") == "清除B", "button 6 does not offer to clear B")


def live_view(client):
    """Everything of the live measurement that Back must bring back."""
    view = {name: client.state(name) for name in Live_States}
    view.update({label: client.get(label + ".caption") for label in Live_Labels})
    view["WaveA"] = client.state(f"WaveA[0:{Samples}]")
    view["WaveB"] = client.state(f"WaveB[0:{Samples}]")
    return view


def check_back_restores(client, live):
    client.click("cmdSelect(19)")
    client.until("the browser to close", lambda: not client.get("wavefilelist.visible"))
    after = live_view(client)
    for name, value in live.items():
        if name in ("WaveA", "WaveB"):
            differing = [k for k in range(len(value)) if after[name][k] != value[k]]
            check(not differing, f"Back left {name} differing at {len(differing)} samples from {differing[:5]}")
        else:
            check(after[name] == value, f"Back left {name} {after[name]!r}, live was {value!r}")
    check(client.get("cmdSelect(5).visible") and not client.get("cmdSelect(20).visible"),
          "the main menu is not back")
    check(not client.get("cmdUp.visible") and not client.get("cmdDown.visible"),
          "the browser's up and down keys stay")
    print(f"Back: wave A and B, B held, method, velocity {after['Velocity']}, range {after['LScope']}, "
          f"gain {after['Gain']}, cursors {after['T1']}/{after['T2']} as they were live", flush=True)


def check_capture_after_back(client, live):
    capture(client)
    check(client.state("WaveBShown") == -1, "the capture let wave B go")
    check(client.state(f"WaveB[0:{Samples}]") == live["WaveB"], "the capture changed the held wave B")
    for name in ("Method", "Velocity", "LScope", "Gain", "PulseCode"):
        check(client.state(name) == live[name], f"the capture after Back changed {name}")
    wave = client.state(f"WaveA[0:{Samples}]")
    check(max(wave) > 0, "the capture after Back drew nothing")
    print("captured again after Back: wave B still held, velocity and gain as set", flush=True)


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
        first, first_saved = captured_and_saved(client, folder, [])

        choose_velocity(client, Live_Velocity)
        type_range(client, 1000)
        raise_gain(client, Gain_Presses)
        capture(client)
        hold_wave_b(client)
        second, second_saved = captured_and_saved(client, folder, [10, 7])
        check(client.state("WaveBShown") == -1, "wave B is not held at the save")
        live = live_view(client)
        check(first_saved["LScope"] != second_saved["LScope"]
              and first_saved["Velocity"] != second_saved["Velocity"], "the two saves do not differ")
        names = sorted([first, second])
        check(names == [first, second], f"the files do not sort in saving order: {names}")

        open_browser(client, names)
        preview(client, 0, first_saved)
        preview(client, 1, second_saved)
        preview(client, 0, first_saved)
        check(client.state(f"WaveA[0:{Samples}]") != live["WaveA"],
              "the opening read left wave A as it was: Back would show nothing")
        check_back_restores(client, live)
        check_capture_after_back(client, live)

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
