#!/usr/bin/env python3
"""Reference for the host's smooth frequency gains, computed with numpy alone.

gain_reference.py IN.f32 OUT.f64 WIDTH HEIGHT KIND SHAPE ORDER LOWER UPPER STOP

IN holds WIDTH x HEIGHT little-endian float32 samples, x fastest. The picture is
filtered with the gain g(r) of the frequency radius r in cycles per pixel (LOWER or
UPPER below 0: no such bound; STOP 1: one minus the band-pass) and written to OUT as
float64. KIND fft (also the Hartley transform, which a symmetric gain filters the same
way), dct (the whole-picture DCT: the FFT of the mirrored picture, twice as large) or
dct8 (the same on every 8 x 8 block).
"""
import sys

import numpy as np


def low_pass(shape, order, distance, cutoff):
    if cutoff <= 0:
        return (distance <= 0).astype(float)
    x = distance / cutoff
    if shape == "gaussian":
        return 2.0 ** (-x * x)
    return 1.0 / (1.0 + x ** (2 * order))


def band_gain(shape, order, lower, upper, stop, radius):
    high_pass = 1.0 - low_pass(shape, order, radius, lower) if lower > 0 else 1.0
    kept = low_pass(shape, order, radius, upper) if upper >= 0 else 1.0
    band = high_pass * kept
    return 1.0 - band if stop else band


def fft_filter(picture, gain_of_radius, axes=(-2, -1)):
    fy = np.fft.fftfreq(picture.shape[axes[0]]).reshape(-1, 1)
    fx = np.fft.fftfreq(picture.shape[axes[1]]).reshape(1, -1)
    gain = gain_of_radius(np.hypot(fx, fy))
    if axes != (-2, -1):
        gain = gain[:, None, :]
    return np.real(np.fft.ifft2(np.fft.fft2(picture, axes=axes) * gain, axes=axes))


def mirrored(picture, axes):
    for axis in axes:
        picture = np.concatenate([picture, np.flip(picture, axis)], axis)
    return picture


def main():
    source, target, width, height, kind, shape, order, lower, upper, stop = sys.argv[1:]
    width, height, order = int(width), int(height), int(order)
    lower, upper, stop = float(lower), float(upper), stop == "1"
    picture = np.fromfile(source, dtype="<f4").astype(float).reshape(height, width)

    def gain(radius):
        return band_gain(shape, order, lower, upper, stop, radius)

    if kind == "fft":
        result = fft_filter(picture, gain)
    elif kind == "dct":
        result = fft_filter(mirrored(picture, (0, 1)), gain)[:height, :width]
    else:
        blocks = picture.reshape(height // 8, 8, width // 8, 8)
        filtered = fft_filter(mirrored(blocks, (1, 3)), gain, axes=(1, 3))[:, :8, :, :8]
        result = filtered.reshape(height, width)
    result.astype("<f8").tofile(target)


if __name__ == "__main__":
    main()
