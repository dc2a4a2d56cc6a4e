"""What the library tests share: the build tree (ORVALON_BUILD, default build/debug), the
tool in it, the Python package of the source tree over the library of the build, the
sample pictures (ORVALON_SAMPLES, default ../shared/samples) and the tool's pictures of
them."""

import csv
import json
import os
import random
import subprocess
import sys

import pytest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.path.abspath(os.environ.get("ORVALON_BUILD", os.path.join(ROOT, "build", "debug")))
TOOL = os.path.join(BUILD, "orvalon")
LIBRARY = os.path.join(BUILD, "capi", "liborvalon.so.0")
SAMPLES = os.environ.get("ORVALON_SAMPLES", os.path.join(ROOT, "..", "shared", "samples"))

# The package of this tree, over the library of this build.
os.environ["ORVALON_LIBRARY"] = LIBRARY
sys.path.insert(0, os.path.join(ROOT, "python"))


def tool(*args, check=True):
    """Runs the tool; its standard output, or None when it fails and check is off."""
    done = subprocess.run([TOOL, *args], capture_output=True, text=True)
    if done.returncode != 0:
        if check:
            raise AssertionError("orvalon %s: %s" % (" ".join(args), done.stderr))
        return None
    return done.stdout


def banded_screen():
    """A ZX Spectrum screen that is a picture whatever else it may be taken for: ink
    above, paper below, in cells of eight colours."""
    cells = bytes(((cell % 32) // 4) << 3 | (cell // 96) for cell in range(768))
    return bytes([0xFF] * 3072 + [0x00] * 3072) + cells


def screen_sized_noise():
    """A ZX Spectrum screen's size with no picture in it: pixels at random, black on white
    in every cell. Every engine told by that size claims it, and every claim is set
    aside."""
    generator = random.Random(6912)
    return bytes(generator.getrandbits(8) for _ in range(6144)) + bytes([0x38] * 768)


class Sample:
    def __init__(self, row):
        self.file = row["file"]
        self.path = os.path.join(SAMPLES, row["file"])
        self.format = row["format"]

    def __repr__(self):
        return self.file


def _samples():
    manifest = os.path.join(SAMPLES, "MANIFEST.tsv")
    if not os.path.exists(manifest):
        return []
    with open(manifest, newline="") as rows:
        return [Sample(row) for row in csv.DictReader(rows, delimiter="\t")]


@pytest.fixture(scope="session")
def samples():
    found = _samples()
    if not found:
        pytest.skip("sample pictures not present")
    return found


@pytest.fixture(scope="session")
def decoded(samples, tmp_path_factory):
    """The samples the tool decodes, each with the tool's engines (info --json), its
    picture at the machine's resolution (convert --native) and its export picture
    (convert), as PNG files."""
    folder = tmp_path_factory.mktemp("tool")
    result = []
    for i, sample in enumerate(samples):
        native = str(folder / ("%d-native.png" % i))
        if tool("convert", sample.path, "--native", "-o", native, check=False) is None:
            continue
        export = str(folder / ("%d-export.png" % i))
        tool("convert", sample.path, "-o", export)
        sample.info = json.loads(tool("info", sample.path, "--json"))
        sample.native = native
        sample.export = export
        result.append(sample)
    assert len(result) > len(samples) // 2, "the tool decodes fewer than half the samples"
    return result


@pytest.fixture(scope="session")
def prefix(tmp_path_factory):
    """The build installed into a prefix of its own, as `make install` puts it down."""
    installed = tmp_path_factory.mktemp("install") / "usr"
    subprocess.run(["cmake", "--install", BUILD, "--prefix", str(installed)], check=True,
                   capture_output=True)
    return installed


def find(prefix, name):
    """The installed file of this name."""
    for folder, _, files in os.walk(prefix):
        if name in files:
            return os.path.join(folder, name)
    raise AssertionError("make install left out " + name)
