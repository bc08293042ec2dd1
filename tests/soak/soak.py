#!/usr/bin/env python3
"""Soak: many captures through the automation socket on a failing board.

korvanscan runs on `korvansim --fail-every 100` (every hundredth register
selection and transfer fails, so the library's reset-and-retry runs all the
time). For each capture one menu action comes first, in turn: the method
cycle, a gain step, wave B, L1-L2 (in the low-voltage method), a move of the
end cursor, a range change through DialogLength. Every 50 captures the wave is
saved; every 100 the wave-file browser is opened, an entry previewed, and
closed. At the end the simulator's battery is flattened (SIGUSR1), so
korvanscan leaves through its own low-battery switch-off ([Devices]
PowerOff=exit) and a LeakSanitizer build reports its leaks on the way out.

Reported: crashes, capture passes that never ended, automation requests not
answered within 5 s (beyond a `wait`'s own time), message boxes, the resident
memory and open descriptors of korvanscan at the start and at the end, the
saved files still byte for byte as saved, and with --sanitizer-logs the
sanitizers' findings. Exit status 0 when every goal is met.
"""
import argparse
import hashlib
import os
import re
import shutil
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import korvan_e2e as e2e  # noqa: E402

Reply_Limit = 5.0              # seconds an automation request may take
Pass_Bound = 30.0              # seconds before a capture pass counts as never ended
Exit_Bound = 180.0             # seconds for the low-battery switch-off to end korvanscan
Battery_Interval = "0.25"      # seconds between battery frames: 74 low ones in some 19 s
Ranges = ["200", "1000", "2000", "5000", "10000", "40000"]


class Stats:
    def __init__(self):
        self.requests = 0
        self.late = []            # (request, seconds)
        self.slowest = (0.0, "")
        self.captures = 0
        self.drawn = 0
        self.unended = []         # capture numbers
        self.messages = {}        # text -> count
        self.refused = {}         # request -> count (control not reachable)
        self.anomalies = []       # what else went wrong, with the capture number
        self.crash = None


class TimedClient(e2e.Client):
    """A client that times every reply; its own socket time-out is long, so a
    slow reply is counted instead of ending the run."""

    def __init__(self, path, stats):
        super().__init__(path, timeout=120)
        self.stats = stats

    def raw(self, line):
        started = time.monotonic()
        reply = super().raw(line)
        took = time.monotonic() - started
        own = int(line.split()[1]) / 1000.0 if line.startswith("wait ") else 0.0
        self.stats.requests += 1
        if took - own > self.stats.slowest[0]:
            self.stats.slowest = (took - own, line)
        if took - own > Reply_Limit:
            self.stats.late.append((line, round(took, 2)))
        return reply

    def try_click(self, name):
        """A press that the screen may not offer just now (a hidden key)."""
        reply = self.raw("click " + name)
        if reply.startswith("ERR"):
            self.stats.refused[name] = self.stats.refused.get(name, 0) + 1
            return False
        self.ask("wait 1")
        return True


def open_files(pid):
    """What korvanscan's descriptors point at, sockets and pipes by kind only."""
    names = []
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            continue  # closed meanwhile
        names.append(re.sub(r":\[\d+\]$", "", target))
    return sorted(names)


def process_figures(pid):
    with open(f"/proc/{pid}/status", encoding="ascii") as f:
        rss = next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))
    return {"VmRSS_kB": rss, "fds": len(open_files(pid))}


def acknowledge_messages(client, stats):
    while True:
        box = client.ask("msgbox")
        if not box:
            return
        stats.messages[box["text"]] = stats.messages.get(box["text"], 0) + 1
        client.ask("msgok")
        client.ask("wait 1")


def shown(client, form):
    return form in client.ask("forms")


def menu_action(client, i, stats):
    turn, round_ = i % 6, i // 6
    if turn == 0:
        client.try_click("cmdSelect(0)")
    elif turn == 1:
        if client.try_click("cmdSelect(4)"):
            client.try_click("cmdUp" if round_ % 2 == 0 else "cmdDown")
    elif turn == 2:
        client.try_click("cmdSelect(6)")
    elif turn == 3:
        if client.state("Method") == 1:
            client.try_click("cmdSelect(16)")
    elif turn == 4:
        if client.try_click("cmdSelect(11)"):
            key = "cmdRight" if round_ % 2 == 0 else "cmdLeft"
            if client.raw(f"mousedown {key} 1 0 0").startswith("OK"):
                client.ask("wait 30")
                client.ask(f"mouseup {key} 1 0 0")
                client.ask("wait 1")
            else:
                stats.refused[key] = stats.refused.get(key, 0) + 1
    else:
        if client.try_click("cmdSelect(1)"):
            client.until("DialogLength", lambda: shown(client, "DialogLength"))
            client.ask("type DialogLength.TxtInput " + Ranges[round_ % len(Ranges)])
            client.click("DialogLength.OKButton")
            client.until("the range's redraw", lambda: not shown(client, "DialogLength")
                         and client.get("Timerreflesh.interval") == 0)


