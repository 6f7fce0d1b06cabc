#!/usr/bin/env python3
"""Reference for the host's smooth frequency gains, computed with numpy alone.

gain_reference.py JOBS

Each line of the file JOBS is one case: IN.f32 OUT.f64 WIDTH HEIGHT DEPTH KIND SHAPE ORDER
LOWER UPPER STOP [GRIDW GRIDH GRIDD [SX SY SZ]], separated by spaces (the file names hold none). All cases run in one
process, as starting python costs more than any case. IN holds WIDTH x HEIGHT x DEPTH little-endian float32 samples, x fastest. The grid is
filtered with the gain g(r) of the frequency radius r in cycles per pixel (LOWER or
UPPER below 0: no such bound; STOP 1: one minus the band-pass) and written to OUT as
float64. SHAPE hard keeps exactly the radii of the closed interval LOWER ... UPPER (a
radius on a bound up to one part in 10^9 is inside). With a grid, the input is first
padded with zeros at the high end of every axis to GRIDW x GRIDH x GRIDD, and the result
is cropped back. With spacings, a frequency along an axis is in cycles per unit of length,
k / (N S) for a spacing of S units per sample. KIND fft (also the Hartley transform, which a symmetric gain filters the same
way), dct (the whole-grid DCT: the FFT of the grid mirrored along every axis, twice as
large) or dct8 (the same on every block of 8 along every axis).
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
    if shape == "hard":
        inside = np.ones(radius.shape, dtype=bool)
        if lower > 0:
            inside &= radius >= lower * (1 - 1e-9)
        if upper >= 0:
            inside &= radius <= upper * (1 + 1e-9)
        return (inside != stop).astype(float)
    high_pass = 1.0 - low_pass(shape, order, radius, lower) if lower > 0 else 1.0
    kept = low_pass(shape, order, radius, upper) if upper >= 0 else 1.0
    band = high_pass * kept
    return 1.0 - band if stop else band


def fft_filter(data, gain_of_radius, axes, spacings=None):
    sizes = [data.shape[axis] for axis in axes]
    spacings = spacings or [1.0] * len(axes)
    grids = np.meshgrid(*[np.fft.fftfreq(size) / spacing for size, spacing in zip(sizes, spacings)], indexing="ij")
    gain_shape = [1] * data.ndim
    for axis, size in zip(axes, sizes):
        gain_shape[axis] = size
    gain = gain_of_radius(np.sqrt(sum(grid * grid for grid in grids))).reshape(gain_shape)
    return np.real(np.fft.ifftn(np.fft.fftn(data, axes=axes) * gain, axes=axes))


def mirrored(data, axes):
    for axis in axes:
        data = np.concatenate([data, np.flip(data, axis)], axis)
    return data


def run_case(source, target, width, height, depth, kind, shape, order, lower, upper, stop, *grid):
    width, height, depth, order = int(width), int(height), int(depth), int(order)
    lower, upper, stop = float(lower), float(upper), stop == "1"
    data = np.fromfile(source, dtype="<f4").astype(float).reshape(depth, height, width)
    spacings = [float(n) for n in grid[3:]][::-1]  # z, y, x as the axes of data
    grid = grid[:3]
    if grid:
        grid_width, grid_height, grid_depth = (int(n) for n in grid)
        padded = np.zeros((grid_depth, grid_height, grid_width))
        padded[:depth, :height, :width] = data
        data = padded
    # An axis of one sample has only zero frequency: it is left out.
    data = data[0] if depth == 1 else data
    axes = tuple(range(data.ndim))
    if spacings and depth == 1:
        spacings = spacings[1:]

    def gain(radius):
        return band_gain(shape, order, lower, upper, stop, radius)

    if kind == "fft":
        result = fft_filter(data, gain, axes, spacings)
    elif kind == "dct":
        result = fft_filter(mirrored(data, axes), gain, axes, spacings)[tuple(slice(0, n) for n in data.shape)]
    else:
        block_shape = [part for n in data.shape for part in (n // 8, 8)]
        block_axes = tuple(2 * axis + 1 for axis in axes)
        blocks = data.reshape(block_shape)
        filtered = fft_filter(mirrored(blocks, block_axes), gain, block_axes)
        first_halves = tuple(slice(0, 8) if axis in block_axes else slice(None) for axis in range(blocks.ndim))
        result = filtered[first_halves].reshape(data.shape)
    if grid:
        result = result.reshape(grid_depth, grid_height, grid_width)[:depth, :height, :width]
    result.astype("<f8").tofile(target)


def main():
    with open(sys.argv[1]) as jobs:
        for line in jobs:
            if line.strip():
                run_case(*line.split())


if __name__ == "__main__":
    main()
