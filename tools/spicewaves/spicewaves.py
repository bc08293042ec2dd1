#!/usr/bin/env python3
"""Reference traces of real cables from ngspice, as the instrument records them.

Each case is a line of a real cable family (per-metre R, L, G, C), driven by
the instrument's pulser (10 V behind 50 ohm, the range's pulse width), ended
open or short. ngspice (batch mode, its lossy line LTRA, or a ladder of line
pieces with a skin-effect network for resistance that grows with frequency)
gives the voltage at the instrument's terminals; this script samples it every
12.5 ns at the sample clock's phase, converts it with the range's gain and the
8-bit converter (noise, rounding, clipping), treats it as the acquisition does
(2x interpolation to 6.25 ns below 32768 m, the running three-point mean
above; the pulse onset moved to index 11: the steps of the acquisition's numpy
peer, bench/acquisition/preprocess_numpy.py, which checks itself against the
C++ pre-processing) and writes a wave file.

Python 3 with numpy (the project's set-up installs it) and ngspice.

  spicewaves.py sweep OUTDIR            the whole table of families and lengths
  spicewaves.py case FAMILY LENGTH open|short OUT.tdr [--phase NS] [--seed N]
  spicewaves.py fixture FAMILY LENGTH open|short OUT.txt [--phase NS] [--seed N]
                                         a small test fixture: the trace up to
                                         the search window's end, one sample a line
"""

import argparse
import math
import os
import random
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "bench", "acquisition"))
from preprocess_numpy import preprocess  # noqa: E402

# Per-metre constants of real cables. Velocity and impedance follow from L and
# C; R is the loop resistance (conductor and return), G the dielectric loss at
# about 1 MHz (G = 2 pi f C tan delta).
FAMILIES = {
    # 12/20 kV single-core XLPE, 240 mm2 Al conductor, 25 mm2 Cu screen
    # (IEC 60502-2 type): conductor 0.125 ohm/km + screen 0.73 ohm/km,
    # C 0.32 uF/km, eps_r 2.4 (v about 170 m/us on a TDR), tan delta 0.001.
    "xlpe": dict(R=0.855e-3, C=3.2e-10, v=170e6, tand=0.001, skin=11.5e-6),
    # 10 kV belted oil-paper (PILC) 3x150 mm2 Cu, lead sheath: conductor
    # 0.124 ohm/km + sheath about 0.6 ohm/km, C about 0.4 uF/km, v about
    # 160 m/us, tan delta 0.008 (aged paper).
    "paper": dict(R=0.72e-3, C=4.0e-10, v=160e6, tand=0.008, skin=14e-6),
    # 0.4 mm PE-insulated telephone pair: loop 280 ohm/km, 50 nF/km,
    # 0.6 mH/km (ITU-T G.996.1 / ETSI TS 101 388 cable models).
    "pair04": dict(R=0.280, C=5.0e-11, L=6.0e-7, tand=0.0002, skin=0.0),
    # 0.5 mm pair: loop 180 ohm/km, 50 nF/km, 0.6 mH/km.
    "pair05": dict(R=0.180, C=5.0e-11, L=6.0e-7, tand=0.0002, skin=0.0),
    # 75 ohm coax (RG-6 type): 1.0 mm Cu inner, foam PE, about 0.04 ohm/m
    # loop at dc and the skin effect's rise, 67 pF/m, v 0.66 c.
    "coax75": dict(R=0.04, C=6.7e-11, L=3.77e-7, tand=0.0002, skin=0.0),
}

# The range steps of the instrument: the longest range each covers and its
# pulse width in ns.
RANGE_STEPS = [(120, 50), (400, 100), (1000, 200), (2000, 500), (5000, 1000),
               (10000, 2000), (15000, 5000), (50000, 10000)]
LONG_RANGE_FROM = 32768
BOARD_NS = 12.5
# Sample points skipped at the start of a read-out, and where the pulse
# leaves in the board's record (a pre-trigger of a little more than that).
SKIP = 100
PULSE_RAW_SAMPLE = 140
SAMPLES = 65536
# Converter counts per volt at gain steps 1..9: 4 x 20000 / attenuation code.
COUNTS_PER_VOLT = [4.0 * 20000 / code for code in
                   (20000, 10000, 5000, 2500, 2000, 1000, 500, 250, 200)]
