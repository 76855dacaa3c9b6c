#!/usr/bin/env python3
"""Builds a large KALVORA project from the shipped example project.

usage: make_large_project.py EXAMPLE OUT [SIGNALS SAFETY_FUNCTIONS OTHER_ROWS]

The IO list gets SIGNALS signals (half inputs, half outputs; default 5,000),
the safety function table SAFETY_FUNCTIONS rows (default 1,000) and every
other table OTHER_ROWS rows (default 300). New rows are copies of a table's
last row with their own identifier and their own symbol, address and name
where the formal checks ask for unique ones, so the project stays clean.
"""
import re
import sys

import openpyxl

IDENT = re.compile(r"^([A-Z]+)(\d+)$")


def numbered_rows(ws):
    """(row, prefix, number) of every identified row between the frame markers."""
    rows, inside = [], False
    for r in range(1, ws.max_row + 1):
        v = ws.cell(row=r, column=1).value
        if v == "€€€€":
            inside = True
            continue
        if v == "$$$$":
            break
        m = IDENT.match(str(v)) if v is not None else None
        if m and (inside or ws.title.startswith("B3")):
            rows.append((r, m.group(1), int(m.group(2))))
    return rows


def insert_copies(ws, after, count, fill):
    """Inserts count copies of row `after` below it; fill(cells, k) adjusts copy k."""
    if count <= 0:
        return
    merged = [m for m in ws.merged_cells.ranges if m.min_row > after]
    for m in merged:
        ws.merged_cells.remove(m)
    ws.insert_rows(after + 1, count)
    for m in merged:
        m.shift(row_shift=count)
        ws.merged_cells.add(m)
    template = [ws.cell(row=after, column=c) for c in range(1, ws.max_column + 1)]
    for k in range(count):
        cells = {}
        for src in template:
            if src.value is not None:
                dst = ws.cell(row=after + 1 + k, column=src.column, value=src.value)
                if src.has_style:
                    dst._style = src._style
                cells[src.column] = dst
        fill(cells, k, ws, after + 1 + k)


def grow(ws, prefix_rows, total, unique):
    """Grows the block of rows with one prefix to `total` rows."""
    last_row, prefix, last_nr = prefix_rows[-1]
    count = total - len(prefix_rows)

    def fill(cells, k, sheet, row):
        nr = last_nr + 1 + k
        sheet.cell(row=row, column=1, value="%s%d" % (prefix, nr))
        unique(sheet, row, prefix, nr)

    insert_copies(ws, last_row, count, fill)


def no_change(sheet, row, prefix, nr):
    if sheet.cell(row=row, column=2).value is not None:
        sheet.cell(row=row, column=2, value="%s (%s%d)" % (sheet.cell(row=row, column=2).value, prefix, nr))


def main():
    example, out = sys.argv[1], sys.argv[2]
    signals = int(sys.argv[3]) if len(sys.argv) > 3 else 5000
    functions = int(sys.argv[4]) if len(sys.argv) > 4 else 1000
    others = int(sys.argv[5]) if len(sys.argv) > 5 else 300
    wb = openpyxl.load_workbook(example)
    for ws in wb.worksheets[1:]:
        rows = numbered_rows(ws)
        if not rows or ws.protection.sheet:
            continue
        if ws.title.startswith("A2.4"):
            # Outputs first: inserting them leaves the inputs where they are.
            for prefix, kind in (("O", "Q"), ("I", "I")):
                block = [r for r in rows if r[1] == prefix]

                def signal(sheet, row, p, nr, kind=kind):
                    sheet.cell(row=row, column=2, value="Signal %s%d" % (p, nr))
                    sheet.cell(row=row, column=3, value="S_%s%d" % (p, nr))
                    sheet.cell(row=row, column=4, value="%%%s%d.%d" % (kind, nr // 8, nr % 8))

                grow(ws, block, signals // 2, signal)
        elif ws.title.startswith("A1 "):
            def function(sheet, row, p, nr):
                sheet.cell(row=row, column=3, value="Function %d" % nr)

            grow(ws, rows, functions, function)
        else:
            # Each block of a prefix grows to its share of the rows.
            prefixes = sorted({r[1] for r in rows}, key=lambda p: -max(r[0] for r in rows if r[1] == p))
            for prefix in prefixes:
                block = [r for r in rows if r[1] == prefix]
                grow(ws, block, max(len(block), others // len(prefixes)), no_change)
    wb.save(out)


if __name__ == "__main__":
    main()
