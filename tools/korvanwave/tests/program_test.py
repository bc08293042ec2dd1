#!/usr/bin/env python3
"""korvanwave as a program: --help, the exit statuses of check, a plot
painted offscreen by the program's own QGuiApplication (no display set), and
the commands outside a desktop session (no XDG_RUNTIME_DIR).

Standard library only; the wave files are written here in the instrument's
layout: a header line and 65535 sample lines of three columns, CR LF.
"""
import argparse
import os
import subprocess
import sys
import tempfile


def wave_file(path):
    lines = ['1,160,1000,0,300,12.5,"12-14-2026","",#FALSE#,#FALSE#']
    for k in range(1, 65536):
        a = 100 + (60 if 25 <= k < 41 else 0) - (40 if 325 <= k < 355 else 0)
        lines.append(f"{a},100,0")
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--korvanwave", required=True)
    args = parser.parse_args()
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "QT_QPA_PLATFORM")}
    failures = []

    def run(*argv):
        return subprocess.run([args.korvanwave, *argv], capture_output=True, text=True,
                              env=env, timeout=60)

    def expect(condition, message):
        if not condition:
            failures.append(message)

    with tempfile.TemporaryDirectory() as folder:
        good = os.path.join(folder, "good.tdr")
        wave_file(good)
        bad = os.path.join(folder, "bad.tdr")
        with open(bad, "wb") as f:
            f.write(b"1,160\r\n")

        r = run("--help")
        expect(r.returncode == 0 and "usage: korvanwave" in r.stdout, f"--help: {r}")
        r = run("check", good)
        expect(r.returncode == 0 and r.stdout == f"{good}: good\n", f"check good: {r}")
        r = run("check", good, bad)
        expect(r.returncode == 1 and f"{bad}: bad" in r.stdout and r.stderr, f"check bad: {r}")
        r = run("find", good)
        expect(r.returncode == 0 and "short circuit at 300.0 m ± 0.5 m" in r.stdout, f"find: {r}")
        r = run("frobnicate")
        expect(r.returncode == 2 and "unknown command" in r.stderr, f"unknown command: {r}")
        png = os.path.join(folder, "plot.png")
        r = run("plot", good, "-o", png)
        expect(r.returncode == 0, f"plot: {r}")
        with open(png, "rb") as f:
            expect(f.read(8) == b"\x89PNG\r\n\x1a\n", "plot did not write a PNG")

        # Outside a desktop session (cron, sudo, a container) there is no
        # XDG_RUNTIME_DIR: every command still runs quietly and leaves
        # nothing in the temporary folder.
        tmp = os.path.join(folder, "tmp")
        os.mkdir(tmp)
        bare = {k: v for k, v in env.items() if k != "XDG_RUNTIME_DIR"}
        bare["TMPDIR"] = tmp
        for argv in (["info", good], ["plot", good, "-o", os.path.join(folder, "bare.png")],
                     ["report", good, "-o", os.path.join(folder, "bare.pdf")]):
            r = subprocess.run([args.korvanwave, *argv], capture_output=True, text=True,
                               env=bare, timeout=60)
            expect(r.returncode == 0 and r.stderr == "",
                   f"{argv[0]} without XDG_RUNTIME_DIR: {r.returncode} {r.stderr!r}")
        expect(not os.listdir(tmp), f"left in the temporary folder: {os.listdir(tmp)}")

    for failure in failures:
        print("FAILED:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
