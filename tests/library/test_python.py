"""The Python package over liborvalon: what it reports and decodes is what the tool does."""

import os
import re
import shutil
import subprocess
import tomllib

import pytest
from PIL import Image

import orvalon
from conftest import LIBRARY, ROOT, banded_screen, screen_sized_noise, tool

# Engine fields of `orvalon info --json` and the package's names for them.
JSON_FIELDS = {
    "index": "index",
    "class": "class_name",
    "name": "name",
    "flags": "flags",
    "rating": "rating",
    "platform": "platform",
    "mode": "mode",
    "description": "description",
    "defaultExtension": "default_extension",
    "width": "width",
    "height": "height",
    "colorDepth": "color_depth",
    "frameCount": "frame_count",
    "paletteType": "palette_type",
    "paletteVariant": "palette_variant",
    "calcModes": "calc_modes",
    "calcMode": "calc_mode",
    "aspectIndex": "aspect_index",
    "infoName": "info_name",
    "infoTitle": "info_title",
    "infoComment": "info_comment",
}
LISTS = ("paletteTypes", "paletteVariants", "aspectOffered", "cycleRanges")


def as_info_json(engine):
    record = {key: getattr(engine, field) for key, field in JSON_FIELDS.items()}
    record["paletteTypes"] = list(engine.palette_types)
    record["paletteVariants"] = list(engine.palette_variants)
    record["aspectOffered"] = list(engine.aspect_offered)
    record["cycleRanges"] = [
        {"low": r.low, "high": r.high, "reverse": r.reverse, "delay": r.delay}
        for r in engine.cycle_ranges
    ]
    return record


def rgb(path_or_image):
    image = path_or_image if isinstance(path_or_image, Image.Image) else Image.open(path_or_image)
    return image.size, image.convert("RGB").tobytes()


def picture_rgb(picture):
    """A package picture as (size, RGB bytes)."""
    if picture.mode == "P":
        image = Image.frombytes("P", (picture.width, picture.height), picture.pixels)
        image.putpalette(picture.palette)
    else:
        image = Image.frombytes("RGBA", (picture.width, picture.height), picture.pixels)
    return rgb(image)


def test_every_sample_gives_the_tools_engines_and_pictures(decoded):
    for sample in decoded:
        with open(sample.path, "rb") as f:
            data = f.read()
        folder = os.path.dirname(sample.path)
        by_path = orvalon.open(sample.path)
        from_memory = orvalon.open(data, name=os.path.basename(sample.path), companions=folder)
        for opened in (by_path, from_memory):
            assert opened.size == sample.info["size"], sample
            assert opened.wrapper == sample.info["wrapper"], sample
            engines = opened.engines
            assert [as_info_json(e) for e in engines] == [
                {key: e[key] for key in (*JSON_FIELDS, *LISTS)} for e in sample.info["engines"]
            ], sample
        assert picture_rgb(by_path.decode(indexed=True)) == rgb(sample.native), sample
        assert picture_rgb(from_memory.decode()) == rgb(sample.native), sample
        assert picture_rgb(from_memory.decode(enlarge=True)) == rgb(sample.export), sample
        by_path.close()
        from_memory.close()


def test_pictures_say_how_they_were_made(decoded):
    """An engine whose pixels are not square: its aspect entry, the enlargement of the
    export picture and the shape its pixels keep."""
    sample = next(s for s in decoded if s.info["engines"][0]["aspectIndex"] == 22)  # 5:6
    with orvalon.open(sample.path) as opened:
        native = opened.decode()
        export = opened.decode(enlarge=True)
        assert native.aspect_index == 22 and native.aspect == (5, 6)
        assert native.repeat == (1, 1) and native.pixel_aspect == pytest.approx(5 / 6)
        assert export.repeat == (1, 1)  # 6/5 is nearer 1 than 2
        entry = orvalon.aspect_entry(22)
        assert (entry.label, entry.h, entry.v) == ("5:6", 5, 6)
        square = opened.decode(aspect=28)
        assert square.aspect == (1, 1) and square.pixel_aspect == 1.0
        with pytest.raises(orvalon.InvalidArgumentError, match=r"aspect entry 47 is not offered"):
            opened.decode(aspect=47)


