"""The spectrum picture as a numpy user makes it, timed in process: the real FFT of each
channel (numpy's fastest transform for real data), log(1 + |X|) of the half spectrum, the
other half from the conjugate symmetry, zero frequency in the centre, 0 ... largest
mapped to 0 ... 255 and rounded into bytes, saved as a BMP by Pillow.
    numpy_magnitude_picture.py IN OUT.bmp RUNS    prints the fastest run in ms"""
import sys
import time

import numpy as np
from PIL import Image


def spectrum_picture(planes):
    _, h, w = planes.shape
    half = np.log1p(np.abs(np.fft.rfft2(planes)))
    full = np.empty((planes.shape[0], h, w))
    full[:, :, : w // 2 + 1] = half
    full[:, :, w // 2 + 1 :] = half[:, (-np.arange(h)) % h][:, :, w - np.arange(w // 2 + 1, w)]
    full = np.fft.fftshift(full, axes=(1, 2))
    return np.rint(full * (255.0 / full.max())).astype(np.uint8)


def main():
    source, target, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    planes = np.moveaxis(np.asarray(Image.open(source).convert("RGB")), 2, 0)
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        picture = spectrum_picture(planes)
        Image.fromarray(np.ascontiguousarray(np.moveaxis(picture, 0, 2))).save(target)
        best = min(best, time.perf_counter() - start)
    print(f"{best * 1000:.1f}")


if __name__ == "__main__":
    main()
