#!/usr/bin/env python3
"""Expected machine files (QXF, HPGL; QXF2, the binary machine file and
G-code of the tool-changing machines) for small jobs, written independently
of the program's C++ writer from the command tables of the machine dialects.

Each job is a JSON file (explicit point lists, no fonts) in a folder that also
holds the pinned language file ENGLISH.INI (or whose parent does). The
expected bytes go beside the job: <job>.qxf, .plt, .qxf2, .nbf or .nc. A job
with "copies" in an object stands for that many copies of it. An object
with a "raster" member is a picture engraved as raster lines: its pixel rows
(grey values, [r, g, b] or run texts such as "25#975." for 25 dark and 975
light pixels), its place and size on the plate, and "invert"; the job's
"raster_lines" gives the line distance mode and preset. A job with a "send"
member is one page of a whole send to a file (header, the passes of its one
copy at the plate's place, page tail); the others are the output passes alone.

  machine_goldens.py write DIR          writes the expected files
  machine_goldens.py check DIR WRITER   regenerates, compares with the stored
                                        files, runs WRITER <job.json> <out> and
                                        compares its bytes; exit 1 on any
                                        difference

Standard library only.
"""
import json
import math
import os
import struct
import subprocess
import sys
import tempfile

NORMAL, FRAME, CUTOUT = 1, 2, 3
PARAM_FIELDS = ["TOOLWIDTH", "SPEED", "DOWNSPEED", "HEIGHT", "DEPTH", "DELAY", "BNUMGRAV", "BTHICKNESS",
                "BHEIGHT", "BGDEPTH", "BDOWNSPEED", "BDELAY", "BSPEED"]


def read_language_file(path):
    """n=text lines of a Windows INI file (code page 1252); quotes keep blanks."""
    texts = {}
    with open(path, "rb") as f:
        for raw in f.read().decode("cp1252").splitlines():
            line = raw.strip("\r")
            if "=" not in line or line.startswith("[") or line.startswith(";"):
                continue
            key, value = line.split("=", 1)
            if not key.strip().isdigit():
                continue
            if len(value) >= 2 and value.startswith('"') and value.endswith('"'):
                value = value[1:-1]
            texts[int(key.strip())] = value
    return texts


def params(d):
    p = {k: 0 for k in PARAM_FIELDS}
    p.update(d or {})
    return p


def round_half_even(v):
    return int(round(v))  # Python rounds halves to even


# ---- pictures engraved as raster lines ----

def raster_rows(rows):
    """Pixel rows as [r, g, b] lists: grey ints, triples, or run texts "25#975."."""
    out = []
    for row in rows:
        if isinstance(row, str):
            line, count = [], ""
            for ch in row:
                if ch.isdigit():
                    count += ch
                    continue
                grey = 0 if ch == "#" else 255
                line += [[grey] * 3] * (int(count) if count else 1)
                count = ""
            out.append(line)
        else:
            out.append([[px] * 3 if isinstance(px, int) else list(px) for px in row])
    return out


def black_and_white(rows):
    """Dark (True) or light per pixel: grey up to 85 dark, above 170 light,
    between a checkerboard (dark where column and row are both even or both odd)."""
    bw = []
    for r, row in enumerate(rows):
        line = []
        for c, (red, green, blue) in enumerate(row):
            grey = (red + green + blue) // 3
            line.append(True if grey <= 85 else False if grey > 170 else (c % 2) == (r % 2))
        bw.append(line)
    return bw


