#!/usr/bin/env python3
"""kalvora-cli check against openpyxl merely loading the same workbook.

usage: bench_cli_check.py CLI EXAMPLE [RUNS]

Builds the large project (make_large_project.py: 5,000 signals, 1,000 safety
functions, 300 rows in every other table) in a temporary folder, then runs,
side by side and alternating, RUNS times (default 7) each:
  - `CLI check FILE` as a process (the whole process: start, open, checks), and
  - openpyxl.load_workbook(FILE) in a fresh python (the load alone, the
    interpreter's start and the import not counted; the whole python
    process is shown as well).
Prints the medians of wall time and of processor time (user + system) and
their ratios; on a machine busy with other work the wall times of a short
process suffer most, the processor times show the work itself. Exits 1 when
check is not at least five times faster in wall time.
"""
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
LOAD = ("import sys, time, openpyxl\n"
        "t, c = time.perf_counter(), time.process_time()\n"
        "openpyxl.load_workbook(sys.argv[1])\n"
        "print(time.perf_counter() - t, time.process_time() - c)\n")


def child_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def main():
    cli, example = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    with tempfile.TemporaryDirectory() as folder:
        project = os.path.join(folder, "Large.xlsx")
        subprocess.run([sys.executable, os.path.join(HERE, "make_large_project.py"), example, project], check=True)
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)
        check, check_cpu, load, load_cpu, load_process = [], [], [], [], []
        for _ in range(runs):
            start, cpu = time.perf_counter(), child_cpu()
            done = subprocess.run([cli, "check", project], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            check.append(time.perf_counter() - start)
            check_cpu.append(child_cpu() - cpu)
            if done.returncode == 2:
                sys.exit("kalvora-cli could not open the project: " + done.stderr.decode())
            start = time.perf_counter()
            out = subprocess.run([sys.executable, "-c", LOAD, project], check=True, capture_output=True, text=True)
            load_process.append(time.perf_counter() - start)
            wall, cpu = out.stdout.split()
            load.append(float(wall))
            load_cpu.append(float(cpu))
        med = statistics.median
        print("project: %s (%d bytes), %d runs each, alternating" % (project, os.path.getsize(project), runs))
        print("                        wall median   cpu median")
        print("kalvora-cli check       %9.3f s  %9.3f s" % (med(check), med(check_cpu)))
        print("openpyxl load_workbook  %9.3f s  %9.3f s" % (med(load), med(load_cpu)))
        print("ratio check/load        %9.3f    %9.3f    (goal: below 0.200)"
              % (med(check) / med(load), med(check_cpu) / med(load_cpu)))
        print("python process: start, import openpyxl, load: wall median %.3f s, ratio check/process %.3f"
              % (med(load_process), med(check) / med(load_process)))
        print("wall runs check: %s" % " ".join("%.3f" % t for t in check))
        print("wall runs load:  %s" % " ".join("%.3f" % t for t in load))
        sys.exit(0 if med(check) < med(load) / 5 else 1)


if __name__ == "__main__":
    main()
