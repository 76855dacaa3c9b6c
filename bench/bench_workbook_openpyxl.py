#!/usr/bin/env python3
"""openpyxl doing what bench_workbook does, one step per process.

usage: bench_workbook_openpyxl.py write OUT ROWS COLS   build the sheet bench_workbook builds and save it
       bench_workbook_openpyxl.py read FILE             load FILE and visit every cell's value, fill and font
Prints JSON with cpu_s (processor seconds of the step) and peak_mb (peak resident memory of the process).
"""
import json
import sys
import time

import openpyxl
from openpyxl.styles import Alignment, Font, PatternFill


def write(path, rows, cols):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Bench"
    yellow = PatternFill("solid", fgColor="FFFFFF00")
    for r in range(rows):
        for c in range(cols):
            cell = ws.cell(row=r + 1, column=c + 1, value="R%dC%d Text" % (r, c))
            red = (r * cols + c) % 7 == 0
            if r % 3 == 0:
                cell.fill = yellow
            if c == 0 or red:
                cell.font = Font(bold=(c == 0), color="FFFF0000" if red else None)
            if c == 5:
                cell.alignment = Alignment(wrap_text=True)
            elif c == 2:
                cell.alignment = Alignment(horizontal="center")
    wb.save(path)


def read(path):
    wb = openpyxl.load_workbook(path)
    ws = wb.active
    n = 0
    for row in ws.iter_rows():
        for cell in row:
            if cell.value is not None and cell.fill is not None and cell.font is not None:
                n += 1
    return n


def peak_rss_mb():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def main():
    start = time.process_time()
    if sys.argv[1] == "write":
        write(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    else:
        read(sys.argv[2])
    print(json.dumps({"version": openpyxl.__version__, "cpu_s": time.process_time() - start,
                      "peak_mb": peak_rss_mb()}))


if __name__ == "__main__":
    main()
