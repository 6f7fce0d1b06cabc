"""numpy's spectrum of a picture against the host's --spectrum-data of every part.

  coefficient_view_reference.py PICTURE DATA.nrrd PART   exits 1 when they differ

A colour picture's first channel is compared (the host's layer 1 of a grey bitmap).

The host lays the data out as the spectrum picture: zero frequency in the centre
(numpy's fftshift), x fastest.
"""
import sys

import numpy as np
from PIL import Image

picture = np.asarray(Image.open(sys.argv[1]), dtype=np.float64)
if picture.ndim == 3:
    picture = picture[..., 0]
data = open(sys.argv[2], "rb").read()
values = np.frombuffer(data[data.index(b"\n\n") + 2:], dtype="<f4").astype(np.float64)
x = np.fft.fftshift(np.fft.fft2(picture))
expected = {"magnitude": np.abs(x), "phase": np.angle(x), "real": x.real, "imag": x.imag,
            "complex": np.stack([x.real, x.imag], axis=-1)}[sys.argv[3]]
values = values.reshape(expected.shape)
scale = np.abs(x).max()
if sys.argv[3] == "phase":
    # Only where the coefficient is clearly above rounding does its angle mean anything.
    keep = np.abs(x) > 1e-3 * scale
    difference = np.abs(np.angle(np.exp(1j * (values - expected))))[keep].max()
    scale = 1.0
else:
    difference = np.abs(values - expected).max()
print("%s: largest difference %.3g of %.3g" % (sys.argv[3], difference, scale))
sys.exit(0 if difference <= 1e-5 * scale + 1e-6 else 1)
