#!/usr/bin/env python3
"""Reads laser job files and checks them against what went in.

A laser job file: the focus piece ":a<f>,<RASTERFOCUSKORR>,", the power
table "p" and 256 pairs "<v div 256>,<v mod 256>,", then per page an
optional raster part and the page's vector part. The raster part:
"q<freq>,<speed>," [ "M<x>,<y>," ] "P0,0,0,0,<speed*10>," "r<w>,<h>,1,<mode>,400,",
then per row 0x00 (empty) or 0x01 and the row bytes (forward and backward
in turn), 0xFF "<name>.<k>," where the job goes on in file <name>.<k>, then
the return move ":M...", "q<vfreq>,<vspeed>," and "a0,<vfocus>,".

Usage:
  laser_job_reader.py check <laser_job_writer> <shipped program folder>
  laser_job_reader.py read <case.plt>      (its <case>.json beside it)
"""
import json
import os
import subprocess
import sys
import tempfile


def rnd(v):
    return round(v)  # halves to even, as the program rounds


class Fail(Exception):
    pass


class Reader:
    def __init__(self, path, inputs):
        self.folder = os.path.dirname(path)
        self.case = os.path.splitext(os.path.basename(path))[0]
        self.inputs = inputs
        with open(path, 'rb') as f:
            self.data = f.read()
        self.pos = 0
        self.files = 1

    def text(self, expected, what):
        got = self.data[self.pos:self.pos + len(expected)]
        if got != expected:
            raise Fail('%s at %d: expected %r, got %r' % (what, self.pos, expected, got))
        self.pos += len(expected)

    def number(self):
        start = self.pos
        if self.data[self.pos:self.pos + 1] == b'-':
            self.pos += 1
        while self.data[self.pos:self.pos + 1].isdigit():
            self.pos += 1
        if self.pos == start:
            raise Fail('number expected at %d' % start)
        v = int(self.data[start:self.pos])
        self.text(b',', 'comma after number')
        return v

    def byte(self):
        if self.pos >= len(self.data):
            raise Fail('file ends in the raster rows')
        b = self.data[self.pos]
        self.pos += 1
        return b

    def take(self, n):
        if self.pos + n > len(self.data):
            raise Fail('row runs past the end of the file')
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def next_file(self, name, k):
        path = os.path.join(self.folder, '%s.%d' % (self.case, k))
        if not os.path.exists(path):
            raise Fail('continuation %s.%d (case file %s) missing' % (name, k, path))
        with open(path, 'rb') as f:
            self.data = f.read()
        self.pos = 0
        self.files += 1


def check_case(plt):
    with open(os.path.splitext(plt)[0] + '.json') as f:
        inp = json.load(f)
    r = Reader(plt, inp)
    # Focus piece and power table.
    r.text(b':a1,' if inp['DOFOCUS'] else b':a0,', 'focus')
    if r.number() != inp['RASTERFOCUSKORR']:
        raise Fail('focus correction')
    r.text(b'p', 'power table')
    table = []
    for i in range(256):
        hi = r.number()
        lo = r.number()
        table.append(hi * 256 + lo)
    freq, power = inp['RASTERFREQ'], inp['RASTERPOWER']
    for i, v in enumerate(table):
        want = rnd(freq / 100 * (100 - i / 255 * power))
        if v != want:
            raise Fail('power table entry %d: %d, expected %d' % (i, v, want))
    if table[0] != rnd(freq / 100 * 100) or table[255] != rnd(freq / 100 * (100 - power)):
        raise Fail('power table ends')

    if inp['DORASTER']:
        check_raster(r, inp)
    # The vector part: the machine output of the same page, unchanged.
    with open(os.path.splitext(plt)[0] + '.vector', 'rb') as f:
        vector = f.read()
    rest = r.data[r.pos:]
    if not vector:
        raise Fail('no machine output to compare with')
    if rest != vector:
        raise Fail('vector part differs from the machine output:\n%r\n%r' % (rest[:200], vector[:200]))
    if r.files != 1 + inp['continuations']:
        raise Fail('files read %d, written %d' % (r.files, 1 + inp['continuations']))


