"""The GdkPixbuf loader, opened as GTK programs open pictures (through a GTK-free check
program and gdk-pixbuf-thumbnailer), against the tool's export pictures."""

import os
import shutil
import subprocess
import xml.etree.ElementTree as ElementTree

import pytest
from PIL import Image

import orvalon
from conftest import BUILD, banded_screen, find, screen_sized_noise, tool

CHECK = os.path.join(BUILD, "tests", "orvalon-pixbuf-check")
CACHE = os.path.join(BUILD, "pixbuf", "loaders.cache")
UNKNOWN_TYPE = 3  # GDK_PIXBUF_ERROR_UNKNOWN_TYPE

pytestmark = pytest.mark.skipif(
    not os.path.exists(CACHE), reason="the GdkPixbuf loader is not built"
)


@pytest.fixture(scope="module")
def catalogue(prefix):
    """The MIME types and the extensions of their globs, from the XML `make install`
    installs."""
    ns = {"m": "http://www.freedesktop.org/standards/shared-mime-info"}
    root = ElementTree.parse(find(prefix, "orvalon.xml")).getroot()
    types = [t.get("type") for t in root.findall("m:mime-type", ns)]
    globs = [g.get("pattern") for g in root.findall("m:mime-type/m:glob", ns)]
    return types, {g[2:].lower() for g in globs if g.startswith("*.")}


@pytest.fixture(scope="module")
def environment(prefix, tmp_path_factory):
    """GdkPixbuf with the built loader's cache entry and a MIME database that knows our
    types, as after `make install`."""
    share = tmp_path_factory.mktemp("share")
    packages = share / "mime" / "packages"
    packages.mkdir(parents=True)
    shutil.copy(find(prefix, "orvalon.xml"), packages / "orvalon.xml")
    subprocess.run(["update-mime-database", str(share / "mime")], check=True, capture_output=True)
    return dict(
        os.environ,
        GDK_PIXBUF_MODULE_FILE=CACHE,
        XDG_DATA_DIRS="%s:/usr/share" % share,
        XDG_DATA_HOME=str(share / "none"),
    )


def check(environment, mode, picture, out):
    """Runs the check program: (its first line, the file's MIME type with --file; the error
    code or None)."""
    done = subprocess.run([CHECK, mode, picture, out], capture_output=True, text=True,
                          env=environment)
    first = done.stdout.split("\n")[0]
    if done.returncode == 0:
        return first, None
    assert done.stderr.startswith("error "), done.stderr
    return first, int(done.stderr.split()[1])


# GdkPixbuf reads this much of a file before it hands any of it to a loader.
SNIFF_SIZE = 4096


def told_without_name(sample, folder):
    nameless = str(folder / "nameless-copy")
    shutil.copy(sample.path, nameless)
    return tool("info", nameless, check=False) is not None


def rgb(path):
    with Image.open(path) as image:
        return image.size, image.convert("RGB").tobytes()


def test_the_cache_entry_declares_the_catalogues_types(catalogue):
    with open(CACHE) as f:
        entry = f.read()
    types, extensions = catalogue
    lines = [line for line in entry.splitlines() if line and not line.startswith("#")]
    assert lines[0].endswith('libpixbufloader-orvalon.so"')
    assert lines[1].startswith('"orvalon" ')
    assert lines[2].split() == ['"%s"' % t for t in types] + ['""']
    assert {e.strip('"') for e in lines[3].split()} - {""} == extensions


def test_gtk_programs_open_the_samples_by_their_types(decoded, catalogue, environment, tmp_path):
    """Every sample the system gives one of our types (by its extension or signature) opens
    as the tool's export picture, with gdk_pixbuf_new_from_file (the open file handed
    over) and with gdk_pixbuf_new_from_file_at_size (its bytes fed piece by piece, as the
    thumbnailer gets them); those of a glob of ours all get our type."""
    types, extensions = catalogue
    opened = 0
    for sample in decoded:
        out = str(tmp_path / "out.ppm")
        mime, error = check(environment, "--file", sample.path, out)
        extension = os.path.splitext(sample.path)[1][1:].lower()
        if extension in extensions:
            assert mime in types, (sample, mime)
        if mime in types:
            assert error is None, sample
            assert rgb(out) == rgb(sample.export), sample
            _, error = check(environment, "--at-size", sample.path, out)
            if os.path.getsize(sample.path) < SNIFF_SIZE and error == UNKNOWN_TYPE:
                # GdkPixbuf feeds a file shorter than its sniffing buffer only after it has
                # closed it, so the loader cannot find the name: such a file must be told
                # by its bytes alone, as a nameless copy is.
                assert not told_without_name(sample, tmp_path), sample
                continue
            assert error is None, sample
            assert rgb(out) == rgb(sample.export), sample
            opened += 1
    assert opened > 0


def test_bytes_without_a_name_are_told_by_their_content(decoded, environment, tmp_path):
    """Bytes fed to a loader from no file (here read into memory first) have no name: the
    picture is what the tool makes of the same bytes in a file without extension and
    without companions."""
    folder = tmp_path / "nameless"
    folder.mkdir()
    nameless = str(folder / "picture")
    for sample in decoded:
        shutil.copy(sample.path, nameless)
        expected = str(tmp_path / "expected.png")
        told = tool("convert", nameless, "-o", expected, check=False) is not None
        out = str(tmp_path / "out.ppm")
        _, error = check(environment, "--stream", nameless, out)
        if told:
            assert error is None, sample
            assert rgb(out) == rgb(expected), sample
        else:
            assert error == UNKNOWN_TYPE, sample
    text = folder / "notes"
    text.write_text("nothing to see\n")
    assert check(environment, "--stream", str(text), str(tmp_path / "x.ppm"))[1] == UNKNOWN_TYPE


def test_what_detection_sets_aside_is_never_forced(environment, tmp_path):
    """Thumbnailers go through whole folders: bytes of a screen's size that are noise are
    declined, although the Python package takes them when forced; a screen of the same
    size that is a picture opens."""
    noise = tmp_path / "noise"
    noise.write_bytes(screen_sized_noise())
    with orvalon.open(noise.read_bytes(), force=True) as forced:
        assert forced.engine_count > 0
    screen = tmp_path / "screen"
    screen.write_bytes(banded_screen())
    out = str(tmp_path / "out.ppm")
    assert check(environment, "--stream", str(noise), out)[1] == UNKNOWN_TYPE
    assert check(environment, "--stream", str(screen), out)[1] is None


def test_the_thumbnailer_makes_thumbnails(decoded, environment, tmp_path):
    sample = next(s for s in decoded if s.path.lower().endswith(".pi1"))
    out = tmp_path / "thumb.png"
    subprocess.run(["gdk-pixbuf-thumbnailer", "-s", "128", sample.path, str(out)],
                   check=True, env=environment, capture_output=True)
    with Image.open(out) as thumbnail, Image.open(sample.export) as export:
        assert max(thumbnail.size) == 128
        assert thumbnail.size[0] / thumbnail.size[1] == pytest.approx(
            export.size[0] / export.size[1], rel=0.02)
