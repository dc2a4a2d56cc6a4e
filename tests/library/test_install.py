"""What `make install` puts down for other programs: a C program builds against the
installed header with pkg-config and runs against the installed library, and the loaders
cache is written with the installed GdkPixbuf loader."""

import json
import os
import subprocess

import pytest
from PIL import Image

from conftest import BUILD, ROOT, find, tool

PROGRAM = r"""
#include <orvalon.h>
#include <stdio.h>

int main(int argc, char** argv) {
  orvalon_file* file = NULL;
  const orvalon_engine_info* best = NULL;
  orvalon_picture* picture = NULL;
  if (argc != 2 || orvalon_open_file(argv[1], &file) != ORVALON_OK ||
      orvalon_engine_get_info(file, 0, &best) != ORVALON_OK ||
      orvalon_decode(file, 0, -1, -1, ORVALON_DECODE_ENLARGE, &picture) != ORVALON_OK) {
    fprintf(stderr, "%s\n", orvalon_last_message());
    orvalon_file_free(file);
    return 1;
  }
  printf("%s|%s|%dx%d\n", orvalon_version(), best->display_name, picture->width, picture->height);
  orvalon_picture_free(picture);
  orvalon_file_free(file);
  return orvalon_version_number() == ORVALON_VERSION ? 0 : 1;
}
"""


def test_a_c_program_builds_with_pkg_config_and_runs(prefix, tmp_path):
    find(prefix, "orvalon.h")
    library = find(prefix, "liborvalon.so.0")
    pkgconfig = os.path.dirname(find(prefix, "orvalon.pc"))
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "orvalon"], check=True,
                           capture_output=True, text=True,
                           env=dict(os.environ, PKG_CONFIG_PATH=pkgconfig)).stdout.split()
    source = tmp_path / "first.c"
    source.write_text(PROGRAM)
    program = str(tmp_path / "first")
    subprocess.run(["cc", "-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror", str(source),
                    "-o", program, *flags], check=True)
    picture = tmp_path / "pic.bsc"  # a ZX Spectrum screen with its border
    picture.write_bytes(bytes([0x55] * 6144 + [0x38] * 768 + [0x12] * 4224))
    done = subprocess.run([program, str(picture)], capture_output=True, text=True,
                          env=dict(os.environ, LD_LIBRARY_PATH=os.path.dirname(library)))
    assert done.returncode == 0, done.stderr
    version, name, size = done.stdout.strip().split("|")
    info = json.loads(tool("info", str(picture), "--json"))
    exported = str(tmp_path / "pic.png")
    tool("convert", str(picture), "-o", exported)
    with Image.open(exported) as image:
        assert size == "%dx%d" % image.size
    assert name == info["engines"][0]["name"]
    assert version == tool("--version").split()[1]


@pytest.mark.skipif(not os.path.exists(os.path.join(BUILD, "pixbuf", "loaders.cache")),
                    reason="the GdkPixbuf loader is not built")
def test_install_writes_the_loaders_cache_with_the_installed_loader(prefix, tmp_path):
    module = find(prefix, "libpixbufloader-orvalon.so")
    cache = tmp_path / "loaders.cache"
    subprocess.run([os.path.join(ROOT, "scripts", "update-caches.sh"), str(prefix)], check=True,
                   capture_output=True, env=dict(os.environ, PIXBUF_CACHE=str(cache)))
    entry = cache.read_text()
    assert '"%s"' % module in entry
    assert '"orvalon" ' in entry
    # The installed loader finds the installed library by itself, with no search path.
    picture = tmp_path / "pic.scr"
    picture.write_bytes(bytes([0x0F] * 6144 + [0x47] * 768))
    done = subprocess.run(
        [os.path.join(BUILD, "tests", "orvalon-pixbuf-check"), "--stream", str(picture),
         str(tmp_path / "out.ppm")],
        capture_output=True, text=True, env=dict(os.environ, GDK_PIXBUF_MODULE_FILE=str(cache)))
    assert done.returncode == 0, done.stderr
    with Image.open(tmp_path / "out.ppm") as image:
        assert image.size == (256, 192)
