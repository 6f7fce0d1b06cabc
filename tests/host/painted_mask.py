"""A painted spectrum mask, round trip.

  painted_mask.py make FOLDER    writes in.png: 256 x 256 smooth noise with a wave at
                                 (40, -24) / 256 cycles per pixel, amplitude 20
  painted_mask.py paint FOLDER   paints a black disc of radius 4 over the wave's peak on
                                 one side of spectrum.bmp only, as painted.bmp
  painted_mask.py check FOLDER   masked.tif against in.png: the wave's amplitude left, and
                                 the rms change away from the disc and its mirror
"""
import sys

import numpy as np
from PIL import Image, ImageDraw

SIZE = 256
KX, KY = 40, -24
AMPLITUDE = 20.0


def wave():
    y, x = np.mgrid[0:SIZE, 0:SIZE]
    return np.cos(2 * np.pi * (KX * x + KY * y) / SIZE), np.sin(2 * np.pi * (KX * x + KY * y) / SIZE)


def make(folder):
    noise = np.random.default_rng(3).normal(size=(SIZE, SIZE))
    f = np.hypot(*np.meshgrid(np.fft.fftfreq(SIZE), np.fft.fftfreq(SIZE)))
    smooth = np.real(np.fft.ifft2(np.fft.fft2(noise) / (1 + (f / 0.02) ** 2)))
    smooth = 128 + 40 * smooth / smooth.std()
    picture = np.clip(np.round(smooth + AMPLITUDE * wave()[0]), 0, 255).astype(np.uint8)
    Image.fromarray(picture).save(f"{folder}/in.png")


def paint(folder):
    spectrum = Image.open(f"{folder}/spectrum.bmp").convert("RGB")
    x, y = SIZE // 2 + KX, SIZE // 2 + KY
    ImageDraw.Draw(spectrum).ellipse((x - 4, y - 4, x + 4, y + 4), fill=(0, 0, 0))
    spectrum.save(f"{folder}/painted.bmp")


def check(folder):
    before = np.asarray(Image.open(f"{folder}/in.png"), dtype=np.float64)
    after = 255 * np.asarray(Image.open(f"{folder}/masked.tif"), dtype=np.float64)
    change = after - before
    c, s = wave()
    fit = np.linalg.lstsq(np.stack([c.ravel(), s.ravel()], 1), change.ravel(), rcond=None)[0]
    left = AMPLITUDE + fit[0]  # the change should be minus the wave
    spectrum = np.fft.fft2(change)
    kx, ky = np.meshgrid(np.fft.fftfreq(SIZE) * SIZE, np.fft.fftfreq(SIZE) * SIZE)
    for sign in (1, -1):
        spectrum[np.hypot(kx - sign * KX, ky - sign * KY) <= 5] = 0
    away = np.sqrt(np.mean(np.real(np.fft.ifft2(spectrum)) ** 2))
    print("wave left %.3f of %g grey levels, rms change away from the disc %.5f" % (abs(left), AMPLITUDE, away))
    return 0 if abs(left) < 0.1 * AMPLITUDE and away < 0.01 else 1


if __name__ == "__main__":
    step = {"make": make, "paint": paint, "check": check}[sys.argv[1]]
    sys.exit(step(sys.argv[2]) or 0)
