"""Writes a LogLuv TIFF through libtiff itself, from linear RGB floats.

    write_logluv.py OUT.tif REFERENCE.f32 WIDTH HEIGHT

A smooth pattern of linear RGB is turned into CIE XYZ (the sRGB primaries, D65) and
handed to libtiff's LogLuv codec as floats; the RGB pattern is written to REFERENCE as
little-endian 32-bit floats, R, G, B interleaved, rows from the top.
"""
import ctypes
import ctypes.util
import sys

import numpy as np

TAGS = {"width": 256, "length": 257, "bits": 258, "compression": 259, "photometric": 262,
        "samples": 277, "rows": 278, "planar": 284, "sampleformat": 339, "datafmt": 65560}
SGILOG, LOGLUV, IEEEFP, FLOAT = 34676, 32845, 3, 0


def main():
    out, reference, width, height = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    y, x = np.mgrid[0:height, 0:width]
    rgb = np.stack([0.2 + 0.7 * x / width, 0.1 + 0.8 * y / height, 0.5 + 0.3 * np.sin(x * 0.3)], axis=-1)
    to_xyz = np.array([[0.4124564, 0.3575761, 0.1804375],
                       [0.2126729, 0.7151522, 0.0721750],
                       [0.0193339, 0.1191920, 0.9503041]])
    xyz = (rgb @ to_xyz.T).astype("<f4")
    rgb.astype("<f4").tofile(reference)

    tiff = ctypes.CDLL(ctypes.util.find_library("tiff"))
    tiff.TIFFOpen.restype = ctypes.c_void_p
    handle = ctypes.c_void_p(tiff.TIFFOpen(out.encode(), b"w"))
    for tag, value in [("width", width), ("length", height), ("samples", 3), ("bits", 16),
                       ("planar", 1), ("compression", SGILOG), ("photometric", LOGLUV),
                       ("datafmt", FLOAT), ("rows", height)]:
        tiff.TIFFSetField(handle, TAGS[tag], ctypes.c_int(value))
    for row in range(height):
        line = np.ascontiguousarray(xyz[row])
        if tiff.TIFFWriteScanline(handle, line.ctypes.data_as(ctypes.c_void_p), row, 0) < 0:
            sys.exit("libtiff refused a scanline")
    tiff.TIFFClose(handle)


main()
