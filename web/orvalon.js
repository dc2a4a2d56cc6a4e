// Orvalon in the browser: pictures of old home computers decoded by liborvalon's C
// interface compiled to WebAssembly, in the page, in a Web Worker or in Node. Nothing
// leaves the machine: bytes go in, pixels come out.
//
//   import { loadOrvalon } from './orvalon.js';
//   const orvalon = await loadOrvalon();            // fetches orvalon.wasm beside this file
//   const file = orvalon.open(bytes, 'pic.pi1');     // a Uint8Array and its file name
//   file.candidates();                               // the fields of `orvalon info --json`
//   file.setPaletteType(0, 'Linear');                // engine 0 = the best candidate
//   const { image } = file.decode({ aspect: -1 });   // ImageData at the machine's pixels
//   canvas.getContext('2d').putImageData(image, 0, 0);
//   file.dispose();
//
// This file is appended to the factory emscripten writes (createOrvalonCore), so the one
// orvalon.js holds both; it is an ES module.

/* global createOrvalonCore */

const STATUS_TEXTS = [
  'ok',
  'no engine',
  'invalid argument',
  'read error',
  'too large',
  'decode error',
  'out of memory',
];
const FORMATS = { png: 0, bmp: 1, gif: 2, 'animated-gif': 3, palette: 4 };
const OPEN_FORCE = 1;
const DECODE_INDEXED = 1;
const DECODE_ENLARGE = 2;

// A call of the C interface that did not return ORVALON_OK: status is the C status
// (1 no engine, 2 invalid argument, 4 too large, 5 decode error, 6 out of memory), code
// its short name, message the library's message, which names the file.
export class OrvalonError extends Error {
  constructor(status, message) {
    super(message);
    this.name = 'OrvalonError';
    this.status = status;
    this.code = STATUS_TEXTS[status] || 'unknown';
  }
}

// An RGBA picture as the platform has it: ImageData in a page or worker, a plain object
// with the same fields elsewhere (Node).
function makeImage(data, width, height) {
  if (typeof ImageData === 'function' && width > 0 && height > 0) {
    return new ImageData(data, width, height);
  }
  return { data, width, height };
}

// Loads the module. options.wasmBinary: the .wasm's bytes (Node, or a page that has them);
// options.wasmUrl: where to fetch it from (default: orvalon.wasm beside this script).
export async function loadOrvalon(options = {}) {
  const base = typeof import.meta !== 'undefined' ? import.meta.url : '';
  const settings = {
    locateFile: (path) => (options.wasmUrl ? String(options.wasmUrl) : new URL(path, base).href),
  };
  if (options.wasmBinary) settings.wasmBinary = options.wasmBinary;
  const core = await createOrvalonCore(settings);
  return new Orvalon(core);
}

export class Orvalon {
  constructor(core) {
    this.core = core;
    this.version = core.UTF8ToString(core._orvalon_version());
    // Files of this size or more are refused before they are copied into the module.
    this.maxFileSize = core._orvalon_max_file_size() >>> 0;
    // The companion callback: one entry in the function table, answering from the map
    // (or callback) of the file being opened.
    this._companions = null;
    this._companionCopies = [];
    this._companionFn = core.addFunction((user, namePtr, dataOut, sizeOut) => {
      try {
        const bytes = this._companionBytes(core.UTF8ToString(namePtr));
        if (!bytes || bytes.length >= this.maxFileSize) return 0;
        const copy = core._malloc(Math.max(bytes.length, 1));
        if (!copy) return 0;
        core.HEAPU8.set(bytes, copy);
        this._companionCopies.push(copy);
        core.HEAPU32[dataOut >> 2] = copy;
        core.HEAPU32[sizeOut >> 2] = bytes.length;
        return 1;
      } catch (error) {
        return 0;
      }
    }, 'iiiii');
  }

  _companionBytes(name) {
    const companions = this._companions;
    if (!companions) return null;
    let bytes = null;
    if (typeof companions === 'function') {
      bytes = companions(name);
    } else if (companions instanceof Map) {
      bytes = companions.get(name);
      if (bytes === undefined) {
        // Names on the machines' disks are matched without regard to case.
        const lower = name.toLowerCase();
        for (const [key, value] of companions) if (key.toLowerCase() === lower) bytes = value;
      }
    } else {
      bytes = companions[name];
    }
    if (!bytes) return null;
    return bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  }

  _fail(status) {
    throw new OrvalonError(status, this.core.UTF8ToString(this.core._orvalon_last_message()));
  }

