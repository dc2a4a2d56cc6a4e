"""The Pillow plug-in: Pillow opens every sample the tool decodes, with the tool's pixels."""

import io

import pytest
from PIL import Image, UnidentifiedImageError

import orvalon
import orvalon.pillow  # noqa: F401 (registers the plug-in)
from conftest import screen_sized_noise, tool


def rgb(image):
    return image.size, image.convert("RGB").tobytes()


def test_pillow_opens_every_sample_with_the_tools_pixels(decoded):
    indexed = 0
    for sample in decoded:
        with Image.open(sample.path) as image, Image.open(sample.native) as expected:
            assert image.format == "ORVALON", sample
            assert rgb(image) == rgb(expected), sample
            # Indexed exactly where the tool writes an indexed PNG, with its palette.
            assert image.mode == ("P" if expected.mode == "P" else "RGB"), sample
            if image.mode == "P":
                indexed += 1
                theirs = expected.getpalette()
                assert image.getpalette()[: len(theirs)] == theirs, sample
            best = sample.info["engines"][0]
            aspect = orvalon.aspect_entry(best["aspectIndex"])
            assert image.info["platform"] == best["platform"], sample
            assert isinstance(image.info["format"], str)
            assert image.info["engine"] == best["name"]
            assert image.info["aspect"] == (aspect.h, aspect.v)
            assert image.info["aspect_label"] == aspect.label
            for key, field in (("name", "infoName"), ("title", "infoTitle"), ("comment", "infoComment")):
                assert image.info.get(key, "") == best[field], sample
    assert indexed > 0


def test_pictures_of_several_screens_seek_through_them(decoded, tmp_path):
    """Samples made of several screens (gigascreen and interlace pictures): frame 0 is the
    picture as shown, frame K screen K - 1, each as the tool writes it with --frame."""
    checked = 0
    for sample in decoded:
        with orvalon.open(sample.path) as opened:
            screens = opened.decode().frame_count
        if screens == 0:
            continue
        with Image.open(sample.path) as image:
            assert image.n_frames == 1 + screens and image.is_animated, sample
            for frame in range(image.n_frames):
                image.seek(frame)
                assert image.tell() == frame
                out = str(tmp_path / "frame.png")
                options = ["--frame", str(frame - 1)] if frame else []
                tool("convert", sample.path, "--native", *options, "-o", out)
                with Image.open(out) as expected:
                    assert rgb(image) == rgb(expected), (sample, frame)
            with pytest.raises(EOFError):
                image.seek(image.n_frames)
        checked += 1
    assert checked > 0


def test_unknown_data_is_unidentified_and_pillows_own_formats_stay_pillows(tmp_path):
    with pytest.raises(UnidentifiedImageError):
        Image.open(io.BytesIO(b"hello, nothing to see"))
    text = tmp_path / "notes.txt"
    text.write_text("not a picture\n")
    with pytest.raises(UnidentifiedImageError):
        Image.open(str(text))
    png = tmp_path / "real.png"
    Image.new("RGB", (4, 3), (1, 2, 3)).save(png)
    with Image.open(png) as image:
        assert image.format == "PNG"


def test_a_stream_without_a_name_is_told_by_its_content(tmp_path):
    screen = bytes([0x0F] * 6144 + [0x47] * 768)
    with Image.open(io.BytesIO(screen)) as image:
        assert image.format == "ORVALON"
        assert image.size == (256, 192)
        assert image.info["platform"] == "ZX Spectrum"


def test_force_lets_pillow_take_what_detection_set_aside(tmp_path, monkeypatch):
    path = tmp_path / "x.dat"
    path.write_bytes(screen_sized_noise())
    with pytest.raises(UnidentifiedImageError):
        Image.open(str(path))
    monkeypatch.setattr(orvalon.pillow, "FORCE", True)
    with Image.open(str(path)) as image, orvalon.open(str(path), force=True) as opened:
        best = opened.engines[0]
        assert best.set_aside
        assert image.format == "ORVALON" and image.info["engine"] == best.name
        picture = opened.decode(indexed=True)
        assert image.size == (picture.width, picture.height)
        assert image.tobytes() == picture.pixels
