"""The Pillow plug-in: after `import orvalon.pillow`, `PIL.Image.open` opens every
picture Orvalon recognises.

The picture is the best engine's, with the engine's own choices, at the machine's
resolution (as `orvalon convert --native` writes it): mode "P" with the machine's
palette where the picture has up to 256 colours, "RGB" otherwise. Pictures made of
several screens have n_frames = 1 + the screens: frame 0 is the picture as shown,
frame K screen K - 1. `im.info` carries:

    "platform"      the machine ("Atari ST")
    "format"        the format's name in the catalogue ("" where the class names none)
    "engine"        the engine's display name ("Atari ST 320x200x4 image")
    "aspect"        (h, v): a pixel of the machine is h wide and v high
    "aspect_label"  the aspect entry's label ("1:2")
    "name", "title", "comment"  texts from the file, where it has them

Pillow's own formats are asked first; files that none of them and no Orvalon engine
takes raise PIL.UnidentifiedImageError as usual.

Many formats are told by their size alone, and files that only have a screen's size
(ROMs, fonts, tables) are not taken as pictures when their pictures look like noise.
Setting `orvalon.pillow.FORCE = True` makes Image.open take them all the same (as
`orvalon.open(..., force=True)` does); it applies to the files opened after it is set.
"""

import io
import os

from PIL import Image, ImageFile, ImagePalette

import orvalon

FORMAT = "ORVALON"

# True: also the engines detection set aside as not looking like pictures.
FORCE = False


def _set_mode(image, mode):
    # Pillow 10.1 made mode a read-only property over _mode.
    if isinstance(getattr(type(image), "mode", None), property):
        image._mode = mode
    else:
        image.mode = mode


class OrvalonImageFile(ImageFile.ImageFile):
    format = FORMAT
    format_description = "Picture of an old home computer (Orvalon)"

    def _open(self):
        data = self.fp.read(orvalon.MAX_FILE_SIZE)
        if len(data) >= orvalon.MAX_FILE_SIZE:
            raise SyntaxError("larger than Orvalon takes")
        path = self.filename or getattr(self.fp, "name", None)
        name = folder = None
        if isinstance(path, (str, bytes, os.PathLike)) and os.path.isfile(path):
            path = os.fsdecode(path)
            name = os.path.basename(path)
            folder = os.path.dirname(os.path.abspath(path))
        try:
            self._orvalon = orvalon.open(data, name=name, companions=folder, force=FORCE)
        except (orvalon.NoEngineError, orvalon.TooLargeError) as error:
            raise SyntaxError(str(error)) from error
        engine = self._orvalon.engine(0)
        self._frame = 0
        picture = self._decode(0)
        self._n_frames = 1 + picture.frame_count
        aspect = orvalon.aspect_entry(picture.aspect_index)
        self.info.update(
            {
                "platform": engine.platform,
                "format": engine.format_name,
                "engine": engine.name,
                "aspect": picture.aspect,
                "aspect_label": aspect.label,
            }
        )
        for key, text in (
            ("name", engine.info_name),
            ("title", engine.info_title),
            ("comment", engine.info_comment),
        ):
            if text:
                self.info[key] = text

    def _decode(self, frame):
        try:
            picture = self._orvalon.decode(frame=None if frame == 0 else frame - 1, indexed=True)
        except orvalon.DecodeError as error:
            raise OSError(str(error)) from error
        self._size = (picture.width, picture.height)
        if picture.mode == "P":
            _set_mode(self, "P")
            self.palette = ImagePalette.raw("RGB", picture.palette)
            rawmode = "P"
        else:
            _set_mode(self, "RGB")
            self.palette = None
            rawmode = "RGBX"
        self._pixels = io.BytesIO(picture.pixels)
        self.tile = [("raw", (0, 0) + self._size, 0, (rawmode, 0, 1))]
        return picture

    # ImageFile.load reads the tile through these instead of the file.
    def load_read(self, size):
        return self._pixels.read(size)

    def load_seek(self, position):
        self._pixels.seek(position)

    def load_end(self):
        # The file was read whole when it was opened, and seeking decodes again from that
        # copy: a file Pillow opened is closed after the first load, whatever the frames.
        if self._exclusive_fp and self.fp:
            self.fp.close()
        self._exclusive_fp = False

    @property
    def n_frames(self):
        return self._n_frames

    @property
    def is_animated(self):
        return self._n_frames > 1

    def seek(self, frame):
        if not self._seek_check(frame):
            return
        self._frame = frame
        # A screen may differ from the last in size and palette: a fresh image takes both
        # (the old one would keep the palette Pillow gave it first).
        self.im = None
        self._decode(frame)

    def tell(self):
        return self._frame


def _register():
    # Pillow's own formats first: ours is the last to be asked, so it never takes a file
    # they recognise.
    Image.init()
    Image.register_open(FORMAT, OrvalonImageFile)


_register()
