#!/usr/bin/env python3
"""End to end on a real X server: korvanscan's main window under Xvfb.

Starts its own Xvfb (a free display chosen by the server), then, once for each
display language, korvansim on a scenario and korvanscan on it as an ordinary
X client (not the offscreen platform), and checks what a person would see:

  * exactly one top-level window titled "KORVAN200" on that X server;
  * `screenshot` over the automation socket writes a PNG of the whole screen,
    read here with a small PNG decoder;
  * the frame of the main screen is on that picture where the model places it:
    pixels sampled at places computed from `get CONTROL.left/top/width/height`,
    the window's position (xwininfo) and the twips-to-pixels factor that the
    window's size and frmMain's size give: the trace area's FFE0C0, the command
    panel's 0000FF margin, a soft button's FFFF00, the top bar's C0FFFF, the
    status line's FF8000 and the form's black right of the trace area;
  * the captions read over the socket are those of the language chosen by
    "显示界面" (中文 selects the English display, anything else the Chinese one);
  * captions are drawn: the labels hold dark text pixels on their background,
    Chinese captions draw distinct glyphs (not a row of identical boxes), and
    the same label looks different in the two languages.

Standard library only. Exit status 0 when every check holds.
"""
import argparse
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zlib
from dataclasses import dataclass

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from korvan_e2e import (Client, Failure, check, end_with_this_test, start_simulator, stop_process,  # noqa: E402
                        write_settings)

Title = "KORVAN200"
Screen_Size = (1280, 800)
# A loaded two-core machine may take long to start an X server or a Qt program.
Start_Timeout = 90.0

Peach, Blue, Yellow, Cream, Orange, Black = "FFE0C0", "0000FF", "FFFF00", "C0FFFF", "FF8000", "000000"

# (property, Chinese display, English display)
Captions = [
    ("cmdSelect(0).caption", "工作方式", "Work Mode"),
    ("cmdSelect(5).caption", "波形 A", "Wave A"),
    ("cmdSelect(20).caption", "确定", " OK"),
    ("lblMethod.caption", "低压脉冲法", "TDR"),
    ("lblFaultType.caption", "找故障点", "Find FaultDot"),
    ("Label3.caption", "故障距离:", "FaultDot:"),
    ("lblcablelengthname(2).caption", "测试范围:", "Range:"),
    ("lblwavespeedname(5).caption", "m/us", "m/us"),
    ("cmdLangue.caption", "English", "中文"),
]

# Labels whose drawn caption is checked: (container chain, the label).
Text_Labels = [(("Picture3",), "lblMethod"), (("Picture3",), "BatShowl6"), (("Picture1",), "Label3")]


# ---------------------------------------------------------------- PNG reading

@dataclass
class Image:
    width: int
    height: int
    channels: int
    pixels: bytearray  # rows of width*channels bytes, no filter bytes

    def rgb(self, x, y):
        check(0 <= x < self.width and 0 <= y < self.height, f"pixel {x},{y} lies outside the screenshot")
        i = (y * self.width + x) * self.channels
        return "%02X%02X%02X" % tuple(self.pixels[i:i + 3])


