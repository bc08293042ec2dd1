#!/usr/bin/env python3
"""Peers for the wave file figures, on the file wavefile_bench measured:
pandas read_csv for the full load, numpy.savetxt for the save. Both are
checked first: the load must give the samples of expected.bin, and savetxt
must write the very bytes of bench.tdr. Without numpy and pandas only the
C++ figures and their own ratios (full load against a raw read(), preview
against full load) are printed.

usage: wave_file_peer.py DIR CPP_BENCH.json
DIR holds bench.tdr and expected.bin (written by wavefile_bench --dir DIR).
Prints the times (wall clock and CPU) and the ratios against the C++ figures.
Reports only.
"""

import csv
import io
import json
import os
import statistics
import sys
import time

try:
    import numpy as np
    import pandas as pd
except ImportError:
    np = pd = None

LINES = 65535


def load_with_pandas(path):
    with open(path, newline="") as f:
        header = next(csv.reader(io.StringIO(f.readline())))
    samples = pd.read_csv(path, skiprows=1, header=None, names=["a", "b", "spare"],
                          dtype=np.int32, nrows=LINES)
    return header, samples


def save_with_savetxt(path, header_line, samples):
    np.savetxt(path, samples, fmt="%d", delimiter=",", newline="\r\n",
               header=header_line, comments="")


def timed(action, rounds):
    walls, cpus = [], []
    for _ in range(rounds):
        w, c = time.perf_counter(), time.process_time()
        action()
        walls.append(time.perf_counter() - w)
        cpus.append(time.process_time() - c)
    return statistics.median(walls), statistics.median(cpus)


def cpp_figures(path):
    with open(path) as f:
        report = json.load(f)
    unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    figures = {}
    for b in report["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b.get("run_name", b["name"])
        scale = unit[b.get("time_unit", "ns")]
        figures[name] = (b["real_time"] * scale, b["cpu_time"] * scale)
    return figures


def print_table(rows):
    print(f"{'':34s}{'wall ms':>10s}{'CPU ms':>10s}")
    for label, figure in rows:
        if figure:
            print(f"{label:34s}{figure[0] * 1e3:10.3f}{figure[1] * 1e3:10.3f}")
    print()


def ratio(label, numerator, denominator, aim):
    if not numerator or not denominator:
        return
    wall = numerator[0] / denominator[0]
    cpu = numerator[1] / denominator[1]
    print(f"{label:44s} wall {wall:7.2f}   CPU {cpu:7.2f}   (aim {aim})")


def print_cpp_ratios(cpp):
    ratio("C++ load / raw read()", cpp.get("BM_LoadWaveFile"), cpp.get("BM_RawRead"), "<= 8")
    preview, full = cpp.get("BM_PreviewRange640"), cpp.get("BM_LoadWaveFile")
    if preview and full:
        print(f"{'preview / full load':44s} wall {preview[0] / full[0] * 100:6.1f} %"
              f"  CPU {preview[1] / full[1] * 100:6.1f} %  (aim <= 5 %)")


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    folder = sys.argv[1]
    cpp = cpp_figures(sys.argv[2])
    cpp_rows = [
        ("raw read() of the file (C++)", cpp.get("BM_RawRead")),
        ("full load (C++)", cpp.get("BM_LoadWaveFile")),
        ("preview at range 640 (C++)", cpp.get("BM_PreviewRange640")),
        ("file text only (C++)", cpp.get("BM_FormatWaveFile")),
        ("save with fsync and rename (C++)", cpp.get("BM_SaveWaveFile")),
    ]
    if pd is None:
        print("peers skipped: no numpy and pandas (apt-get install python3-pandas)")
        print()
        print_table(cpp_rows)
        print_cpp_ratios(cpp)
        return 0

    wave = os.path.join(folder, "bench.tdr")
    expected = np.fromfile(os.path.join(folder, "expected.bin"), dtype="<i4").reshape(2, LINES)

    header, samples = load_with_pandas(wave)
    if len(header) != 10 or not (np.array_equal(samples["a"].to_numpy(), expected[0]) and
                                 np.array_equal(samples["b"].to_numpy(), expected[1])):
        print("pandas peer disagrees with the file's samples")
        return 1
    with open(wave, "rb") as f:
        original = f.read()
    header_line = original.split(b"\r\n", 1)[0].decode("ascii")
    numbers = samples.to_numpy()
    copy = os.path.join(folder, "savetxt.tdr")
    save_with_savetxt(copy, header_line, numbers)
    with open(copy, "rb") as f:
        if f.read() != original:
            print("numpy.savetxt peer does not write the same bytes")
            return 1

    load = timed(lambda: load_with_pandas(wave), 15)
    save = timed(lambda: save_with_savetxt(copy, header_line, numbers), 7)
    print(f"pandas {pd.__version__}, numpy {np.__version__}: same samples, same bytes as C++")
    print()
    print_table(cpp_rows[:2] + [("full load, pandas read_csv", load)] + cpp_rows[2:] +
                [("save, numpy.savetxt", save)])
    ratio("pandas load / C++ load", load, cpp.get("BM_LoadWaveFile"), ">= 5")
    ratio("numpy.savetxt / C++ save", save, cpp.get("BM_SaveWaveFile"), ">= 5")
    ratio("numpy.savetxt / C++ file text", save, cpp.get("BM_FormatWaveFile"), "")
    print_cpp_ratios(cpp)
    return 0


if __name__ == "__main__":
    sys.exit(main())