def raster_plan(height, object_height, tool_width, settings):
    """(lines, row step): every pixel row, or lines the tool width (mode 2) or
    the preset (mode 3) apart on the object; a distance of 0 is every row."""
    mode = settings.get("mode", 1)
    distance = tool_width if mode == 2 else settings.get("resolution", 100) if mode == 3 else 0
    if distance <= 0 or height <= 0:
        return max(height, 0), 1
    n = min(max(round_half_even(object_height / distance), 1), height)
    step = max(1, round_half_even(height / n))
    return min(n, (height - 1) // step + 1), step


def raster_commands(dialect, pos, x, y, obj, settings, hpgl_factor):
    """The commands of one raster and the end position; pos is the machine
    position before it, (x, y) the picture's top left in machine units."""
    if dialect not in ("qxf", "qxf2", "hpgl"):
        return [], pos
    r = obj["raster"]
    bw = black_and_white(raster_rows(r["rows"]))
    height, width = len(bw), len(bw[0]) if bw else 0
    if not width or not height:
        return [], pos
    xs = float(round_half_even(r["width"] / width))
    ys = float(round_half_even(r["height"] / height))
    lines, step = raster_plan(height, r["height"], obj["params"]["TOOLWIDTH"], settings)
    out = []
    f = hpgl_factor
    hpgl = dialect == "hpgl"
    if hpgl:
        out.append("PU%d,%d," % (round_half_even(x / f), -round_half_even(y / f)))
    else:
        out.append("M%d,%d," % (x - pos[0], y - pos[1]))
    state = {"x": float(x), "y": float(y), "move": True}

    def segment(dx, dy, move):
        move = move or state["move"]
        ddx, ddy = xs * dx, ys * dy
        if hpgl:
            out.append("%s%d,%d," % ("PU" if move else "PD", round_half_even((state["x"] + ddx) / f),
                                     -round_half_even((state["y"] + ddy) / f)))
        else:
            out.append(("M%d,%d," if move else "%d,%d,") % (round_half_even(ddx), round_half_even(ddy)))
        state["x"] += ddx
        state["y"] += ddy
        state["move"] = False

    invert = bool(r.get("invert", False))
    forward = True
    for line in range(lines):
        row = [px != invert for px in bw[line * step]]
        order = range(width) if forward else range(width - 1, -1, -1)
        sign = 1 if forward else -1
        run, count = row[order[0]], 0
        for c in order:
            if row[c] == run:
                count += 1
                continue
            segment(count * sign, 0, not run)
            run, count = row[c], 1
        segment(count * sign, 0, not run)
        segment(0, step, True)
        forward = not forward
    return out, [round_half_even(state["x"]), round_half_even(state["y"])]


class Writer:
    """The module state of one send and the command stream."""

    def __init__(self, job, texts):
        self.dialect = job["dialect"]
        self.texts = texts
        st = job.get("state", {})
        self.origin = st.get("origin", [0, 0])
        self.hpgl_factor = float(st.get("hpgl_unit_factor", 2.54))
        self.inch = bool(st.get("inch_display", False))
        self.tools = st.get("tools", [{"size": 0, "colour": 0}] * 8)
        self.use_colour = bool(st.get("use_colour_for_tool_changer", False))
        self.tool_colour = int(st.get("current_tool_colour", 0))
        self.paged = bool(st.get("paged", False))
        self.page_offsets = st.get("page_y_offsets", [])
        self.last = params(st.get("last_parameters"))
        self.active = True
        self.pos = [0, 0]
        self.last_pos = [0, 0]
        self.carry = [0.0, 0.0]
        self.pen_down = False
        self.raster_lines = job.get("raster_lines", {})
        self.out = bytearray()

    def write(self, command):
        # A zero move is never written; everything else is, as it stands.
        if command == "M0,0,":
            return
        self.out += command.encode("latin-1")

    def text(self, n):
        return self.texts.get(n, "")

    def qxf(self):
        return self.dialect == "qxf"

    # ---- pass changes and tool slots ----
    def switch_pass(self, kind, previous):
        if (kind == FRAME and previous != FRAME) or (kind == CUTOUT and previous != CUTOUT):
            if self.qxf():
                self.write(self.text(49 if kind == FRAME else 50))
        return kind

    def tool_slot(self, width, colour):
        for i, tool in enumerate(self.tools[:8]):
            if tool["size"] == width:
                return i + 1
            if self.use_colour and tool["colour"] == colour:
                self.tool_colour = colour
                return i + 1
        return 1

    # ---- depth passes ----
    def pass_definitions(self, obj, d):
        p = obj["params"]
        cut = obj["mode"] == CUTOUT
        total = p["BTHICKNESS"] if cut else p["DEPTH"]
        if d <= 0:
            d = 0
        n = total // d if d > 0 else 0
        rest = total - n * d if d > 0 else total  # no pass depth: one pass at full depth

        cleaning = not cut and bool(obj.get("cleaning_pass", False))
        passes = n + (1 if rest > 0 else 0) + (1 if cleaning else 0)

        def prompt(k):
            # 1: before every pass but the first; 2: before the last one.
            mode = obj.get("prompt_mode", 0)
            if cut or k == 1 or not (mode == 1 or (mode == 2 and k == passes)):
                return ""
            s = (",W0,S0,D" + self.text(237))[:24]
            s = (s + ",t4,D")[:29]
            s = (s + self.text(235))[:45]
            return (s + ",S1")[:48]

        def one(k, z, depth):
            if cut:
                self.write("B%d,D%s %d,Z%d,0,WO,P%d,%d,%d,%d,%d,b,W1," % (
                    k, self.text(236), k, z, p["BHEIGHT"], depth, p["BDOWNSPEED"], p["BDELAY"] * 10,
                    p["BSPEED"]))
            else:
                self.write("B%d%s,Z%d,0,P%d,%d,%d,%d,%d,b," % (
                    k, prompt(k), z, p["HEIGHT"], depth, p["DOWNSPEED"], p["DELAY"] * 10, p["SPEED"]))

        for k in range(1, n + 1):
            one(k, d, k * d)
        if rest > 0:
            one(n + 1, rest, total)
        if cleaning:  # one more definition, deeper by the extra depth, without a Z
            self.write("B%d%s,P%d,%d,%d,%d,%d,b," % (
                passes, prompt(passes), p["HEIGHT"], total + obj.get("cleaning_depth", 0), p["DOWNSPEED"],
                p["DELAY"] * 10, p["SPEED"]))
        self.write("B0,f,")

    # ---- one path ----
    def output_path(self, obj):
        p = obj["params"]
        mode = obj["mode"]
        pts = obj["points"]
        first = 1
        if obj.get("first_mark", -1) >= 0:
            first = obj["first_mark"] + 2
        elif obj.get("second_mark", -1) >= 0:
            first = obj["second_mark"] + 2
        d = p["BGDEPTH"] if (p["BGDEPTH"] < p["DEPTH"] or mode == CUTOUT) else p["DEPTH"]
        multi = bool(obj.get("multipass", False))
        for i in range(first, len(pts) + 1):
            x, y, flag = pts[i - 1]
            draw = flag != 0
            if i == 1:
                self.pen_down = False
                draw = False
                if self.active and mode == NORMAL and any(p[k] != self.last[k] for k in PARAM_FIELDS):
                    if self.qxf():
                        self.write("P%d,%d,%d,%d,%d," % (p["HEIGHT"], p["DEPTH"], p["DOWNSPEED"], p["DELAY"] * 10,
                                                         p["SPEED"]))
                    else:
                        self.write("AS%d;VS%d;ZO%d;" % (p["SPEED"], p["DOWNSPEED"], p["DEPTH"]))
            if i == 2:
                if self.qxf() and mode == NORMAL and self.active and p["TOOLWIDTH"] != self.last["TOOLWIDTH"]:
                    c = ("W0,S0,D" + self.text(234))[:23]
                    c = (c + "(")[:24]
                    c += ("%.3f" if self.inch else "%.2f") % (p["TOOLWIDTH"] / 100)
                    c += " mm) !,t4,D" + self.text(235) + ",S1,"
                    self.write(c)
                if not self.qxf() and self.active and (p["TOOLWIDTH"] != self.last["TOOLWIDTH"]
                                                       or obj.get("colour", 0) != self.tool_colour):
                    self.write("SP%d;" % self.tool_slot(p["TOOLWIDTH"], obj.get("colour", 0)))
                self.last = dict(p)
                if mode != CUTOUT:
                    self.switch_pass(mode, 0)
                if self.qxf() and self.active and (mode == CUTOUT or multi):
                    self.pass_definitions(obj, d)
            self.point(obj, x, y, draw)
        if self.active and self.qxf() and (mode == CUTOUT or multi):
            self.write("l,")

    def point(self, obj, x, y, draw):
        x += self.origin[0]
        y += self.origin[1]
        page = obj.get("page", 0)
        if self.paged and 0 <= page < len(self.page_offsets):
            y -= self.page_offsets[page]
        step = []
        for axis, v in ((0, x), (1, y)):
            want = self.carry[axis] + v - self.last_pos[axis]
            s = round_half_even(want)
            self.carry[axis] = want - s
            self.pos[axis] += s
            step.append(s)
        dx, dy = step
        if self.active:
            if self.qxf():
                if draw or (self.pen_down and abs(dx) <= 1 and abs(dy) <= 1):
                    self.write("%d,%d," % (dx, dy))  # a one-unit gap is drawn over
                else:
                    self.write("M%d,%d," % (dx, dy))
            else:
                f = self.hpgl_factor
                self.write("%s%d %d;" % ("PD" if draw else "PU", math.trunc(x / f), math.trunc(-y / f)))
        self.last_pos = list(self.pos)
        self.pen_down = draw

    def raster(self, obj):
        x, y = obj["raster"]["left"] + self.origin[0], obj["raster"]["top"] + self.origin[1]
        page = obj.get("page", 0)
        if self.paged and 0 <= page < len(self.page_offsets):
            y -= self.page_offsets[page]
        commands, end = raster_commands(self.dialect, self.pos, x, y, obj, self.raster_lines, self.hpgl_factor)
        for c in commands:
            self.write(c)
        self.pos = list(end)
        self.last_pos = list(end)
        self.pen_down = False

    # ---- the passes over the objects of a page ----
    def output_passes(self, objects, first, last, defaults):
        mode_of_pass = {1: NORMAL, 2: CUTOUT, 3: FRAME}
        previous = 0
        for p in range(first, last + 1):
            for j, obj in enumerate(objects):
                if obj["mode"] == CUTOUT and previous != CUTOUT:
                    previous = self.switch_pass(CUTOUT, previous)
                if obj["mode"] != 0 and obj["mode"] == mode_of_pass[p]:
                    if "raster" in obj:
                        self.raster(obj)
                        continue
                    if j == 0:
                        self.last = dict(defaults)
                    self.output_path(obj)


def native_line(send, plate):
    s = ""
    if send.get("advanced_commands", False):
        s += "z1," if send.get("auto_z", False) else "z0,"
    s += "k1,"
    s += "k0,a1," if send.get("rotary", False) else "a0,"
    if send.get("rotary_radius", 0) > 0:
        s += "r%d," % send["rotary_radius"]
    s += "P%d,%d,%d,%d,%d," % (plate["HEIGHT"], plate["DEPTH"], plate["DOWNSPEED"], plate["DELAY"] * 10,
                               plate["SPEED"])
    return s


def generate(job, texts):
    if job["dialect"] in GROUPED:
        return generate_grouped(job, texts)
    if job["dialect"] in DRIVERS:
        return generate_driver_page(job, texts)
    w = Writer(job, texts)
    for obj in job["objects"]:
        obj["params"] = params(obj.get("params"))
    defaults = params(job.get("defaults"))
    first, last = job.get("passes", [1, 3])
    send = job.get("send")
    if send is None:
        w.output_passes(job["objects"], first, last, defaults)
        return bytes(w.out)

    # One page of a send to a file: header, the passes of the one copy, the page tail.
    plate = params(send.get("plate"))
    trumpf = "Trumpf" in send.get("machine_name", "")
    w.hpgl_factor = send.get("trumpf_scale", 10000) / 10000 if trumpf else 2.54
    w.tool_colour = w.tools[0]["colour"]
    if w.qxf():
        w.write(":" + native_line(send, plate))
    else:
        w.write("IN;IP0,0,100,100;SC0,10000,0,10000;SP1;PA;" if trumpf else "IN;SP1;PA;")
    w.output_passes(job["objects"], first, last, defaults)
    if w.qxf():
        w.write("R%d,%d," % (-w.pos[0], -w.pos[1]))
        w.write("\x03D1,1,0,P%d,%d,%d,%d,%d" % (plate["HEIGHT"], plate["DEPTH"], plate["DOWNSPEED"],
                                                plate["DELAY"] * 10, plate["SPEED"])
                + ",B0,300,50,1500,0,800,100,O1,F0,0,X0,1,0,0,0,0,0,S%d,%d,;;;;;;;;;;;;;" % (
                    send["plate_width"], send["plate_height"]))
    else:
        w.write("SP1;")
    return bytes(w.out)


EXTENSIONS = {"qxf": ".qxf", "hpgl": ".plt", "qxf2": ".qxf2", "vevazoru": ".nbf", "gcode": ".nc",
              "dml2": ".dml2", "ggis": ".ggis"}


# ---- the machines with drivers of their own: one sheet page of the spooler
# machines (DML2) and of the GGIS machines. Objects come in pass order:
# normal, cut-outs, then frames (DML2 writes none, GGIS engraves them like
# cut-outs). The machine runs with the plate's values at the page start. ----

DRIVERS = ("dml2", "ggis")


def dml2_page(job):
    plate = params(job["plate"])
    spi = job.get("spi", 1000)
    zspi = job.get("zspi", 1000)
    inch = job.get("inch", False)
    origin = job.get("origin", [0, 0])
    out = "PA;VS%d;ZS%d;ZU%d;ZD%d;ZL%d;" % (
        round_half_even(plate["SPEED"] / 254), round_half_even(plate["DOWNSPEED"] / 2.54),
        round_half_even(plate["HEIGHT"] / 2540 * zspi), round_half_even(plate["DEPTH"] / 2540 * zspi),
        round_half_even(plate["DELAY"] / 10))
    last = dict(plate)
    pos = [0, 0]
    last_draw = False
    for mode in (NORMAL, CUTOUT):
        for o in job["objects"]:
            if o["mode"] != mode:
                continue
            p = params(o.get("params"))
            cut = mode == CUTOUT
            multi = not cut and o.get("multipass", False)
            full = p["BTHICKNESS"] if cut else p["DEPTH"]
            step = p["BGDEPTH"] if (cut or multi) else full
            if step <= 0:
                step = full
            depth_passes = 1
            if (cut or multi) and step > 0:
                depth_passes = full // step
                if full - depth_passes * step > 0:
                    depth_passes += 1
            cleaning_only = not cut and not multi and o.get("cleaning_pass", False)
            cleaning = multi and o.get("cleaning_pass", False)
            passes = depth_passes + (1 if cleaning else 0)
            speed = p["BSPEED"] if cut else p["SPEED"]
            down = p["BDOWNSPEED"] if cut else p["DOWNSPEED"]
            prompt_mode = o.get("prompt_mode", 0)
            for k in range(1, passes + 1):
                if last["SPEED"] != speed:
                    out += "VS%d;" % int(speed / 254)
                    last["SPEED"] = speed
                if last["DOWNSPEED"] != down:
                    out += "ZS%d;" % int(down / 2.54)
                    last["DOWNSPEED"] = down
                if last["TOOLWIDTH"] != p["TOOLWIDTH"]:
                    width = "%.3f" % (p["TOOLWIDTH"] / 2540) if inch else "%.2f" % (p["TOOLWIDTH"] / 100)
                    out += "SS0;DSChange Tool %s%s;PW;SS1;" % (width, "in" if inch else "mm")
                    last["TOOLWIDTH"] = p["TOOLWIDTH"]
                if cleaning_only or (cleaning and k == passes):
                    if prompt_mode in (1, 2):
                        out += "SS0;DSCleaning Pass?;PW;SS1;"
                    depth = full + o.get("cleaning_depth", 0)
                else:
                    if multi and prompt_mode == 1:
                        out += "SS0;DS%s;PW;SS1;" % ("Start Multipass?" if k == 1 else "Next Pass?")
                    depth = full if k == depth_passes else k * step
                out += "PU;ZD%d;" % int(depth / 2540 * zspi)
                for i, (x, y, flag) in enumerate(o["points"]):
                    draw = i > 0 and flag != 0
                    sx = round_half_even(spi * (x + origin[0]) / 2540)
                    sy = round_half_even(spi * (y + origin[1]) / 2540)
                    if draw:
                        if not last_draw:
                            out += "PR;PD;"
                        if abs(sx - pos[0]) > 4 or abs(sy - pos[1]) > 4:
                            out += "PD%d,%d;" % (sx - pos[0], sy - pos[1])
                            pos = [sx, sy]
                    else:
                        out += "PA;PU%d,%d;" % (sx, sy)
                        pos = [sx, sy]
                    last_draw = draw
    return out + "PU;PG;"


def ggis_prompt(texts, width, inch, cut):
    w = "%.3f" % (width / 100) if inch else "%.2f" % (width / 100)
    s = ("PU;!LR" + texts[234])[:22]
    if cut:
        s = (s + " ")[:23]
        s = (s + texts[260])[:38]
        s = (s + "  ")[:40]
        s = (s + texts[259])[:55]
        s = (s + "=(")[:57]
    else:
        s = (s + "     ")[:27]
        s = (s + texts[259])[:42]
        s = (s + "=(")[:44]
    return s + w + " mm);!NR;!LR;\r\n"


def ggis_page(job, texts):
    plate = params(job["plate"])
    ini = {"SPMX": 40, "SPMY": 40, "LEFT": 0, "RIGHT": job.get("travel", [500000, 500000])[0],
           "TOP": job.get("travel", [500000, 500000])[1], "BOTTOM": 0}
    ini.update(job.get("ggis_ini", {}))
    inch = job.get("inch", False)
    origin = job.get("origin", [0, 0])
    out = "IN;PA;\r\n!MC 1;\r\nVS %d; !VZ %d;\r\n" % (int(plate["SPEED"] / 100), int(plate["DOWNSPEED"] / 100))
    cur = dict(plate)
    pen = False

    def coord(v, low, high, steps):
        n = (v + low) * steps if low < high else (low - v) * steps
        return abs(n) // 100 * (1 if n >= 0 else -1)  # truncated toward zero

    for mode in (NORMAL, CUTOUT, FRAME):
        for o in job["objects"]:
            if o["mode"] != mode:
                continue
            p = params(o.get("params"))
            normal = mode == NORMAL
            multi = normal and o.get("multipass", False)
            extra = multi and o.get("cleaning_pass", False)
            total = p["DEPTH"] if normal else p["BTHICKNESS"]
            step = total if (normal and not multi) else p["BGDEPTH"]
            regular = 1
            if (multi or not normal) and step > 0:
                regular = total // step
                if total - regular * step > 0:
                    regular += 1
            else:
                step = total
            passes = regular + (1 if extra else 0)
            speed = p["SPEED"] if normal else p["BSPEED"]
            down = p["DOWNSPEED"] if normal else p["BDOWNSPEED"]
            for k in range(1, passes + 1):
                if cur["SPEED"] != speed:
                    out += "VS %d;\r\n" % int(speed / 100)
                    cur["SPEED"] = speed
                if cur["DOWNSPEED"] != down:
                    out += " !VZ %d;\r\n" % int(down / 100)
                    cur["DOWNSPEED"] = down
                if normal and cur["TOOLWIDTH"] != p["TOOLWIDTH"]:
                    out += ggis_prompt(texts, p["TOOLWIDTH"], inch, False)
                    cur["TOOLWIDTH"] = p["TOOLWIDTH"]
                    pen = False
                elif not normal and k == 1:
                    out += ggis_prompt(texts, p["TOOLWIDTH"], inch, True)
                    cur["TOOLWIDTH"] = p["TOOLWIDTH"]
                    pen = False
                depth = total if k == regular else step * k
                if k > regular:
                    depth = total + o.get("cleaning_depth", 0)
                out += " !PZ %d,%d;\r\n" % (depth, cur["HEIGHT"])
                for i, (x, y, flag) in enumerate(o["points"]):
                    draw = i > 0 and flag != 0
                    if draw and not pen:
                        out += "PD;\r\n"
                    elif not draw and pen:
                        out += "PU;\r\n"
                    mx = coord(x + origin[0], ini["LEFT"], ini["RIGHT"], ini["SPMX"])
                    my = coord(y + origin[1], ini["TOP"], ini["BOTTOM"], ini["SPMY"])
                    out += "PA%d,%d;\r\n" % (mx, my)
                    pen = draw
    return out + "PU;\r\n!MC 0; !OP; !JF;"


def generate_driver_page(job, texts):
    text = dml2_page(job) if job["dialect"] == "dml2" else ggis_page(job, texts)
    return text.encode("latin-1")


# ---- the tool-changing machines: QXF2 (native commands with tool prompts),
# VEVAZORU (binary machine file) and G-code ----

GROUPED = ("qxf2", "vevazoru", "gcode")
PASS_MODE = {1: NORMAL, 2: CUTOUT, 3: FRAME}


def le32(v):
    return struct.pack("<i", v)


def le16(v):
    return struct.pack("<h", v)


def mm(v):
    """Hundredths as "0.00" with a point."""
    sign = "-" if v < 0 else ""
    v = abs(v)
    return "%s%d.%02d" % (sign, v // 100, v % 100)


class GroupedWriter:
    def __init__(self, job, texts):
        self.dialect = job["dialect"]
        self.texts = texts
        g = job.get("grouped", {})
        self.g = g
        st = job.get("state", {})
        self.origin = st.get("origin", [0, 0])
        tools = st.get("tools", [])
        self.tools = [dict({"size": 0, "usage": 1, "colour": 0}, **t) for t in tools]
        self.tools += [{"size": 0, "usage": 1, "colour": 0}] * (8 - len(self.tools))
        self.use_colour = bool(st.get("use_colour_for_tool_changer", False))
        self.tool_colour = int(st.get("current_tool_colour", self.tools[0]["colour"]))
        self.changer = bool(g.get("tool_changer", False))
        self.coor = g.get("gcode_coor", 1)
        if self.coor not in (0, 1, 2, 3):
            self.coor = 1  # a value without a coordinate block reads as the default
        self.table_w = g.get("table_width", 10000)
        self.table_h = g.get("table_height", 10000)
        self.power = bool(g.get("use_z_for_power", False))
        self.pos = [0, 0]
        self.last_pos = [0, 0]
        self.pen_down = False
        self.plunge = True
        self.line = 5
        self.ret = self.gpos(0, 0)
        self.runtexts = {}
        self.raster_lines = job.get("raster_lines", {})
        self.out = bytearray()

    def text(self, n):
        return self.texts.get(n, "")

    def put(self, b):
        self.out += b

    def cmd(self, s):
        if s == "M0,0,":
            return
        self.out += s.encode("latin-1")

    def block(self, s):
        self.cmd("N%d%s" % (self.line, s))
        self.line += 1

    def gpos(self, mx, my):
        a, b = my, mx
        if self.coor in (2, 3):
            a += self.table_w
        if self.coor in (1, 3):
            b += self.table_h
        return "X%s Y%s\r\n" % (mm(a), mm(b))

    # 8.121 slots
    def slot_for_mode(self, width, mode):
        bit = {NORMAL: 1, FRAME: 4, CUTOUT: 2}[mode]
        for k in range(2, 9):
            t = self.tools[k - 1]
            if t["size"] == width and t["usage"] & bit:
                return k
        return 1

    def slot(self, width, colour):
        for k in range(1, 9):
            t = self.tools[k - 1]
            if self.use_colour:
                if t["colour"] == colour:
                    self.tool_colour = colour
                    return k
            elif t["size"] == width:
                return k
        return 1

    # 8.124 one point
    def point(self, obj, i):
        x, y, flag = obj["points"][i - 1]
        d = 0 if i == 1 or i == obj.get("first_mark", -1) or i == obj.get("second_mark", -1) else (1 if flag else 0)
        x += self.origin[0]
        y += self.origin[1]
        dx, dy = x - self.last_pos[0], y - self.last_pos[1]
        self.pos = [self.pos[0] + dx, self.pos[1] + dy]
        tiny = self.pen_down and abs(dx) <= 1 and abs(dy) <= 1
        if self.dialect == "qxf2":
            self.cmd(("%d,%d," if d or tiny else "M%d,%d,") % (dx, dy))
        elif self.dialect == "vevazoru":
            self.put(bytes([1 if d or tiny else 2]) + le32(dx) + le32(dy))
        else:
            self.gcode_point(obj, d)
        self.last_pos = list(self.pos)
        self.pen_down = bool(d)

    def gcode_point(self, obj, d):
        c = self.cur
        if d:
            if not self.pen_down:
                self.runtexts = {
                    "up": " G00 Z%s\r\n" % mm(c["HEIGHT"]),
                    "down": " G01 Z-%s F%s\r\n" % (mm(c["DEPTH"]), mm(c["DOWNSPEED"] * 60)),
                    "feed": " F%s\r\n" % mm(c["SPEED"] * 60),
                    "laserfeed": " F %s\r\n" % mm(c["SPEED"]),
                    "power": " S %s\r\n" % (mm(c["DEPTH"]) if obj["mode"] == NORMAL else mm(c["BTHICKNESS"] * 10)),
                    "dwell": " G04 H%s\r\n" % mm(c["DELAY"]),
                }
            r = self.runtexts
            if self.plunge and not self.power:
                for k in ("up", "down", "dwell", "feed"):
                    self.block(r[k])
                comp = obj.get("cutter_compensation", 0)
                if comp == 1:
                    self.block(" G41\r\n")
                elif comp == 2:
                    self.block(" G42\r\n")
                self.plunge = False
            self.ret = self.gpos(*self.pos)
            self.block(" G01 " + self.ret)
            if self.power:
                self.block(r["laserfeed"])
                self.block(r["power"])
        else:
            if self.pen_down and not self.plunge:
                self.block(" G00 G40\r\n")
                self.block(" S 0\r\n" if self.power else self.runtexts["up"])
                self.plunge = True
            if self.pos != self.last_pos:
                self.ret = self.gpos(*self.pos)
                self.block(" G00 " + self.ret)
                if self.power:
                    self.block(" S 0\r\n")

    # 8.121 tool record
    def tool_record(self, obj):
        width, mode = obj["params"]["TOOLWIDTH"], obj["mode"]
        if self.dialect == "vevazoru":
            self.put(bytes([53, {NORMAL: 1, FRAME: 3, CUTOUT: 2}[mode]]) + le32(width) + bytes([10]))
        elif self.dialect == "gcode":
            tcm = self.g.get("gcode_tool_change_mode", 0)
            if self.changer or tcm == 2 or tcm == 1:
                k = self.slot(width, obj.get("colour", 0))
                factor = self.g.get("display_unit_factor", 100)
                self.block(" T%d D%s\r\n" % (k, mm(round_half_even(width * 100 / factor))))
                self.block(" G00 " + self.ret)
        elif self.changer:
            self.cmd("c%d," % self.slot_for_mode(width, mode))
        else:
            line = ("W0,S0,D" + self.text(234))[:23]
            line = (line + " ")[:24]
            if mode == NORMAL:
                line = ((line + self.text(245))[:40] + "/")[:41]
            elif mode == FRAME:
                line = (line + self.text(247))[:40]
            else:
                line = (line + self.text(246))[:40]
            self.cmd(line + ("%05.2f" % (width / 100)).replace(",", ".") + " mm,t4,S1,")

    def tool_object(self, obj):
        if "raster" in obj:  # the bitmap entry: no tool record, no depth passes
            x, y = obj["raster"]["left"] + self.origin[0], obj["raster"]["top"] + self.origin[1]
            commands, end = raster_commands(self.dialect, self.pos, x, y, obj, self.raster_lines, 2.54)
            for c in commands:
                self.cmd(c)
            self.pos = list(end)
            self.last_pos = list(end)
            self.pen_down = False
            return
        self.point(obj, 1)
        p = obj["params"]
        if self.mode != obj["mode"] or self.cur["TOOLWIDTH"] != p["TOOLWIDTH"] or obj.get("colour", 0) != self.tool_colour:
            self.tool_record(obj)
            self.mode = obj["mode"]
            self.cur["TOOLWIDTH"] = p["TOOLWIDTH"]
            self.tool_colour = obj.get("colour", 0)
        self.depth_passes(obj)

    # 8.125
    def depth_passes(self, obj):
        self.done += 1
        p = obj["params"]
        passes, pause, step, last = 1, 0, 0, 0
        if obj["mode"] == NORMAL:
            last = p["DEPTH"]
            if obj.get("multipass", False):
                pause = obj.get("prompt_mode", 0)
                step = p["BGDEPTH"]
                if step > 0:  # no depth per pass: one pass at full depth
                    passes, last = p["DEPTH"] // step, p["DEPTH"] % step
                    if obj.get("cleaning_pass", False):
                        last += obj.get("cleaning_depth", 0)
                    if last != 0:
                        passes += 1
                    else:
                        last = step
        else:
            step, last = p["BGDEPTH"], p["BTHICKNESS"]
            if step > 0:
                passes, last = p["BTHICKNESS"] // step, p["BTHICKNESS"] % step
                if last != 0:
                    passes += 1
                else:
                    last = step
        depth = 0
        for k in range(1, passes + 1):
            if k < passes:
                if pause == 1:
                    self.pass_pause(k, passes)
                depth += step
            else:
                if pause in (1, 2):
                    self.last_pause()
                depth += last
            v = 100 / self.count * (self.done - 1) if self.count > 0 else 0.0
            pct = math.trunc(v)
            if (pct == round_half_even(v) and pct != self.last_pct) or self.done == 1:
                self.progress(pct, k, passes)
                self.last_pct = pct
            self.parameters(obj, depth)
            first = 1
            if obj.get("first_mark", -1) >= 0:
                first = obj["first_mark"] + 2
            elif obj.get("second_mark", -1) >= 0:
                first = obj["second_mark"] + 2
            for i in range(first, len(obj["points"]) + 1):
                self.point(obj, i)

    def pass_pause(self, k, n):
        if self.dialect == "qxf2":
            line = ("W0,S0,D" + self.text(237))[:23]
            line = (line + " " * 11)[:34]
            line = (line + self.text(236))[:50]
            line = (line + " ")[:51]
            self.cmd(line + "%02d/%02d,t4,S1," % (k, n))
        elif self.dialect == "vevazoru":
            self.put(bytes([55]) + le16(k) + le16(n) + bytes([10]))
        else:
            self.block(" M00\r\n")

    def last_pause(self):
        if self.dialect == "qxf2":
            self.cmd((("W0,S0,D" + self.text(237))[:23] + ",t4,S1,")[:30])
        elif self.dialect == "vevazoru":
            self.put(bytes([51]) + le16(1) + bytes([10]))
        else:
            self.block(" M00\r\n")

    def progress(self, pct, k, n):
        if self.dialect == "qxf2":
            line = ("D" + self.text(248))[:17]
            line = (line + " ")[:18]
            self.cmd(line + "%03d%%" % pct + self.text(236) + " %02d/%02d," % (k, n))
        elif self.dialect == "vevazoru":
            self.put(bytes([52, max(0, min(100, pct))]))

    def parameters(self, obj, depth):
        p, c = obj["params"], self.cur
        pre = "" if obj["mode"] == NORMAL else "B"
        for k in ("SPEED", "DOWNSPEED", "HEIGHT", "DELAY"):
            c[k] = p[pre + k]
        c["DEPTH"] = depth
        if self.dialect == "qxf2":
            self.cmd("P%d,%d,%d,%d,%d," % (c["HEIGHT"], c["DEPTH"], c["DOWNSPEED"], c["DELAY"] * 10, c["SPEED"]))
        elif self.dialect == "vevazoru":
            self.put(bytes([20]) + le32(c["SPEED"]) + le32(c["DOWNSPEED"]) + le32(c["HEIGHT"]) + le32(c["DEPTH"])
                     + le32(c["DELAY"] * 10))

    # 8.120
    def output_by_tool_and_depth(self, objects, first, last, defaults, count):
        self.last_pct = 0
        self.mode = NORMAL
        self.cur = dict(defaults)
        if self.changer:
            self.cur["TOOLWIDTH"] = 0
        self.count = count
        self.done = 0
        widths = {}
        for m in (NORMAL, CUTOUT):
            widths[m], prev = [], 0
            while True:
                cand = [o["params"]["TOOLWIDTH"] for o in objects
                        if o["mode"] == m and prev < o["params"]["TOOLWIDTH"] < 2147483647]
                if not cand:
                    break
                prev = min(cand)
                widths[m].append(prev)
        g = self.g
        colours = [tuple(c) for c in g.get("sort_colours", [[0, True]] * 5)]
        left_out = 0
        for p in range(first, last + 1):
            mode = PASS_MODE[p]
            if p == 2 and g.get("pause_before_cutout", False) and self.dialect == "qxf2" \
                    and not g.get("multi_matrix", False):
                self.cmd("W0,S0,DPause - Taste 6!,t4,S1,")
            sort = g.get("sort_by_width", False) and p != 3
            if sort and p == 2 and g.get("sort_cutouts_by_colour", False):
                seen = []
                for colour, use in colours:
                    if not use or colour in seen:  # a colour of two slots is one group
                        continue
                    seen.append(colour)
                    for o in objects:
                        if o["mode"] == mode and o.get("colour", 0) == colour:
                            self.tool_object(o)
                left_out += sum(1 for o in objects if o["mode"] == mode and o.get("colour", 0) not in seen)
            elif sort:
                for wd in widths[mode]:
                    for o in objects:
                        if o["mode"] == mode and o["params"]["TOOLWIDTH"] == wd:
                            self.tool_object(o)
            else:
                for o in objects:
                    if o["mode"] == mode:
                        self.tool_object(o)
        return left_out

    def gcode_header(self, spindle, g):
        self.line = 5
        coolant = ""
        for key, code in (("cooling", " M08"), ("spray_cooling", " M07"), ("swarf_removal", " M82")):
            if g.get(key, False):
                coolant += "N%d%s\r\n" % (self.line, code)
                self.line += 1
        self.plunge = True
        self.ret = self.gpos(0, 0)
        return "N1 G21\r\nN2 G90\r\nN3 M03\r\nN4 S%s\r\n" % (" 0" if self.power else str(spindle)) + coolant


def expand_copies(objects):
    out = []
    for o in objects:
        for _ in range(o.get("copies", 1)):
            c = dict(o)
            c["params"] = params(o.get("params"))
            out.append(c)
    return out


def generate_grouped(job, texts):
    w = GroupedWriter(job, texts)
    objects = expand_copies(job["objects"])
    defaults = params(job.get("defaults"))
    first, last = job.get("passes", [1, 3])
    count = sum(1 for o in objects if o["mode"] != 0 and o.get("points"))
    send = job.get("send")
    if send is None:
        w.output_by_tool_and_depth(objects, first, last, defaults, count)
        return bytes(w.out)
    # One page of a send: header, the passes of the one copy, the page tail.
    plate = params(send.get("plate"))
    if w.dialect == "qxf2":
        w.cmd(":" + native_line(send, plate))
    elif w.dialect == "gcode":
        w.cmd(w.gcode_header(send.get("spindle_speed", 20000), job.get("grouped", {})))
    else:
        w.put(bytes([22, 1 if send.get("auto_z", False) else 0]))
        w.put(bytes([20]) + le32(plate["SPEED"]) + le32(plate["DOWNSPEED"]) + le32(plate["HEIGHT"])
              + le32(plate["DEPTH"]) + le32(plate["DELAY"] * 10) + bytes([21, 1]))
    w.output_by_tool_and_depth(objects, first, last, defaults, count)
    if w.dialect == "qxf2":
        w.cmd("R%d,%d," % (-w.pos[0], -w.pos[1]))
        w.cmd("\x03D1,1,0,P%d,%d,%d,%d,%d" % (plate["HEIGHT"], plate["DEPTH"], plate["DOWNSPEED"],
                                                plate["DELAY"] * 10, plate["SPEED"])
              + ",B0,300,50,1500,0,800,100,O1,F0,0,X0,1,0,0,0,0,0,S%d,%d,;;;;;;;;;;;;;" % (
                  send["plate_width"], send["plate_height"]))
    elif w.dialect == "gcode":
        w.block(" M05 M09 M30\r\n")
        if w.power:
            w.block(" S 0\r\n")
    else:
        w.put(bytes([3]) + le32(-w.pos[0]) + le32(-w.pos[1]))
    return bytes(w.out)


def jobs(folder):
    for name in sorted(os.listdir(folder)):
        if name.endswith(".json"):
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                job = json.load(f)
            yield path, path[:-len(".json")] + EXTENSIONS[job["dialect"]], job


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def show(data, at):
    return repr(data[max(0, at - 40):at + 40])


def main(argv):
    if len(argv) < 3 or argv[1] not in ("write", "check"):
        print(__doc__)
        return 2
    folder = argv[2]
    ini = os.path.join(folder, "ENGLISH.INI")
    if not os.path.exists(ini):  # the whole-send jobs share their parent's file
        ini = os.path.join(folder, os.pardir, "ENGLISH.INI")
    texts = read_language_file(ini)
    failures = 0
    compared = 0
    for path, expected_path, job in jobs(folder):
        expected = generate(job, texts)
        if argv[1] == "write":
            with open(expected_path, "wb") as f:
                f.write(expected)
            print("wrote", expected_path, len(expected), "bytes")
            continue
        with open(expected_path, "rb") as f:
            stored = f.read()
        if stored != expected:
            failures += 1
            print("STALE: %s is not what the generator writes now (run: write)" % expected_path)
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "out")
            run = subprocess.run([argv[3], path, out], capture_output=True, text=True)
            if run.returncode != 0:
                failures += 1
                print("FAILED: writer on %s: exit %d %s" % (path, run.returncode, run.stderr.strip()))
                continue
            with open(out, "rb") as f:
                actual = f.read()
        compared += 1
        if actual != expected:
            failures += 1
            at = first_difference(actual, expected)
            print("DIFFERS: %s at byte %d (%d against %d bytes)\n  program:  %s\n  expected: %s" % (
                os.path.basename(path), at, len(actual), len(expected), show(actual, at), show(expected, at)))
        else:
            print("same: %s (%d bytes)" % (os.path.basename(path), len(actual)))
    if argv[1] == "check":
        print("%d jobs compared, %d differences" % (compared, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