def check_raster(r, inp):
    res = inp['resolution']
    sw, sh = inp['sheet']
    w, h = rnd(sw / 100 * res), rnd(sh / 100 * res)
    mode = inp['COLORMODE']
    r.text(b'q', 'raster header')
    if (r.number(), r.number()) != (inp['RASTERFREQ'], inp['RASTERSPEED']):
        raise Fail('raster frequency and speed')
    x = y = 0
    if inp['start_move']:
        r.text(b'M', 'start move')
        x, y = r.number(), r.number()
        if [x, y] != inp['start']:
            raise Fail('start move %r' % ([x, y],))
    r.text(b'P0,0,0,0,%d,' % (inp['RASTERSPEED'] * 10), 'raster speed line')
    r.text(b'r%d,%d,1,%d,400,' % (w, h, mode), 'raster size')
    row_len = (w + 7) // 8 if mode == 0 else w
    forward = True
    in_file = 0
    k = 1
    ink = [[0] * w for _ in range(h)]
    data_rows = 0
    for row in range(h):
        marker = r.byte()
        if marker == 0:
            in_file += 1
        elif marker == 1:
            b = r.take(row_len)
            if not any(b):
                raise Fail('row %d: a data row without ink' % row)
            in_file += row_len
            data_rows += 1
            pixels = decode(b, w, mode, forward, inp['POWERKORR'])
            ink[row] = pixels
            forward = not forward
        else:
            raise Fail('row %d: marker %d' % (row, marker))
        if in_file >= inp['SPOOLSIZE']:
            r.text(b'\xff', 'continuation mark')
            k += 1
            r.text(b'%s.%d,' % (inp['spool_name'].encode(), k), 'continuation name')
            if r.pos != len(r.data):
                raise Fail('bytes after the continuation name')
            r.next_file(inp['spool_name'], k)
            in_file = 0
    # The drawn rectangles, and nothing else, carry ink.
    boxes = []
    for (rx, ry, rw, rh) in inp['rects']:
        boxes.append((rnd(rx / 100 * res), rnd(ry / 100 * res), rnd((rx + rw) / 100 * res), rnd((ry + rh) / 100 * res)))
    for yy in range(h):
        for xx in range(w):
            if ink[yy][xx] and not any(bx0 - 2 <= xx <= bx1 + 2 and by0 - 2 <= yy <= by1 + 2
                                       for (bx0, by0, bx1, by1) in boxes):
                raise Fail('ink at %d,%d outside every rectangle' % (xx, yy))
    # Each rectangle is drawn: ink on its four sides.
    def near(xx, yy):
        return any(ink[j][i] for j in range(max(0, yy - 2), min(h, yy + 3)) for i in range(max(0, xx - 2), min(w, xx + 3)))
    for (bx0, by0, bx1, by1) in boxes:
        cy, cx = (by0 + by1) // 2, (bx0 + bx1) // 2
        for (xx, yy) in ((bx0, cy), (min(bx1, w - 1), cy), (cx, by0), (cx, min(by1, h - 1))):
            if not near(xx, yy):
                raise Fail('rectangle %r has no ink near %d,%d' % ((bx0, by0, bx1, by1), xx, yy))
    if mode == 1:
        # A pixel's byte is its darkness lowered along the row by the power
        # correction: with the correction added back, one colour gives one value.
        pk = inp['POWERKORR'] / 16000
        seen = {}
        lowered = 0
        for yy in range(h):
            for xx in range(w):
                v = ink[yy][xx]
                if not v:
                    continue
                corr = rnd(pk * (xx - 1)) if pk != 0 and pk < 255 else 0
                seen[v + corr] = seen.get(v + corr, 0) + 1
                lowered += corr != 0
        if seen:
            top = max(seen.values())
            if top < 0.9 * sum(seen.values()):
                raise Fail('darkness varies along the rows: %r' % (sorted(seen.items())[:8],))
            if pk * w >= 2 and not lowered:
                raise Fail('the power correction changed nothing')
    if not boxes and data_rows:
        raise Fail('an empty sheet with data rows')
    # Return move, vector settings.
    W, H = rnd(w * 100 / res), rnd(h * 100 / res)
    if forward:
        r.text(b':M0,-%d,' % (H + y), 'return move')
    else:
        r.text(b':M-%d,-%d,' % (W + x, H + y), 'return move')
    r.text(b'q%d,%d,' % (inp['VEKTORFREQ'], inp['VEKTORSPEED']), 'vector settings')
    r.text(b'a0,%d,' % inp['VEKTORFOCUSKORR'], 'vector focus')
    if inp['SPOOLSIZE'] < 10000 and k < 2:
        raise Fail('no continuation file for a small spool size')


def decode(b, w, mode, forward, powerkorr):
    """The row's pixels left to right: 1 where the laser burns."""
    px = [0] * w
    if mode == 0:
        cols = list(range(0, w, 8)) if forward else list(range(w - 1, -1, -8))
        for i, c in enumerate(cols):
            for bit in range(8):
                col = c + bit if forward else c - bit
                if 0 <= col < w and b[i] & (0x80 >> bit):
                    px[col] = 1
            # bits past the row's end stay clear
            for bit in range(8):
                col = c + bit if forward else c - bit
                if not (0 <= col < w) and b[i] & (0x80 >> bit):
                    raise Fail('bit set past the row end')
    else:
        cols = list(range(w)) if forward else list(range(w - 1, -1, -1))
        for i, c in enumerate(cols):
            px[c] = b[i]
    return px


def main(argv):
    if len(argv) == 4 and argv[1] == 'check':
        with tempfile.TemporaryDirectory() as out:
            res = subprocess.run([argv[2], argv[3], out], capture_output=True, text=True)
            if res.returncode != 0:
                print(res.stdout, res.stderr)
                return 1
            cases = sorted(f for f in os.listdir(out) if f.endswith('.plt'))
            if len(cases) < 5:
                print('only %d cases written' % len(cases))
                return 1
            bad = 0
            for c in cases:
                try:
                    check_case(os.path.join(out, c))
                    print('ok   %s' % c)
                except Fail as e:
                    print('FAIL %s: %s' % (c, e))
                    bad += 1
            return 1 if bad else 0
    if len(argv) == 3 and argv[1] == 'read':
        try:
            check_case(argv[2])
        except Fail as e:
            print('FAIL: %s' % e)
            return 1
        print('ok')
        return 0
    print(__doc__)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
