// The ES module over the WebAssembly build, in Node, against the native tool: every
// sample recognised alike with the same candidates and pixels, the files it saves byte
// for byte, and bad input refused with the file's name while the module stays usable.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import * as support from './support.mjs';

const { loadOrvalon, OrvalonError } = await import(path.join(support.webDir, 'orvalon.js'));
const orvalon = await loadOrvalon({ wasmBinary: readFileSync(path.join(support.webDir, 'orvalon.wasm')) });
const skipSamples = support.haveSamples ? false : `no samples at ${support.samplesDir}`;

test('every sample gives the candidates and native pixels the tool gives', () => {
  const files = support.testPictures();
  let recognisedByTool = 0, recognisedByModule = 0;
  const mismatches = [];
  for (const file of files) {
    const name = path.relative(support.samplesDir, file);
    const expected = support.toolPicture(file, ['--native']);
    if (expected) ++recognisedByTool;
    let opened = null;
    try {
      opened = orvalon.open(readFileSync(file), path.basename(file), {
        companions: support.folderCompanions(file),
      });
      ++recognisedByModule;
      const info = JSON.parse(support.runTool(['info', file, '--json']).out);
      const candidates = opened.candidates().map(({ format, extensions, toldBy, ...fields }) => fields);
      assert.deepEqual(candidates, info.engines, `${name}: candidates differ from info --json`);
      const picture = opened.decode();
      if (!expected || expected.error) {
        mismatches.push(`${name}: the module decodes it, the tool says ${expected ? expected.error : 'no engine'}`);
      } else if (support.pixelHash(expected.width, expected.height, expected.data) !==
                 support.pixelHash(picture.width, picture.height, picture.image.data)) {
        mismatches.push(`${name}: ${picture.width}x${picture.height} pixels differ from the tool's ${expected.width}x${expected.height}`);
      }
    } catch (error) {
      if (!(error instanceof OrvalonError)) throw error;
      if (expected && !expected.error) mismatches.push(`${name}: the tool decodes it, the module says ${error.message}`);
    } finally {
      if (opened) opened.dispose();
    }
  }
  console.log(`# ${files.length} samples: ${recognisedByTool} recognised by the tool, ${recognisedByModule} by the module`);
  assert.deepEqual(mismatches, []);
  assert.equal(recognisedByModule, recognisedByTool);
});

test('saved files are the tool\'s, byte for byte', { skip: skipSamples }, () => {
  const dir = support.scratch();
  let animated = 0, checked = 0;
  for (const file of support.samples()) {
    let opened;
    try {
      opened = orvalon.open(readFileSync(file), path.basename(file), { companions: support.folderCompanions(file) });
    } catch {
      continue;
    }
    try {
      const best = opened.candidate(0);
      // A few of each kind keep this quick: pictures with palettes, true colour, animations.
      const moving = best.cycleRanges.some((r) => r.low < r.high) || best.frameCount === 2;
      if (checked >= 12 && !(moving && animated < 4)) continue;
      ++checked;
      const jobs = [['png', []], ['gif', []], ['bmp', []], ['palette', []]];
      if (moving) { jobs.push(['animated-gif', ['--animate']]); ++animated; }
      for (const [format, options] of jobs) {
        const out = path.join(dir, format === 'palette' ? 'out.pal' : `out.${format === 'animated-gif' ? 'gif' : format}`);
        const { status } = support.runTool([format === 'palette' ? 'palette' : 'convert', file, '-o', out, ...options]);
        let bytes = null;
        try { bytes = opened.encode(format); } catch (error) { if (!(error instanceof OrvalonError)) throw error; }
        assert.equal(bytes !== null, status === 0, `${file} ${format}: module and tool disagree on success`);
        if (bytes) assert.ok(Buffer.from(bytes).equals(readFileSync(out)), `${file} ${format}: bytes differ`);
      }
    } finally {
      opened.dispose();
    }
  }
  assert.ok(animated > 0, 'no sample animates');
});

test('bad input is refused with the file\'s name and the module stays usable', () => {
  const screen = new Uint8Array(6912).map((_, i) => (i * 7) & 255);
  const once = (name) => {
    const file = orvalon.open(screen, name);
    file.decode(); file.thumbnail(64, 48); file.encode('png');
    file.dispose();
  };
  once('first.scr');  // the registry and tables are made on first use
  const before = orvalon.heapUsed();
  const size = orvalon.heapSize();
  const tooLarge = new Uint8Array(orvalon.maxFileSize);
  assert.throws(() => orvalon.open(tooLarge, 'huge.scr'), (e) => e.status === 4 && /^huge\.scr: larger than 10 MiB/.test(e.message));
  assert.equal(orvalon.heapSize(), size, 'the refused file reached the module');
  assert.throws(() => orvalon.open(new Uint8Array(0), 'empty.pi1'), (e) => e.status === 1 && /empty\.pi1/.test(e.message));
  // A Degas header promising a compressed picture of nothing but a header: no engine may
  // read past it, each ends in a status.
  const truncated = new Uint8Array(34 + 200).fill(0xff);
  truncated[0] = 0x80; truncated[1] = 0;
  try { orvalon.open(truncated, 'cut.pc1').dispose(); } catch (e) { assert.ok(e instanceof OrvalonError && /cut\.pc1/.test(e.message)); }
  // A Spectrum screen opened, decoded and freed 300 times leaves the heap as it was.
  for (let i = 0; i < 300; ++i) once(`s${i}.scr`);
  assert.equal(orvalon.heapUsed(), before);
  assert.throws(() => { const f = orvalon.open(screen, 'x.scr'); try { f.setPaletteType(0, 'No such palette'); } finally { f.dispose(); } },
    (e) => e.status === 2 && /available/.test(e.message));
});
