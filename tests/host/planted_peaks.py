"""Photographs with planted periodic noise, and the figures of their clean-up.

  planted_peaks.py make FOLDER   writes each photograph clean (NAME.pgm), with its waves
                                 (NAME-planted.pgm), the clean colour originals (NAME.png)
                                 and cases.txt: "NAME" then "A FX FY" for each wave, a line each
  planted_peaks.py check FOLDER  reads NAME-planted-out.tif and NAME-clean-out.tif (the
                                 host's results as floats, 0 ... 1, the second with the notches the
                                 first used, listed in NAME-notches.txt), prints the table
                                 and exits 1 when a figure is out of bounds

The photographs are scikit-image's sample data (Debian's python3-skimage).
"""
import math
import sys

import numpy as np
import skimage.data
from PIL import Image

# name, then waves of (amplitude in grey levels, period in pixels, angle in degrees,
# phase): 1 to 4 waves, periods 3 to 18 pixels, every direction.
PLANTED = [
    ("camera", [(10, 7.3, 30, 0.3)]),
    ("astronaut", [(6, 5.1, 0, 1.0), (12, 13.7, 120, 2.0)]),
    ("coffee", [(8, 4.2, 75, 0.0), (6, 9.9, 160, 1.0), (15, 17.0, 45, 2.0)]),
    ("moon", [(4, 6.6, 10, 0.0), (8, 3.3, 95, 1.0), (10, 11.1, 135, 2.0), (6, 17.5, 60, 3.0)]),
    ("chelsea", [(7, 8.8, 90, 0.5), (9, 3.9, 170, 1.5)]),
]
# Clean photographs searched as they are (colour ones as colour).
CLEAN = ["camera", "astronaut", "coffee", "chelsea", "moon", "coins", "rocket", "grass", "gravel", "horse",
         "clock", "cell"]


def photograph(name):
    return np.asarray(getattr(skimage.data, name)())


def grey(name):
    a = photograph(name).astype(np.float64)
    if a.ndim == 3:
        a = a[..., :3].mean(axis=2)
    return np.round(a)


def wave(shape, period, angle, phase):
    """cos(2 pi (fx x + fy y) + phase): angle counter-clockwise as the picture is seen."""
    h, w = shape
    y, x = np.mgrid[0:h, 0:w]
    f = 1.0 / period
    fx, fy = f * math.cos(math.radians(angle)), -f * math.sin(math.radians(angle))
    return fx, fy, np.cos(2 * np.pi * (fx * x + fy * y) + phase)


def make(folder):
    lines = []
    for name, waves in PLANTED:
        clean = grey(name)
        planted = clean.copy()
        line = [name]
        for amplitude, period, angle, phase in waves:
            fx, fy, w = wave(clean.shape, period, angle, phase)
            planted += amplitude * w
            line.append("%g %.9f %.9f" % (amplitude, fx, fy))
        Image.fromarray(clean.astype(np.uint8)).save(f"{folder}/{name}.pgm")
        Image.fromarray(np.clip(np.round(planted), 0, 255).astype(np.uint8)).save(f"{folder}/{name}-planted.pgm")
        lines.append(" ".join(line))
    for name in CLEAN:
        picture = photograph(name)
        Image.fromarray(picture[..., :3] if picture.ndim == 3 else picture).save(f"{folder}/{name}.png")
    with open(f"{folder}/cases.txt", "w") as out:
        out.write("\n".join(lines) + "\n")
    with open(f"{folder}/clean.txt", "w") as out:
        out.write("\n".join(CLEAN) + "\n")


def notches(path):
    """The (fx, fy, r) of every --notch FX,FY:R in the file."""
    words = open(path).read().split()
    found = []
    for i, word in enumerate(words):
        if word == "--notch":
            place, radius = words[i + 1].split(":")
            fx, fy = place.split(",")
            found.append((float(fx), float(fy), float(radius)))
    return found


def check(folder):
    failed = False
    print("%-10s %5s %9s %9s %5s %10s %12s %12s" % ("photo", "waves", "fx", "fy", "A", "left %", "clean rms", "away rms"))
    for name, waves in PLANTED:
        clean = grey(name)
        h, w = clean.shape
        # Float results hold grey levels over 255.
        planted_out = 255 * np.asarray(Image.open(f"{folder}/{name}-planted-out.tif"), dtype=np.float64)
        clean_out = 255 * np.asarray(Image.open(f"{folder}/{name}-clean-out.tif"), dtype=np.float64)
        # The host is linear: what is left of the waves is the difference of its two results.
        left = planted_out - clean_out
        columns, amplitudes, frequencies = [], [], []
        for amplitude, period, angle, phase in waves:
            fx, fy, _ = wave(clean.shape, period, angle, 0.0)
            y, x = np.mgrid[0:h, 0:w]
            columns += [np.cos(2 * np.pi * (fx * x + fy * y)).ravel(), np.sin(2 * np.pi * (fx * x + fy * y)).ravel()]
            amplitudes.append(amplitude)
            frequencies.append((fx, fy))
        columns.append(np.ones(h * w))
        fit = np.linalg.lstsq(np.stack(columns, axis=1), left.ravel(), rcond=None)[0]
        # The clean content's change, and that change away from the notched frequencies.
        change = clean_out - clean
        spectrum = np.fft.fft2(change)
        fxs, fys = np.meshgrid(np.fft.fftfreq(w), np.fft.fftfreq(h))
        for fx, fy, radius in notches(f"{folder}/{name}-notches.txt"):
            for sign in (1, -1):
                spectrum[np.hypot(fxs - sign * fx, fys - sign * fy) <= 2 * radius] = 0
        away = np.real(np.fft.ifft2(spectrum))
        clean_rms, away_rms = math.sqrt(np.mean(change**2)), math.sqrt(np.mean(away**2))
        for k, amplitude in enumerate(amplitudes):
            share = 100 * (fit[2 * k] ** 2 + fit[2 * k + 1] ** 2) / amplitude**2
            bad = share >= 1 or away_rms >= 1
            failed = failed or bad
            print("%-10s %5d %9.4f %9.4f %5g %10.4f %12.3f %12.4f%s" % (name, len(waves), frequencies[k][0],
                  frequencies[k][1], amplitude, share, clean_rms, away_rms, "  <- out of bounds" if bad else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
        sys.exit(0)
    sys.exit(check(sys.argv[2]))
