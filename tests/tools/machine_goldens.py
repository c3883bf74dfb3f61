#!/usr/bin/env python3
"""Expected machine files (QXF, HPGL) for small jobs, written independently
of the program's C++ writer from the command tables of the machine dialects.

Each job is a JSON file (explicit point lists, no fonts) in a folder that also
holds the pinned language file ENGLISH.INI (or whose parent does). The
expected bytes go beside the job: <job>.qxf or <job>.plt. A job with a "send"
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

    # ---- the passes over the objects of a page ----
    def output_passes(self, objects, first, last, defaults):
        mode_of_pass = {1: NORMAL, 2: CUTOUT, 3: FRAME}
        previous = 0
        for p in range(first, last + 1):
            for j, obj in enumerate(objects):
                if obj["mode"] == CUTOUT and previous != CUTOUT:
                    previous = self.switch_pass(CUTOUT, previous)
                if obj["mode"] != 0 and obj["mode"] == mode_of_pass[p]:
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


def jobs(folder):
    for name in sorted(os.listdir(folder)):
        if name.endswith(".json"):
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                job = json.load(f)
            ext = ".qxf" if job["dialect"] == "qxf" else ".plt"
            yield path, path[:-len(".json")] + ext, job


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