  _check(status) {
    if (status !== 0) this._fail(status);
  }

  // A zero-terminated UTF-8 copy of text in the module's memory; free it with _free.
  _string(text) {
    const core = this.core;
    const length = core.lengthBytesUTF8(text) + 1;
    const pointer = core._malloc(length);
    core.stringToUTF8(text, pointer, length);
    return pointer;
  }

  // Opens bytes (Uint8Array or ArrayBuffer) under a file name. options.companions: the
  // files beside it, a Map or object of name -> bytes, or a function(name) -> bytes or
  // null, asked while the file opens (palettes, second screens, sprite banks).
  // options.force: also take the claims told by size alone whose pictures do not look
  // like pictures. Raises OrvalonError (too large before anything is copied, no engine,
  // decode error).
  open(bytes, name = '', options = {}) {
    const core = this.core;
    const data = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
    if (data.length >= this.maxFileSize) {
      throw new OrvalonError(
        4,
        `${name || 'the buffer'}: larger than ${Math.round(this.maxFileSize / 1048576)} MiB`,
      );
    }
    const dataPtr = core._malloc(Math.max(data.length, 1));
    if (!dataPtr) throw new OrvalonError(6, `${name}: out of memory`);
    core.HEAPU8.set(data, dataPtr);
    const namePtr = this._string(name);
    const out = core._malloc(4);
    this._companions = options.companions || null;
    let status;
    try {
      status = core._orvalon_open_memory_ex(
        dataPtr,
        data.length,
        namePtr,
        0,
        this._companions ? this._companionFn : 0,
        0,
        options.force ? OPEN_FORCE : 0,
        out,
      );
    } finally {
      this._companions = null;
      for (const copy of this._companionCopies) core._free(copy);
      this._companionCopies = [];
      core._free(dataPtr);
      core._free(namePtr);
    }
    const handle = core.HEAPU32[out >> 2];
    core._free(out);
    this._check(status);
    return new OrvalonFile(this, handle);
  }

  // The pixel-aspect table: [{index, label, h, v}], entry 28 being 1:1.
  aspects() {
    if (!this._aspects) {
      const core = this.core;
      const out = core._malloc(4);
      this._aspects = [];
      for (let i = 0; i < 63; ++i) {
        this._check(core._orvalon_aspect_get(i, out));
        const p = core.HEAPU32[out >> 2] >> 2;
        this._aspects.push({
          index: i,
          label: core.UTF8ToString(core.HEAPU32[p]),
          h: core.HEAP32[p + 1],
          v: core.HEAP32[p + 2],
        });
      }
      core._free(out);
    }
    return this._aspects;
  }

  // The registered formats, as `orvalon formats --json` lists them (without the module).
  formats() {
    const core = this.core;
    const out = core._malloc(4);
    try {
      this._check(core._orvalon_format_count(out));
      const count = core.HEAP32[out >> 2];
      const list = [];
      for (let i = 0; i < count; ++i) {
        this._check(core._orvalon_format_get(i, out));
        const w = core.HEAPU32[out >> 2] >> 2;
        const text = (k) => core.UTF8ToString(core.HEAPU32[w + k]);
        list.push({
          index: core.HEAP32[w],
          class: text(1),
          platform: text(2),
          format: text(3),
          defaultExtension: text(4),
          extensions: this._strings(core.HEAPU32[w + 5], core.HEAP32[w + 6]),
          toldBy: text(7),
          description: text(8),
        });
      }
      return list;
    } finally {
      core._free(out);
    }
  }

  _strings(array, count) {
    const core = this.core;
    const list = [];
    for (let i = 0; i < count; ++i) list.push(core.UTF8ToString(core.HEAPU32[(array >> 2) + i]));
    return list;
  }

  // Bytes the module's allocator holds now (what the files opened and not yet disposed
  // take), and the size of its memory, which only grows.
  heapUsed() {
    const core = this.core;
    const info = core._malloc(40);
    core._mallinfo(info);
    const used = core.HEAP32[(info >> 2) + 7];
    core._free(info);
    return used;
  }

  heapSize() {
    return this.core.HEAPU8.length;
  }
}

const CALC_NAMES = ['standard', 'linear'];
const LITTLE_ENDIAN = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;

// An opaque colour as one word of an RGBA byte array seen through a Uint32Array.
function opaqueWord(red, green, blue) {
  return LITTLE_ENDIAN
    ? (0xff000000 | (blue << 16) | (green << 8) | red) >>> 0
    : ((red << 24) | (green << 16) | (blue << 8) | 0xff) >>> 0;
}