def unfilter_row(kind, row, prev, bpp):
    """Undoes one PNG row filter in place; `prev` is the previous unfiltered row."""
    n = len(row)
    if kind == 0:
        return
    if kind == 1:
        for i in range(bpp, n):
            row[i] = (row[i] + row[i - bpp]) & 0xFF
    elif kind == 2:
        for i in range(n):
            row[i] = (row[i] + prev[i]) & 0xFF
    elif kind == 3:
        for i in range(n):
            left = row[i - bpp] if i >= bpp else 0
            row[i] = (row[i] + ((left + prev[i]) >> 1)) & 0xFF
    elif kind == 4:
        for i in range(n):
            a = row[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
    else:
        raise Failure(f"PNG row filter {kind} is not one of 0..4")


def read_png(path):
    """8-bit RGB or RGBA, not interlaced: what Qt writes for a screen grab."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG file")
    pos, header, idat = 8, None, []
    while True:
        check(pos + 12 <= len(data), f"{path} ends inside a chunk")
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        crc = int.from_bytes(data[pos + 8 + length:pos + 12 + length], "big")
        check(len(body) == length and zlib.crc32(kind + body) == crc, f"{path}: bad {kind!r} chunk")
        pos += 12 + length
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    check(header is not None and len(header) == 13, f"{path} has no image header")
    width, height = int.from_bytes(header[0:4], "big"), int.from_bytes(header[4:8], "big")
    depth, colour, _, _, interlace = header[8:13]
    check(depth == 8 and colour in (2, 6) and interlace == 0,
          f"{path}: depth {depth}, colour type {colour}, interlace {interlace} is not 8-bit RGB(A)")
    bpp = 3 if colour == 2 else 4
    stride = width * bpp
    raw = zlib.decompress(b"".join(idat))
    check(len(raw) == height * (stride + 1), f"{path}: image data of the wrong size")
    pixels = bytearray(height * stride)
    prev = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        row = bytearray(raw[start + 1:start + 1 + stride])
        unfilter_row(raw[start], row, prev, bpp)
        pixels[y * stride:(y + 1) * stride] = row
        prev = row
    return Image(width, height, bpp, pixels)


# ---------------------------------------------------------------- processes

def tail(path, lines=20):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return "".join(f.readlines()[-lines:])
    except OSError:
        return ""


def start_xvfb(work):
    """Xvfb on a display number it picks itself and reports on a pipe."""
    read_end, write_end = os.pipe()
    log = os.path.join(work, "xvfb.log")
    try:
        with open(log, "w") as log_file:
            try:
                proc = subprocess.Popen(
                    ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                     "%dx%dx24" % Screen_Size, "-nolisten", "tcp"],
                    pass_fds=(write_end,), stdout=log_file, stderr=log_file, stdin=subprocess.DEVNULL,
                    preexec_fn=end_with_this_test)
            except FileNotFoundError:
                raise Failure("Xvfb is not installed (scripts/setup-deps.sh installs xvfb)")
        os.close(write_end)
        write_end = None
        reply, deadline = b"", time.monotonic() + Start_Timeout
        while not reply.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], 0.5)
            if ready:
                chunk = os.read(read_end, 64)
                if not chunk:
                    break
                reply += chunk
            elif proc.poll() is not None or time.monotonic() > deadline:
                break
        if not reply.strip().isdigit():
            stop_process(proc)
            raise Failure("Xvfb did not report its display:\n" + tail(log))
        return proc, ":" + reply.strip().decode()
    finally:
        os.close(read_end)
        if write_end is not None:
            os.close(write_end)


def x_tool(display, *args):
    try:
        result = subprocess.run(list(args), env=dict(os.environ, DISPLAY=display),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=60)
    except FileNotFoundError:
        raise Failure(f"{args[0]} is not installed (scripts/setup-deps.sh installs x11-utils)")
    check(result.returncode == 0, f"{' '.join(args)} failed: {result.stderr.strip()}")
    return result.stdout


def top_level_windows(display):
    """(id, name) of the root window's children, as xwininfo lists them."""
    windows = []
    for line in x_tool(display, "xwininfo", "-root", "-children").splitlines():
        fields = line.strip().split(" ", 1)
        if len(fields) == 2 and fields[0].startswith("0x"):
            rest = fields[1]
            name = rest[1:rest.index('":')] if rest.startswith('"') and '":' in rest else None
            windows.append((fields[0], name))
    return windows


@dataclass
class WindowInfo:
    x: int
    y: int
    width: int
    height: int
    viewable: bool


def window_info(display, window):
    fields = {}
    for line in x_tool(display, "xwininfo", "-id", window).splitlines():
        key, sep, value = line.strip().partition(":")
        if sep:
            fields[key.strip()] = value.strip()
    return WindowInfo(int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                      int(fields["Width"]), int(fields["Height"]), fields.get("Map State") == "IsViewable")


def wait_for_main_window(display):
    """The one top-level window titled KORVAN200, once it is mapped."""
    deadline = time.monotonic() + Start_Timeout
    while True:
        windows = top_level_windows(display)
        titled = [w for w, name in windows if name == Title]
        check(len(titled) <= 1, f"{len(titled)} top-level windows are titled {Title}")
        if titled:
            info = window_info(display, titled[0])
            if info.viewable:
                check_title_properties(display, titled[0])
                return titled[0], info
        check(time.monotonic() < deadline,
              f"no mapped top-level window titled {Title}; top-level windows: {windows}")
        time.sleep(0.2)


def check_title_properties(display, window):
    """Both the ICCCM and the EWMH title name the instrument exactly."""
    lines = x_tool(display, "xprop", "-id", window, "WM_NAME", "_NET_WM_NAME").splitlines()
    titles = {line.split("(", 1)[0]: line.split(" = ", 1)[1] for line in lines if " = " in line}
    for prop in ("WM_NAME", "_NET_WM_NAME"):
        check(titles.get(prop) == f'"{Title}"', f"the window's {prop} is {titles.get(prop)}, not \"{Title}\"")


def wait_until_gone(display):
    """The X server drops a client's windows a moment after the client ends."""
    deadline = time.monotonic() + Start_Timeout
    while any(name == Title for _, name in top_level_windows(display)):
        check(time.monotonic() < deadline, f"the window {Title} stayed after korvanscan ended")
        time.sleep(0.1)


def write_language(home, value):
    with open(os.path.join(home, "korvan.ini"), "a", encoding="utf-8") as f:
        f.write(f"[系统设置]\n显示界面={value}\n")


class Instrument:
    """korvansim on a scenario and korvanscan on it, on the given X display,
    in a folder of their own; both end with the block."""

    def __init__(self, args, display, work, language):
        self.args, self.display, self.language = args, display, language
        self.folder = os.path.join(work, language)
        self.sim = self.app = None

    def __enter__(self):
        try:
            simdir, home = os.path.join(self.folder, "sim"), os.path.join(self.folder, "home")
            os.makedirs(home)
            self.sim = start_simulator(self.args.korvansim, simdir, self.args.scenario)
            write_settings(home, simdir)
            write_language(home, self.language)
            runtime = os.path.join(self.folder, "runtime")
            os.makedirs(runtime, mode=0o700)
            env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime)
            control = os.path.join(self.folder, "control.sock")
            self.app = subprocess.Popen([self.args.korvanscan, "--home", home, "--control", control],
                                        env=env, stdout=sys.stderr, stderr=sys.stderr,
                                        preexec_fn=end_with_this_test)
            self.client = Client(control, timeout=Start_Timeout)
            self.client.until("the main form", lambda: "frmMain" in self.client.ask("forms"),
                              timeout=Start_Timeout)
            shown = self.client.ask("msglog")
            check(not shown, f"start-up showed messages on the simulator: {shown}")
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        stop_process(self.app)
        stop_process(self.sim)
        return False


