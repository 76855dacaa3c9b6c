#!/usr/bin/env python3
"""Times openpyxl writing and reading the sheet bench_workbook builds.

usage: bench_workbook_openpyxl.py ROWS COLS  -> JSON with write_s, read_s (medians of 3, processor seconds)
Write: build the workbook with the same texts and looks and save it to bytes.
Read: load those bytes and visit every cell's value, fill and font.
"""
import io
import json
import statistics
import sys
import time

import openpyxl
from openpyxl.styles import Alignment, Font, PatternFill


def write(rows, cols):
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
    out = io.BytesIO()
    wb.save(out)
    return out.getvalue()


def read(data):
    wb = openpyxl.load_workbook(io.BytesIO(data))
    ws = wb.active
    n = 0
    for row in ws.iter_rows():
        for cell in row:
            if cell.value is not None and cell.fill is not None and cell.font is not None:
                n += 1
    return n


def peak_rss_mb():
    # VmHWM belongs to this process image; ru_maxrss would include the parent's peak.
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def main():
    rows, cols = int(sys.argv[1]), int(sys.argv[2])
    writes, reads = [], []
    data = b""
    for _ in range(3):
        start = time.process_time()
        data = write(rows, cols)
        writes.append(time.process_time() - start)
        start = time.process_time()
        read(data)
        reads.append(time.process_time() - start)
    print(json.dumps({
        "version": openpyxl.__version__,
        "write_s": statistics.median(writes),
        "read_s": statistics.median(reads),
        "bytes": len(data),
        "peak_rss_mb": peak_rss_mb(),
    }))


if __name__ == "__main__":
    main()
