"""Pictures made on old home computers, decoded the way the machines showed them.

    import orvalon
    with orvalon.open("pic.pi1") as picture_file:
        best = picture_file.engines[0]          # what recognises the file, best first
        print(best.platform, best.width, best.height)
        picture = picture_file.decode(indexed=True)
        picture.mode, picture.pixels, picture.palette, picture.aspect

`orvalon.open` takes a path or the bytes of a file (with its name, and a folder or a
function for companion files). Opening finds every format engine that accepts the file
and ranks them as the orvalon tool does. `import orvalon.pillow` lets Pillow open the
same pictures.
"""

import ctypes
import os
from dataclasses import dataclass
from typing import Callable, Optional, Tuple, Union

from . import _capi

__all__ = [
    "open",
    "File",
    "Engine",
    "Picture",
    "CycleRange",
    "Format",
    "AspectEntry",
    "OrvalonError",
    "NoEngineError",
    "InvalidArgumentError",
    "ReadError",
    "TooLargeError",
    "DecodeError",
    "OutOfMemoryError",
    "version",
    "formats",
    "aspect_entry",
    "CALC_STANDARD",
    "CALC_LINEAR",
]

__version__ = "0.12.0"

CALC_STANDARD = 0
CALC_LINEAR = 1

# Files and buffers of this size or more are not taken (10 MiB), as the library says.
MAX_FILE_SIZE = _capi.lib.orvalon_max_file_size()


class OrvalonError(Exception):
    """A failed call of the library: `status` is its status, the text its message."""

    def __init__(self, status, message):
        super().__init__(message)
        self.status = status


class NoEngineError(OrvalonError):
    """No engine accepts the data."""


class InvalidArgumentError(OrvalonError, ValueError):
    """An index out of range, or a choice the engine does not offer."""


class ReadError(OrvalonError, OSError):
    """The file is missing, not a regular file, or unreadable."""


class TooLargeError(OrvalonError):
    """The file or buffer is 10 MiB or larger."""


class DecodeError(OrvalonError):
    """The engine failed on the data."""


class OutOfMemoryError(OrvalonError, MemoryError):
    """Memory ran out."""


_ERRORS = {
    _capi.NO_ENGINE: NoEngineError,
    _capi.INVALID_ARGUMENT: InvalidArgumentError,
    _capi.READ_ERROR: ReadError,
    _capi.TOO_LARGE: TooLargeError,
    _capi.DECODE_ERROR: DecodeError,
    _capi.OUT_OF_MEMORY: OutOfMemoryError,
}


def _check(status):
    if status != _capi.OK:
        message = _capi.lib.orvalon_last_message().decode("utf-8", "replace")
        raise _ERRORS.get(status, OrvalonError)(status, message)


def _text(value):
    return value.decode("utf-8", "replace") if value else ""


def _texts(array, count):
    return tuple(_text(array[i]) for i in range(count))


def version():
    """The version of the loaded liborvalon, "MAJOR.MINOR.PATCH"."""
    return _text(_capi.lib.orvalon_version())


@dataclass(frozen=True)
class CycleRange:
    low: int
    high: int
    reverse: bool
    delay: int  # 1/60-second ticks between steps


@dataclass(frozen=True)
class Engine:
    """One engine that accepts the file, with what `orvalon info --json` shows."""

    index: int
    class_name: str
    name: str  # the display name, "ZX Spectrum 256x192x4 image"
    format_name: str
    extensions: Tuple[str, ...]
    told_by: str
    platform: str
    mode: str
    description: str
    default_extension: str
    flags: int
    rating: int
    width: int
    height: int
    color_depth: int
    frame_count: int
    palette_types: Tuple[str, ...]
    palette_type: str
    palette_variants: Tuple[str, ...]
    palette_variant: str
    calc_modes: int
    calc_mode: int
    aspect_index: int
    aspect_offered: Tuple[int, ...]
    info_name: str
    info_title: str
    info_comment: str
    cycle_ranges: Tuple[CycleRange, ...]
    # How detection judged a claim told by size alone: how much its picture looks like a
    # picture, 0 to 100 (-1 when not measured), and why it was set aside (None when it is
    # offered; set-aside engines are listed only when the file was opened with force).
    likeness: int = -1
    set_aside: Optional[str] = None


@dataclass(frozen=True)
class Picture:
    """A decoded picture, top-down. mode "P": one palette index per byte, palette the
    colours as R, G, B bytes; mode "RGBA": four bytes per pixel, palette None."""

    width: int
    height: int
    mode: str
    pixels: bytes
    palette: Optional[bytes]
    frame_count: int  # screens the picture holds, for decode(frame=K); 0 when none
    aspect_index: int
    aspect: Tuple[int, int]  # (h, v): a pixel of the machine is h wide and v high
    repeat: Tuple[int, int]  # the whole-factor enlargement applied (x, y)
    pixel_aspect: float  # width over height of one pixel of this picture


