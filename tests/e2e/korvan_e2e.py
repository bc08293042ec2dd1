"""Helpers for driving korvanscan on korvansim through the automation socket:
the run folders, the two processes, and a line client with polling.

Standard library only; used by the end-to-end tests and the end-to-end bench.
"""
import argparse
import ctypes
import json
import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

Yellow, Red, Idle = "FFFF00", "FF0000", "C0FFFF"
Baseline_Tolerance = 3        # counts: the alignment's "leaves the baseline"
Echo_Threshold = 8            # counts off the baseline that count as an echo
Echo_Tolerance = 4            # samples either side of 2*d/v
Launch_Index = 11
# The pulse-current method does not align: the launch stays where the read-out
# has it, at the trigger position 200 less the 150 points skipped.
Pulse_Current_Launch = 50


class Failure(Exception):
    pass


def rig_arguments(doc):
    """The command line of a test on a Rig: the two programs and a scenario."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    for name in ("--korvanscan", "--korvansim", "--scenario"):
        parser.add_argument(name, required=True)
    return parser


def exit_status(checks, args):
    """0 when `checks(args)` holds throughout, else 1 with the failure on stderr."""
    try:
        checks(args)
        return 0
    except Failure as failure:
        print("FAILED:", failure, file=sys.stderr)
        return 1


def check(condition, message):
    if not condition:
        raise Failure(message)


def scenario_sections(path):
    """The scenario's sections as dictionaries of their keys, in file order;
    the section's own name under the empty key."""
    sections, current = [], None
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.split("#", 1)[0].split(";", 1)[0].strip()
            if line.startswith("[") and line.endswith("]"):
                current = {"": line[1:-1].strip().lower()}
                sections.append(current)
            elif "=" in line and current is not None:
                key, value = line.split("=", 1)
                current[key.strip().lower()] = value.strip()
    return sections


def read_scenario(path):
    """velocity (m/us), the nearest reflector's distance (m) and kind, and
    whether that reflector is a fault (rather than the cable's far end)."""
    sections = scenario_sections(path)
    cable = next(s for s in sections if s[""] == "cable")
    faults = [s for s in sections if s[""] == "fault"]
    check(not any(s[""] == "output" and float(s.get("length", "0")) > 0 for s in sections),
          "the check assumes a scenario without an output cable")
    if faults:
        nearest = min(faults, key=lambda s: float(s["distance"]))
        distance, kind = float(nearest["distance"]), nearest["kind"].lower()
    else:
        distance, kind = float(cable["length"]), cable.get("end", "open").lower()
    return float(cable["velocity"]), distance, kind, bool(faults)


class Client:
    """One connection to the automation socket: one line in, one line out."""

    def __init__(self, path, timeout):
        deadline = time.monotonic() + timeout
        while True:
            try:
                self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                self.sock.settimeout(timeout)
                self.sock.connect(path)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise Failure("korvanscan's automation socket did not open")
                time.sleep(0.1)
        self.reader = self.sock.makefile("rb")

    def raw(self, line):
        self.sock.sendall((line + "\n").encode("utf-8"))
        try:
            reply = self.reader.readline()
        except TimeoutError:
            raise Failure(f"{line!r} got no reply within {self.sock.gettimeout()} s")
        if not reply:
            raise Failure("korvanscan closed the automation socket")
        return reply.decode("utf-8").rstrip("\n")

    def ask(self, line):
        reply = self.raw(line)
        check(reply.startswith("OK"), f"{line!r} answered {reply!r}")
        return json.loads(reply[3:]) if len(reply) > 2 else None

    def get(self, prop):
        return self.ask("get " + prop)

    def state(self, name):
        return self.ask("state " + name)

    def click(self, name):
        self.ask("click " + name)
        # Input is queued like a real press: let it run.
        self.ask("wait 1")

    def until(self, what, predicate, timeout=20.0):
        deadline = time.monotonic() + timeout
        while True:
            value = predicate()
            if value:
                return value
            if time.monotonic() > deadline:
                raise Failure("timed out waiting for " + what)
            self.ask("wait 20")


Start_Timeout = 30             # seconds for a program to come up

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def end_with_this_test(parent=os.getpid()):
    """Run in the child before exec: it gets SIGKILL when the test process
    dies, however it dies, so no simulator or korvanscan outlives a test run.
    A parent that died before the signal was set is caught by its pid."""
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)
    if os.getppid() != parent:
        os._exit(1)


def read_line_within(proc, stream, timeout):
    """One line from a child's pipe, or None when none came in time or the
    child ended first."""
    fd, line, deadline = stream.fileno(), b"", time.monotonic() + timeout
    while not line.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0:
            return None
        ready, _, _ = select.select([fd], [], [], min(left, 0.5))
        if ready:
            chunk = os.read(fd, 1)
            if not chunk:
                return None
            line += chunk
        elif proc.poll() is not None:
            return None
    return line.decode("utf-8", "replace").strip()


def start_simulator(korvansim, simdir, scenario, extra=(), stderr=sys.stderr):
    proc = subprocess.Popen([korvansim, "--dir", simdir, "--scenario", scenario, "--seed", "7", *extra],
                            stdout=subprocess.PIPE, stderr=stderr, preexec_fn=end_with_this_test)
    line = read_line_within(proc, proc.stdout, Start_Timeout)
    if line != "ready":
        stop_process(proc)
        raise Failure(f"korvansim did not get ready within {Start_Timeout} s (said {line!r})")
    return proc


