#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_multipoint_blocks: the default multipoint
waveset in cyclic and draw mode, each after its mode byte and followed by a
few steps (x, y, action and modifiers), and a block whose count lies outside
4..32.
Run from the repository root: python3 tests/fuzz/make_multipoint_seeds.py"""
import os
import struct

d = 'tests/fuzz/corpus/fuzz_multipoint_blocks/'
os.makedirs(d, exist_ok=True)


def waveset(count):
    xs, ys = [0.0, 0.1, 0.5, 0.9] + [0.0] * 28, [0.0, 0.5, 0.0, -0.5] + [0.0] * 28
    body = b''.join(struct.pack('<32f', *xs) for _ in range(16))
    body += b''.join(struct.pack('<32f', *ys) for _ in range(16))
    return body + bytes(2 * 2048) + struct.pack('<i', count)


steps = bytes([45, 100, 0x0A, 120, 60, 0x00, 140, 70, 0x10, 140, 70, 0x20, 0x2E, 0, 0x30,
               30, 8, 0x01, 80, 8, 0x15, 80, 8, 0x25, 0, 0, 0x40, 0x32, 0, 0x30])
open(d + 'cyclic_default', 'wb').write(bytes([0]) + waveset(4) + steps)
open(d + 'draw_default', 'wb').write(bytes([2]) + waveset(4) + steps)
open(d + 'count_out_of_range', 'wb').write(bytes([1]) + waveset(1000) + steps)