@dataclass(frozen=True)
class Format:
    """A registered engine class, as `orvalon formats` lists it."""

    index: int
    class_name: str
    platform: str
    format_name: str
    default_extension: str
    extensions: Tuple[str, ...]
    told_by: str
    description: str


@dataclass(frozen=True)
class AspectEntry:
    index: int
    label: str  # pixel width : pixel height
    h: int
    v: int


def aspect_entry(index):
    """Entry `index` of the pixel-aspect table (entry 28 is "1:1")."""
    entry = ctypes.POINTER(_capi.Aspect)()
    _check(_capi.lib.orvalon_aspect_get(index, ctypes.byref(entry)))
    return AspectEntry(index, _text(entry.contents.label), entry.contents.h, entry.contents.v)


def formats():
    """Every registered engine class, in registry order."""
    count = ctypes.c_int()
    _check(_capi.lib.orvalon_format_count(ctypes.byref(count)))
    result = []
    for i in range(count.value):
        record = ctypes.POINTER(_capi.FormatInfo)()
        _check(_capi.lib.orvalon_format_get(i, ctypes.byref(record)))
        f = record.contents
        result.append(
            Format(
                f.index,
                _text(f.class_name),
                _text(f.platform),
                _text(f.format_name),
                _text(f.default_extension),
                _texts(f.extensions, f.extension_count),
                _text(f.told_by),
                _text(f.description),
            )
        )
    return result


def _picture(pointer):
    try:
        p = pointer.contents
        size = p.stride * p.height
        pixels = ctypes.string_at(p.pixels, size) if size else b""
        palette = ctypes.string_at(p.palette, p.palette_count * 3) if p.indexed else None
        return Picture(
            p.width,
            p.height,
            "P" if p.indexed else "RGBA",
            pixels,
            palette,
            p.frame_count,
            p.aspect_index,
            (p.aspect_h, p.aspect_v),
            (p.repeat_x, p.repeat_y),
            p.pixel_aspect,
        )
    finally:
        _capi.lib.orvalon_picture_free(pointer)


Companions = Union[str, os.PathLike, Callable[[str], Optional[bytes]], None]


class File:
    """An opened picture file and the engines that accept it, best first. Close it (or
    use it in a with statement) to free it at once; otherwise it is freed with the
    object."""

    def __init__(self, handle, keep=None):
        self._handle = handle
        self._keep = keep  # the companion callback, which the library may call until closed
        info = ctypes.POINTER(_capi.FileInfo)()
        _check(_capi.lib.orvalon_file_get_info(self._handle, ctypes.byref(info)))
        self.name = _text(info.contents.name)
        self.size = info.contents.size
        self.wrapper = _text(info.contents.wrapper) or None
        self.engine_count = info.contents.engine_count

    def close(self):
        if self._handle:
            _capi.lib.orvalon_file_free(self._handle)
            self._handle = None
            self._keep = None

    def __del__(self):
        try:
            self.close()
        except Exception:  # the library may already be gone at interpreter exit
            pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _live(self):
        if not self._handle:
            raise ValueError("the file is closed")
        return self._handle

    def engine(self, index=0):
        """Engine `index` as it stands now (its choices included)."""
        record = ctypes.POINTER(_capi.EngineInfo)()
        _check(_capi.lib.orvalon_engine_get_info(self._live(), index, ctypes.byref(record)))
        e = record.contents
        likeness = ctypes.c_int()
        reason = ctypes.c_char_p()
        _check(
            _capi.lib.orvalon_engine_get_likeness(
                self._live(), index, ctypes.byref(likeness), ctypes.byref(reason)
            )
        )
        return Engine(
            index=e.index,
            class_name=_text(e.class_name),
            name=_text(e.display_name),
            format_name=_text(e.format_name),
            extensions=_texts(e.extensions, e.extension_count),
            told_by=_text(e.told_by),
            platform=_text(e.platform),
            mode=_text(e.mode),
            description=_text(e.description),
            default_extension=_text(e.default_extension),
            flags=e.flags,
            rating=e.rating,
            width=e.width,
            height=e.height,
            color_depth=e.color_depth,
            frame_count=e.frame_count,
            palette_types=_texts(e.palette_types, e.palette_type_count),
            palette_type=_text(e.palette_type),
            palette_variants=_texts(e.palette_variants, e.palette_variant_count),
            palette_variant=_text(e.palette_variant),
            calc_modes=e.calc_modes,
            calc_mode=e.calc_mode,
            aspect_index=e.aspect_index,
            aspect_offered=tuple(e.aspect_offered[i] for i in range(e.aspect_offered_count)),
            info_name=_text(e.info_name),
            info_title=_text(e.info_title),
            info_comment=_text(e.info_comment),
            cycle_ranges=tuple(
                CycleRange(r.low, r.high, bool(r.reverse), r.delay)
                for r in (e.cycle_ranges[i] for i in range(e.cycle_range_count))
            ),
            likeness=likeness.value,
            set_aside=None if reason.value is None else _text(reason.value),
        )

    @property
    def engines(self):
        """Every accepting engine, best first."""
        return [self.engine(i) for i in range(self.engine_count)]

    def choose(self, engine=0, palette=None, variant=None, calc=None):
        """Writes choices into an engine for its next decodes: a palette type by its
        label, a variant by its name, CALC_STANDARD or CALC_LINEAR. A choice it does
        not offer raises InvalidArgumentError (its message lists what it offers)."""
        handle = self._live()
        if palette is not None:
            _check(_capi.lib.orvalon_engine_set_palette_type(handle, engine, palette.encode()))
        if variant is not None:
            _check(_capi.lib.orvalon_engine_set_palette_variant(handle, engine, variant.encode()))
        if calc is not None:
            _check(_capi.lib.orvalon_engine_set_calc_mode(handle, engine, calc))

    def decode(self, engine=0, frame=None, aspect=None, enlarge=False, indexed=False):
        """Decodes an engine's picture. frame: None for the picture as shown, K for
        screen K of a picture made of several; aspect: an offered aspect entry (None for
        the engine's own); enlarge: the export picture, each pixel repeated by the
        nearest whole factors of the aspect; indexed: palette indices and palette where
        the picture has up to 256 colours."""
        flags = (_capi.DECODE_INDEXED if indexed else 0) | (_capi.DECODE_ENLARGE if enlarge else 0)
        pointer = ctypes.POINTER(_capi.Picture)()
        _check(
            _capi.lib.orvalon_decode(
                self._live(),
                engine,
                -1 if frame is None else frame,
                -1 if aspect is None else aspect,
                flags,
                ctypes.byref(pointer),
            )
        )
        return _picture(pointer)

    def thumbnail(self, width=96, height=96):
        """The best engine's picture fitted into a box with its pixel aspect, RGBA. Never
        of an engine that was set aside: NoEngineError when the file has only those."""
        pointer = ctypes.POINTER(_capi.Picture)()
        _check(_capi.lib.orvalon_thumbnail(self._live(), width, height, ctypes.byref(pointer)))
        return _picture(pointer)