# ---------------------------------------------------------------- layout

class Geometry:
    """Where the model's twips land on the screen."""

    def __init__(self, client, window):
        self.client, self.window = client, window
        form_width, form_height = client.get("frmMain.width"), client.get("frmMain.height")
        check(form_width > 0 and form_height > 0, "frmMain has no size")
        self.factor = window.width / form_width
        expected_height = self.px(form_height)
        check(abs(window.height - expected_height) <= 1,
              f"the window is {window.width}x{window.height} px for a form of {form_width}x{form_height}"
              f" twips: the height should be {expected_height} px at the width's scale")

    def px(self, twips):
        return int(twips * self.factor + 0.5)

    def box(self, chain):
        """Screen rectangle (x, y, w, h) of the last control of `chain`, each
        control placed in the one before it, the first on the form."""
        x, y = self.window.x, self.window.y
        for name in chain:
            left, top = self.client.get(name + ".left"), self.client.get(name + ".top")
            x, y = x + self.px(left), y + self.px(top)
        width, height = self.client.get(name + ".width"), self.client.get(name + ".height")
        return x, y, self.px(left + width) - self.px(left), self.px(top + height) - self.px(top)

    def point(self, chain, dx, dy):
        """Screen pixel `dx`, `dy` twips inside the last control of `chain`."""
        x, y, _, _ = self.box(chain)
        return x + self.px(dx), y + self.px(dy)


