"""Pictures with metadata for the host's tests, written and read back by Pillow.

    metadata_cases.py make CASE NAME   writes NAME (CASE: png-text, png-gamma, png-srgb, tiff, tiff-cm, jpeg)
    metadata_cases.py show NAME [KEYS]  prints what Pillow reads of NAME's metadata, one
                                        "key: value" a line, KEYS (comma-separated) alone if given
"""
import hashlib
import struct
import sys
import zlib

from PIL import Image, ImageCms, PngImagePlugin


def picture():
    return Image.radial_gradient("L").resize((40, 24)).convert("RGB")


def with_chunks(name, chunks):
    """Puts chunks right after the IHDR of the PNG at NAME."""
    data = open(name, "rb").read()
    extra = b"".join(struct.pack(">I", len(body)) + kind + body +
                     struct.pack(">I", zlib.crc32(kind + body)) for kind, body in chunks)
    open(name, "wb").write(data[:33] + extra + data[33:])


def make(case, name):
    icc = ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes()
    if case == "png-text":
        info = PngImagePlugin.PngInfo()
        info.add_text("Title", "a test")
        info.add_text("Comment", "zipped " * 20, zip=True)
        picture().save(name, pnginfo=info, dpi=(300, 150), icc_profile=icc)
    elif case == "png-gamma":  # a linear grey file: gAMA 1.0
        picture().convert("L").save(name)
        with_chunks(name, [(b"gAMA", struct.pack(">I", 100000))])
    elif case == "png-srgb":
        picture().save(name)
        chromaticities = [31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000]
        with_chunks(name, [(b"sRGB", bytes([1])), (b"gAMA", struct.pack(">I", 45455)),
                           (b"cHRM", struct.pack(">8I", *chromaticities))])
    elif case == "tiff":
        picture().save(name, dpi=(300, 150), icc_profile=icc, description="a test tiff")
    elif case == "jpeg":
        picture().save(name, dpi=(300, 150), icc_profile=icc, quality=95)
    elif case == "tiff-cm":
        picture().save(name, resolution_unit=3, x_resolution=40, y_resolution=20)
    else:
        sys.exit("unknown case " + case)


def show(name, keys):
    image = Image.open(name)
    image.load()
    facts = {}
    for key, value in image.info.items():
        if key == "icc_profile":
            value = hashlib.sha1(value).hexdigest()[:12]
        elif key == "dpi":  # PNG counts whole pixels per metre: 150 dpi is 5906, 150.01 dpi
            value = tuple(round(float(v), 1) for v in value)
        elif key in ("compression", "date:create", "date:modify"):
            continue
        facts[key] = value
    if name.endswith(".tif"):
        tags = image.tag_v2
        facts["description"] = tags.get(270)
        facts["unit"] = tags.get(296)
        facts["resolution"] = (round(float(tags.get(282, 0)), 2), round(float(tags.get(283, 0)), 2))
    wanted = keys.split(",") if keys else sorted(facts)
    for key in wanted:
        print(f"{key}: {facts.get(key)}")


if sys.argv[1] == "make":
    make(sys.argv[2], sys.argv[3])
else:
    show(sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else "")