def _companion_callback(companions):
    """The C callback over a Python function name -> bytes or None. The bytes returned
    last are kept alive: the library copies them as soon as the callback returns."""
    last = []

    def answer(_user, name, data, size):
        try:
            found = companions(name.decode("utf-8", "replace"))
        except Exception:  # a failing lookup counts as a missing file
            found = None
        if found is None:
            return 0
        buffer = (ctypes.c_ubyte * max(len(found), 1)).from_buffer_copy(bytes(found) or b"\0")
        last[:] = [buffer]
        data[0] = ctypes.cast(buffer, ctypes.POINTER(ctypes.c_ubyte))
        size[0] = len(found)
        return 1

    return _capi.COMPANION_FN(answer)


def open(source, name=None, companions: Companions = None, force=False):  # noqa: A001
    """Opens a picture file (named like io.open).

    source: a path, or the bytes of a file. For bytes, name is the file name they had
    (its extension rates the formats told by it) and companions the folder to read
    companion files from, or a function that answers a companion's name with its bytes
    or None. A path takes its companions from its own folder.

    Many formats are told by their size alone, and ROMs, fonts and tables often have a
    screen's size: engines whose pictures do not look like pictures are set aside.
    force=True takes them all the same, after the others (Engine.set_aside says why each
    was set aside).

    Raises NoEngineError when no engine accepts the data, ReadError or TooLargeError
    when the file cannot be taken."""
    flags = _capi.OPEN_FORCE if force else 0
    handle = ctypes.c_void_p()
    if isinstance(source, (bytes, bytearray, memoryview)):
        data = bytes(source)
        folder = None
        callback = ctypes.cast(None, _capi.COMPANION_FN)
        if callable(companions):
            callback = _companion_callback(companions)
        elif companions is not None:
            folder = os.fsencode(companions)
        _check(
            _capi.lib.orvalon_open_memory_ex(
                data,
                len(data),
                os.fsencode(name) if name is not None else None,
                folder,
                callback,
                None,
                flags,
                ctypes.byref(handle),
            )
        )
        return File(handle, keep=callback)
    if companions is not None:
        raise ValueError("a path takes its companion files from its own folder")
    _check(_capi.lib.orvalon_open_file_ex(os.fsencode(source), flags, ctypes.byref(handle)))
    return File(handle)
