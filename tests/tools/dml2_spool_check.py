#!/usr/bin/env python3
"""Checks the spool pairs a send left for the outside spooler, written
independently of the program from the record layout (standard library).

  dml2_spool_check.py FOLDER PORT COPIES NAME...

For each NAME: FOLDER/NAME.PLT exists, and FOLDER/NAME.CTL is one 284-byte
little-endian record: the plot file name NAME.PLT as a short string (length
byte, 255 characters, unused ones 0), the spooler port, the copies, 0, the
size of the .PLT in bytes, zeros in every other byte. Exit 1 on any fault.
"""
import os
import struct
import sys

RECORD = struct.Struct("<B255siiiB3xiiB3x")


def check(folder, port, copies, name):
    faults = []
    plt = os.path.join(folder, name + ".PLT")
    ctl = os.path.join(folder, name + ".CTL")
    if not os.path.isfile(plt):
        return ["%s missing" % plt]
    with open(ctl, "rb") as f:
        data = f.read()
    if len(data) != RECORD.size or RECORD.size != 284:
        return ["%s has %d bytes, not 284" % (ctl, len(data))]
    length, chars, c_port, c_copies, zero1, zero2, size, zero3, zero4 = RECORD.unpack(data)
    want = (name + ".PLT").encode("latin-1")
    if length != len(want) or chars[:length] != want:
        faults.append("%s: name %r" % (ctl, chars[:length]))
    if chars[length:] != bytes(255 - length):
        faults.append("%s: bytes after the name are not 0" % ctl)
    if c_port != port:
        faults.append("%s: port %d, not %d" % (ctl, c_port, port))
    if c_copies != copies:
        faults.append("%s: copies %d, not %d" % (ctl, c_copies, copies))
    if size != os.path.getsize(plt):
        faults.append("%s: size %d, the .PLT has %d" % (ctl, size, os.path.getsize(plt)))
    if (zero1, zero2, zero3, zero4) != (0, 0, 0, 0) or data[269:272] != bytes(3) or data[281:284] != bytes(3):
        faults.append("%s: a reserved field is not 0" % ctl)
    return faults


def main(argv):
    if len(argv) < 5:
        print(__doc__)
        return 2
    folder, port, copies = argv[1], int(argv[2]), int(argv[3])
    faults = []
    for name in argv[4:]:
        faults += check(folder, port, copies, name)
    for f in faults:
        print("FAULT:", f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