export class OrvalonFile {
  constructor(orvalon, handle) {
    this.orvalon = orvalon;
    this.core = orvalon.core;
    this.handle = handle;
    const core = this.core;
    const out = core._malloc(4);
    orvalon._check(core._orvalon_file_get_info(handle, out));
    const p = core.HEAPU32[out >> 2];
    core._free(out);
    this.name = core.UTF8ToString(core.HEAPU32[p >> 2]);
    this.size = core.HEAPU32[(p + 8) >> 2] + core.HEAP32[(p + 12) >> 2] * 4294967296;
    const wrapper = core.HEAPU32[(p + 16) >> 2];
    this.wrapper = wrapper ? core.UTF8ToString(wrapper) : null;
    this.engineCount = core.HEAP32[(p + 20) >> 2];
  }

  _live() {
    if (!this.handle) throw new OrvalonError(2, `${this.name}: the file was disposed`);
  }

  // Candidate `engine` (0 = best) as it stands now, with the fields of `orvalon info
  // --json` and the catalogue's format, extensions and toldBy.
  candidate(engine) {
    this._live();
    const core = this.core;
    const o = this.orvalon;
    const out = core._malloc(12);
    try {
      o._check(core._orvalon_engine_get_info(this.handle, engine, out));
      const w = core.HEAPU32[out >> 2] >> 2;
      const i32 = (k) => core.HEAP32[w + k];
      const text = (k) => core.UTF8ToString(core.HEAPU32[w + k]);
      o._check(core._orvalon_engine_get_likeness(this.handle, engine, out + 4, out + 8));
      const likeness = core.HEAP32[(out + 4) >> 2];
      const reason = core.HEAPU32[(out + 8) >> 2];
      const ranges = [];
      for (let r = 0; r < i32(32); ++r) {
        const q = (core.HEAPU32[w + 31] >> 2) + r * 4;
        ranges.push({
          low: core.HEAP32[q],
          high: core.HEAP32[q + 1],
          reverse: core.HEAP32[q + 2] !== 0,
          delay: core.HEAP32[q + 3],
        });
      }
      const aspects = [];
      for (let a = 0; a < i32(27); ++a) aspects.push(core.HEAP32[(core.HEAPU32[w + 26] >> 2) + a]);
      return {
        index: i32(0),
        class: text(1),
        name: text(2),
        flags: i32(11),
        rating: i32(12),
        likeness: likeness >= 0 ? likeness : null,
        setAside: reason ? core.UTF8ToString(reason) : null,
        platform: text(7),
        mode: text(8),
        description: text(9),
        defaultExtension: text(10),
        width: i32(13),
        height: i32(14),
        colorDepth: i32(15),
        frameCount: i32(16),
        paletteTypes: o._strings(core.HEAPU32[w + 17], i32(18)),
        paletteType: text(19),
        paletteVariants: o._strings(core.HEAPU32[w + 20], i32(21)),
        paletteVariant: text(22),
        calcModes: i32(23),
        calcMode: i32(24),
        aspectIndex: i32(25),
        aspectOffered: aspects,
        infoName: text(28),
        infoTitle: text(29),
        infoComment: text(30),
        cycleRanges: ranges,
        format: text(3),
        extensions: o._strings(core.HEAPU32[w + 4], i32(5)),
        toldBy: text(6),
      };
    } finally {
      core._free(out);
    }
  }

  // Every candidate, best first.
  candidates() {
    const list = [];
    for (let i = 0; i < this.engineCount; ++i) list.push(this.candidate(i));
    return list;
  }

  _withString(text, call) {
    this._live();
    const pointer = this.orvalon._string(text);
    try {
      this.orvalon._check(call(pointer));
    } finally {
      this.core._free(pointer);
    }
  }

  // The choices of the viewer, written into engine `engine` for its next decodes; one it
  // does not offer raises OrvalonError with the list of what it offers.
  setPaletteType(engine, label) {
    this._withString(label, (p) => this.core._orvalon_engine_set_palette_type(this.handle, engine, p));
  }

  setPaletteVariant(engine, name) {
    this._withString(name, (p) =>
      this.core._orvalon_engine_set_palette_variant(this.handle, engine, p),
    );
  }

  // 'standard' or 'linear' (or 0 and 1).
  setCalcMode(engine, mode) {
    this._live();
    const number = typeof mode === 'string' ? CALC_NAMES.indexOf(mode) : mode;
    this.orvalon._check(this.core._orvalon_engine_set_calc_mode(this.handle, engine, number));
  }