def capture(client, i, stats):
    client.click("cmdSelect(5)")
    try:
        client.until("the capture passes", lambda: not client.state("WaitingTrig")
                     and client.get("TimerXin.interval") == 0, timeout=Pass_Bound)
    except e2e.Failure:
        stats.unended.append(i)
        return
    stats.captures += 1
    if client.get("cmdSelect(5).backcolor") == e2e.Yellow:
        stats.drawn += 1


def save(client, home, saved, stats, i):
    name = e2e.save_wave(client, os.path.join(home, "wave"))
    if not name:
        stats.anomalies.append(f"capture {i}: the measurement was not saved")
        return
    path = os.path.join(home, "wave", name)
    with open(path, "rb") as f:
        saved[path] = hashlib.sha256(f.read()).hexdigest()


def browse(client):
    client.click("cmdSelect(13)")
    client.until("the browser", lambda: client.get("wavefilelist.visible"))
    if client.get("wavefilelist.listcount") > 0:
        client.ask("select wavefilelist 0")
        client.ask("wait 50")
    client.click("cmdSelect(19)")
    client.until("the browser to close", lambda: not client.get("wavefilelist.visible"))


def settings(home, simdir):
    e2e.write_settings(home, simdir)
    path = os.path.join(home, "korvan.ini")
    with open(path, encoding="utf-8") as f:
        text = f.read().replace("PowerOff=log", "PowerOff=exit")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    os.makedirs(os.path.join(home, "wave"))


def sanitizer_findings(log_dir):
    """Leaks and errors from the sanitizer logs (ASAN_OPTIONS log_path)."""
    findings = {"leak_reports": 0, "leaked_bytes": 0, "leaked_allocations": 0, "errors": []}
    if not log_dir or not os.path.isdir(log_dir):
        return findings
    summary = re.compile(r"SUMMARY: AddressSanitizer: (\d+) byte\(s\) leaked in (\d+) allocation")
    for name in sorted(os.listdir(log_dir)):
        with open(os.path.join(log_dir, name), encoding="utf-8", errors="replace") as f:
            text = f.read()
        findings["leak_reports"] += text.count("ERROR: LeakSanitizer: detected memory leaks")
        for m in summary.finditer(text):
            findings["leaked_bytes"] += int(m.group(1))
            findings["leaked_allocations"] += int(m.group(2))
        for line in text.splitlines():
            if ("ERROR: AddressSanitizer" in line or "runtime error:" in line) and len(findings["errors"]) < 20:
                findings["errors"].append(f"{name}: {line.strip()}")
    return findings