BASELINE = 128
# Default noise of the sweep: 2 mV at the input and 0.35 counts of the converter.
NOISE_MV = 2.0
NOISE_COUNTS = 0.35
# Length of one piece of the skin-effect ladder.
PIECE_METRES = 40
# The pulser's edges.
RISE_NS = 2.0


def constants(family):
    f = FAMILIES[family]
    C = f["C"]
    L = f["L"] if "L" in f else 1.0 / (C * f["v"] ** 2)
    G = 2 * math.pi * 1e6 * C * f["tand"]
    return f["R"], L, G, C


def velocity_mus(family):
    _, L, _, C = constants(family)
    return 1.0 / math.sqrt(L * C) / 1e6


def range_for(length):
    for upto, pw in RANGE_STEPS:
        if length < upto:
            return upto, pw
    return RANGE_STEPS[-1]


def interval_for(lscope):
    return BOARD_NS if lscope >= LONG_RANGE_FROM else BOARD_NS / 2


def window_end(lscope, vel, interval):
    return min(lscope * 2000 / vel / interval * 2, SAMPLES - 1)


def netlist(family, length, open_end, pw, t0, tstop, tmax, ladder):
    R, L, G, C = constants(family)
    far = "1e9" if open_end else "1e-3"
    lines = [
        f"* {family} {length} m {'open' if open_end else 'short'}",
        f"Vs src 0 PULSE(0 10 {t0:.6e} {RISE_NS}n {RISE_NS}n {pw - RISE_NS}n 1)",
        "Rs src in 50",
    ]
    skin = FAMILIES[family]["skin"]
    if ladder and skin > 0:
        # Pieces of lossless line between series networks: the dc resistance
        # and three R-L branches whose impedance grows about as sqrt(f) from
        # 30 kHz to 3 MHz. The loop's resistance at 1 MHz comes to about
        # 780 x skin ohm/m: 11 mohm/m for the paper cable (copper conductor
        # and lead sheath, skin depths 66 and 240 um), 9 mohm/m for XLPE
        # (aluminium conductor, copper wire screen).
        # Each joint's lumped network reflects a little; pieces well below
        # the pulse's length on the line blur those reflections into the
        # distributed line's own slow tail instead of steps of their own.
        pieces = max(4, int(math.ceil(length / PIECE_METRES)))
        seg = length / pieces
        node = "in"
        for k in range(pieces):
            a, b = f"n{k}a", f"n{k}b"
            lines.append(f"Rdc{k} {node} {a} {R * seg:.6e}")
            prev = a
            # Three poles at 30 kHz, 300 kHz, 3 MHz: R_i grows by sqrt(10).
            for i, fp in enumerate((3e4, 3e5, 3e6)):
                Ri = skin * seg * math.sqrt(fp / 1e6) * 1e3 * 0.6
                Li = Ri / (2 * math.pi * fp)
                nxt = f"n{k}s{i}" if i < 2 else b
                lines.append(f"Rsk{k}_{i} {prev} {nxt} {Ri:.6e}")
                lines.append(f"Lsk{k}_{i} {prev} {nxt} {Li:.6e}")
                prev = nxt
            out = "far" if k == pieces - 1 else f"n{k + 1}"
            lines.append(f"O{k} {b} 0 {out} 0 piece")
            node = out
            # The dielectric's loss as a shunt at each joint (LTRA takes no G
            # beside R and L).
            lines.append(f"Rg{k} {out} 0 {1 / (G * seg):.6e}")
        lines.append(f".model piece LTRA R=0 L={L:.6e} C={C:.6e} LEN={seg:.6e}")
    else:
        lines.append("O1 in 0 far 0 cable")
        # LTRA takes R, L and C (no G beside them): the dielectric loss is
        # left out here, it is below the conductors' on every family.
        lines.append(f".model cable LTRA R={R:.6e} L={L:.6e} C={C:.6e} LEN={length}")
    lines += [
        f"Rend far 0 {far}",
        # Lets LTRA fold its convolution history: without it a lossy line's
        # cost grows with the square of the time steps. Short runs and the
        # ladder's lossless pieces do not need it, and with a short at the
        # far end of those it stalls.
        ".options trytocompact" if tstop / tmax > 5000 and not (ladder and skin > 0) else "",
        f".tran {tmax:.4e} {tstop:.6e} 0 {tmax:.4e}",
        ".control",
        "set wr_singlescale",
        "run",
        "wrdata OUTFILE v(in)",
        ".endc",
        ".end",
    ]
    return "\n".join(lines) + "\n"