  // Runs call(out), a library call that hands a picture back through out, and answers
  // read(picture) before the picture is freed.
  _withPicture(call, read = (picture) => this._picture(picture)) {
    const core = this.core;
    const out = core._malloc(4);
    try {
      this.orvalon._check(call(out));
      const picture = core.HEAPU32[out >> 2];
      try {
        return read(picture);
      } finally {
        core._orvalon_picture_free(picture);
      }
    } finally {
      core._free(out);
    }
  }

  _picture(pointer) {
    const core = this.core;
    const w = pointer >> 2;
    const width = core.HEAP32[w];
    const height = core.HEAP32[w + 1];
    const indexed = core.HEAP32[w + 2] !== 0;
    const stride = core.HEAP32[w + 3];
    const pixels = core.HEAPU32[w + 4];
    const result = {
      width,
      height,
      frameCount: core.HEAP32[w + 7],
      aspectIndex: core.HEAP32[w + 8],
      aspectH: core.HEAP32[w + 9],
      aspectV: core.HEAP32[w + 10],
      repeatX: core.HEAP32[w + 11],
      repeatY: core.HEAP32[w + 12],
      pixelAspect: core.HEAPF64[(pointer + 56) >> 3],
    };
    if (indexed) {
      const palette = core.HEAPU32[w + 5];
      const count = core.HEAP32[w + 6];
      result.palette = [];
      const table = new Uint32Array(256);
      for (let i = 0; i < count; ++i) {
        const c = palette + i * 3;
        const rgb = [core.HEAPU8[c], core.HEAPU8[c + 1], core.HEAPU8[c + 2]];
        result.palette.push(rgb);
        table[i] = opaqueWord(rgb[0], rgb[1], rgb[2]);
      }
      // The machine's colours of the indices, as the library's RGBA gives them.
      const rgba = new Uint8ClampedArray(width * height * 4);
      const words = new Uint32Array(rgba.buffer);
      for (let y = 0; y < height; ++y) {
        const row = core.HEAPU8.subarray(pixels + y * stride, pixels + y * stride + width);
        for (let x = 0, o = y * width; x < width; ++x) words[o + x] = table[row[x]];
      }
      result.image = makeImage(rgba, width, height);
    } else {
      const rgba = new Uint8ClampedArray(width * height * 4);
      rgba.set(core.HEAPU8.subarray(pixels, pixels + stride * height));
      result.image = makeImage(rgba, width, height);
      result.palette = null;
    }
    return result;
  }

  // The picture of engine `engine` with its current choices. frame: -1 as shown, K for
  // screen K; aspect: an offered entry or -1 for the engine's own; enlarge: repeat each
  // pixel by the aspect's whole factors (the export picture); grey: the window's grey
  // rendering. Returns {image, palette, width, height, frameCount, aspectIndex, repeatX,
  // repeatY, pixelAspect}: palette is [[r, g, b], ...] for a picture of up to 256 colours
  // (not when grey), pixelAspect the shape (width / height) left to each pixel.
  decode({ engine = 0, frame = -1, aspect = -1, enlarge = false, grey = false } = {}) {
    this._live();
    const core = this.core;
    const flags = enlarge ? DECODE_ENLARGE : 0;
    return this._withPicture((out) =>
      grey
        ? core._orvalon_decode_shown(this.handle, engine, frame, aspect, flags, 1, out)
        : core._orvalon_decode(this.handle, engine, frame, aspect, flags | DECODE_INDEXED, out),
    );
  }

  // The palette of the picture as decoded ([[r, g, b], ...], covering every index it
  // uses), or null for a true-colour picture.
  palette({ engine = 0, frame = -1 } = {}) {
    this._live();
    const core = this.core;
    return this._withPicture(
      (out) => core._orvalon_decode(this.handle, engine, frame, -1, DECODE_INDEXED, out),
      (picture) => (core.HEAP32[(picture >> 2) + 2] ? this._picture(picture).palette : null),
    );
  }

