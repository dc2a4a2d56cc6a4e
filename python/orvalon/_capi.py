"""The C interface of liborvalon (orvalon.h) as ctypes declarations.

The records mirror the header field by field; the library owns them, so they are only
read, never built here.
"""

import ctypes
import ctypes.util
import os

# The library's major version this module was written against; records change only
# with it.
MAJOR_VERSION = 0

OK = 0
NO_ENGINE = 1
INVALID_ARGUMENT = 2
READ_ERROR = 3
TOO_LARGE = 4
DECODE_ERROR = 5
OUT_OF_MEMORY = 6

OPEN_FORCE = 1

DECODE_INDEXED = 1
DECODE_ENLARGE = 2

ASPECT_COUNT = 63

_c_char_pp = ctypes.POINTER(ctypes.c_char_p)


class CycleRange(ctypes.Structure):
    _fields_ = [
        ("low", ctypes.c_int),
        ("high", ctypes.c_int),
        ("reverse", ctypes.c_int),
        ("delay", ctypes.c_int),
    ]


class FileInfo(ctypes.Structure):
    _fields_ = [
        ("name", ctypes.c_char_p),
        ("size", ctypes.c_int64),
        ("wrapper", ctypes.c_char_p),
        ("engine_count", ctypes.c_int),
    ]


class EngineInfo(ctypes.Structure):
    _fields_ = [
        ("index", ctypes.c_int),
        ("class_name", ctypes.c_char_p),
        ("display_name", ctypes.c_char_p),
        ("format_name", ctypes.c_char_p),
        ("extensions", _c_char_pp),
        ("extension_count", ctypes.c_int),
        ("told_by", ctypes.c_char_p),
        ("platform", ctypes.c_char_p),
        ("mode", ctypes.c_char_p),
        ("description", ctypes.c_char_p),
        ("default_extension", ctypes.c_char_p),
        ("flags", ctypes.c_int),
        ("rating", ctypes.c_int),
        ("width", ctypes.c_int),
        ("height", ctypes.c_int),
        ("color_depth", ctypes.c_int),
        ("frame_count", ctypes.c_int),
        ("palette_types", _c_char_pp),
        ("palette_type_count", ctypes.c_int),
        ("palette_type", ctypes.c_char_p),
        ("palette_variants", _c_char_pp),
        ("palette_variant_count", ctypes.c_int),
        ("palette_variant", ctypes.c_char_p),
        ("calc_modes", ctypes.c_int),
        ("calc_mode", ctypes.c_int),
        ("aspect_index", ctypes.c_int),
        ("aspect_offered", ctypes.POINTER(ctypes.c_int)),
        ("aspect_offered_count", ctypes.c_int),
        ("info_name", ctypes.c_char_p),
        ("info_title", ctypes.c_char_p),
        ("info_comment", ctypes.c_char_p),
        ("cycle_ranges", ctypes.POINTER(CycleRange)),
        ("cycle_range_count", ctypes.c_int),
    ]


class Picture(ctypes.Structure):
    _fields_ = [
        ("width", ctypes.c_int),
        ("height", ctypes.c_int),
        ("indexed", ctypes.c_int),
        ("stride", ctypes.c_int),
        ("pixels", ctypes.POINTER(ctypes.c_ubyte)),
        ("palette", ctypes.POINTER(ctypes.c_ubyte)),
        ("palette_count", ctypes.c_int),
        ("frame_count", ctypes.c_int),
        ("aspect_index", ctypes.c_int),
        ("aspect_h", ctypes.c_int),
        ("aspect_v", ctypes.c_int),
        ("repeat_x", ctypes.c_int),
        ("repeat_y", ctypes.c_int),
        ("pixel_aspect", ctypes.c_double),
    ]


class Aspect(ctypes.Structure):
    _fields_ = [
        ("label", ctypes.c_char_p),
        ("h", ctypes.c_int),
        ("v", ctypes.c_int),
    ]


class FormatInfo(ctypes.Structure):
    _fields_ = [
        ("index", ctypes.c_int),
        ("class_name", ctypes.c_char_p),
        ("platform", ctypes.c_char_p),
        ("format_name", ctypes.c_char_p),
        ("default_extension", ctypes.c_char_p),
        ("extensions", _c_char_pp),
        ("extension_count", ctypes.c_int),
        ("told_by", ctypes.c_char_p),
        ("description", ctypes.c_char_p),
    ]


