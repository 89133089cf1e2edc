#!/usr/bin/env python3
"""Writes zeros1001.txt: the encoded text of a block of 1001 zero bytes.

Run from this folder: python3 make_codec_golden.py

The block is not a multiple of 4 bytes long, so no reference word is used
and all ten word slots stay 0. Byte 0 starts the only run; the other values
follow in ascending order, so the reference bytes are 0 to 25 and the data
is the letter of byte 0 with the repeat number 1000.
"""


def letters(byte):
    return chr(ord("a") + (byte >> 4)) + chr(ord("a") + (byte & 15))


def main():
    text = "?" + "aaaaaaaa:" * 10 + ":".join(letters(b) for b in range(26)) + "!"
    text += "A1000"
    text += "=" + str(sum(ord(c) for c in text if ord(c) > 32))
    lines = [text[i:i + 64] for i in range(0, len(text), 64)]
    with open("zeros1001.txt", "w", newline="\n") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main()
