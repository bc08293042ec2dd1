#!/usr/bin/env python3
"""Every program explains itself: --help prints its usage on stdout and exits
0, --version prints "PROGRAM VERSION" (the project's version) and exits 0, an
unknown option is named on stderr and exits 2. Each answer comes without a
display, a home, a runtime folder or settings, and leaves nothing behind in
the temporary folder.

    program_answers_test.py --version VERSION PROGRAM...

Standard library only; exit status 0 when every check holds.
"""
import argparse
import os
import subprocess
import sys
import tempfile


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--version", required=True)
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    failures = []

    def expect(condition, message):
        if not condition:
            failures.append(message)

    with tempfile.TemporaryDirectory() as scratch:
        tmp = os.path.join(scratch, "tmp")
        os.mkdir(tmp)
        # A bare environment: no DISPLAY, HOME, XDG folders or Qt platform.
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TMPDIR": tmp}
        for program in map(os.path.abspath, args.programs):
            name = os.path.basename(program)

            def run(*argv):
                return subprocess.run([program, *argv], capture_output=True, text=True,
                                      env=env, cwd=scratch, timeout=60)

            r = run("--help")
            expect(r.returncode == 0, f"{name} --help exits {r.returncode}: {r.stderr}")
            expect(r.stdout.startswith(f"usage: {name}"), f"{name} --help stdout: {r.stdout!r}")
            expect("--version" in r.stdout, f"{name} --help does not name --version")
            expect(r.stderr == "", f"{name} --help stderr: {r.stderr!r}")

            r = run("--version")
            expect(r.returncode == 0, f"{name} --version exits {r.returncode}: {r.stderr}")
            expect(r.stdout == f"{name} {args.version}\n", f"{name} --version: {r.stdout!r}")
            expect(r.stderr == "", f"{name} --version stderr: {r.stderr!r}")

            r = run("--no-such-option")
            expect(r.returncode == 2, f"{name} with an unknown option exits {r.returncode}")
            expect("--no-such-option" in r.stderr, f"{name} names no bad option: {r.stderr!r}")
            expect(r.stdout == "", f"{name} with an unknown option writes stdout: {r.stdout!r}")
        left = os.listdir(tmp)
        expect(not left, f"left in the temporary folder: {left}")

    for failure in failures:
        print("FAILED:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
