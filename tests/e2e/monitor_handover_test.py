#!/usr/bin/env python3
"""End to end on a real X server: korvanlook beside korvanscan.

Starts its own Xvfb, korvansim, and korvanlook on the simulator's panel line,
then checks what the monitor promises:

  * a korvanscan of the same user in another session (another runtime
    folder, like a test rig beside the instrument) does not keep korvanlook
    off the port;
  * a second korvanlook ends at once with a message, the first runs on;
  * korvanlook opens the serial port at its first tick and reads the battery
    frames, its window staying hidden;
  * korvanscan started beside it (a real "KORVAN200" window) gets the port:
    korvanlook lets go at the next frame, korvanscan's start-up opens the port
    without its failure message, and korvanlook stays off the port across
    two of its ticks;
  * when korvanscan ends, korvanlook takes the port back at its next tick and
    reads frames again;
  * the same with korvanscan on Qt's offscreen platform, which shows no
    window on any display (as in a Wayland session): korvanlook sees the
    process and lets go all the same.

korvanlook runs with the test-only short tick (--tick-ms), so the test does
not wait out 30 s periods. Both programs are driven through their automation
sockets. Standard library only. Exit status 0 when every check holds.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from korvan_e2e import (Client, Failure, check, end_with_this_test, exit_status,  # noqa: E402
                        rig_arguments, start_simulator, stop_process, write_settings)
from main_window_xvfb_test import start_xvfb, wait_until_gone  # noqa: E402

Start_Timeout = 90.0
# korvanlook's tick for this test instead of 30 s; a loaded machine may be
# late by many of them.
Tick_Ms = 500
Tick_Timeout = 30.0
Battery_Level = 80


def reads_frames(look):
    return look.get("lblTimer.caption").startswith(f"电池电压为{Battery_Level} , ")


def hand_over(look, args, env, work, name):
    """korvanscan started with `env` gets the port from korvanlook, keeps it
    across two ticks of korvanlook, and korvanlook takes it back when
    korvanscan ends. Returns korvanscan's process while it runs."""
    app_socket = os.path.join(work, name + ".sock")
    app = subprocess.Popen([args.korvanscan, "--home", os.path.join(work, "home"),
                            "--control", app_socket],
                           env=env, stdout=sys.stderr, stderr=sys.stderr,
                           preexec_fn=end_with_this_test)
    try:
        look.until(f"korvanlook to let go of the port for korvanscan ({name})",
                   lambda: not look.state("PortOpen")
                   and look.get("lblTimer.caption") == "KORVAN200 正在运行",
                   timeout=Start_Timeout)
        scan = Client(app_socket, timeout=Start_Timeout)
        scan.until("korvanscan's main form", lambda: "frmMain" in scan.ask("forms"),
                   timeout=Start_Timeout)
        shown = scan.ask("msglog")
        check(not shown, f"korvanscan's start-up showed messages (the port?) ({name}): {shown}")

        # Two ticks of korvanlook while korvanscan runs: the port stays with it.
        ticks = look.state("Ticks")
        look.until("two ticks of korvanlook", lambda: look.state("Ticks") >= ticks + 2,
                   timeout=Tick_Timeout)
        check(not look.state("PortOpen"), f"korvanlook took the port while korvanscan ran ({name})")
        check(look.ask("forms") == [], f"korvanlook showed its window while korvanscan ran ({name})")
    finally:
        stop_process(app)
    look.until(f"korvanlook to take the port back ({name})", lambda: look.state("PortOpen"),
               timeout=Tick_Timeout)
    look.until(f"korvanlook to read frames again ({name})", lambda: reads_frames(look), timeout=30)


def run(args):
    work = tempfile.mkdtemp(prefix="korvan-look-e2e-")
    xvfb = sim = look_proc = elsewhere = None
    try:
        xvfb, display = start_xvfb(work)
        simdir, home, runtime = (os.path.join(work, name) for name in ("sim", "home", "runtime"))
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        sim = start_simulator(args.korvansim, simdir, args.scenario,
                              ("--battery", str(Battery_Level), "--battery-interval", "1"))
        write_settings(home, simdir)
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime)

        # korvanscan in a session of its own, on no port and no board.
        elsewhere_home, elsewhere_runtime = (os.path.join(work, name)
                                             for name in ("elsewhere", "elsewhere-runtime"))
        os.makedirs(elsewhere_home)
        os.makedirs(elsewhere_runtime, mode=0o700)
        write_settings(elsewhere_home, os.path.join(work, "no-simulator"))
        elsewhere = subprocess.Popen(
            [args.korvanscan, "--home", elsewhere_home],
            env=dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=elsewhere_runtime),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=end_with_this_test)

        look_socket = os.path.join(work, "look.sock")
        look_proc = subprocess.Popen([args.korvanlook, "--home", home, "--control", look_socket,
                                      "--tick-ms", str(Tick_Ms)],
                                     env=env, stdout=sys.stderr, stderr=sys.stderr,
                                     preexec_fn=end_with_this_test)
        look = Client(look_socket, timeout=Start_Timeout)
        check(look.ask("forms") == [], "korvanlook showed its window at start")

        second = subprocess.run([args.korvanlook, "--home", home], env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, timeout=Start_Timeout)
        check(second.returncode != 0 and "running already" in second.stderr,
              f"a second korvanlook did not end at once: status {second.returncode}, "
              f"said {second.stderr.strip()!r}")
        check(look_proc.poll() is None, "the first korvanlook ended when the second started")

        look.until("korvanlook's first tick to open the port", lambda: look.state("PortOpen"),
                   timeout=Tick_Timeout)
        check(elsewhere.poll() is None, "the korvanscan of the other session ended early")
        look.until("korvanlook to read a battery frame", lambda: reads_frames(look), timeout=30)
        check(look.ask("forms") == [], "korvanlook showed its window on a good battery")

        hand_over(look, args, env, work, "x11")
        wait_until_gone(display)
        # No window anywhere: only korvanscan's process tells that it runs.
        hand_over(look, args, dict(env, QT_QPA_PLATFORM="offscreen"), work, "offscreen")
        check(look.state("Ended") is False and look_proc.poll() is None, "korvanlook ended")
    except (OSError, TimeoutError, subprocess.TimeoutExpired) as error:
        raise Failure(f"{type(error).__name__}: {error}")
    finally:
        for proc in (elsewhere, look_proc, sim, xvfb):
            stop_process(proc)
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = rig_arguments(__doc__)
    parser.add_argument("--korvanlook", required=True)
    return exit_status(run, parser.parse_args())


if __name__ == "__main__":
    sys.exit(main())