def soak(args, stats, work):
    simdir, home = os.path.join(work, "sim"), os.path.join(work, "home")
    os.makedirs(home)
    sim = e2e.start_simulator(args.korvansim, simdir, args.scenario,
                              ["--fail-every", str(args.fail_every), "--battery", "80",
                               "--battery-interval", Battery_Interval])
    settings(home, simdir)
    app = e2e.start_application(args.korvanscan, home, os.path.join(work, "control.sock"))
    report = {"captures_asked": args.captures}
    saved = {}
    try:
        client = TimedClient(os.path.join(work, "control.sock"), stats)
        e2e.wait_for_main_form(client)
        report["start"] = process_figures(app.pid)
        files_at_start = open_files(app.pid)
        started = time.monotonic()
        for i in range(1, args.captures + 1):
            try:
                menu_action(client, i, stats)
                acknowledge_messages(client, stats)
                capture(client, i, stats)
                acknowledge_messages(client, stats)
                if i % 50 == 0:
                    save(client, home, saved, stats, i)
                    acknowledge_messages(client, stats)
                if i % 100 == 0:
                    browse(client)
                    acknowledge_messages(client, stats)
                    figures = process_figures(app.pid)
                    report.setdefault("after 100 captures", figures)
                    print(f"{i} captures, {time.monotonic() - started:.0f} s, {figures}", flush=True)
            except e2e.Failure as failure:
                if app.poll() is not None:
                    raise
                stats.anomalies.append(f"capture {i}: {failure}")
                if len(stats.anomalies) > 20:
                    raise e2e.Failure("too many anomalies: " + "; ".join(stats.anomalies[-3:]))
        report["seconds"] = round(time.monotonic() - started)
        # Past the fault search that follows the last capture, and the
        # browser's last preview: what is still open then stays open.
        client.ask("wait 4000")
        report["end"] = process_figures(app.pid)
        extra = list(open_files(app.pid))
        for name in files_at_start:
            if name in extra:
                extra.remove(name)
        report["opened since the start"] = extra
        report["threads"] = len(os.listdir(f"/proc/{app.pid}/task"))
        if extra:
            # Qt's worker threads (one event descriptor each) end after 30 s
            # without work; what is still open after that is kept for good.
            client.ask("wait 35000")
            report["after 35 s idle"] = process_figures(app.pid)
            report["threads after 35 s idle"] = len(os.listdir(f"/proc/{app.pid}/task"))

        # The battery goes flat: korvanscan counts 74 low frames and switches off.
        sim.send_signal(signal.SIGUSR1)
        try:
            report["exit_code"] = app.wait(timeout=Exit_Bound)
        except Exception:
            stats.anomalies.append("korvanscan did not switch off on a flat battery")
    except e2e.Failure as failure:
        if app.poll() is None:
            raise
        stats.crash = f"korvanscan ended with {app.returncode} ({failure})"
    finally:
        e2e.stop_process(app)
        e2e.stop_process(sim)
    changed = []
    for path, digest in saved.items():
        with open(path, "rb") as f:
            if hashlib.sha256(f.read()).hexdigest() != digest:
                changed.append(os.path.basename(path))
    report["files_saved"], report["files_changed"] = len(saved), changed
    return report


def main():
    parser = e2e.rig_arguments(__doc__)
    parser.add_argument("--captures", type=int, default=1000)
    parser.add_argument("--fail-every", type=int, default=100)
    parser.add_argument("--sanitizer-logs", help="the folder of ASAN_OPTIONS log_path, read at the end")
    args = parser.parse_args()
    stats = Stats()
    work = tempfile.mkdtemp(prefix="korvan-soak-")
    try:
        report = soak(args, stats, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    findings = sanitizer_findings(args.sanitizer_logs)

    lines = [
        f"captures: {stats.captures} of {args.captures} ended ({stats.drawn} drawn), "
        f"{report.get('seconds', '?')} s",
        f"crashes: {1 if stats.crash else 0}" + (f" ({stats.crash})" if stats.crash else ""),
        f"passes that never ended: {len(stats.unended)}" + (f" {stats.unended[:10]}" if stats.unended else ""),
        f"requests over {Reply_Limit:g} s: {len(stats.late)} of {stats.requests}"
        + (f" {stats.late[:5]}" if stats.late else ""),
        f"slowest reply: {stats.slowest[0]:.2f} s ({stats.slowest[1]})",
        f"start: {report.get('start')}",
        f"after 100 captures: {report.get('after 100 captures')}",
        f"end: {report.get('end')}, opened since the start: {report.get('opened since the start')}, "
        f"threads: {report.get('threads')}",
        f"after 35 s idle: {report.get('after 35 s idle', '-')}, "
        f"threads: {report.get('threads after 35 s idle', '-')}",
        f"exit after the flat battery: {report.get('exit_code')}",
        f"files saved: {report['files_saved']}, changed since: {len(report['files_changed'])}",
        f"message boxes: {stats.messages}",
        f"presses refused (control hidden): {stats.refused}",
        f"anomalies: {stats.anomalies}",
    ]
    if args.sanitizer_logs:
        lines.append(f"LeakSanitizer: {findings['leak_reports']} reports, {findings['leaked_bytes']} bytes "
                     f"in {findings['leaked_allocations']} allocations; errors: {findings['errors']}")
    print("\n".join(lines))
    goals = (not stats.crash and not stats.unended and not stats.late and not stats.anomalies
             and not report["files_changed"] and report.get("exit_code") == 0
             and findings["leak_reports"] == 0 and not findings["errors"])
    print("soak:", "all goals met" if goals else "GOALS MISSED")
    return 0 if goals else 1


if __name__ == "__main__":
    sys.exit(main())