def write_settings(home, simdir):
    with open(os.path.join(home, "korvan.ini"), "w", encoding="utf-8") as f:
        f.write("[Devices]\n")
        f.write(f"SerialPort={simdir}/panel\n")
        f.write(f"Board=sim:{simdir}/board.sock\n")
        f.write("PowerOff=log\n")


def start_application(korvanscan, home, control, stderr=sys.stderr):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    return subprocess.Popen([korvanscan, "--home", home, "--control", control],
                            env=env, stdout=stderr, stderr=stderr, preexec_fn=end_with_this_test)


def wait_for_main_form(client):
    client.until("the main form", lambda: "frmMain" in client.ask("forms"), timeout=30)
    shown = client.ask("msglog")
    check(not shown, f"start-up showed messages on the simulator: {shown}")


def capture(client):
    """Presses 波形A and lets the menu's pass and TimerXin's pass finish."""
    client.click("cmdSelect(5)")
    client.until("the capture pass", lambda: client.get("cmdSelect(5).backcolor") == Yellow
                 and not client.state("WaitingTrig") and client.get("TimerXin.interval") == 0)
    check(client.ask("msglog") == [], "the capture showed a message")


def save_wave(client, folder):
    """波形存储 and 保存 at once: the measurement under its automatic name in
    `folder` (the wave folder). Returns the name of the file that appeared, or
    None. The name is taken from the folder, not the dialog: the dialog reads
    the clock again at OK, so a slow press may save under the next second."""
    before = set(os.listdir(folder))
    client.click("cmdSelect(8)")
    client.until("the save dialog", lambda: "frmSaveFile" in client.ask("forms"))
    client.click("frmSaveFile.OKButton")
    client.until("the save dialog to close", lambda: "frmSaveFile" not in client.ask("forms"))
    added = set(os.listdir(folder)) - before
    return added.pop() if len(added) == 1 else None


def board_request_unread(simdir):
    """True while the simulator holds a board request it has not read yet:
    with the simulator stopped, korvanscan is then inside its board calls."""
    try:
        out = subprocess.run(["ss", "-x", "-H", "-n", "src", os.path.join(simdir, "board.sock")],
                             capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError) as e:
        raise Failure(f"cannot read the board socket's queue with ss (iproute2): {e}")
    # Netid State Recv-Q Send-Q Local Peer: the simulator's end of each connection.
    return any(int(f[2]) > 0 for f in (line.split() for line in out.splitlines()) if len(f) > 2)


def first_departure(wave, start, baseline, threshold):
    for i in range(start, len(wave)):
        if abs(wave[i] - baseline) > threshold:
            return i
    return None


def stop_process(proc):
    """Ends one process we started, by its pid; a stopped one is woken first."""
    if proc is None or proc.poll() is not None:
        return
    proc.send_signal(signal.SIGCONT)
    proc.terminate()
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


class Rig:
    """korvansim with a scenario and korvanscan on it, in a fresh folder that
    goes away with them. Use as a context manager; `client` is connected and the
    main form is shown when the block starts. `settings(home, simdir)` writes
    korvan.ini; `sim_args` go to korvansim. With `logs`, both programs' stderr
    go to the files `app_log` and `sim_log` (see `log_text`), copied to the
    test's stderr at the end."""

    def __init__(self, korvanscan, korvansim, scenario, settings=write_settings, sim_args=(),
                 logs=False):
        self.korvanscan, self.korvansim, self.scenario = korvanscan, korvansim, scenario
        self.settings, self.sim_args, self.logs = settings, tuple(sim_args), logs
        self.sim = self.app = self.client = None
        self.app_log = self.sim_log = None

    def __enter__(self):
        self.work = tempfile.mkdtemp(prefix="korvan-e2e-")
        try:
            simdir, home = os.path.join(self.work, "sim"), os.path.join(self.work, "home")
            os.makedirs(home)
            control = os.path.join(self.work, "control.sock")
            self.control = control
            app_err = sim_err = sys.stderr
            if self.logs:
                self.app_log = os.path.join(self.work, "korvanscan.log")
                self.sim_log = os.path.join(self.work, "korvansim.log")
                app_err, sim_err = open(self.app_log, "wb"), open(self.sim_log, "wb")
            self.sim = start_simulator(self.korvansim, simdir, self.scenario, self.sim_args, sim_err)
            self.home, self.simdir = home, simdir
            self.settings(home, simdir)
            self.app = start_application(self.korvanscan, home, control, app_err)
            if self.logs:
                app_err.close()
                sim_err.close()
            self.client = Client(control, timeout=30)
            wait_for_main_form(self.client)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def log_text(self, which):
        """What korvanscan ("app") or korvansim ("sim") wrote so far."""
        path = self.app_log if which == "app" else self.sim_log
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def __exit__(self, *exc):
        for proc in (self.app, self.sim):
            stop_process(proc)
        for path in (self.app_log, self.sim_log):
            if path and os.path.exists(path):
                with open(path, encoding="utf-8", errors="replace") as f:
                    sys.stderr.write(f.read())
        shutil.rmtree(self.work, ignore_errors=True)
        return False