  // What the viewer animates, at the machine's pixels: colour cycling (cycling true) or the
  // two screens of a flicker picture. Returns {width, height, cycling, truncated,
  // pixelAspect, frames: [{image, delay}]} with delays in hundredths of a second, or null
  // when the picture has nothing to animate.
  animation({ engine = 0, aspect = -1, grey = false } = {}) {
    this._live();
    const core = this.core;
    const out = core._malloc(4);
    try {
      const status = core._orvalon_animation_get(this.handle, engine, aspect, grey ? 1 : 0, out);
      if (status === 2) return null;
      this.orvalon._check(status);
      const a = core.HEAPU32[out >> 2];
      try {
        const w = a >> 2;
        const width = core.HEAP32[w];
        const height = core.HEAP32[w + 1];
        const pictures = core.HEAPU32[w + 3];
        const colorCount = core.HEAP32[w + 4];
        const frameCount = core.HEAP32[w + 5];
        const frames = core.HEAPU32[w + 6];
        const result = {
          width,
          height,
          cycling: core.HEAP32[w + 7] !== 0,
          truncated: core.HEAP32[w + 8] !== 0,
          aspectIndex: core.HEAP32[w + 9],
          pixelAspect: core.HEAPF64[(a + 40) >> 3],
          frames: [],
        };
        const table = new Uint32Array(256);
        for (let f = 0; f < frameCount; ++f) {
          const r = (frames >> 2) + f * 3;
          const indices = core.HEAPU32[(pictures >> 2) + core.HEAP32[r]];
          const colors = core.HEAPU32[r + 1];
          table.fill(opaqueWord(0, 0, 0));
          for (let c = 0; c < colorCount; ++c) {
            const k = colors + c * 3;
            table[c] = opaqueWord(core.HEAPU8[k], core.HEAPU8[k + 1], core.HEAPU8[k + 2]);
          }
          const rgba = new Uint8ClampedArray(width * height * 4);
          const words = new Uint32Array(rgba.buffer);
          const source = core.HEAPU8.subarray(indices, indices + width * height);
          for (let i = 0; i < source.length; ++i) words[i] = table[source[i]];
          result.frames.push({ image: makeImage(rgba, width, height), delay: core.HEAP32[r + 2] });
        }
        return result;
      } finally {
        core._orvalon_animation_free(a);
      }
    } finally {
      core._free(out);
    }
  }

  // The thumbnail a file manager shows, fitted into width x height with its pixel aspect.
  thumbnail(width = 160, height = 120) {
    this._live();
    return this._withPicture((out) =>
      this.core._orvalon_thumbnail(this.handle, width, height, out),
    );
  }

  // The file the viewer saves, as bytes: 'png', 'bmp', 'gif' (the export picture, enlarged
  // by the aspect's whole factors unless enlarge is false, as `orvalon convert` writes
  // them), 'animated-gif' (cycling or flicker, as `orvalon convert --animate`) or
  // 'palette' (JASC-PAL, as `orvalon palette`).
  encode(format, { engine = 0, frame = -1, aspect = -1, enlarge = true } = {}) {
    this._live();
    if (!(format in FORMATS)) throw new OrvalonError(2, `unknown format "${format}"`);
    const core = this.core;
    const out = core._malloc(8);
    try {
      this.orvalon._check(
        core._orvalon_encode(
          this.handle,
          engine,
          frame,
          aspect,
          enlarge ? DECODE_ENLARGE : 0,
          FORMATS[format],
          out,
          out + 4,
        ),
      );
      const data = core.HEAPU32[out >> 2];
      const size = core.HEAPU32[(out + 4) >> 2];
      const bytes = core.HEAPU8.slice(data, data + size);
      core._orvalon_bytes_free(data);
      return bytes;
    } finally {
      core._free(out);
    }
  }

  // Frees the file in the module; the object is unusable afterwards.
  dispose() {
    if (this.handle) this.core._orvalon_file_free(this.handle);
    this.handle = 0;
  }
}

// Run as a module worker named 'orvalon-thumbnails', this file answers thumbnail requests
// ({id, name, bytes, width, height, companions}) with {id, image, candidate} or {id, error},
// one file at a time, so a page's gallery never blocks its window.
if (
  typeof WorkerGlobalScope !== 'undefined' &&
  typeof self !== 'undefined' &&
  self instanceof WorkerGlobalScope &&
  self.name === 'orvalon-thumbnails'
) {
  const ready = loadOrvalon();
  self.onmessage = async (event) => {
    const { id, name, bytes, width, height, companions } = event.data;
    const orvalon = await ready;
    let file = null;
    try {
      // Companions come as a Map of lower-case names (a function cannot be posted).
      file = orvalon.open(bytes, name, {
        companions: companions && companions.size ? (wanted) => companions.get(wanted.toLowerCase()) || null : null,
      });
      const thumb = file.thumbnail(width, height);
      const best = file.candidate(0);
      self.postMessage({ id, image: thumb.image, name: best.name, platform: best.platform });
    } catch (error) {
      self.postMessage({ id, error: error.message });
    } finally {
      if (file) file.dispose();
    }
  };
}
