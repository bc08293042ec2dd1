#!/usr/bin/env python3
"""The pre-processing of one shot written with numpy, as a peer for the C++
figure: the same read-out bytes, the same steps (de-interleave skipping 100
sample points; long range: running three-point average of both channels;
short range: 2x interpolation of channel 1 and the running average of channel
2; then the onset search and the shift that puts the onset at index 11).

The running average feeds each result into the next one and rounds on the
way, so it cannot be written as whole-array operations; it is a Python loop.

usage: preprocess_numpy.py SHOT.bin EXPECTED.bin [CPP_BENCH.json]
Checks its waves against EXPECTED.bin (written by acquisition_bench) before it
times anything, prints the time per shot, and with the C++ benchmark's JSON
the ratio of the two. Reports only.
"""

import json
import sys
import time

import numpy as np

SAMPLES = 65536
SKIP = 100
LONG_RANGE = 40000
SHORT_RANGE = 1000


def third(total):
    # Nearest integer of total / 3; a third never ends in a half.
    return (total + 1) // 3


def smooth_running(values):
    out = values.tolist()
    previous = out[0]
    for i in range(1, len(out) - 1):
        previous = third(previous + out[i] + out[i + 1])
        out[i] = previous
    return np.array(out, dtype=np.int32)


def interpolate2x(ch1):
    src = ch1.astype(np.int64)
    out = np.empty(SAMPLES, dtype=np.int64)
    i = np.arange(1, SAMPLES // 2)
    out[2 * i] = third(src[i - 1] + src[i] + src[i + 1])
    # np.rint rounds halves to the even neighbour.
    out[2 * i - 1] = np.rint((src[i - 1] + src[i]) / 2.0).astype(np.int64)
    out[0] = src[0]
    out[SAMPLES - 1] = src[SAMPLES // 2]
    return out.astype(np.int32)


def preprocess(raw, lscope):
    points = raw[2 * SKIP: 2 * (SKIP + SAMPLES)]
    ch1 = points[0::2].astype(np.int32)
    ch2 = points[1::2].astype(np.int32)
    if lscope >= 32768:
        ch1 = smooth_running(ch1)
        ch2 = smooth_running(ch2)
    else:
        ch1 = interpolate2x(ch1)
        ch2 = smooth_running(ch2)
    leaving = np.nonzero(np.abs(ch1[:301] - ch1[2]) > 3)[0]
    if leaving.size == 0 or leaving[0] < 11:
        return None
    shift = int(leaving[0]) - 11
    return np.concatenate([ch1[shift:], np.full(shift, ch1[SAMPLES - 1], dtype=np.int32)])


def seconds_per_shot(raw, lscope, rounds):
    start = time.perf_counter()
    for _ in range(rounds):
        preprocess(raw, lscope)
    return (time.perf_counter() - start) / rounds


def cpp_seconds(path):
    with open(path) as f:
        report = json.load(f)
    figures = {}
    for b in report["benchmarks"]:
        name = b["name"]
        unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b.get("time_unit", "ns")]
        figures[name] = b["real_time"] * unit
    return figures


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    raw = np.fromfile(sys.argv[1], dtype=np.uint8)
    expected = np.fromfile(sys.argv[2], dtype="<i4").reshape(2, SAMPLES)
    for row, lscope in enumerate((LONG_RANGE, SHORT_RANGE)):
        got = preprocess(raw, lscope)
        if got is None or not np.array_equal(got, expected[row]):
            print(f"numpy peer disagrees with the C++ result for LScope {lscope}")
            return 1
    cpp = cpp_seconds(sys.argv[3]) if len(sys.argv) > 3 else {}
    print(f"numpy {np.__version__}: results equal to the C++ ones")
    for lscope, label in ((LONG_RANGE, "long range (smooth)"), (SHORT_RANGE, "short range (interpolate)")):
        peer = seconds_per_shot(raw, lscope, 5)
        line = f"{label:28s} numpy {peer * 1e3:9.3f} ms/shot"
        mine = cpp.get(f"BM_PreprocessShot/{lscope}")
        if mine:
            line += f"   C++ {mine * 1e3:7.3f} ms/shot   numpy / C++ = {peer / mine:7.1f}"
        print(line)
    if "BM_MemcpyReadOut" in cpp:
        print(f"memcpy of the read-out: {cpp['BM_MemcpyReadOut'] * 1e6:.2f} us")
    return 0


if __name__ == "__main__":
    sys.exit(main())
