"""Pillow's PNG save at its default settings, timed in process.
    pillow_png.py IN OUT.png RUNS    prints the fastest run in ms"""
import sys
import time

from PIL import Image


def main():
    source, target, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    picture = Image.open(source).convert("RGB")
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        picture.save(target)
        best = min(best, time.perf_counter() - start)
    print(f"{best * 1000:.1f}")


if __name__ == "__main__":
    main()
