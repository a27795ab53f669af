#!/usr/bin/env python3
"""Prints the summaries of two tour runs side by side: the emulator's and Wine's.

side_by_side.py <emulator tour output> <wine tour output>
Each output ends with the tour's "=== Summary ===" table; a row per bookmark gives the fields
recorded and restored and the save and restore times as "total (pauses + rest, rest%)".
"""
import re
import sys

ROW = re.compile(r"^(\S+)\s+(.+?)\s+(\d+|-)\s+(\d+|-)\s+(\d+) \(\s*(\d+) \+\s*(\d+),\s*[\d.]+%\)\s+"
                 r"(?:(\d+) \(\s*(\d+) \+\s*(\d+),\s*[\d.]+%\)|refused as expected|NOT refused)")
TOTAL = re.compile(r"^restore fidelity: (\d+) of (\d+) fields restored; save and restore time (\d+) ms, "
                   r"of which fixed pauses (\d+) ms and the rest (\d+) ms")


def read(path):
    rows, total = {}, None
    try:
        text = open(path, encoding="utf-8", errors="replace").read()
    except OSError:
        return rows, total
    summary = text.split("=== Summary ===")[-1] if "=== Summary ===" in text else ""
    for line in summary.splitlines():
        m = ROW.match(line)
        if m:
            rows[m.group(2)] = m.groups()
        t = TOTAL.match(line)
        if t:
            total = [int(x) for x in t.groups()]
    return rows, total


def cell(row, save):
    if not row:
        return "-"
    if save:
        return "%s+%s" % (row[5], row[6])
    if row[7] is None:
        return "refused"
    return "%s+%s" % (row[8], row[9])


def main():
    emu, emu_total = read(sys.argv[1])
    wine, wine_total = read(sys.argv[2])
    names = list(emu) + [n for n in wine if n not in emu]
    print("\n=== Emulator and Wine side by side (ms of device time: fixed pauses + the rest) ===")
    print("%-24s %9s %9s  %-14s %-14s  %-14s %-14s" % ("bookmark", "emu r/r", "wine r/r", "emu save",
                                                       "wine save", "emu restore", "wine restore"))
    for name in names:
        e, w = emu.get(name), wine.get(name)
        rr = lambda r: "-" if not r else "%s/%s" % (r[3], r[2])
        print("%-24s %9s %9s  %-14s %-14s  %-14s %-14s" % (name, rr(e), rr(w), cell(e, True), cell(w, True),
                                                           cell(e, False), cell(w, False)))
    for label, t in (("emulator", emu_total), ("Wine", wine_total)):
        if t:
            print("%-8s: %d of %d fields restored; save and restore %d ms = fixed pauses %d ms + the rest %d ms (%.1f%%)"
                  % (label, t[0], t[1], t[2], t[3], t[4], 100.0 * t[4] / t[2] if t[2] else 0.0))
        else:
            print("%-8s: no summary" % label)


if __name__ == "__main__":
    main()
