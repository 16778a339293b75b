"""camview.picture is the render tool's PNG of the same record and keys, pixel for pixel."""

import numpy as np
import pytest

import camview
from conftest import render
from png_pixels import read_png


@pytest.mark.parametrize("keys", ["", "x<left><left>p", "<up><up>m<right>p", "rq"])
def test_the_picture_is_the_render_tools_png(made, tmp_path, keys):
    record = sorted(made["folder"].iterdir())[3]
    png = tmp_path / "picture.png"
    render(record, "--keys", keys, "--png", png)
    drawn = read_png(png)
    expected = np.array(drawn.pixels, dtype=np.uint8).reshape(drawn.height, drawn.width, 3)
    codes = np.loadtxt(record, comments="#", dtype=np.uint16)
    picture = camview.picture(codes, keys)
    assert picture.shape == (480, 640, 3) and picture.dtype == np.uint8
    assert np.array_equal(picture, expected)
