"""NIfTI files for the host's tests, written and checked by nibabel.

    nifti_cases.py make KIND NAME       writes NAME, a small volume of KIND
    nifti_cases.py same A B TOLERANCE   prints "same" when B has A's voxels (within
                                        TOLERANCE of A's range), affine, datatype and scaling
    nifti_cases.py hostile CASE NAME    writes NAME, a valid file whose header CASE spoils

KIND is a numpy dtype name, optionally with "-4d", "-scaled", "-nifti2", "-ext" (an extension),
"-wide" (a first voxel of 2^24 + 1, which a 32-bit float rounds), each in any order.
"""
import struct
import sys

import nibabel as nib
import numpy as np


def volume(kind):
    dtype = np.dtype(kind.split("-")[0])
    shape = (6, 5, 4, 3) if "4d" in kind else (7, 6, 5)
    grid = np.indices(shape).sum(axis=0).astype(float)
    values = 10 + 3 * grid + 2 * np.sin(grid)
    if dtype.kind == "i":
        values -= 20
    data = values.astype(dtype)
    if "wide" in kind:
        data.flat[0] = 2**24 + 1
    affine = np.array([[-1.5, 0.1, 0, 30], [0, 2.0, 0.2, -20], [0, 0, 2.5, 10], [0, 0, 0, 1]])
    image_class = nib.Nifti2Image if "nifti2" in kind else nib.Nifti1Image
    image = image_class(data, affine, dtype=dtype)
    image.set_qform(affine, code=1)
    image.set_sform(affine, code=2)
    if "scaled" in kind:
        image.header.set_slope_inter(0.5, -3.0)
    if "ext" in kind:
        image.header.extensions.append(nib.nifti1.Nifti1Extension(6, b"a comment of the test"))
    return image


def same(a, b, tolerance):
    x, y = nib.load(a), nib.load(b)
    problems = []
    if type(x) is not type(y):
        problems.append(f"{type(y).__name__}, not {type(x).__name__}")
    vx, vy = x.get_fdata(), y.get_fdata()
    if vx.shape != vy.shape:
        problems.append(f"shape {vy.shape}, not {vx.shape}")
    elif np.abs(vx - vy).max() > tolerance * max(1.0, np.abs(vx).max()):
        problems.append(f"voxels differ by {np.abs(vx - vy).max()}")
    if not np.allclose(x.affine, y.affine, atol=1e-5):
        problems.append(f"affine {y.affine.tolist()}, not {x.affine.tolist()}")
    # A NIfTI-1 header holds the qform as single-precision quaternions.
    for form, atol in (("qform", 1e-3), ("sform", 1e-5)):
        fx, fy = getattr(x, "get_" + form)(coded=True), getattr(y, "get_" + form)(coded=True)
        if fx[1] != fy[1] or (fx[0] is not None and not np.allclose(fx[0], fy[0], atol=atol)):
            problems.append(form + " differs")
    if x.get_data_dtype().newbyteorder("=") != y.get_data_dtype().newbyteorder("="):
        problems.append(f"datatype {y.get_data_dtype()}, not {x.get_data_dtype()}")
    if not np.allclose(x.header["pixdim"][1:5], y.header["pixdim"][1:5]):
        problems.append("pixel dimensions differ")
    ex, ey = ([(e.get_code(), e.get_content()) for e in i.header.extensions] for i in (x, y))
    if ex != ey:
        problems.append(f"extensions {ey}, not {ex}")
    sx, sy = x.header.get_slope_inter(), y.header.get_slope_inter()
    if sx != sy:
        problems.append(f"scaling {sy}, not {sx}")
    print("; ".join(problems) or "same")


# Each hostile case: a field's offset in a NIfTI-1 header, its struct format and value.
HOSTILE = {
    "dimensions": (40, "<h", 9),
    "negative-size": (42, "<h", -4),
    "huge-size": (42, "<h", 32767),
    "complex": (70, "<h", 32),
    "unknown-type": (70, "<h", 999),
    "offset-inside-header": (108, "<f", 100.0),
    "offset-past-the-end": (108, "<f", 1e9),
    "fractional-offset": (108, "<f", 352.5),
}


def hostile(case, name):
    image = nib.Nifti1Image(np.zeros((4, 4, 4), np.int16), np.eye(4))
    if case.startswith("extension"):
        image.header.extensions.append(nib.nifti1.Nifti1Extension(6, b"a comment of the test"))
    nib.save(image, name)
    data = bytearray(open(name, "rb").read())
    if case in HOSTILE:
        offset, form, value = HOSTILE[case]
        struct.pack_into(form, data, offset, value)
    elif case == "extension-size":
        struct.pack_into("<i", data, 352, 20)  # not a multiple of 16
    elif case == "extension-past-data":
        struct.pack_into("<i", data, 352, 4096)
    elif case == "cut":
        del data[-10:]
    elif case == "header-size":
        struct.pack_into("<i", data, 0, 1000)
    else:
        sys.exit("unknown case " + case)
    open(name, "wb").write(bytes(data))


def main():
    if sys.argv[1] == "make":
        nib.save(volume(sys.argv[2]), sys.argv[3])
    elif sys.argv[1] == "same":
        same(sys.argv[2], sys.argv[3], float(sys.argv[4]))
    else:
        hostile(sys.argv[2], sys.argv[3])


main()
