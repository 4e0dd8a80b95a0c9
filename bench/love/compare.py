#!/usr/bin/env python3
"""Sets the engine's frames (bench/frame_bench) beside LÖVE 11's (this folder).

Both sides draw the same two frames in a 1024x768 window on the same OpenGL
(Mesa's software renderer here): an empty frame (clear, present) and 10,000
textured 16x16 quads. They run in turns, the order alternating from round to
round, and the medians of the rounds are printed with the engine's ratio to
LÖVE. Process CPU counts every thread (the renderer's own too) and is the
figure least disturbed by other work on the machine.

Needs LÖVE 11 (Debian: apt-get install love) and, for --display xvfb, Xvfb
(apt-get install xvfb). Usage:

    bench/love/compare.py [--bench build/bench/frame_bench] [--rounds 5]
                          [--display offscreen|xvfb]
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = {"empty": "BM_EmptyFrame", "quads": "BM_QuadFrame"}
METRICS = ("process_cpu_ms", "main_cpu_ms", "wall_ms")


def environment(display):
    env = dict(os.environ)
    env["SDL_VIDEODRIVER"] = "offscreen" if display == "offscreen" else "x11"
    env.setdefault("LIBGL_ALWAYS_SOFTWARE", "1")
    env["SDL_AUDIODRIVER"] = "dummy"
    env["ALSOFT_DRIVERS"] = "null"
    return env


def wrapped(command, display):
    if display == "xvfb":
        # -noreset: a server that resets when its last client leaves drops
        # a client whose connection setup it has not read yet.
        return ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24 -noreset"] + command
    return command


def run_engine(bench, display):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        command = [bench, "--benchmark_filter=" + "|".join(SCENES.values()), "--benchmark_min_time=2",
                   "--benchmark_out=" + out.name, "--benchmark_out_format=json"]
        subprocess.run(wrapped(command, display), env=environment(display), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
        report = json.load(open(out.name))
    figures = {}
    for scene, name in SCENES.items():
        entry = next(b for b in report["benchmarks"] if b["name"].startswith(name))
        if entry.get("error_occurred"):
            sys.exit("frame_bench: " + entry.get("error_message", "failed"))
        wall = entry["real_time"] * {"ms": 1.0, "us": 1e-3, "ns": 1e-6, "s": 1e3}[entry["time_unit"]]
        figures[scene] = {"process_cpu_ms": entry["process_cpu_ms"], "main_cpu_ms": entry["main_cpu_ms"],
                          "wall_ms": wall}
    return figures


def run_love(display):
    figures = {}
    for scene in SCENES:
        done = subprocess.run(wrapped(["love", HERE, scene], display), env=environment(display),
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, check=True)
        line = next((l for l in done.stdout.splitlines() if l.startswith("love " + scene)), None)
        if line is None:
            sys.exit("love printed no figures for " + scene)
        figures[scene] = {m: float(re.search(m + r"=([0-9.]+)", line).group(1)) for m in METRICS}
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bench", default="build/bench/frame_bench")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--display", choices=("offscreen", "xvfb"), default="offscreen")
    args = parser.parse_args()
    if args.rounds < 1:
        sys.exit("--rounds must be at least 1")

    rounds = {"engine": [], "love": []}
    for r in range(args.rounds):
        order = ("engine", "love") if r % 2 == 0 else ("love", "engine")
        for side in order:
            rounds[side].append(run_engine(args.bench, args.display) if side == "engine" else run_love(args.display))
        print("round %d of %d done" % (r + 1, args.rounds), file=sys.stderr)

    with open("/proc/loadavg") as f:
        load = " ".join(f.read().split()[:3])
    print("display %s, %d rounds, load average %s; medians per frame, engine / LÖVE" %
          (args.display, args.rounds, load))
    print("%-6s %-15s %10s %10s %7s" % ("frame", "figure", "engine", "LÖVE", "ratio"))
    for scene in SCENES:
        for metric in METRICS:
            ours = statistics.median(x[scene][metric] for x in rounds["engine"])
            theirs = statistics.median(x[scene][metric] for x in rounds["love"])
            ratio = ours / theirs if theirs > 0 else float("nan")
            print("%-6s %-15s %10.3f %10.3f %7.2f" % (scene, metric, ours, theirs, ratio))


if __name__ == "__main__":
    main()
