#!/usr/bin/env python3
"""Reference for the host's Gaussian low-pass with padding: scipy's spatial filter.

gaussian_reference.py JOBS

Each line of the file JOBS is one case: IN.f32 OUT.f64 WIDTH HEIGHT SIGMA MODE, separated
by spaces (the file names hold none). IN holds WIDTH x HEIGHT little-endian float32
samples, x fastest; OUT gets scipy.ndimage.gaussian_filter of them with standard
deviation SIGMA pixels along both axes and the edge MODE (reflect, nearest), as float64.
All cases run in one process, as starting python costs more than any case.
"""
import sys

import numpy as np
from scipy import ndimage


def main():
    with open(sys.argv[1]) as jobs:
        for line in jobs:
            if not line.strip():
                continue
            source, target, width, height, sigma, mode = line.split()
            data = np.fromfile(source, dtype="<f4").astype(float).reshape(int(height), int(width))
            ndimage.gaussian_filter(data, float(sigma), mode=mode).astype("<f8").tofile(target)


if __name__ == "__main__":
    main()
