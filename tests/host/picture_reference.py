#!/usr/bin/env python3
"""Pictures for the host's tests, made and checked with Pillow, numpy and scipy.

picture_reference.py make-stack PATH WIDTH HEIGHT PAGES XDPI YDPI
    random grey pages as one TIFF with that resolution in pixels per inch
picture_reference.py make-rgba PATH WIDTH HEIGHT
    a random colour PNG with a random alpha channel
picture_reference.py gaussian IN OUT SX SY SCALE
    prints the largest difference over every page between OUT times SCALE and
    scipy.ndimage.gaussian_filter of IN's page with the standard deviations SX, SY
    pixels along x and y, mirrored at the edges
picture_reference.py channels IN OUT
    prints the largest difference of each channel (R G B A) between two pictures
picture_reference.py resolution PATH
    prints a TIFF's resolution in pixels per inch along x and y
picture_reference.py make-nrrd PATH WIDTH HEIGHT DEPTH SX SY SZ
    a random float volume with those spacings (SX none: no spacings), as NRRD with a raw
    attached body
picture_reference.py gaussian-nrrd IN OUT SX SY SZ
    prints the largest difference between the volume OUT and scipy's Gaussian of the
    volume IN with the standard deviations SX, SY, SZ voxels (0: not along that axis)
"""
import sys

import numpy as np
from PIL import Image, ImageSequence


def pages(path):
    return [np.asarray(page, dtype=float) for page in ImageSequence.Iterator(Image.open(path))]


def read_nrrd(path):
    data = open(path, "rb").read()
    header, body = data.split(b"\n\n", 1)
    fields = dict(line.split(": ", 1) for line in header.decode().splitlines()[1:] if ": " in line)
    width, height, depth = (int(word) for word in fields["sizes"].split())
    kinds = {"float": "<f4", "double": "<f8", "short": "<i2", "ushort": "<u2"}
    return np.frombuffer(body, dtype=kinds[fields["type"]]).astype(float).reshape(depth, height, width)


def main():
    command, path = sys.argv[1], sys.argv[2]
    random = np.random.default_rng(5)
    if command == "make-stack":
        width, height, count, xdpi, ydpi = (int(word) for word in sys.argv[3:8])
        images = [Image.fromarray(random.integers(0, 256, (height, width), dtype=np.uint8)) for _ in range(count)]
        images[0].save(path, save_all=True, append_images=images[1:], dpi=(xdpi, ydpi))
    elif command == "make-rgba":
        width, height = int(sys.argv[3]), int(sys.argv[4])
        Image.fromarray(random.integers(0, 256, (height, width, 4), dtype=np.uint8), "RGBA").save(path)
    elif command == "gaussian":
        from scipy import ndimage

        sx, sy, scale = (float(word) for word in sys.argv[4:7])
        inputs, outputs = pages(path), pages(sys.argv[3])
        assert len(inputs) == len(outputs)
        print(max(np.abs(ndimage.gaussian_filter(a, (sy, sx), mode="reflect") - b * scale).max()
                  for a, b in zip(inputs, outputs)))
    elif command == "resolution":
        print(" ".join(f"{float(value):g}" for value in Image.open(path).info["dpi"]))
    elif command == "make-nrrd":
        width, height, depth = (int(word) for word in sys.argv[3:6])
        spacings = "" if sys.argv[6] == "none" else "spacings: " + " ".join(sys.argv[6:9]) + "\n"
        volume = random.uniform(0, 1000, (depth, height, width)).astype("<f4")
        header = (f"NRRD0004\ntype: float\ndimension: 3\nsizes: {width} {height} {depth}\n"
                  f"{spacings}endian: little\nencoding: raw\n\n")
        with open(path, "wb") as target:
            target.write(header.encode() + volume.tobytes())
    elif command == "gaussian-nrrd":
        from scipy import ndimage

        sx, sy, sz = (float(word) for word in sys.argv[4:7])
        low = ndimage.gaussian_filter(read_nrrd(path), (sz, sy, sx), mode="reflect")
        print(np.abs(low - read_nrrd(sys.argv[3])).max())
    elif command == "channels":
        a = np.asarray(Image.open(path).convert("RGBA"), dtype=int)
        b = np.asarray(Image.open(sys.argv[3]).convert("RGBA"), dtype=int)
        print(" ".join(str(np.abs(a[..., c] - b[..., c]).max()) for c in range(4)))


if __name__ == "__main__":
    main()
