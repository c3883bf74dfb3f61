#!/usr/bin/env python3
"""Writes data/Print_Layout.pdf, the A4 page background of the order sheet.

The page is drawn here from scratch: a title, the order fields with lines
to write on, the frame of the preview box (the "#PV" line of
data/Print_Layout.ini names the same rectangle) and ruled lines for notes.
Run it again after changing the layout; the output is deterministic.
"""
import sys
from pathlib import Path

PT_PER_MM = 72 / 25.4
PAGE_W, PAGE_H = 210.0, 297.0


def x(mm):
    return f"{mm * PT_PER_MM:.2f}"


def y(mm):
    return f"{(PAGE_H - mm) * PT_PER_MM:.2f}"


def text(ops, mm_x, mm_y, size, s, bold=False):
    font = "/F2" if bold else "/F1"
    s = s.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
    ops.append(f"BT {font} {size} Tf {x(mm_x)} {y(mm_y)} Td ({s}) Tj ET")


def line(ops, x1, y1, x2, y2, width=0.5):
    ops.append(f"{width} w {x(x1)} {y(y1)} m {x(x2)} {y(y2)} l S")


def rect(ops, left, top, w, h, width=0.8):
    ops.append(f"{width} w {x(left)} {y(top + h)} {w * PT_PER_MM:.2f} {h * PT_PER_MM:.2f} re S")


def content():
    ops = ["0.2 0.2 0.2 RG 0.1 0.1 0.1 rg"]
    text(ops, 10, 20, 20, "Auftrag / Order", bold=True)
    line(ops, 10, 24, 200, 24, 1.2)
    fields = ["Kunde / Customer", "Datum / Date", "Material", "Auftrag Nr. / Order no."]
    for i, label in enumerate(fields):
        top = 33 + i * 9
        text(ops, 10, top, 10, label)
        line(ops, 60, top + 1, 200, top + 1, 0.4)
    # The preview box: #PV,100,750,1900,1300 in Print_Layout.ini.
    text(ops, 10, 73, 9, "Vorschau / Preview")
    rect(ops, 10, 75, 190, 130)
    text(ops, 10, 214, 10, "Bemerkungen / Notes", bold=True)
    for i in range(7):
        line(ops, 10, 224 + i * 9, 200, 224 + i * 9, 0.4)
    text(ops, 10, 290, 7, "Ludex")
    return "\n".join(ops).encode("latin-1")


def build():
    stream = content()
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        (f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {x(PAGE_W)} {y(0)}] "
         f"/Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> /Contents 4 0 R >>").encode(),
        b"<< /Length " + str(len(stream)).encode() + b" >>\nstream\n" + stream + b"\nendstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
        b"<< /Title (Ludex order sheet background) /Producer (Ludex) >>",
    ]
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for n, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += f"{n} 0 obj\n".encode() + body + b"\nendobj\n"
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
    for off in offsets:
        out += f"{off:010d} 00000 n \n".encode()
    out += (f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R /Info {len(objects)} 0 R >>\n"
            f"startxref\n{xref}\n%%EOF\n").encode()
    return bytes(out)


if __name__ == "__main__":
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "data" / "Print_Layout.pdf"
    target.write_bytes(build())
