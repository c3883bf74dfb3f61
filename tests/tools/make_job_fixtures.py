#!/usr/bin/env python3
"""Writes the job-file fixtures of the tests: one small job per version tag
(with the blocks after the objects that a file of that version may carry)
and a set of damaged or unusual files, each with a JSON file beside it that
holds the values written.

The files are built from the format's own tables (field order, widths,
version gates, "absent" values), independently of the program's writer, so
that the reader is checked against the format and not against itself.

Usage: make_job_fixtures.py [output folder]   (default: tests/data/jobfiles)
"""

import json
import math
import os
import struct
import sys

TAGS = [
    "V1.0/GD115", "V1.0/GD124", "V1.0/GD126", "V1.0/GD128", "V1.0/GD137",
    "V1.0/GD166", "V1.0/GD171", "V1.5/BUILD181", "V1.5/BUILD194", "V1.5/BUILD195",
    "SE/BUILD224", "SE/BUILD238", "SE/BUILD242", "SE/BUILD254", "V2.0/BUILD257",
    "BM2.0/BUILD260", "BM2.0/BUILD279", "BM2.0/BUILD281", "LUDEX/BM2.0/BUILD290",
    "LUDEX/BM2.0/BUILD299", "LUDEX/BM2.0/BUILD300", "LUDEX/BM2.0/BUILD303",
    "LUDEX/BM2.0/BUILD308", "LUDEX/BM2.0/BUILD314", "LUDEX/BM2.0/BUILD319",
    "LUDEX/BM2.0/BUILD321", "LUDEX/BM2.0/BUILD323", "LUDEX/BM2.0/BUILD326",
    "LUDEX/BM2.0/BUILD327", "LUDEX/BM3.0/BUILD-400", "LUDEX/BM3.0/BUILD-401",
    "LUDEX/BM3.0/BUILD-402", "LUDEX/BM3.0/BUILD-403", "LUDEX/BM3.0/BUILD-404",
    "LUDEX/BM3.0/BUILD-405", "LUDEX/BM3.0/BUILD-406", "LUDEX/BM3.0/BUILD-407",
    "LUDEX/BM3.0/BUILD-408",
]


def pos(tag):
    """Position 1..38 of a tag in the list; gates compare positions."""
    return TAGS.index(tag) + 1


GD115, GD124, GD126, GD128, GD137 = (pos(t) for t in TAGS[0:5])
GD166, GD171 = pos("V1.0/GD166"), pos("V1.0/GD171")
B181, B194, B195 = pos("V1.5/BUILD181"), pos("V1.5/BUILD194"), pos("V1.5/BUILD195")
SE224, SE238, SE242, SE254 = (pos("SE/BUILD%d" % n) for n in (224, 238, 242, 254))
B257, BM260, BM279, BM281 = pos("V2.0/BUILD257"), pos("BM2.0/BUILD260"), pos("BM2.0/BUILD279"), pos("BM2.0/BUILD281")
B290, B299, B300, B303, B308, B314, B319, B321, B323, B326, B327 = (
    pos("LUDEX/BM2.0/BUILD%d" % n) for n in (290, 299, 300, 303, 308, 314, 319, 321, 323, 326, 327))
B400, B401, B402, B403, B404, B405, B406, B407, B408 = (
    pos("LUDEX/BM3.0/BUILD-%d" % n) for n in range(400, 409))

# Types of the 51 values of the extension block.
EXT_TYPES = ("i32 i32 i32 i16 i32 i16 i32 i16 i32 i16 i16 i32 i16 i32 i32 i16 wide i32 i32 wide "
             "i16 i32 wide i32 i16 i32 i32 wide i16 wide i16 i16 i16 i32 wide i32 i16 i16 b8 i32 "
             "i32 wide i16 i16 i32 wide i32 i16 i16 i16 b4").split()
assert len(EXT_TYPES) == 51


# ---- encodings ----

def real6(value):
    """The 6-byte real: exponent byte (bias 129), 39-bit fraction with an
    implied leading 1 (least significant byte first), sign in the top bit."""
    if value == 0:
        return bytes(6)
    sign = 0x80 if value < 0 else 0
    m, e = math.frexp(abs(value))          # abs(value) = m * 2**e, 0.5 <= m < 1
    fraction = (m * 2 - 1) * (1 << 39)
    assert fraction == int(fraction), "fixture reals must be exact: %r" % value
    f = int(fraction)
    exponent = e - 1 + 129
    assert 1 <= exponent <= 255
    b = f.to_bytes(5, "little")
    return bytes([exponent]) + b[:4] + bytes([b[4] | sign])