def test_choices_and_companions(tmp_path):
    screen = banded_screen()
    with orvalon.open(screen, name="pic.scr") as opened:
        best = opened.engines[0]
        assert best.palette_types == ("Pulsar (205)", "Linear", "Alone (160)")
        assert best.flags & 2, "the name's extension counts"
        opened.choose(palette="Pulsar (205)")
        assert opened.engine(0).palette_type == "Pulsar (205)"
        pulsar = opened.decode(indexed=True)
        path = tmp_path / "pic.scr"
        path.write_bytes(screen)
        out = tmp_path / "pulsar.png"
        tool("convert", str(path), "--native", "--palette", "Pulsar (205)", "-o", str(out))
        assert picture_rgb(pulsar) == rgb(str(out))
        with pytest.raises(orvalon.InvalidArgumentError) as error:
            opened.choose(palette="Nope")
        assert str(error.value) == (
            'palette "Nope" is not offered; available: Pulsar (205), Linear, Alone (160)'
        )
        with pytest.raises(orvalon.InvalidArgumentError, match="engine 99 is out of range"):
            opened.decode(engine=99)
    with orvalon.open(screen) as nameless:
        assert not nameless.engines[0].flags & 2

    # A TI-99 bitmap screen takes its colours from a companion (.tiac), here asked of a
    # function: once by its name, and the picture is the tool's of the two files.
    header = bytearray(128)
    header[0:8] = b"\x07TIFILES"
    header[9] = 6144 // 256
    patterns = bytes(header) + bytes((i * 7) & 0xFF for i in range(6144))
    colors = bytes(header) + bytes(0x21 + (i // 512) * 0x10 & 0xFF for i in range(6144))
    asked = []

    def companion(name):
        asked.append(name)
        return colors if name == "pic.tiac" else None

    (tmp_path / "pic.tiap").write_bytes(patterns)
    (tmp_path / "pic.tiac").write_bytes(colors)
    with orvalon.open(patterns, name="pic.tiap", companions=companion) as given, orvalon.open(
        patterns, name="pic.tiap"
    ) as alone:
        assert asked.count("pic.tiac") == 1
        assert given.engines[0].name != alone.engines[0].name
        out = tmp_path / "ti.png"
        tool("convert", str(tmp_path / "pic.tiap"), "--native", "-o", str(out))
        assert picture_rgb(given.decode()) == rgb(str(out))

    with pytest.raises(orvalon.NoEngineError, match="notes.txt: no engine accepts this file"):
        orvalon.open(b"hello", name="notes.txt")
    with pytest.raises(orvalon.ReadError, match="no such file"):
        orvalon.open(str(tmp_path / "missing.scr"))
    with pytest.raises(orvalon.TooLargeError):
        orvalon.open(bytes(orvalon.MAX_FILE_SIZE))


def test_force_takes_the_engines_detection_set_aside(tmp_path):
    """A screen's size of noise is declined; force=True takes it from a path and from
    memory alike, each engine saying why it was set aside, decodes it, and still makes
    no thumbnail of it. A picture's engines are offered as before, forced or not."""
    noise = screen_sized_noise()
    path = tmp_path / "x.dat"
    path.write_bytes(noise)
    with pytest.raises(orvalon.NoEngineError, match="ORVALON_OPEN_FORCE"):
        orvalon.open(str(path))
    with pytest.raises(orvalon.NoEngineError):
        orvalon.open(noise, name="x.dat")
    with orvalon.open(str(path), force=True) as by_path, orvalon.open(
        noise, name="x.dat", force=True
    ) as from_memory:
        engines = by_path.engines
        assert engines == from_memory.engines
        assert all(e.set_aside for e in engines), engines
        assert 0 <= engines[0].likeness <= 100
        assert by_path.decode().width == 256
        with pytest.raises(orvalon.NoEngineError):
            by_path.thumbnail()

    screen = banded_screen()
    with orvalon.open(screen, name="pic.scr") as shown, orvalon.open(
        screen, name="pic.scr", force=True
    ) as forced:
        offered = shown.engines
        assert offered[0].set_aside is None and offered[0].likeness > 0
        assert forced.engines[: len(offered)] == offered
        assert all(e.set_aside for e in forced.engines[len(offered):])


def test_version_and_formats():
    with open(os.path.join(ROOT, "python", "pyproject.toml"), "rb") as f:
        project = tomllib.load(f)["project"]
    with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
        cmake = re.search(r"project\(Orvalon VERSION ([0-9.]+)", f.read()).group(1)
    assert orvalon.version() == orvalon.__version__ == project["version"] == cmake
    listed = tool("formats").splitlines()
    formats = orvalon.formats()
    assert len(formats) == len(listed)
    assert [f.class_name for f in formats] == [line.split("\t")[1] for line in listed]


def test_the_package_installs_with_pip_offline(tmp_path):
    """pip install of the package, without network, with Debian's setuptools; the
    installed package finds the library by its name, as the system finds shared
    libraries, and Pillow opens a picture through it."""
    source = tmp_path / "source"
    shutil.copytree(os.path.join(ROOT, "python"), source, ignore=shutil.ignore_patterns("__pycache__"))
    venv = tmp_path / "venv"
    subprocess.run(["/usr/bin/python3", "-m", "venv", "--system-site-packages", str(venv)], check=True)
    pip = subprocess.run(
        [str(venv / "bin" / "python"), "-m", "pip", "install", "--no-build-isolation",
         "--no-index", "--no-deps", "--quiet", str(source)],
        capture_output=True, text=True,
    )
    assert pip.returncode == 0, pip.stderr
    screen = tmp_path / "pic.scr"
    screen.write_bytes(banded_screen())
    check = subprocess.run(
        [str(venv / "bin" / "python"), "-c",
         "import orvalon, orvalon.pillow, importlib.metadata, sys; from PIL import Image;"
         "im = Image.open(sys.argv[1]);"
         "print(orvalon.__file__.startswith(sys.prefix), importlib.metadata.version('orvalon'),"
         " im.format, im.mode, im.size, im.info['platform'])",
         str(screen)],
        capture_output=True, text=True, cwd=str(tmp_path),
        env={**{k: v for k, v in os.environ.items() if k != "ORVALON_LIBRARY"},
             "PYTHONPATH": "", "LD_LIBRARY_PATH": os.path.dirname(LIBRARY)},
    )
    assert check.returncode == 0, check.stderr
    assert check.stdout.split() == ["True", orvalon.version(), "ORVALON", "P", "(256,", "192)",
                                    "ZX", "Spectrum"]
