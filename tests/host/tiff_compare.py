"""Compares a TIFF the host wrote with another tool's decoding of the file it read.

    tiff_compare.py REFERENCE RESULT MODE TOLERANCE

REFERENCE is decoded by Pillow (or, for samples Pillow does not read, by ImageMagick as
64-bit floats); RESULT must decode to Pillow mode MODE ("-": compare as ImageMagick decodes both) and differ from the
reference by at most TOLERANCE (relative to the reference's largest magnitude when it is
a fraction below 1). Prints "same" or what differs.
"""
import subprocess
import sys

import numpy as np
from PIL import Image


def floats(path):
    """The samples as ImageMagick decodes them, as 64-bit floats in 0 ... 1."""
    raw = subprocess.run(["convert", path, "-define", "quantum:format=floating-point", "-depth", "64",
                          "rgba:-"], check=True, capture_output=True).stdout
    return np.frombuffer(raw, dtype="<f8")


def main():
    reference, result, mode, tolerance = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
    try:
        if mode == "-":
            raise ValueError("compared as ImageMagick decodes it")
        got = Image.open(result)
        if mode != "-" and got.mode != mode:
            print(f"mode {got.mode}, not {mode}")
            return
        want = Image.open(reference)
        a = np.asarray(want.convert(got.mode) if want.mode != got.mode else want).astype(float)
        b = np.asarray(got).astype(float)
    except (OSError, ValueError):
        a, b = floats(reference), floats(result)
    if a.shape != b.shape:
        print(f"shape {b.shape}, not {a.shape}")
        return
    limit = tolerance * (max(1.0, float(np.abs(a).max())) if tolerance < 1 else 1.0)
    difference = float(np.abs(a - b).max()) if a.size else 0.0
    print("same" if difference <= limit else f"differs by {difference}")


main()