COMPANION_FN = ctypes.CFUNCTYPE(
    ctypes.c_int,
    ctypes.c_void_p,
    ctypes.c_char_p,
    ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte)),
    ctypes.POINTER(ctypes.c_size_t),
)


def _candidates(windows=None):
    """Where the library may be: the environment's choice alone when it names one, else
    beside this package (a bundled copy), then by its name as the system finds shared
    libraries. On Windows the library is liborvalon.dll (from the Windows package); a
    bare DLL name is looked for only in the system's folders there, so PATH is searched
    for it by name."""
    named = os.environ.get("ORVALON_LIBRARY")
    if named:
        return [named]
    if windows is None:
        windows = os.name == "nt"
    here = os.path.dirname(os.path.abspath(__file__))
    if windows:
        found = [os.path.join(here, "liborvalon.dll")]
        by_name = ctypes.util.find_library("liborvalon")
        if by_name:
            found.append(by_name)
        found.append("liborvalon.dll")
        return found
    found = [os.path.join(here, "liborvalon.so.%d" % MAJOR_VERSION)]
    found.append("liborvalon.so.%d" % MAJOR_VERSION)
    by_name = ctypes.util.find_library("orvalon")
    if by_name:
        found.append(by_name)
    return found


def _load():
    problems = []
    for candidate in _candidates():
        if os.sep in candidate and not os.path.exists(candidate):
            problems.append("%s: no such file" % candidate)
            continue
        try:
            return ctypes.CDLL(candidate)
        except OSError as error:
            problems.append(str(error))
    raise ImportError(
        "liborvalon was not found (%s); install it with `make install` in the Orvalon "
        "tree, or name it in ORVALON_LIBRARY" % "; ".join(problems)
    )


def _declare(lib):
    status = ctypes.c_int
    p = ctypes.POINTER
    file_p = ctypes.c_void_p
    signatures = {
        "orvalon_version": (ctypes.c_char_p, []),
        "orvalon_version_number": (ctypes.c_int, []),
        "orvalon_status_text": (ctypes.c_char_p, [ctypes.c_int]),
        "orvalon_last_message": (ctypes.c_char_p, []),
        # The package opens with flags (force) only, through the _ex functions.
        "orvalon_open_file_ex": (status, [ctypes.c_char_p, ctypes.c_int, p(file_p)]),
        "orvalon_open_memory_ex": (
            status,
            [
                ctypes.c_void_p,
                ctypes.c_size_t,
                ctypes.c_char_p,
                ctypes.c_char_p,
                COMPANION_FN,
                ctypes.c_void_p,
                ctypes.c_int,
                p(file_p),
            ],
        ),
        "orvalon_file_free": (None, [file_p]),
        "orvalon_file_get_info": (status, [file_p, p(p(FileInfo))]),
        "orvalon_engine_get_info": (status, [file_p, ctypes.c_int, p(p(EngineInfo))]),
        "orvalon_engine_get_likeness": (
            status,
            [file_p, ctypes.c_int, p(ctypes.c_int), p(ctypes.c_char_p)],
        ),
        "orvalon_engine_set_palette_type": (status, [file_p, ctypes.c_int, ctypes.c_char_p]),
        "orvalon_engine_set_palette_variant": (status, [file_p, ctypes.c_int, ctypes.c_char_p]),
        "orvalon_engine_set_calc_mode": (status, [file_p, ctypes.c_int, ctypes.c_int]),
        "orvalon_decode": (
            status,
            [file_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_int, p(p(Picture))],
        ),
        "orvalon_thumbnail": (status, [file_p, ctypes.c_int, ctypes.c_int, p(p(Picture))]),
        "orvalon_picture_free": (None, [p(Picture)]),
        "orvalon_aspect_get": (status, [ctypes.c_int, p(p(Aspect))]),
        "orvalon_max_file_size": (ctypes.c_size_t, []),
        "orvalon_format_count": (status, [p(ctypes.c_int)]),
        "orvalon_format_get": (status, [ctypes.c_int, p(p(FormatInfo))]),
    }
    for name, (restype, argtypes) in signatures.items():
        function = getattr(lib, name)
        function.restype = restype
        function.argtypes = argtypes
    return lib


lib = _declare(_load())

_version = lib.orvalon_version().decode()
if int(_version.split(".")[0]) != MAJOR_VERSION:
    raise ImportError(
        "liborvalon %s is loaded, but this package is made for version %d.x"
        % (_version, MAJOR_VERSION)
    )
