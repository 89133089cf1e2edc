#!/usr/bin/env python3
"""Reference cutoff table of the oscillator voice's filter.

Computes the 30 (A, B, C, D) rows that calibrating at a sample rate and a
Quality gives, from the measured mapped notes and the table build, in
single-precision arithmetic (every operation rounded to float32), and prints
them one row per line. Usage:

    python3 tests/data/cutoff_table_reference.py RATE QUALITY > tests/data/cutoff_table_RATE_QUALITY.txt
"""
import struct
import sys


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


# Mapped notes of the measured rows 7 .. 21 (notes 42 .. 126), by quality
# (Good, High) and rate (44100, 48000, 88200, 96000).
MAPPED = {
    0: [
        [37.52, 45.220005, 52.4482, 59.1852, 65.571, 71.7355, 77.7988, 83.8171, 89.8153,
         95.801796, 101.7811, 107.7486, 113.7046, 119.6406, 125.5532],
        [37.46, 45.22, 52.46, 59.200005, 65.56, 71.7366, 77.7986, 83.816, 89.8174, 95.806,
         101.787, 107.7576, 113.716896, 119.6579, 125.5781],
        [37.54, 45.22, 52.479996, 59.200005, 65.58, 71.74, 77.806, 83.802, 89.83, 95.826004,
         101.818, 107.801994, 113.78, 119.748, 125.702],
        [37.48, 45.26, 52.4, 59.2, 65.560005, 71.74, 77.8, 83.82, 89.84, 95.84, 101.82, 107.8,
         113.78, 119.76, 125.72],
    ],
    1: [
        [37.540005, 45.21995, 52.460003, 59.2, 65.5745, 71.7365, 77.805, 83.8281, 89.832405,
         95.8259, 101.8182, 107.802704, 113.7796, 119.748, 125.7036],
        [37.54, 45.220013, 52.46, 59.192795, 65.5728, 71.7387, 77.8063, 83.8278, 89.8338,
         95.830605, 101.8214, 107.8067, 113.7864, 119.7565, 125.7157],
        [37.540005, 45.160007, 52.36, 59.199997, 65.579994, 71.74, 77.8, 83.84, 89.84, 95.84,
         101.84, 107.84, 113.82, 119.8, 125.78],
        [37.54, 45.18, 52.460003, 59.159996, 65.58, 71.74, 77.82, 83.84, 89.84, 95.84, 101.84,
         107.84, 113.82, 119.8, 125.78],
    ],
}
ROWS = 30
FIRST, LAST = 7, 21


def table(quality, rate_index):
    notes = [f32(6.0 * i) for i in range(ROWS)]
    mapped = list(notes)
    for k, value in enumerate(MAPPED[quality][rate_index]):
        mapped[FIRST + k] = f32(value)
    return notes, mapped


def pow2(y):
    s = f32(f32(y - 0.5) + 12582912.0)
    n = int(s) - 12582912
    f = f32(y - n)
    r = f32(f32(f32(0.079440236) * f) + f32(0.22449434))
    r = f32(f32(r * f) + f32(0.69606566))
    r = f32(f32(r * f) + 1.0)
    return r * 2.0 ** n


def tangent(w):
    w2 = f32(w * w)
    t = f32(f32(f32(0.13333334) * w2) + f32(0.33333334))
    t = f32(f32(t * w2) + 1.0)
    return f32(t * w)


def main():
    rate = f32(float(sys.argv[1]))
    quality = int(sys.argv[2])
    if rate < 48000.0:
        lower, w = 0, f32(f32(rate - 44100.0) / 3900.0)
    elif rate < 88200.0:
        lower, w = 1, f32(f32(rate - 48000.0) / 40200.0)
    else:
        lower, w = 2, f32(f32(rate - 88200.0) / 7800.0)
    notes, low = table(quality, lower)
    _, high = table(quality, lower + 1)
    mapped = [f32(low[i] + f32(f32(high[i] - low[i]) * w)) for i in range(ROWS)]

    def offset(i):
        return f32(mapped[i] - notes[i])

    for i in range(FIRST - 1, -1, -1):
        mapped[i] = f32(f32(notes[i] + f32(2.0 * offset(i + 1))) - offset(i + 2))
    for i in range(LAST + 1, ROWS):
        mapped[i] = f32(f32(notes[i] + f32(2.0 * offset(i - 1))) - offset(i - 2))

    oversampled = f32(rate * (2.0 if quality == 0 else 4.0))
    scale = f32(f32(1382.3008) / oversampled)
    g = []
    for m in mapped:
        x = f32(scale * pow2(f32(f32(m - 69.0) / 12.0)))
        g.append(tangent(f32(0.5 * min(x, f32(0.79)))))

    print(f"# cutoff table at {sys.argv[1]} Hz, Quality {quality}: row A B C D")
    print(f"# regenerate: python3 tests/data/cutoff_table_reference.py {sys.argv[1]} {quality}"
          f" > tests/data/cutoff_table_{sys.argv[1]}_{quality}.txt")
    for i in range(ROWS):
        p0 = g[i - 1] if i > 0 else g[0]
        p1 = g[i]
        p2 = g[i] if i == ROWS - 1 else g[i + 1]
        p3 = p2 if i >= ROWS - 2 else g[i + 2]
        c = f32(f32(p2 - p0) / 2.0)
        a = f32(f32(f32(f32(p3 - p1) / 2.0) + f32(2.0 * f32(p1 - p2))) + c)
        b = f32(f32(f32(p1 - p2) + c) + a)
        print(f"{i} {a:.9g} {b:.9g} {c:.9g} {p1:.9g}")


if __name__ == "__main__":
    main()
