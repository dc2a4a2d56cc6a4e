// What the browser module's tests share: the places of the build, the samples and the tool,
// a PNG reader for the tool's output, and the tool's answers.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, statSync, existsSync, mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { inflateSync } from 'node:zlib';
import { createHash } from 'node:crypto';
import { tmpdir } from 'node:os';
import path from 'node:path';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
export const webDir = path.resolve(root, process.env.ORVALON_WEB || 'build/web');
export const tool = path.resolve(root, process.env.ORVALON_TOOL || 'build/debug/orvalon');
export const samplesDir = path.resolve(root, process.env.ORVALON_SAMPLES || '../shared/samples');
export const haveSamples = existsSync(samplesDir);
export const outDir = path.resolve(root, process.env.ORVALON_WEB_TEST_OUT || 'build/web-test');
// One scratch folder per test process, removed when it ends; each call gives a new
// folder inside it.
let scratchRoot = null;
let scratchCount = 0;
export function scratch() {
  if (!scratchRoot) {
    scratchRoot = mkdtempSync(path.join(tmpdir(), 'orvalon-web-'));
    process.on('exit', () => rmSync(scratchRoot, { recursive: true, force: true }));
  }
  const dir = path.join(scratchRoot, String(++scratchCount));
  mkdirSync(dir);
  return dir;
}

// The pictures the tests run over: the real samples, or where they are absent (a fresh
// machine, CI) the example pictures the tool's demo draws, so that the module and the
// page are still checked against the tool.
export const demoPictures = path.resolve(root, process.env.ORVALON_DEMO_PICTURES || 'build/debug/orvalon-demo-pictures');
export function testPictures() {
  if (haveSamples) return samples();
  const dir = scratch();
  try {
    execFileSync(demoPictures, [dir], { stdio: 'ignore' });
  } catch (error) {
    if (error.status === undefined || error.status === null) throw error;  // some left out
  }
  return readdirSync(dir).sort().map((name) => path.join(dir, name));
}

// Every sample picture, sorted: the manifest and notes left out.
export function samples() {
  const files = [];
  const walk = (dir) => {
    for (const name of readdirSync(dir).sort()) {
      const full = path.join(dir, name);
      if (statSync(full).isDirectory()) walk(full);
      else if (!/^(MANIFEST\.tsv|README\.md)$/.test(name)) files.push(full);
    }
  };
  walk(samplesDir);
  return files;
}

// The tool: its exit status and output (exit 1 is "no engine accepts the file").
export function runTool(args) {
  try {
    return { status: 0, out: execFileSync(tool, args, { stdio: ['ignore', 'pipe', 'pipe'], maxBuffer: 1 << 28 }) };
  } catch (error) {
    if (error.status === undefined || error.status === null) throw error;
    return { status: error.status, out: error.stdout, err: String(error.stderr) };
  }
}

// A PNG as RGBA: what the tool writes (greyscale, RGB, RGBA and palette pictures of 1 to
// 8 bits), with the pixel shape its pHYs chunk records (width over height).
export function readPng(bytes) {
  const view = Buffer.from(bytes);
  if (view.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG file');
  let pos = 8, width = 0, height = 0, depth = 0, type = 0, palette = null, alpha = null;
  let pixelAspect = 1;
  const idat = [];
  while (pos < view.length) {
    const length = view.readUInt32BE(pos);
    const kind = view.toString('latin1', pos + 4, pos + 8);
    const data = view.subarray(pos + 8, pos + 8 + length);
    if (kind === 'IHDR') {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4); depth = data[8]; type = data[9];
      if (data[12] !== 0) throw new Error('interlaced PNG');
    } else if (kind === 'PLTE') palette = data;
    else if (kind === 'tRNS') alpha = data;
    else if (kind === 'pHYs') pixelAspect = data.readUInt32BE(4) / data.readUInt32BE(0);
    else if (kind === 'IDAT') idat.push(data);
    pos += 12 + length;
  }
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[type];
  const bitsPerPixel = channels * depth;
  const rowBytes = Math.ceil((width * bitsPerPixel) / 8);
  const step = Math.max(1, bitsPerPixel >> 3);
  const raw = inflateSync(Buffer.concat(idat));
  const rows = Buffer.alloc(rowBytes * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (rowBytes + 1)];
    const line = raw.subarray(y * (rowBytes + 1) + 1, (y + 1) * (rowBytes + 1));
    const out = rows.subarray(y * rowBytes, (y + 1) * rowBytes);
    const up = y > 0 ? rows.subarray((y - 1) * rowBytes, y * rowBytes) : Buffer.alloc(rowBytes);
    for (let x = 0; x < rowBytes; ++x) {
      const a = x >= step ? out[x - step] : 0, b = up[x], c = x >= step ? up[x - step] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[x] = v & 255;
    }
  }
  const rgba = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; ++y) {
    const row = rows.subarray(y * rowBytes);
    for (let x = 0; x < width; ++x) {
      const o = (y * width + x) * 4;
      if (type === 3 || (type === 0 && depth < 8)) {
        const bit = x * depth;
        const v = (row[bit >> 3] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
        if (type === 3) {
          rgba.set(palette.subarray(v * 3, v * 3 + 3), o);
          rgba[o + 3] = alpha && v < alpha.length ? alpha[v] : 255;
        } else {
          const g = (v * 255) / ((1 << depth) - 1);
          rgba.set([g, g, g, 255], o);
        }
      } else if (depth === 8) {
        const p = row.subarray(x * channels, x * channels + channels);
        if (type === 0) rgba.set([p[0], p[0], p[0], 255], o);
        else if (type === 2) rgba.set([p[0], p[1], p[2], 255], o);
        else if (type === 4) rgba.set([p[0], p[0], p[0], p[1]], o);
        else rgba.set(p, o);
      } else throw new Error(`PNG of type ${type} with ${depth} bits`);
    }
  }
  return { width, height, data: rgba, pixelAspect };
}

export function pixelHash(width, height, data) {
  return createHash('sha256').update(`${width}x${height}`).update(Buffer.from(data.buffer, data.byteOffset, data.byteLength)).digest('hex');
}

// The tool's native picture of a file, as RGBA, or null when it recognises nothing.
export function toolPicture(file, options = []) {
  const out = path.join(scratch(), 'out.png');
  const { status, err } = runTool(['convert', file, '-o', out, ...options]);
  if (status === 1) return null;
  if (status !== 0) return { error: err };
  return readPng(readFileSync(out));
}

// Companions as the tool finds them: files of the picture's folder, by name.
export function folderCompanions(file) {
  const dir = path.dirname(file);
  return (name) => {
    const wanted = name.toLowerCase();
    const match = readdirSync(dir).find((entry) => entry.toLowerCase() === wanted);
    return match ? readFileSync(path.join(dir, match)) : null;
  };
}
