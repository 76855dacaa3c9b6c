#!/usr/bin/env python3
"""kalvora-cli check against openpyxl merely loading the same workbook.

usage: bench_cli_check.py CLI EXAMPLE [RUNS]

Builds the large project (make_large_project.py: 5,000 signals, 1,000 safety
functions, 300 rows in every other table) in a temporary folder, then runs,
side by side and alternating, RUNS times (default 7) each:
  - `CLI check FILE` as a process (wall time of the whole process), and
  - openpyxl.load_workbook(FILE) in a fresh python (wall time of the load
    alone, the interpreter's start not counted).
Prints both medians and the ratio; exits 1 when check is not at least five
times faster.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
LOAD = "import sys, time, openpyxl\nt = time.perf_counter()\nopenpyxl.load_workbook(sys.argv[1])\nprint(time.perf_counter() - t)\n"


def main():
    cli, example = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    with tempfile.TemporaryDirectory() as folder:
        project = os.path.join(folder, "Large.xlsx")
        subprocess.run([sys.executable, os.path.join(HERE, "make_large_project.py"), example, project], check=True)
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)
        check, load = [], []
        for _ in range(runs):
            start = time.perf_counter()
            done = subprocess.run([cli, "check", project], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            check.append(time.perf_counter() - start)
            if done.returncode == 2:
                sys.exit("kalvora-cli could not open the project: " + done.stderr.decode())
            out = subprocess.run([sys.executable, "-c", LOAD, project], check=True, capture_output=True, text=True)
            load.append(float(out.stdout))
        mc, ml = statistics.median(check), statistics.median(load)
        print("project: %s (%d bytes)" % (project, os.path.getsize(project)))
        print("kalvora-cli check     median %.3f s  (runs: %s)" % (mc, " ".join("%.3f" % t for t in check)))
        print("openpyxl load_workbook median %.3f s  (runs: %s)" % (ml, " ".join("%.3f" % t for t in load)))
        print("ratio check/load: %.3f  (goal: below 0.200)" % (mc / ml))
        sys.exit(0 if mc < ml / 5 else 1)


if __name__ == "__main__":
    main()
