#!/usr/bin/env python3
"""Prints picture benchmark times as ratios to the memset of the picture area
measured in the same run (these machines are noisy; the ratio is steadier).

  bench/ratios.py AFTER.json [BEFORE.json]

The files are Google Benchmark's --benchmark_out (JSON); with
--benchmark_repetitions each benchmark's fastest repetition counts, as the
one least disturbed by the machine's other work. With BEFORE, a table of both
ratios and how many times faster AFTER is."""
import json
import sys


def ratios(path):
    runs = [b for b in json.load(open(path))["benchmarks"] if b.get("run_type", "iteration") == "iteration"]
    fastest = {}
    for b in runs:
        fastest[b["name"]] = min(b["real_time"], fastest.get(b["name"], float("inf")))
    memset = fastest["MemsetPictureArea"]
    names = {"0": "cga", "1": "pcjr", "2": "hercules"}
    out = {}
    for name, time in fastest.items():
        base, _, arg = name.partition("/")
        out[base + ("/" + names.get(arg, arg) if arg else "")] = time / memset
    return out


after = ratios(sys.argv[1])
if len(sys.argv) < 3:
    for name, r in after.items():
        print(f"{name:32} {r:10.1f}")
else:
    before = ratios(sys.argv[2])
    print(f"{'benchmark (times a memset)':32} {'before':>10} {'after':>10} {'faster':>8}")
    for name, r in after.items():
        if name in before:
            print(f"{name:32} {before[name]:10.1f} {r:10.1f} {before[name] / r:7.1f}x")
