#!/usr/bin/env python3
"""Writes the seed corpus of camview_fuzz into fuzz/corpus: one key script per file.

Each file is a flags byte (faults and whether a codes record follows), an optional record of
4096 little-endian 16-bit codes, then key bytes; fuzz/fuzz_input.h describes the format.
Run it again after changing a seed here: fuzz/make_corpus.py
"""

import math
import pathlib
import struct

WRONG_LIMITS, NO_TRIGGER, NO_LAM, NO_READY, CODES_FOLLOW = 0x01, 0x02, 0x04, 0x08, 0x10
RECORD_LENGTH = 4096

UP, DOWN, LEFT, RIGHT = b"\0H", b"\0P", b"\0K", b"\0M"
ESC = b"\x1b"


def codes_record(codes):
    assert len(codes) == RECORD_LENGTH
    return struct.pack("<%dH" % RECORD_LENGTH, *codes)


def harmonic_codes(cycles, volts):
    # Code 2048 is 0 V and a code step is 5 mV.
    return [round(2048 + volts / 0.005 * math.sin(2 * math.pi * cycles * i / RECORD_LENGTH))
            for i in range(RECORD_LENGTH)]


def extreme_codes():
    # Far outside the converter's 12-bit range: the largest amplitudes a record can have.
    return [0xFFFF if (i // 32) % 2 else 0 for i in range(RECORD_LENGTH)]


SEEDS = {
    "startup-quit": (0, b"q"),
    "startup-keys-run-out": (0, b""),
    "rotate-x-arrows": (0, b"x" + LEFT * 6 + RIGHT * 3 + b"q"),
    "rotate-y-arrows": (0, b"y" + LEFT * 6 + RIGHT * 3 + b"q"),
    "rotate-z-arrows": (0, b"z" + LEFT * 6 + RIGHT * 3 + b"q"),
    "rotate-full-turn": (0, b"x" + LEFT * 130 + b"q"),
    "axis-switches": (0, b"x" + LEFT + b"y" + RIGHT + b"z" + LEFT + b"xyzzyx" + RIGHT + b"q"),
    "pan-arrows": (0, b"m" + UP * 4 + DOWN * 2 + LEFT * 5 + RIGHT * 3 + b"eq"),
    "pan-far-off-screen": (0, b"m" + RIGHT * 200 + DOWN * 200 + b"pq"),
    "rotate-inside-pan": (0, b"m" + UP * 2 + b"x" + LEFT * 3 + b"m" + RIGHT * 2 + b"y" + RIGHT
                          + b"eq"),
    "scale-up-many": (0, b"H" * 140 + b"q"),
    "scale-down-many": (0, b"P" * 160 + b"q"),
    "scale-up-down": (0, b"HHHPPPPPHq"),
    "readout": (0, b"rq"),
    "readout-esc": (0, b"r" + ESC + b"q"),
    "readout-wrong-limits": (WRONG_LIMITS, b"rq"),
    "readout-no-trigger": (NO_TRIGGER, b"rq"),
    "readout-no-trigger-esc": (NO_TRIGGER, b"r" + ESC + b"rq"),
    "readout-no-lam": (NO_LAM, b"rq"),
    "readout-no-ready": (NO_READY, b"rq"),
    "readout-all-faults": (WRONG_LIMITS | NO_TRIGGER | NO_LAM | NO_READY, b"rrq"),
    "readout-then-rotate": (0, b"rHHx" + LEFT * 3 + b"pq"),
    "plot-after-rotate": (0, b"x" + LEFT * 2 + b"pq"),
    "plot-after-pan": (0, b"m" + UP * 2 + b"pq"),
    "plot-after-scale": (0, b"HHpPpq"),
    "plot-after-readout": (0, b"rpq"),
    "codes-harmonic-readout": (CODES_FOLLOW, codes_record(harmonic_codes(8, 1.5)) + b"rpq"),
    "codes-extreme-readout": (CODES_FOLLOW, codes_record(extreme_codes()) + b"r" + b"H" * 20
                              + b"pq"),
    "codes-flag-too-short": (CODES_FOLLOW, b"rq"),
}


def main():
    corpus = pathlib.Path(__file__).resolve().parent / "corpus"
    corpus.mkdir(exist_ok=True)
    for old in corpus.iterdir():
        old.unlink()
    for name, (flags, rest) in SEEDS.items():
        (corpus / name).write_bytes(bytes([flags]) + rest)


if __name__ == "__main__":
    main()