def sample_points(geo, get):
    """(what, screen pixels, colour) of places whose colour the model fixes."""
    samples = []

    # Trace area, empty before the first capture: two places clear of the
    # level marker at its right edge. (Its lines are in the trace's own scale,
    # so the places are taken from its size.)
    width, height = get("picmain.width"), get("picmain.height")
    for fx, fy in ((0.1, 0.45), (0.55, 0.55)):
        samples.append(("picmain's back colour", patch(geo.point(["picmain"], width * fx, height * fy)), Peach))

    # Command panel: the margin left of the soft buttons, level with the second row.
    x = get("cmdSelect(0).left") / 2
    y = get("cmdSelect(8).top") + get("cmdSelect(8).height") / 2
    samples.append(("Frame7's margin", patch(geo.point(["Frame7"], x, y)), Blue))

    # A soft button: a strip across its upper part, clear of the 2 px border
    # and above the centred caption.
    bx, by, bw, bh = geo.box(["Frame7", "cmdSelect(5)"])
    strip = [(bx + i, by + bh * 15 // 100) for i in range(bw * 15 // 100, bw * 85 // 100)]
    samples.append(("cmdSelect(5)'s back colour", strip, Yellow))

    # Top bar: between the battery's tip and the test date's title, half way
    # down the part of the bar that the trace area leaves in view.
    x = (get("BatValue(4).left") + get("BatValue(4).width") + get("lbltestdatename.left")) / 2
    y = (get("picmain.top") - get("Picture3.top")) / 2
    samples.append(("Picture3's back colour", patch(geo.point(["Picture3"], x, y)), Cream))

    # Status line: right of the fault type, level with the part in view.
    x = get("BatStatus.width") * 0.95
    y = (get("Picture1.top") - get("BatStatus.top")) / 2
    samples.append(("BatStatus's back colour", patch(geo.point(["BatStatus"], x, y)), Orange))

    # The form itself, right of the trace area.
    x = (get("picmain.left") + get("picmain.width") + get("frmMain.width")) / 2
    y = get("picmain.top") + get("picmain.height") / 2
    samples.append(("frmMain's back colour", patch((geo.window.x + geo.px(x), geo.window.y + geo.px(y))), Black))

    # Edges, two pixels either side (a pixel of rounding each way): the trace
    # area's left and right against the form, its lower edge against the
    # status line in front of it.
    x, y, w, h = geo.box(["picmain"])
    level = y + h // 5
    samples += [("the form left of picmain", [(x - 2, level)], Black),
                ("picmain at its left edge", [(x + 2, level)], Peach),
                ("picmain at its right edge", [(x + w - 3, level)], Peach),
                ("the form right of picmain", [(x + w + 1, level)], Black)]
    x, y, w, _ = geo.box(["BatStatus"])
    x += w * 95 // 100
    samples += [("picmain above BatStatus", [(x, y - 2)], Peach),
                ("BatStatus at its upper edge", [(x, y + 2)], Orange)]
    return samples


def patch(centre, radius=1):
    cx, cy = centre
    return [(cx + dx, cy + dy) for dy in range(-radius, radius + 1) for dx in range(-radius, radius + 1)]


def check_layout(image, geo, get):
    for what, points, colour in sample_points(geo, get):
        wrong = [(p, image.rgb(*p)) for p in points if image.rgb(*p) != colour]
        check(not wrong, f"{what}: expected {colour}, found {wrong[:5]} (of {len(points)} pixels sampled)")
    print(f"layout: window at {geo.window.x},{geo.window.y} {geo.window.width}x{geo.window.height} px,"
          f" {geo.factor * 1440:.1f} px per inch of design", flush=True)


def dark(image, x, y):
    i = (y * image.width + x) * image.channels
    return sum(image.pixels[i:i + 3]) < 3 * 110


def text_mask(image, box):
    x0, y0, w, h = box
    return [[dark(image, x, y) for x in range(x0, x0 + w)] for y in range(y0, y0 + h)]


def check_text_drawn(name, mask, caption):
    """Dark pixels on the label's light background, spread across it; a
    Chinese caption draws glyphs that differ from each other."""
    height, width = len(mask), len(mask[0]) if mask else 0
    count = sum(map(sum, mask))
    columns = [x for x in range(width) if any(row[x] for row in mask)]
    check(count >= 20, f"{name} ({caption!r}): only {count} dark pixels in its {width}x{height} px box")
    check(count < width * height * 0.6, f"{name} ({caption!r}): its box is mostly dark, not text on a background")
    span = columns[-1] - columns[0] + 1
    check(span >= width * 0.25, f"{name} ({caption!r}): text spans {span} of {width} px")
    if not all(ord(c) > 0x2E80 for c in caption):
        return
    # Full-width glyphs: cut the drawn span into equal cells, one per glyph.
    # Glyphs missing from the fonts would all draw the same box.
    cells = len(caption)
    edges = [columns[0] + span * i // cells for i in range(cells + 1)]
    glyphs = [{(x - edges[i], y) for y, row in enumerate(mask) for x in range(edges[i], edges[i + 1]) if row[x]}
              for i in range(cells)]
    check(not all(alike(glyphs[0], g) for g in glyphs[1:]),
          f"{name} ({caption!r}): all its glyphs look the same: boxes, not characters?")
    print(f"{name} ({caption!r}): {count} dark pixels, {cells} glyphs not all alike", flush=True)


def alike(a, b):
    """Two glyph bitmaps that differ in under a quarter of their pixels, given
    a shift of a few pixels either way."""
    differing = min(len(a ^ {(x + shift, y) for x, y in b}) for shift in range(-3, 4))
    return differing < 0.25 * max(len(a), len(b), 1)


def check_captions(client, english):
    for prop, chinese_text, english_text in Captions:
        expected = english_text if english else chinese_text
        actual = client.get(prop)
        check(actual == expected, f"{prop} is {actual!r}, not {expected!r}")


def screenshot(client, folder, name):
    path = os.path.join(folder, name)
    client.ask("screenshot " + path)
    image = read_png(path)
    check((image.width, image.height) == Screen_Size,
          f"the screenshot is {image.width}x{image.height}, the screen {Screen_Size[0]}x{Screen_Size[1]}")
    return image


def painted_screenshot(client, folder, name, geo):
    """The first screenshot that shows the window's top bar painted: the
    window may be mapped a moment before its first paint reaches the server."""
    x, y = geo.point(["Picture3"], 60, 60)
    deadline = time.monotonic() + Start_Timeout
    while True:
        image = screenshot(client, folder, name)
        if image.rgb(x, y) == Cream:
            return image
        check(time.monotonic() < deadline, f"the window was never painted (top bar pixel {image.rgb(x, y)})")
        client.ask("wait 200")


def run_language(args, display, work, setting):
    """One start of korvanscan with "显示界面" = setting; returns the drawn
    masks of the text labels for the comparison between languages."""
    english = setting.strip() == "中文"
    language = "English" if english else "Chinese"
    with Instrument(args, display, work, setting) as rig:
        client = rig.client
        _, info = wait_for_main_window(display)
        geo = Geometry(client, info)
        check_captions(client, english)
        image = painted_screenshot(client, rig.folder, f"main-{language.lower()}.png", geo)
        if args.artifacts:
            shutil.copy(os.path.join(rig.folder, f"main-{language.lower()}.png"), args.artifacts)
        check_layout(image, geo, client.get)
        masks = {}
        for chain, label in Text_Labels:
            mask = text_mask(image, geo.box(list(chain) + [label]))
            check_text_drawn(label, mask, client.get(label + ".caption"))
            masks[label] = mask
        check(rig.app.poll() is None, "korvanscan ended")
        print(f"{language} display (显示界面={setting}): window, layout, captions and text hold", flush=True)
    wait_until_gone(display)
    return masks


def run(args):
    # A test runner's SIGTERM unwinds through the clean-up below.
    for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(sig, lambda number, _: sys.exit(128 + number))
    work = tempfile.mkdtemp(prefix="korvan-xvfb-")
    xvfb = None
    try:
        if args.artifacts:
            os.makedirs(args.artifacts, exist_ok=True)
        xvfb, display = start_xvfb(work)
        chinese = run_language(args, display, work, "English")
        english = run_language(args, display, work, "中文")
        for _, label in Text_Labels:
            check(chinese[label] != english[label], f"{label} looks the same in both languages")
        return 0
    except Failure as failure:
        print("FAILED:", failure, file=sys.stderr)
        return 1
    except TimeoutError:
        print(f"FAILED: korvanscan did not answer its automation socket within {Start_Timeout:.0f} s",
              file=sys.stderr)
        return 1
    except OSError as error:
        print(f"FAILED: {type(error).__name__}: {error}", file=sys.stderr)
        return 1
    finally:
        stop_process(xvfb)
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--korvanscan", required=True)
    parser.add_argument("--korvansim", required=True)
    parser.add_argument("--scenario", required=True)
    parser.add_argument("--artifacts", help="folder to keep the screenshots in")
    return run(parser.parse_args())


if __name__ == "__main__":
    sys.exit(main())