class Writer:
    def __init__(self):
        self.b = bytearray()

    def u8(self, v): self.b += struct.pack("<B", v & 0xFF)
    def i16(self, v): self.b += struct.pack("<h", v)
    def u16(self, v): self.b += struct.pack("<H", v)
    def i32(self, v): self.b += struct.pack("<i", v)
    def u32(self, v): self.b += struct.pack("<I", v)
    def raw(self, data): self.b += data
    def real(self, v): self.b += real6(v)

    def short(self, text, capacity=255):
        data = text.encode("cp1252")
        assert len(data) <= capacity
        self.b += bytes([len(data)]) + data + bytes(capacity - len(data))

    def wide(self, text):
        units = text.encode("utf-16-le")
        self.i32(len(units) // 2)
        self.b += units

    def strlist(self, lines):
        self.u16(len(lines))
        for line in lines:
            self.short(line)

    def colour_image(self, pixels):
        for row in pixels:
            for c in row:
                self.i32(c)


def image(w, h, seed):
    return [[((x * 37 + y * 101 + seed * 7919) * 2654435761) & 0xFFFFFF for x in range(w)] for y in range(h)]


def preview(n, seed):
    """Mostly white, as a plate's preview is, with a few distinct pixels that
    show the orientation of rows and columns."""
    rows = [[0xFFFFFF] * n for _ in range(n)]
    for y in range(4):
        for x in range(6):
            rows[y][x] = (seed << 16) | (y << 8) | x
    rows[n - 1][n - 1] = 0x000080 | seed << 8
    return rows


# ---- objects ----

def make_objects(v):
    """The plate and a few objects of every kind the record treats apart,
    with values that differ per version. Returns (record values, expected)."""
    base = v * 1000
    objs = []

    def common(kind, n):
        o = {
            "Marked": n % 2, "Kind": kind,
            "XL": base + 10 * n + 1, "XR": base + 10 * n + 2, "YL": -(base + 10 * n + 3), "YR": base + 10 * n + 4,
            "Height": 5000 + n, "Width": 7000 + n,
            "FontName": "Arial", "FontStyle": n % 4, "Size": 250 + n,
            "Lines": [], "Quantities": [], "Points": [],
            "Bitmap": None, "Bitmap2": None,
            "FillColor": 0x00102030 + n, "ImageMode": n % 3, "Rotation": 900 + n, "NumLines": n,
            "LineSpacing": 1.25, "SpareByte": 7, "Slant": -50 + n, "GroupIndex": n + 1, "Group": 0,
            "SpareInt1": base + 11, "SpareInt2": -(base + 12), "Tool": 2, "EngraveBorder": n % 2,
            "BorderKind": 1, "TextOption": 3, "GroupOption": 1, "AnchorPos": 5, "TrueType": 1,
            "UXL": 100 + n, "UXR": 200 + n, "UYL": 300 + n, "UYR": 400 + n, "EngraveMode": 1,
            "TextFlags": 0x00A55A | (0x5A0000 if v >= GD128 else 0),
            "MirrorFlags": n % 4, "AnchorX": base + 20 + n, "AnchorY": base + 30 + n,
            "NeedsRefresh": 1 if v == B408 else 0,
            "ScaleX": 1.5, "ScaleY": 0.75,
            "EngraveParams": {"TOOLWIDTH": 20 + n, "SPEED": 1000, "DOWNSPEED": 300, "HEIGHT": 200, "DEPTH": 15,
                              "DELAY": 5, "MatrixFlag": n % 2, "START": -3, "BNUMGRAV": 2, "BTHICKNESS": 300,
                              "BHEIGHT": 150, "BGDEPTH": 40, "BDOWNSPEED": 100, "BDELAY": 7, "BSPEED": 900},
            "ToolpathCorrection": 1, "MillDirection": 1,
            "Radius": 1500 + n, "CenterX": base + 40, "CenterY": base + 50, "ArcStart": 100, "ArcEnd": 1700,
            "ArcMode": 2, "CharSpacing": 1.125, "SpareReal": 2.5, "PauseMode": 1, "CleaningDepth": 33,
            "MultiPass": 1, "CleaningPass": 1, "IdealWidth": 0.875, "LayoutLine": 3, "LayoutField": 4,
            "Links": [],
            "LineColor": 0x00ABCDEF, "SpareByte2": 9, "SpareInt3": 31, "SpareInt4": 32, "SpareInt5": 33,
            "SpareInt6": 34, "FontType": 0, "DrawnFlag": 0, "Name": "Objekt %d" % n,
            "Extension": [], "Font": {"Name": "Times New Roman", "Height": -13, "Style": 5},
            "BarColor": 0x000000FF, "BarBackColor": 0x00FFFFFF, "SpareWord1": -2,
            "BarcodeData": "Daten %d ✓" % n,
            "UseLineColor": 1, "UseFillColor": 1, "VariableGraphic": 1, "ColumnOption1": 0,
            "SpareWord2": 12, "SpareText": "Spare ☺ %d" % n, "SpareInt7": 77, "SpareWord3": -7,
            "BarcodeInputMode": 100, "SeparatorText": ";", "SeparatorKind": 2, "DividerText": " / ",
            "Symbology": 3, "ShowBarcodeText": 1, "ModuleSize": 40, "ModuleSize2": 60,
            "FillColorCopy": 0x00010203, "LineColorCopy": 0x00040506, "BarcodeByte": 8,
            "BarcodeFontName": "Courier New", "BarcodeValue1": 120, "ModuleChoice": 2, "SymbolVersion": 5,
            "BarcodeValue2": 900, "BarHeight": 0,
            "PDFData": {"PDFFileName": "", "PDFFlag1": 0, "Embedded": 0, "PDFValue1": 0.0, "PDFValue2": 0.0,
                        "PDFScale1": 1000.0, "PDFScale2": 1000.0, "PageMode": 1, "PDFWord2": 1,
                        "PageNumber": 1, "EmbeddedBytes": "", "PDFRotation": 1, "PDFWord4": 0,
                        "PositionStored": (-1, 0), "PartPosition": "", "CaptionSide": 1,
                        "LockStored": 0, "LockedPlaceholder": 0, "PDFFlag2": 0, "PDFFlag3": 0},
            "ColumnOption2": 0,
        }
        ext = []
        for i, t in enumerate(EXT_TYPES, start=1):
            if t == "i32":
                ext.append(base + i * 3 - 70000)
            elif t == "i16":
                ext.append((i * 97) % 30000 - 15000)
            elif t == "wide":
                ext.append("Wert %d" % i if i % 2 else "")
            elif t == "b8":
                ext.append(bytes(range(i, i + 8)).hex())
            else:  # reserved, written as 0 by the program; others may hold anything
                ext.append("00000000" if v == B408 else "aabbccdd")
        o["Extension"] = ext
        return o

    plate = common(5, 0)
    plate["Width"], plate["Height"] = 30000, 12000
    plate["Name"] = "Platte"
    objs.append(plate)

    poly = common(3, 1)
    poly["Points"] = [(0, 0, 1), (1000, -500, 2), (2000, 700, 0)]
    poly["Quantities"] = [3, -2]
    poly["Lines"] = ["Linie", "zwei"]
    poly["Links"] = [(4, 2, 1), (9, 1, 0)]
    objs.append(poly)

    header = common(2, 2)
    header["TextFlags"] = 0x000002 | (header["TextFlags"] & ~1)  # fixed text
    header["Group"] = 4
    lines = ["Erste @#FN1#@", "Zeile ä €"]
    if v != B408:
        lines.insert(1, "weg @#X")  # a variable field after the first line
    header["Lines"] = lines
    objs.append(header)

    char = common(6, 3)
    char["TrueType"] = 0
    char["FontName"] = "Norm West 1L (1451-3).QV2"
    char["Lines"] = ["A"]
    objs.append(char)

    pic = common(8, 4)
    pic["Bitmap"] = (3, 2, image(3, 2, v))
    if v <= B300:
        pic["Bitmap2"] = (2, 1, image(2, 1, v + 1))
    objs.append(pic)

    drill = common(11, 5)
    drill["Points"] = [(5, 6, 1)]
    objs.append(drill)

    if v >= BM281:
        bar = common(2, 6)
        bar["FontType"] = 2
        bar["Symbology"] = 8
        bar["BarHeight"] = 1234
        bar["TextFlags"] = 0x000004
        objs.append(bar)

        pdf = common(2, 7)
        pdf["FontType"] = 10
        pdf["TextFlags"] = 0
        if v != B408:
            pdf["Lines"] = ["Seite 1", "Seite 2"]
        pdf["PDFData"].update({
            "PDFFileName": "C:\\Teile\\Blech 12.pdf", "PDFFlag1": 1, "Embedded": 1, "PDFValue1": 12.5,
            "PDFValue2": -3.25, "PDFScale1": 500.0, "PDFScale2": 250.0, "PageMode": 2, "PDFWord2": 3,
            "PageNumber": 4, "EmbeddedBytes": b"%PDF-1.4 tiny".hex(), "PDFRotation": 3, "PDFWord4": 6,
            "PositionStored": (10012, 3), "PartPosition": "12#03", "CaptionSide": 2,
            "LockStored": 257, "LockedPlaceholder": 1, "PDFFlag2": 1, "PDFFlag3": 1})
        objs.append(pdf)

        locked = common(7, 8)
        # 256 alone is no lock; the program writes 0 for it, so the current
        # version's fixture, which must rewrite to its own bytes, holds 0.
        locked["PDFData"].update({"PositionStored": (9999, 0), "PartPosition": "9999",
                                  "LockStored": 0 if v == B408 else 256, "LockedPlaceholder": 0})
        objs.append(locked)

        # Named fixed texts carry their field values in the Auto-Job block;
        # "-" and an empty name are not written there.
        header["FieldKind"], header["Placeholder"] = 1, "Wert ✓ €"
        for n, name in ((9, "-"), (10, "")):
            fixed = common(2, n)
            fixed["TextFlags"] = 0x000002
            fixed["Name"] = name
            fixed["FieldKind"], fixed["Placeholder"] = 2, "nie geschrieben"
            objs.append(fixed)
    return objs


MACHINE = {"DefaultIndex": 1, "XOrigin": 150, "YOrigin": -250, "SXPos": 4000, "SYPos": 3000, "UseST": 1,
           "UseAutoZ": 1, "UseViceCorr": 1, "UseRotaryUnit": 0, "UseInsideRingMode": 1,
           "MachineBufferedMultiple": 1, "VertCondensing": 0, "RotaryRadius": 2500}


def write_record(w, o, v):
    w.u8(o["Marked"]); w.u8(o["Kind"])
    for k in ("XL", "XR", "YL", "YR", "Height", "Width"):
        w.i32(o[k])
    w.short(o["FontName"]); w.u8(o["FontStyle"]); w.i32(o["Size"])
    w.i16(len(o["Lines"]))
    for line in o["Lines"]:
        if v <= SE224:
            w.short(line)
        else:
            w.wide(line)
    w.i16(len(o["Quantities"]))
    for q in o["Quantities"]:
        w.i16(q)
    if o["Kind"] in (3, 11):
        w.i16(len(o["Points"]))
        for x, y, f in o["Points"]:
            w.i32(x); w.i32(y); w.u8(f)
    # picture block
    bmp = o["Bitmap"] or (0, 0, [])
    if v <= B300:
        w.i16(bmp[0]); w.i16(bmp[1])
        for row in bmp[2]:
            for c in row:
                if v >= GD137:
                    w.u8(0 if c == 0 else 1)
                else:
                    w.i32(c)
        bmp2 = o["Bitmap2"] or (0, 0, [])
        w.i16(bmp2[0]); w.i16(bmp2[1])
        w.colour_image(bmp2[2])
    elif v <= B401:
        w.i16(bmp[0]); w.i16(bmp[1]); w.colour_image(bmp[2])
    else:
        w.i16(bmp[0]); w.i16(bmp[1]); w.u8(0)
        if bmp[0] > 0 and bmp[1] > 0:
            w.colour_image(bmp[2])
    w.i32(o["FillColor"]); w.u8(o["ImageMode"]); w.i32(o["Rotation"]); w.i32(o["NumLines"])
    w.real(o["LineSpacing"]); w.u8(o["SpareByte"]); w.i32(o["Slant"]); w.i32(o["GroupIndex"])
    w.i32(o["Group"]); w.i32(o["SpareInt1"]); w.i32(o["SpareInt2"])
    for k in ("Tool", "EngraveBorder", "BorderKind", "TextOption", "GroupOption", "AnchorPos", "TrueType"):
        w.u8(o[k])
    for k in ("UXL", "UXR", "UYL", "UYR"):
        w.i32(o[k])
    w.u8(o["EngraveMode"])
    flags = o["TextFlags"]
    w.u8(flags & 0xFF); w.u8((flags >> 8) & 0xFF)
    if v >= GD128:
        w.u8((flags >> 16) & 0xFF)
    w.u8(o["MirrorFlags"]); w.i32(o["AnchorX"]); w.i32(o["AnchorY"]); w.u8(o["NeedsRefresh"])
    w.real(o["ScaleX"]); w.real(o["ScaleY"])
    p = o["EngraveParams"]
    for k in ("TOOLWIDTH", "SPEED", "DOWNSPEED", "HEIGHT", "DEPTH", "DELAY"):
        w.i32(p[k])
    w.u8(p["MatrixFlag"]); w.i16(p["START"])
    for k in ("BNUMGRAV", "BTHICKNESS", "BHEIGHT", "BGDEPTH", "BDOWNSPEED", "BDELAY", "BSPEED"):
        w.i32(p[k])
    if v >= BM260:
        w.u8(o["ToolpathCorrection"]); w.u8(o["MillDirection"])
    for k in ("Radius", "CenterX", "CenterY", "ArcStart", "ArcEnd"):
        w.i32(o[k])
    if v >= B257:
        w.u8(o["ArcMode"])
    if v >= GD124:
        w.real(o["CharSpacing"]); w.real(o["SpareReal"])
    else:
        w.raw(struct.pack("<ff", 9.0, 9.0))  # the oldest form; the reader passes it over
    if v >= GD128:
        w.u8(o["PauseMode"]); w.i32(o["CleaningDepth"]); w.u8(o["MultiPass"]); w.u8(o["CleaningPass"])
    if v >= GD166:
        w.real(o["IdealWidth"])
    if v >= GD171:
        w.i32(o["LayoutLine"]); w.i32(o["LayoutField"])
    w.i16(len(o["Links"]))
    for g, i, opt in o["Links"]:
        w.i32(g); w.i32(i); w.u8(opt)
    if v >= BM279:
        w.i32(o["LineColor"]); w.u8(o["SpareByte2"])
    if v >= BM281:
        for k in ("SpareInt3", "SpareInt4", "SpareInt5", "SpareInt6", "FontType"):
            w.i32(o[k])
        w.u8(o["DrawnFlag"]); w.short(o["Name"])
    if v >= B290:
        for t, value in zip(EXT_TYPES, o["Extension"]):
            if t == "i32":
                w.i32(value)
            elif t == "i16":
                w.i16(value)
            elif t == "wide":
                w.wide(value)
            else:
                w.raw(bytes.fromhex(value))
        f = o["Font"]
        w.short(f["Name"]); w.i32(f["Height"]); w.u8(f["Style"])
        w.i32(o["BarColor"]); w.i32(o["BarBackColor"]); w.i16(o["SpareWord1"]); w.wide(o["BarcodeData"])
    if v >= B299:
        w.u8(o["UseLineColor"]); w.u8(o["UseFillColor"])
    if v >= B308:
        w.u8(o["VariableGraphic"])
    if v >= B321:
        w.u8(o["ColumnOption1"])
    if v >= B326:
        m = MACHINE
        for k in ("DefaultIndex", "XOrigin", "YOrigin", "SXPos", "SYPos"):
            w.i32(m[k])
        for k in ("UseST", "UseAutoZ", "UseViceCorr", "UseRotaryUnit", "UseInsideRingMode",
                  "MachineBufferedMultiple", "VertCondensing"):
            w.u8(m[k])
        w.i32(m["RotaryRadius"])
    if v >= B402:
        w.i16(o["SpareWord2"]); w.wide(o["SpareText"]); w.i32(o["SpareInt7"]); w.i16(o["SpareWord3"])
        w.i32(o["BarcodeInputMode"])
    if v >= B403:
        w.short(o["SeparatorText"]); w.u8(o["SeparatorKind"]); w.short(o["DividerText"])
    if v >= B404:
        w.u8(o["Symbology"]); w.u8(o["ShowBarcodeText"]); w.i16(o["ModuleSize"]); w.i16(o["ModuleSize2"])
        w.i32(o["FillColorCopy"]); w.i32(o["LineColorCopy"]); w.u8(o["BarcodeByte"])
        w.short(o["BarcodeFontName"]); w.i32(o["BarcodeValue1"]); w.i32(o["ModuleChoice"])
        w.i32(o["SymbolVersion"])
        w.i32(o["BarHeight"] if o["Symbology"] == 8 else o["BarcodeValue2"])
    d = o["PDFData"]
    if v >= B406:
        w.short(d["PDFFileName"]); w.u8(d["PDFFlag1"]); w.u8(d["Embedded"])
        for k in ("PDFValue1", "PDFValue2", "PDFScale1", "PDFScale2"):
            w.real(d[k])
        for k in ("PageMode", "PDFWord2", "PageNumber"):
            w.i16(d[k])
        embedded = bytes.fromhex(d["EmbeddedBytes"])
        w.i32(len(embedded)); w.raw(embedded); w.u8(d["PDFRotation"])
    if v >= B407:
        w.i16(d["PDFWord4"]); w.i32(d["PositionStored"][0]); w.i32(d["PositionStored"][1]); w.i32(0)
        w.i32(d["CaptionSide"]); w.i32(0); w.i32(d["LockStored"]); w.u8(d["PDFFlag2"]); w.u8(d["PDFFlag3"])
        w.u8(o["ColumnOption2"])


# Object fields and the first version that carries them; None: every version.
# "unchanged": an older file leaves the object's value; otherwise the value given.
ABSENT = [
    ("ToolpathCorrection", BM260, 0), ("MillDirection", BM260, 0), ("ArcMode", B257, "unchanged"),
    ("CharSpacing", GD124, 1.0), ("SpareReal", GD124, 1.0), ("PauseMode", GD128, 0),
    ("CleaningDepth", GD128, 0), ("MultiPass", GD128, 0), ("CleaningPass", GD128, 0),
    ("IdealWidth", GD166, 1.0), ("LayoutLine", GD171, 0), ("LayoutField", GD171, 0),
    ("LineColor", BM279, "unchanged"), ("SpareByte2", BM279, "unchanged"),
] + [(k, BM281, "unchanged") for k in ("SpareInt3", "SpareInt4", "SpareInt5", "SpareInt6", "FontType",
                                        "DrawnFlag", "Name")] \
  + [(k, B290, "unchanged") for k in ("Extension", "Font", "BarColor", "BarBackColor", "SpareWord1",
                                       "BarcodeData")] \
  + [("UseLineColor", B299, "unchanged"), ("UseFillColor", B299, "unchanged"),
     ("VariableGraphic", B308, "unchanged"), ("ColumnOption1", B321, "unchanged")] \
  + [(k, B402, "unchanged") for k in ("SpareWord2", "SpareText", "SpareInt7", "SpareWord3", "BarcodeInputMode")] \
  + [(k, B403, "unchanged") for k in ("SeparatorText", "SeparatorKind", "DividerText")] \
  + [(k, B404, "unchanged") for k in ("Symbology", "ShowBarcodeText", "ModuleSize", "ModuleSize2", "FillColorCopy",
                                       "LineColorCopy", "BarcodeByte", "BarcodeFontName", "BarcodeValue1",
                                       "ModuleChoice", "SymbolVersion", "BarcodeValue2", "BarHeight")] \
  + [("ColumnOption2", B407, "unchanged")]

PDF_FIRST = {"PDFFileName": B406, "PDFFlag1": B406, "Embedded": B406, "PDFValue1": B406, "PDFValue2": B406,
             "PDFScale1": B406, "PDFScale2": B406, "PageMode": B406, "PDFWord2": B406, "PageNumber": B406,
             "EmbeddedBytes": B406, "PDFRotation": B406, "PDFWord4": B407, "PartPosition": B407,
             "CaptionSide": B407, "LockedPlaceholder": B407, "PDFFlag2": B407, "PDFFlag3": B407}


def expected_object(o, v):
    """What the reader gives for a record written by write_record."""
    e = {k: val for k, val in o.items()
         if k not in ("PDFData", "Bitmap", "Bitmap2", "Points", "Links", "FieldKind", "Placeholder")}
    e["Points"] = [list(p) for p in o["Points"]] if o["Kind"] in (3, 11) else []
    e["Links"] = [list(link) for link in o["Links"]]
    e["NeedsRefresh"] = 1
    lines = o["Lines"]
    if v >= SE238:  # wide lines: a variable field after the first line is dropped
        lines = [line for i, line in enumerate(lines) if i == 0 or "@#" not in line]
    if v >= BM281 and o["FontType"] == 10:
        lines = []
    e["Lines"] = lines
    unchanged = []
    if v <= GD126:
        e["TextFlags"] = o["TextFlags"] & 0x7FFF  # elements 15 to 23 empty
    for name, first, absent in ABSENT:
        if v < first:
            if absent == "unchanged":
                unchanged.append(name)
                e.pop(name, None)
            else:
                e[name] = absent
    if v >= B404:
        # field 106 holds one of the two by the symbology
        if o["Symbology"] == 8:
            unchanged.append("BarcodeValue2")
            e.pop("BarcodeValue2")
        else:
            unchanged.append("BarHeight")
            e.pop("BarHeight")
    if v >= B290:
        ext = list(o["Extension"])
        ext[50] = "00000000"  # reserved: ignored on reading
        e["Extension"] = ext
    pdf = {}
    for k, first in PDF_FIRST.items():
        if v >= first:
            pdf[k] = o["PDFData"][k]
        else:
            unchanged.append("PDFData." + k)
    e["PDFData"] = pdf
    for key in ("Bitmap", "Bitmap2"):
        b = o[key]
        if key == "Bitmap2" and v > B300:
            unchanged.append("Bitmap2")
            continue
        if b is None:
            e[key] = {"w": 0, "h": 0, "pixels": []}
        else:
            pixels = [c for row in b[2] for c in row]
            if key == "Bitmap" and GD137 <= v <= B300:
                pixels = [0 if c == 0 else 0xFFFFFF for c in pixels]
            e[key] = {"w": b[0], "h": b[1], "pixels": pixels}
    e["unchanged"] = unchanged
    return e


# ---- header ----

def header_values(v, stored_name):
    h = {
        "SheetFields": [v * 10 + i for i in range(11)],
        "GridX": 500 + v, "GridY": 600 + v, "GridOn": 1,
        "NoFillMode": 1, "Resolution": 2, "RelativeCoordinates": 1, "StoredFileName": stored_name,
        "NewJobMark": 1, "ToolSimulation": 1, "ShowTextFrames": 0,
        "XOrigin": MACHINE["XOrigin"] if v >= B326 else 111, "YOrigin": MACHINE["YOrigin"] if v >= B326 else -222,
        "MaterialType": 3, "MaterialColor": -4,
        "SurfaceColor": 0x00112233, "SubstrateColor": 0x00445566, "BreachColor": 0x00778899,
        "NoEngraveColor": 0x00AABBCC, "ProgramColor": 0x000000FF, "MeasuringSystem": 3,
        "LayoutLineCount": 4, "LayoutColumnCount": 2, "LayoutFirstLine": 1, "LayoutLastLine": 9,
        "LayoutTextPercent": 62.5, "TextBlockOffset": -1.5, "TextBlockMultiplier": 3.0,
        "VariableTextFields": 1, "LayoutWizardUsed": 1,
        "LayoutValue1": 11, "LayoutValue2": -12, "LayoutValue3": 13, "LayoutValue4": 14, "LayoutMargin": 0.5,
        "CondensingMode": 2, "CondensingFactor": 0.8125, "Kerning": 0,
        "JobInfo": ["Kunde Müller", "01.02.2003", "Messing", "12,50 €", "", "Kommentar"],
        "MatrixTextMode": 1, "MatrixTextList1": ["A1", "A2"], "MatrixTextList2": ["B1"] if v == B408 else [],
        "ElOption": 5, "ElFactor": 9000, "PrintedCount": 321,
        "SheetValue1": 1, "SheetValue2": 2, "SheetWidth": 100000, "SheetHeight": 200000,
        "SheetCopiesX": 3, "SheetCopiesY": 4, "SheetValue3": 5, "SheetValue4": 6, "SheetPlacement": 2,
        "PasswordProtected": 1, "PasswordStored": "geheim|1", "Password": "geheim", "PasswordLevel": 1,
        "PrinterLayout": {"1": 101, "2": 102, "3": 103, "4": 104, "8": 108, "9": 109, "12": 112, "13": 113,
                          "14": 114, "15": 115, "16": 116, "17": 117, "18": 118, "19": 119, "33": 4,
                          "20": 0x0201, "6": 106, "7": 107, "5": 105, "34": 134, "35": -135},
        "MatrixTextList3": ["Drei"], "MatrixTextList4": ["Vier", "Fünf"],
        "BackgroundBitmap": (2, 3, image(2, 3, 99)), "BackgroundVisible": 1, "BackgroundAlpha": 128,
        "BackgroundFileName": "C:\\Bilder\\Hintergrund.bmp",
        "OutputMode": 4, "PrinterName": "Etikettendrucker", "ShowCommentHint": 1,
        "LayoutPlateWidth": 30000, "LayoutPlateHeight": 12000,
        "EngraveBorderColor": 0x0000FF00, "EngraveBorderTolerance": 250,
    }
    return h


PRINTER = {
    "names": ("Etikett 1", "winspool", "USB001"),
    "deviceName": "Etikett 1 Treiber", "specVersion": 0x0401, "driverVersion": 0x0203, "driverExtra": 6,
    "fields": 0x0001FF03, "shorts": [1, 9, 2970, 2100, 100, 2, 7, -4, 1, 2, 300, 3, 1],
    "formName": "A4 Etiketten", "logPixels": 96,
    "longs": [24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0], "driverData": "010203040506",
}


def write_printer_block(w):
    p = PRINTER
    for name in p["names"]:
        data = name.encode("cp1252")
        w.raw(data + bytes(251 - len(data)))
    dev = p["deviceName"].encode("cp1252")
    w.raw(dev + bytes(32 - len(dev)))
    w.u16(p["specVersion"]); w.u16(p["driverVersion"]); w.u16(156); w.u16(p["driverExtra"])
    w.u32(p["fields"])
    for s in p["shorts"]:
        w.i16(s)
    form = p["formName"].encode("cp1252")
    w.raw(form + bytes(32 - len(form)))
    w.u16(p["logPixels"])
    for value in p["longs"]:
        w.u32(value)
    w.raw(bytes.fromhex(p["driverData"]))


def text_table(v):
    """A 3 x 3 text list; the titles carry ":#" width ";". The older files
    hold a width that is no number, which reads as the default width; the
    current one holds only numbers, so that it rewrites to its own bytes."""
    return {"rows": 3, "columns": 3,
            "cells": [":#75;", "1", "2",
                      "Name::#120;", "Anna", "Bernd",
                      "Ort;Stadt:#%s;" % ("90" if v == B408 else "abc"), "Köln", "Ülm ✓"]}


def write_header(w, v, h, preview_size=70, tag_bytes=None, reserved=b""):
    w.raw(b"\x03QXF")
    if tag_bytes is None:
        w.short(TAGS[v - 1])
    else:
        w.raw(tag_bytes)
    if v >= B181:
        w.colour_image(preview(preview_size, v))
    for i in range(5):
        w.i32(h["SheetFields"][i])
    if v >= GD126:
        w.i32(h["SheetFields"][5]); w.i32(h["SheetFields"][6])
    for i in range(7, 11):
        w.i32(h["SheetFields"][i])
    w.i32(h["GridX"]); w.i32(h["GridY"]); w.u8(h["GridOn"])
    w.u8(h["NoFillMode"]); w.u8(h["Resolution"]); w.u8(h["RelativeCoordinates"])
    w.short(h["StoredFileName"])
    w.u8(h["NewJobMark"]); w.u8(h["ToolSimulation"]); w.u8(h["ShowTextFrames"])
    w.i32(h["XOrigin"]); w.i32(h["YOrigin"])
    if v >= B194:
        w.i16(h["MaterialType"]); w.i16(h["MaterialColor"])
    for k in ("SurfaceColor", "SubstrateColor", "BreachColor", "NoEngraveColor", "ProgramColor"):
        w.i32(h[k])
    w.u8(h["MeasuringSystem"])
    for k in ("LayoutLineCount", "LayoutColumnCount", "LayoutFirstLine", "LayoutLastLine"):
        w.i32(h[k])
    for k in ("LayoutTextPercent", "TextBlockOffset", "TextBlockMultiplier"):
        w.real(h[k])
    w.u8(h["VariableTextFields"]); w.u8(h["LayoutWizardUsed"])
    for k in ("LayoutValue1", "LayoutValue2", "LayoutValue3", "LayoutValue4"):
        w.i32(h[k])
    w.real(h["LayoutMargin"])
    if v >= GD124:
        w.u8(h["CondensingMode"]); w.real(h["CondensingFactor"])
    if v >= SE254:
        w.u8(h["Kerning"])
    w.strlist(h["JobInfo"])
    if v >= SE224:
        w.u8(h["MatrixTextMode"]); w.strlist(h["MatrixTextList1"]); w.strlist(h["MatrixTextList2"])
    if v >= SE242:
        w.i32(h["ElOption"]); w.i32(h["ElFactor"])
    if v >= B290:
        w.i32(h["PrintedCount"])
    if v >= B300:
        for k in ("SheetValue1", "SheetValue2", "SheetWidth", "SheetHeight", "SheetCopiesX", "SheetCopiesY",
                  "SheetValue3"):
            w.i32(h[k])
        w.u8(h["SheetValue4"]); w.u8(h["SheetPlacement"])
        write_printer_block(w)
    if v >= B303:
        t = text_table(v)
        w.i32(t["rows"]); w.i32(t["columns"])
        for cell in t["cells"]:
            w.wide(cell)
    if v >= B308:
        w.u8(h["PasswordProtected"]); w.short(h["PasswordStored"])
    if v >= B314:
        pl = h["PrinterLayout"]
        for m in ("1", "2", "3", "4", "8", "9", "12", "13", "14", "15", "16", "17", "18", "19"):
            w.i32(pl[m])
        w.u8(pl["33"]); w.u8(pl["20"] & 0xFF); w.u8(pl["20"] >> 8)
        for m in ("6", "7", "5"):
            w.i32(pl[m])
        w.strlist(h["MatrixTextList3"]); w.strlist(h["MatrixTextList4"])
    if v >= B319:
        bw, bh, px = h["BackgroundBitmap"]
        w.u16(bw); w.u16(bh); w.colour_image(px)
        w.u8(h["BackgroundVisible"]); w.i32(h["BackgroundAlpha"]); w.short(h["BackgroundFileName"])
    if v >= B323:
        w.i32(h["PrinterLayout"]["34"]); w.i32(h["PrinterLayout"]["35"])
    if v >= B326:
        w.u8(h["OutputMode"]); w.short(h["PrinterName"]); w.u8(h["ShowCommentHint"])
    if v >= B327:
        w.i32(h["LayoutPlateWidth"]); w.i32(h["LayoutPlateHeight"])
    if v >= B401:
        w.i32(h["EngraveBorderColor"]); w.i32(h["EngraveBorderTolerance"])
    if v >= B405:
        w.u16(len(reserved)); w.raw(reserved)


# Header fields with an "absent" value: (field, first version, value); a
# value of "unchanged" leaves the job's own.
HEADER_ABSENT = [
    ("MaterialType", B194, 0), ("MaterialColor", B194, 0), ("CondensingMode", GD124, 0),
    ("CondensingFactor", GD124, 1.0), ("Kerning", SE254, "option"), ("MatrixTextMode", SE224, "unchanged"),
    ("MatrixTextList1", SE224, "unchanged"), ("MatrixTextList2", SE224, "unchanged"),
    ("ElOption", SE242, 0), ("ElFactor", SE242, 10000), ("PrintedCount", B290, "unchanged"),
] + [(k, B300, "unchanged") for k in ("SheetValue1", "SheetValue2", "SheetWidth", "SheetHeight", "SheetCopiesX",
                                      "SheetCopiesY", "SheetValue3", "SheetValue4", "SheetPlacement")] \
  + [("PasswordProtected", B308, 0), ("Password", B308, "unchanged"), ("PasswordLevel", B308, "unchanged"),
     ("PrinterLayout", B314, "unchanged"), ("MatrixTextList3", B314, "unchanged"),
     ("MatrixTextList4", B314, "unchanged")] \
  + [(k, B319, "unchanged") for k in ("BackgroundBitmap", "BackgroundVisible", "BackgroundAlpha",
                                      "BackgroundFileName")] \
  + [(k, B326, "unchanged") for k in ("OutputMode", "PrinterName", "ShowCommentHint")] \
  + [(k, B327, "unchanged") for k in ("LayoutPlateWidth", "LayoutPlateHeight")] \
  + [(k, B401, "unchanged") for k in ("EngraveBorderColor", "EngraveBorderTolerance")]


def expected_header(h, v):
    e = dict(h)
    del e["PasswordStored"]
    bw, bh, px = h["BackgroundBitmap"]
    e["BackgroundBitmap"] = {"w": bw, "h": bh, "pixels": [c for row in px for c in row]}
    e["MaterialPresent"] = v >= B194
    e["SheetColumnsRowsPresent"] = v >= GD126
    e["MatrixCopyCount"] = h["SheetFields"][4]
    unchanged = []
    if v >= GD126:
        e["MatrixColumns"], e["MatrixRows"] = h["SheetFields"][5], h["SheetFields"][6]
    else:
        e["SheetFields"] = h["SheetFields"][:5] + [1, 1] + h["SheetFields"][7:]
        unchanged += ["MatrixColumns", "MatrixRows"]
    if v >= SE224:
        for k in ("MatrixTextList1", "MatrixTextList2"):
            if not e[k]:
                e[k] = ["0"]  # a list left empty holds the single line "0"
    pl = {}
    for name, first, absent in HEADER_ABSENT:
        if v < first:
            if absent == "unchanged":
                unchanged.append(name)
                e.pop(name, None)
            else:
                e[name] = absent
    if v >= B314:
        members = ["1", "2", "3", "4", "8", "9", "12", "13", "14", "15", "16", "17", "18", "19", "33", "20",
                   "6", "7", "5"]
        if v >= B323:
            members += ["34", "35"]
        pl = {m: h["PrinterLayout"][m] for m in members}
        e["PrinterLayout"] = pl
    if v < B323 and v >= B314:
        unchanged += ["PrinterLayout.34", "PrinterLayout.35"]
    e["unchanged"] = unchanged
    return e


# ---- blocks after the objects ----

JOB_DATA_KEYS = ("Materialcode", "MaterialCodeName", "RessourceID", "ResourceName", "CustomerName",
                 "CustomerID", "ArticleNo", "ArticleVersionNo")
PART_LIST_HEADER = ("PartListName", "PartListDate", "PDFSetName", "PDFSetVersion", "PartListImportDate",
                    "PartListFileName")
PDF_PATH = "C:\\Teile\\Blech 12.pdf"


def blocks_of(v):
    """Which blocks a fixture of version v carries. Older files end earlier;
    a few leave block 2 out, so that the reader finds block 3 in its place."""
    if v <= GD171:
        return set()
    if v < B290:
        return {1}
    if v < B400:
        return {1, 2} if v % 2 else {1}
    if v == B400:
        return {1, 3}  # marker block 2 with its value bytes only
    if v in (B401, B402, B404):
        return {1, 2, 3, 4}  # 401 and 402 end inside block 4
    if v == B405:
        return {1, 3, 4, 5, 6, 7, 8, 9}  # written as this program writes every version
    return {1, 2, 3, 4, 5, 6, 7, 8, 9}


def marker_block2(v):
    if v == B400:
        return bytes((i * 3 + v) & 0xFF for i in range(71))
    return bytes((i * 7 + v) & 0xFF for i in range(71)) + bytes((i + 1) & 0xFF for i in range(90)) \
        if v != B408 else bytes((i * 7 + v) & 0xFF for i in range(71)) + bytes(90)


def counter_block(v):
    """(bytes, expected): builds 401 and 402 end inside the block."""
    if v == B401:
        return bytes([0]), {"StretchAlways": 0, "StartWith": 1, "RefreshStartWith": None}
    if v == B402:
        return bytes([1]) + struct.pack("<i", 17), {"StretchAlways": 1, "StartWith": 17, "RefreshStartWith": 0}
    start = 100 + v
    return bytes([0]) + struct.pack("<i", start) + bytes([1]), \
        {"StretchAlways": 0, "StartWith": start, "RefreshStartWith": 1}


def part_list(v):
    """Entries and list data of block 5."""
    entries = [
        {"Reserved": "r1", "FilePath": PDF_PATH, "Designation": "Blech ä", "PlacedCount": 1, "Quantity": 2,
         "PositionName": "12#3", "MaterialName": "Alu", "Version": "B", "SubNumber": 3},
        {"Reserved": "", "FilePath": "C:\\Teile\\Rohr.pdf", "Designation": "Rohr", "PlacedCount": 0,
         "Quantity": 4, "PositionName": "7", "MaterialName": "Stahl ß", "Version": "A", "SubNumber": 1},
        {"Reserved": "", "FilePath": "C:\\Teile\\Winkel.pdf", "Designation": "Winkel", "PlacedCount": 3,
         "Quantity": 3, "PositionName": "7#2", "MaterialName": "", "Version": "", "SubNumber": 2},
    ]
    if v == B407:
        # No entry of the PDF object's file: the object loses its position.
        entries = entries[1:]
    header = {"PartListName": "Stückliste", "PartListDate": "01.02.2024", "PDFSetName": "Schilder",
              "PDFSetVersion": "03", "PartListImportDate": "Platzhalter" if v != B408 else "02.02.2024 - 10:11",
              "PartListFileName": "C:\\Listen\\Satz.xlsx"}
    return entries, header


def job_data(v, stored_name):
    values = {"Materialcode": "M-%d" % v, "MaterialCodeName": "Messing gebürstet", "RessourceID": "LS",
              "ResourceName": "Laser", "CustomerName": "Müller GmbH", "CustomerID": "K-0815",
              "ArticleNo": "A-4711", "ArticleVersionNo": "03"}
    steps = ["1#Gravur#10#0#0#0#0", "2#Lasern#5#1#0#0#0"]
    lines = ["START#", "PA#" + stored_name] + [k + "#" + values[k] for k in JOB_DATA_KEYS] + ["JobWorksteps#"]
    lines += [step + "|" for step in steps]
    expect_steps = list(steps)
    if v != B408:
        lines += ["3#ohne Strich"]  # a step line without "|" adds an empty step
        expect_steps.append("")
    lines += ["EOFJobWorksteps#"]
    if v == B406:
        lines += ["Unbekannt#wird übergangen", "CustomerName#Später"]  # read on behind the steps
        values["CustomerName"] = "Später"
    if v != B407:
        lines += ["EOFJobDATA#"]
    if v == B406:
        lines += ["ArticleNo#nach dem Ende"]  # behind the end: not read
    expect = dict(values)
    expect["JobDataFileName"] = stored_name
    expect["JobWorksteps"] = expect_steps
    return "".join(line + "\r\n" for line in lines), expect


def named_fixed_texts(objs):
    return [o for o in objs[1:] if o["Kind"] == 2 and o["TextFlags"] & 2 and o["Name"] not in ("", "-")]


def write_auto_job(w, v, objs):
    """Block 2 and the values it gives each object after the plate."""
    w.short("#STARTAJDATA")
    given = {}
    if v == B408:
        # Exactly what the program writes: the named fixed texts, ANSI then wide.
        texts = named_fixed_texts(objs)
        for o in texts:
            w.short(o["Name"]); w.u8(o["FieldKind"])
            w.raw(bytes([len(o["Placeholder"])]) + o["Placeholder"].encode("cp1252", errors="replace")
                  + bytes(255 - len(o["Placeholder"])))
        for o in texts:
            w.short("#UNICODE#" + o["Name"]); w.u8(o["FieldKind"]); w.wide(o["Placeholder"])
        entries = [(o["Name"], o["FieldKind"], o["Placeholder"]) for o in texts]
    else:
        # An ANSI value replaced by a wide one, a name no object has, and a
        # second entry of one name that goes to the same (first) object.
        w.short("Objekt 2"); w.u8(3); w.short("alt")
        w.short("Niemand"); w.u8(1); w.short("nichts")
        w.short("#UNICODE#Objekt 2"); w.u8(1); w.wide("neu ✓")
        w.short("#UNICODE#Objekt 2"); w.u8(2); w.wide("zuletzt ☺")
        entries = [("Objekt 2", 3, "alt"), ("Niemand", 1, "nichts"), ("Objekt 2", 1, "neu ✓"),
                   ("Objekt 2", 2, "zuletzt ☺")]
    w.short("#EOFAJDATA"); w.u8(255); w.short("#EOFAJDATA")
    if v >= BM281:  # objects carry names from this version on
        for name, kind, value in entries:
            for i, o in enumerate(objs[1:], start=1):
                if o["Name"] == name:
                    given[i] = (kind, value)
                    break
    return given


def reconcile(entries, objs, expected_objects):
    """The part list's placed counts balanced and the PDF objects tied."""
    for e in entries:
        while e["PlacedCount"] > e["Quantity"]:
            room = [f for f in entries if f["FilePath"] == e["FilePath"] and f["PlacedCount"] < f["Quantity"]]
            if not room:
                break
            f = room[0]
            move = min(e["PlacedCount"] - e["Quantity"], f["Quantity"] - f["PlacedCount"])
            e["PlacedCount"] -= move
            f["PlacedCount"] += move
    tied = [0] * len(entries)

    def number(name):
        main, _, sub = name.partition("#")
        try:
            return int(main), int(sub or 0)
        except ValueError:
            return None

    for o, e in zip(objs[1:], expected_objects[1:]):
        if o["FontType"] != 10:
            continue
        position = o["PDFData"]["PartPosition"]
        own = [k for k, x in enumerate(entries) if number(x["PositionName"]) is not None
               and number(x["PositionName"]) == number(position)]
        if own:
            tied[own[0]] += 1
            continue
        e["PDFData"]["PartPosition"] = ""
        if "PDFData.PartPosition" in e["unchanged"]:
            e["unchanged"].remove("PDFData.PartPosition")
        for k, x in enumerate(entries):
            if x["FilePath"] == o["PDFData"]["PDFFileName"] and tied[k] < x["Quantity"]:
                e["PDFData"]["PartPosition"] = x["PositionName"]
                tied[k] += 1
                break


def write_trailing(w, v, objs, stored_name, expected_objects):
    """The blocks after the objects and what the reader must find in them."""
    blocks = blocks_of(v)
    t = {"printLayout": None, "autoJob": {}, "markerBlock2": "", "counter": None, "partList": None,
         "printerDriverSettings": None, "printMarks": None, "jobData": None}
    if 1 in blocks:
        w.u8(7); w.i32(0x00C0FFEE & 0xFFFFFF)
        t["printLayout"] = [7, 0x00C0FFEE & 0xFFFFFF]
    given = write_auto_job(w, v, objs) if 2 in blocks else {}
    t["autoJob"] = {str(i): [kind, value] for i, (kind, value) in given.items()}
    if 3 in blocks:
        m = marker_block2(v)
        w.raw(m)
        t["markerBlock2"] = m.hex()
    if 4 in blocks:
        data, expect = counter_block(v)
        w.raw(data)
        t["counter"] = expect
    if 5 in blocks:
        entries, header = part_list(v)
        w.u16(len(entries))
        full = v not in (B406, B407)
        for e in entries:
            w.short(e["Reserved"]); w.short(e["FilePath"]); w.short(e["Designation"])
            w.u16(e["PlacedCount"]); w.u16(e["Quantity"])
            if full:
                w.short(e["PositionName"]); w.short(e["MaterialName"]); w.short(e["Version"])
                for _ in range(3):
                    w.short("Platzhalter")
                w.i32(e["SubNumber"])
                for _ in range(4):
                    w.i32(999)
        for k in PART_LIST_HEADER:
            w.short(header[k])
        for _ in range(4):
            w.short("Platzhalter")
        for _ in range(7):
            w.i32(999)
        w.raw(bytes(6))
        if v in (B406, B407, B408):
            read = [dict(e) for e in entries]
            if not full:
                for e in read:
                    e["PositionName"], e["MaterialName"], e["Version"], e["SubNumber"] = "--", "", "", 0
            reconcile(read, objs, expected_objects)
            head = dict(header)
            for k in ("PartListImportDate", "PartListFileName"):
                if head[k] == "Platzhalter":
                    head[k] = "nicht bekannt"
            t["partList"] = {"entries": read, "header": head}
    if 6 in blocks:
        lines = ["[HKEY_CURRENT_USER\\Drucker]", "Papier=A4 ä", ""]
        w.short("PRINTERREG"); w.i32(len(lines))
        for line in lines:
            w.short(line)
        if v in (B406, B407, B408):
            t["printerDriverSettings"] = lines
    if 7 in blocks:
        allowance = {B406: 10001, B407: 250}.get(v, 10000)
        w.u8(1); w.i32(allowance)
        if v in (B406, B407, B408):
            t["printMarks"] = [1, 0 if allowance > 10000 else allowance]
    if 8 in blocks:
        w.raw(bytes(1301) if v == B408 else bytes((i % 251) + 1 for i in range(1301)))
    if 9 in blocks:
        text, expect = job_data(v, stored_name)
        data = text.encode("cp1252")
        w.short("JobDATA"); w.i32(len(data)); w.raw(data)
        if v in (B406, B407, B408):
            t["jobData"] = expect
    return t


def build_job(v, preview_size=70, stored_name=None, tag_bytes=None, objects=None, with_blocks=True):
    """A whole job file of version v and what a reader must find in it."""
    if stored_name is None:
        stored_name = "C:\\Auftraege\\Schild %d.qxf" % v
    h = header_values(v, stored_name)
    reserved = b"" if v == B408 else b"\x07\x08\x09"
    objs = objects if objects is not None else make_objects(v)
    w = Writer()
    write_header(w, v, h, preview_size, tag_bytes, reserved)
    default = make_objects(v)[0]
    default.update({"Kind": 1, "Name": "Vorgabe", "Width": 0, "Height": 0})
    write_record(w, default, v)
    marker = bytes(range(28)) if v != B408 else bytes([0]) + bytes(range(1, 28))
    if v >= B400:
        w.raw(marker)
    w.i32(len(objs))
    for o in objs:
        write_record(w, o, v)
    records_end = len(w.b)
    expected_objects = [expected_object(o, v) for o in objs]
    trailing = write_trailing(w, v, objs, stored_name, expected_objects) if with_blocks else \
        write_trailing(Writer(), GD115, objs, stored_name, expected_objects)
    expect = {
        "expect": "ok", "tag": TAGS[v - 1], "version": v, "previewSize": preview_size if v >= B181 else 0,
        "header": expected_header(h, v),
        "textTable": text_table(v) if v >= B303 else None,
        "printer": PRINTER if v >= B300 else None,
        "preview": [[x, y, preview(preview_size, v)[y][x]]
                    for x, y in ((0, 0), (5, 0), (0, 3), (6, 6), (preview_size - 1, preview_size - 1))]
                   if v >= B181 else [],
        "markerBlock1": marker.hex() if v >= B400 else "",
        "defaultObject": expected_object(default, v),
        "objects": expected_objects,
        "machine": dict(MACHINE) if v >= B326 else None,
        "hasBarcodes": v >= BM281,
        "trailing": trailing,
        "recordsEnd": records_end,
    }
    return bytes(w.b), expect


def file_name(v):
    return "v%02d_%s.qxf" % (v, TAGS[v - 1].replace("/", "_"))


def refused(data, reason):
    return data, {"expect": "refused", "reason": reason}


def odd_cases():
    cases = {}
    # A tag with length byte 0: the 21 characters behind it name the version.
    tag = b"\x00" + TAGS[B405 - 1].encode("ascii") + bytes(255 - 21)
    data, expect = build_job(B405, tag_bytes=tag)
    expect["tag"] = TAGS[B405 - 1]
    cases["odd_zero_length_tag.qxf"] = (data, expect)
    bad_tag = b"\x00" + b"LUDEX/BM3.0/BUILD-999" + bytes(255 - 21)
    cases["odd_zero_length_unknown_tag.qxf"] = refused(build_job(B405, tag_bytes=bad_tag)[0], "unknown tag")
    # An 86-pixel preview under a name that says so, and a 70-pixel one under
    # a name that suggests 86.
    cases["odd_preview_86.qxf"] = build_job(B408, preview_size=86, stored_name="C:\\Auftraege\\Schild.job")
    cases["odd_preview_70_other_extension.qxf"] = build_job(B408, stored_name="C:\\Auftraege\\Schild.alt")
    cases["odd_backup_name.qxf"] = build_job(B408, stored_name="C:\\Auftraege\\Schild.bak")
    # No stored name at all: the name suggests 86, the file holds 70.
    cases["odd_preview_70_no_name.qxf"] = build_job(B408, stored_name="")
    # Refused files.
    good, _ = build_job(SE254)
    cases["odd_wrong_magic.qxf"] = refused(b"\x03QXG" + good[4:], "wrong magic")
    cases["odd_magic_length.qxf"] = refused(b"\x04QXF" + good[4:], "wrong magic length byte")
    cases["odd_unknown_tag.qxf"] = refused(
        b"\x03QXF" + bytes([21]) + b"LUDEX/BM3.0/BUILD-409" + bytes(234) + good[260:], "unknown tag")
    cases["odd_too_short.qxf"] = refused(good[:100], "shorter than a tag")
    cases["odd_truncated_header.qxf"] = refused(good[:700], "ends inside the header")
    current, current_expect = build_job(B408)
    cases["odd_truncated_header_current.qxf"] = refused(current[:20500], "ends inside the header")
    records_end = current_expect["recordsEnd"]
    cases["odd_truncated_record.qxf"] = refused(current[:records_end - 40], "ends inside a record")
    # The blocks after the objects: data that end inside a block, a count
    # beyond the file, and the backup twin, which has no blocks at all.
    cases["odd_truncated_blocks.qxf"] = refused(current[:len(current) - 3000], "ends inside the part list")
    count_at = current.index(marker_block2(B408), records_end) + 161 + 6  # behind blocks 3 and 4
    assert struct.unpack("<H", current[count_at:count_at + 2])[0] == 3
    cases["odd_inflated_part_list.qxf"] = refused(current[:count_at] + struct.pack("<H", 60000)
                                                  + current[count_at + 2:], "part-list count beyond the file")
    cases["odd_backup_twin.qxf"] = build_job(B408, stored_name="C:\\Auftraege\\Schild.bak", with_blocks=False)
    # An object count that leaves out the plate or the records behind it,
    # and blocks cut where a reader that stops at the file's end would take
    # the rest as absent.
    objects_at = current.index(bytes(range(1, 28))) + 27  # behind marker block 1
    objects = struct.unpack("<i", current[objects_at:objects_at + 4])[0]
    assert objects == len(current_expect["objects"]) > 2
    for count, name in ((0, "zero"), (-1, "minus_one"), (-0x80000000, "most_negative"), (1, "one_with_records")):
        cases["odd_object_count_%s.qxf" % name] = refused(
            current[:objects_at] + struct.pack("<i", count) + current[objects_at + 4:],
            "object count %d with %d records" % (count, objects))
    auto_job = records_end + 5
    assert current[auto_job:auto_job + 13] == b"\x0c#STARTAJDATA"
    cases["odd_cut_after_auto_job_entry.qxf"] = refused(current[:auto_job + 256 + 256 + 1 + 256],
                                                        "ends behind the first Auto-Job entry")
    job_data = current.index(b"\x07JobDATA", records_end)
    cases["odd_cut_in_job_data_marker.qxf"] = refused(current[:job_data + 100], "ends inside the JobDATA marker")
    # Inflated counts and sizes.
    w = Writer()
    h = header_values(SE254, "C:\\a.qxf")
    write_header(w, SE254, h)
    data = bytes(w.b)
    job_info_at = data.index(b"\x06\x00\x0cKunde M")
    cases["odd_inflated_job_info.qxf"] = refused(
        data[:job_info_at] + b"\xff\xff" + data[job_info_at + 2:], "job-info count beyond the file")
    objs = make_objects(B408)
    objs[1]["Points"] = [(1, 2, 3)]
    data, _ = build_job(B408, objects=objs[:2])
    pts = data.index(struct.pack("<h", 1) + struct.pack("<iiB", 1, 2, 3))
    cases["odd_inflated_points.qxf"] = refused(data[:pts] + struct.pack("<h", 32767) + data[pts + 2:],
                                               "point count beyond the file")
    count_at = data.index(bytes(range(1, 28))) + 27
    cases["odd_inflated_object_count.qxf"] = refused(
        data[:count_at] + struct.pack("<i", 0x7FFFFFFF) + data[count_at + 4:], "object count beyond the file")
    objs = make_objects(B408)
    objs[4]["Bitmap"] = (3, 2, image(3, 2, 1))
    data, _ = build_job(B408, objects=[objs[0], objs[2], objs[4], objs[7]])
    pic = data.index(struct.pack("<hhB", 3, 2, 0))
    cases["odd_inflated_picture.qxf"] = refused(data[:pic] + struct.pack("<hh", 32767, 32767) + data[pic + 4:],
                                                "picture beyond the file")
    table = data.index(struct.pack("<ii", 3, 3) + struct.pack("<i", 5))
    cases["odd_inflated_text_table.qxf"] = refused(
        data[:table] + struct.pack("<ii", 100000, 100000) + data[table + 8:], "text table beyond the file")
    # rows x columns x 4 beyond 64 bits: the size check must not wrap around.
    cases["odd_wrapping_text_table.qxf"] = refused(
        data[:table] + struct.pack("<ii", 0x7FFFFFFF, 0x7FFFFFFF) + data[table + 8:],
        "text table whose cell count overflows")
    # Item 0 an outline (kind 9) or a character (kind 6) instead of the plate.
    for kind, name in ((9, "outline"), (6, "character")):
        objs = make_objects(B408)
        objs[0]["Kind"] = kind
        cases["odd_first_object_%s.qxf" % name] = refused(build_job(B408, objects=objs)[0],
                                                         "item 0 is no plate")
    line = "Erste @#FN1#@".encode("utf-16-le")
    wide = data.index(struct.pack("<i", 13) + line)
    cases["odd_inflated_wide_string.qxf"] = refused(
        data[:wide] + struct.pack("<i", 0x7FFFFFFF) + data[wide + 4:], "wide string beyond the file")
    extra = data.index(struct.pack("<HHHH", 0x0401, 0x0203, 156, 6))
    cases["odd_driver_extra_beyond_area.qxf"] = refused(
        data[:extra + 6] + struct.pack("<H", 60000) + data[extra + 8:], "driver data beyond the job's area")
    pdf = data.index(struct.pack("<i", 13) + b"%PDF-1.4 tiny")
    cases["odd_inflated_embedded_pdf.qxf"] = refused(
        data[:pdf] + struct.pack("<i", 0x7FFFFFF0) + data[pdf + 4:], "embedded file beyond the file")
    return cases


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "jobfiles")
    os.makedirs(out, exist_ok=True)
    files = {}
    for v in range(1, len(TAGS) + 1):
        files[file_name(v)] = build_job(v)
    files.update(odd_cases())
    for name, (data, expect) in sorted(files.items()):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        with open(os.path.join(out, name + ".json"), "w", encoding="utf-8") as f:
            json.dump(expect, f, ensure_ascii=False, sort_keys=True, separators=(",", ":"))
            f.write("\n")
    print("%d files in %s" % (len(files), os.path.normpath(out)))


if __name__ == "__main__":
    main()
