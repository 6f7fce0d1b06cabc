#!/usr/bin/env python3
"""Reference for the host's Gaussian filters with padding: scipy's spatial filter.

gaussian_reference.py JOBS

Each line of the file JOBS is one case: IN.f32 OUT.f64 WIDTH HEIGHT DEPTH SX SY SZ MODE PART,
separated by spaces (the file names hold none). IN holds WIDTH x HEIGHT x DEPTH
little-endian float32 samples, x fastest; OUT gets scipy.ndimage.gaussian_filter of them
with the standard deviations SX, SY, SZ pixels along x, y and z (0: that axis is not
filtered, as when every slice is filtered alone) and the edge MODE (reflect, nearest), as
float64; PART high gives the samples minus that low-pass instead. All cases run in one
process, as starting python costs more than any case.
"""
import sys

import numpy as np
from scipy import ndimage


def main():
    with open(sys.argv[1]) as jobs:
        for line in jobs:
            if not line.strip():
                continue
            source, target, width, height, depth, sx, sy, sz, mode, part = line.split()
            shape = (int(depth), int(height), int(width))
            data = np.fromfile(source, dtype="<f4").astype(float).reshape(shape)
            low = ndimage.gaussian_filter(data, (float(sz), float(sy), float(sx)), mode=mode)
            result = data - low if part == "high" else low
            result.astype("<f8").tofile(target)


if __name__ == "__main__":
    main()
