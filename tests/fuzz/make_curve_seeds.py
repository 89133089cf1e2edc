#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_curve_blocks: the default multi-stage
envelope, segment envelope and key and velocity scale blocks, each after its
kind byte and followed by a few pointer steps (x, y, action and modifiers).
Run from the repository root: python3 tests/fuzz/make_curve_seeds.py"""
import struct

d = 'tests/fuzz/corpus/fuzz_curve_blocks/'
m = struct.pack('<Iiiii', 0, 16, 4, 12, 0) + bytes(12)
for i in range(33):
    m += struct.pack('<ffff', float(i) if i < 32 else 0.0, 0.0, 0.0, -0.3 if i < 32 else 0.0)
open(d + 'multi_stage_default', 'wb').write(
    bytes([0]) + m + bytes([57, 122, 0x08, 80, 100, 0x10, 80, 100, 0x20]))
s = bytes(8) + struct.pack('<32i', *[0] * 32)
s += struct.pack('<32i', *[1 if i % 4 == 0 else 0 for i in range(32)])
s += struct.pack('<32f', *[i / 16 - 1 for i in range(32)]) + struct.pack('<32f', *[0.0] * 32)
s += struct.pack('<32f', *[1.0] * 32) + struct.pack('<32f', *[1.0] * 32) + bytes(128)
open(d + 'segment_default', 'wb').write(
    bytes([1]) + s + bytes([36, 100, 0x00, 36, 80, 0x10, 36, 80, 0x20, 36, 80, 0x41]))
k = struct.pack('<IIII', 0x30405060, 0x7F7F7F7F, 0x30405060, 0x7F7F7F7F)
open(d + 'scale_default', 'wb').write(
    bytes([2]) + k + bytes([69, 65, 0x00, 90, 70, 0x10, 90, 70, 0x20]))