def run_ngspice(text):
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "v.txt")
        cir = os.path.join(d, "c.cir")
        with open(cir, "w") as fh:
            fh.write(text.replace("OUTFILE", out))
        # ngspice -b exits with 1 when a deck has no .print, even after a
        # good run: the data file is the proof.
        subprocess.run(["ngspice", "-b", cir], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
        if not os.path.exists(out):
            raise RuntimeError("ngspice wrote no data for:\n" + text)
        t, v = [], []
        with open(out) as fh:
            for line in fh:
                parts = line.split()
                if len(parts) >= 2:
                    t.append(float(parts[0]))
                    v.append(float(parts[1]))
        return t, v


def sample_at(t, v, times):
    """Linear interpolation of (t, v) at increasing times; the last value after."""
    out, j = [], 0
    for x in times:
        while j + 1 < len(t) and t[j + 1] < x:
            j += 1
        if j + 1 >= len(t):
            out.append(v[-1])
        elif x <= t[j]:
            out.append(v[j])
        else:
            a = (x - t[j]) / (t[j + 1] - t[j])
            out.append(v[j] + a * (v[j + 1] - v[j]))
    return out


def gain_step(volts_echo):
    """The highest gain that keeps the echo on the screen, as an operator sets it."""
    best = 1
    for step, cpv in enumerate(COUNTS_PER_VOLT, start=1):
        if volts_echo * cpv <= 110:
            best = step
    return best


def render(family, length, open_end, phase_ns, seed, ladder):
    vel = velocity_mus(family)
    lscope, pw = range_for(length)
    interval = interval_for(lscope)
    end = window_end(lscope, vel, interval)
    # Board samples needed: up to the window's end, at the board's rate.
    raw_needed = int(end * interval / BOARD_NS) + 8
    t0 = (PULSE_RAW_SAMPLE * BOARD_NS + phase_ns) * 1e-9
    # The line is worked out up to a little past its second round trip (the
    # echo's own re-reflection); later samples of the window hold the last
    # value, as the launch's tail has all but settled by then.
    round_trip = 2 * length / (vel * 1e6)
    tstop = min(((SKIP + raw_needed) * BOARD_NS + 50) * 1e-9,
                t0 + 2.2 * round_trip + 4 * pw * 1e-9 + 2e-6)
    tmax = min(pw / 10, 4.0) * 1e-9
    t, v = run_ngspice(netlist(family, length, open_end, pw, t0, tstop, tmax, ladder))
    times = [(SKIP + r) * BOARD_NS * 1e-9 for r in range(raw_needed)]
    volts = sample_at(t, v, times)

    # The echo's size, for the gain: its largest step away from the level just
    # before it arrives.
    arrival = t0 + 2 * length / (vel * 1e6)
    before = sample_at(t, v, [arrival - 2e-9])[0]
    after = sample_at(t, v, [arrival + k * 1e-9 for k in range(0, int(pw * 3 + 200), 2)])
    echo = max(abs(x - before) for x in after)
    step = gain_step(max(echo, max(abs(x) for x in after)))
    cpv = COUNTS_PER_VOLT[step - 1]

    rng = random.Random(seed)
    sigma = math.hypot(NOISE_COUNTS, NOISE_MV / 1000 * cpv)
    raw = []
    for x in volts:
        c = round(BASELINE + x * cpv + rng.gauss(0, sigma))
        raw.append(min(255, max(0, c)))
    raw += [raw[-1]] * max(0, SAMPLES + 1 - len(raw))
    # The read-out as the board hands it over: channel 1 interleaved with
    # channel 2 (held at the baseline here), behind the points the
    # acquisition skips.
    channel1 = np.array([BASELINE] * SKIP + raw, dtype=np.uint8)
    readout = np.full(2 * len(channel1), BASELINE, dtype=np.uint8)
    readout[0::2] = channel1
    wave = preprocess(readout, lscope)
    if wave is None:
        raise RuntimeError("no pulse onset where the acquisition looks for it")
    wave = wave.tolist()
    return dict(family=family, length=length, open=open_end, velocity=round(vel, 1),
                lscope=lscope, interval=interval, gain=step, wave=wave, end=end, pw=pw)


def write_wave_file(case, path):
    vel = case["velocity"]
    header = (f"1,{vel:g},{case['lscope']},0,0,{case['interval']:g},"
              f"\"12-15-2026\",\"\",#FALSE#,#FALSE#\r\n")
    w = case["wave"] + [case["wave"][-1]]
    with open(path, "w", newline="") as fh:
        fh.write(header)
        fh.write("".join(f"{w[k]},0,0\r\n" for k in range(1, 65536)))


def write_fixture(case, path, args):
    # Up to a little past the echo's own re-reflection; a test holds the
    # last sample to the window's end.
    metres_per_sample = case["velocity"] * case["interval"] / 2000
    echo = 11 + case["length"] / metres_per_sample
    last = min(int(math.floor(case["end"])) + 1,
               int(2.2 * (echo - 11) + 11 + 4 * case["pw"] / case["interval"] + 200))
    if args.until:
        last = min(last, args.until)
    with open(path, "w") as fh:
        fh.write(f"# tools/spicewaves/spicewaves.py fixture {case['family']} {case['length']:g} "
                 f"{'open' if case['open'] else 'short'} --phase {args.phase:g} --seed {args.seed}"
                 f"{' --ladder' if args.ladder else ''}"
                 f"{f' --until {args.until}' if args.until else ''}\n")
        fh.write("# velocity lscope interval gain; then wave A from index 0; later samples\n"
                 "# hold the last one\n")
        fh.write(f"{case['velocity']:g} {case['lscope']} {case['interval']:g} {case['gain']}\n")
        fh.write("\n".join(str(x) for x in case["wave"][:last + 1]) + "\n")


SWEEP_LENGTHS = {
    "xlpe": [20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 40000],
    "paper": [20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 40000],
    "pair04": [20, 50, 100, 200, 500, 1000, 2000, 3000, 5000],
    "pair05": [20, 50, 100, 200, 500, 1000, 2000, 3000, 5000],
    "coax75": [20, 50, 100, 200, 500, 1000, 2000],
}


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    sub = p.add_subparsers(dest="cmd", required=True)
    s = sub.add_parser("sweep")
    s.add_argument("outdir")
    s.add_argument("--ladder", action="store_true", help="skin-effect ladders for power cables")
    for name in ("case", "fixture"):
        c = sub.add_parser(name)
        c.add_argument("family", choices=sorted(FAMILIES))
        c.add_argument("length", type=float)
        c.add_argument("end", choices=["open", "short"])
        c.add_argument("out")
        c.add_argument("--phase", type=float, default=0.0)
        c.add_argument("--seed", type=int, default=1)
        c.add_argument("--ladder", action="store_true")
        c.add_argument("--until", type=int, default=0, help="fixture: last sample to write")
    args = p.parse_args()
    if args.cmd == "sweep":
        os.makedirs(args.outdir, exist_ok=True)
        seed = 1
        for family, lengths in SWEEP_LENGTHS.items():
            if args.ladder and FAMILIES[family]["skin"] == 0:
                continue  # the ladder only adds the skin effect of power cables
            for length in lengths:
                for end in ("open", "short"):
                    # The sample clock's phase against the pulse varies from case to case.
                    phase = (seed * 4.7) % BOARD_NS
                    case = render(family, length, end == "open", phase, seed, args.ladder)
                    seed += 1
                    name = f"{family}-{length}-{end}.tdr"
                    write_wave_file(case, os.path.join(args.outdir, name))
                    print(name, case["gain"], f"{phase:.1f}", flush=True)
        return 0
    case = render(args.family, args.length, args.end == "open", args.phase, args.seed, args.ladder)
    if args.cmd == "case":
        write_wave_file(case, args.out)
    else:
        write_fixture(case, args.out, args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
