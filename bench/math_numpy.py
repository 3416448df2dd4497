#!/usr/bin/env python3
"""The math channel benchmark's numpy baseline: the six classes of
expression over float64 arrays of the given size, uniform in [-2, 2).
Prints one line per class: its name and its best time of three runs in
milliseconds."""
import sys
import time

import numpy as np

n = int(sys.argv[1]) if len(sys.argv) > 1 else 10_000_000
rng = np.random.default_rng(50)
a, b, c, d = (rng.uniform(-2.0, 2.0, n) for _ in range(4))

classes = [
    ("linear", lambda: a * 2.5 + b),
    ("hypot", lambda: np.sqrt(a * a + b * b)),
    ("trig", lambda: np.sin(a) * np.cos(b) + np.exp(-a * a)),
    ("horner5", lambda: ((((d * 0.25 - 1.5) * d + 0.75) * d + 2.0) * d - 3.25) * d + 1.125),
    ("if", lambda: np.where(a > b, a - b, (b - a) * 0.5)),
    ("maxmin", lambda: np.maximum(np.maximum(c, b), a) - np.minimum(np.minimum(c, b), a)),
]

for name, expression in classes:
    best = float("inf")
    for _ in range(3):
        start = time.perf_counter()
        expression()
        best = min(best, time.perf_counter() - start)
    print(f"{name} {best * 1e3:.3f}", flush=True)
