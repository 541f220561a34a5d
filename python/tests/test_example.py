"""The example writes the pressure-volume loop as a picture that shows something."""

import subprocess
import sys

import numpy as np


def test_pv_loop_example_writes_a_png_that_is_not_blank(examples_dir, tmp_path):
    png = tmp_path / "pv.png"
    subprocess.run([sys.executable, examples_dir / "pv_loop.py", png], check=True,
                   cwd=tmp_path, timeout=600)
    import matplotlib.image

    pixels = matplotlib.image.imread(png)[..., :3]
    assert pixels.shape[0] > 200 and pixels.shape[1] > 200
    colours = np.unique(pixels.reshape(-1, 3), axis=0)
    assert len(colours) > 20
    # Most of the picture is background, but the curves and axes cover a fair part.
    dark = (pixels.mean(axis=2) < 0.9).mean()
    assert 0.005 < dark < 0.5
