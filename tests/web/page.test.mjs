// The page in headless Chromium, served from 127.0.0.1, against the native tool: files
// opened by the file input and by a drop, the canvas's pixels, the choices, N/P, saving,
// the gallery, bad input and the wasm heap over 300 files. Screenshots stay in the
// test's output folder.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync, existsSync, rmSync } from 'node:fs';
import path from 'node:path';
import * as support from './support.mjs';
import { launch, startServer } from './browser.mjs';

// What needs particular real files (a palette companion, cycling, flicker, a ROM) is left
// out where the samples are absent; the rest runs over the example pictures.
const needsSamples = support.haveSamples ? false : `no samples at ${support.samplesDir}`;

// The canvas's pixels and the size it is shown at.
const canvasState = (page) => page.evaluate(() => {
  const canvas = document.getElementById('picture');
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  return { width: canvas.width, height: canvas.height, data: Array.from(data),
           shownWidth: parseFloat(canvas.style.width), shownHeight: parseFloat(canvas.style.height),
           position: document.getElementById('position').textContent,
           message: document.getElementById('message').textContent };
});
const samePixels = (shown, expected) =>
  support.pixelHash(shown.width, shown.height, Uint8Array.from(shown.data)) ===
  support.pixelHash(expected.width, expected.height, expected.data);
const settle = (page) => page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => setTimeout(ok, 50))));
const showing = (page, name) => page.waitForFunction((n) => document.getElementById('position').textContent.endsWith(n) &&
  (document.getElementById('message').textContent || !document.getElementById('stage').classList.contains('hidden')), {}, name);

test('the page', async (t) => {
  const out = support.outDir;
  mkdirSync(out, { recursive: true });
  const downloads = path.join(out, 'downloads');
  rmSync(downloads, { recursive: true, force: true });
  mkdirSync(downloads, { recursive: true });
  const server = await startServer(support.webDir);
  const browser = await launch(out);
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    page.on('requestfailed', (request) => errors.push(`request failed: ${request.url()}`));
    await page.goto(server.url);
    await page.evaluate(() => window.orvalonPage.ready);
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });

    const all = support.testPictures();
    const pick = (re, example) => all.find((f) => (support.haveSamples
      ? re.test(path.relative(support.samplesDir, f)) : path.basename(f) === example));
    const three = [pick(/^atarist\/EMPIRE1\.PI1$/, 'blocks.pi1'), pick(/^c64\/.*\.koa$/i, 'blocks.koa'),
                   pick(/^zxspectrum\/.*\.scr$/i, 'rings.scr')];
    assert.ok(three.every(Boolean), 'the samples of three platforms');
    const sorted = [...three].sort((a, b) => path.basename(a).localeCompare(path.basename(b)));

    await t.test('files opened by the input show the tool\'s pixels, and N/P step through them', async () => {
      const input = await page.$('#files');
      await input.uploadFile(...three);
      for (let i = 0; i < sorted.length; ++i) {
        const name = path.basename(sorted[i]);
        await showing(page, name);
        const shown = await canvasState(page);
        assert.equal(shown.message, '', `${name}: ${shown.message}`);
        assert.ok(samePixels(shown, support.toolPicture(sorted[i], ['--native'])), `${name}: canvas differs from the tool`);
        await page.screenshot({ path: path.join(out, `page-${i + 1}.png`) });
        if (i + 1 < sorted.length) await page.keyboard.press('n');
      }
      await page.keyboard.press('p');
      await showing(page, path.basename(sorted[sorted.length - 2]));
      await page.keyboard.press('ArrowRight');
      await showing(page, path.basename(sorted[sorted.length - 1]));
    });

    await t.test('a companion among the files given colours the picture as in its folder', { skip: needsSamples }, async () => {
      // The CPC screen's ink numbers take their colours from the .PAL file beside it.
      const screen = pick(/^amstradcpc\/PINBALL\.SCR$/);
      assert.ok(screen, 'a CPC screen with its palette file');
      await (await page.$('#files')).uploadFile(screen.replace(/SCR$/, 'PAL'), screen);
      await showing(page, 'PINBALL.PAL');
      await page.keyboard.press('n');
      await showing(page, 'PINBALL.SCR');
      assert.ok(samePixels(await canvasState(page), support.toolPicture(screen, ['--native'])), 'PINBALL.SCR with PINBALL.PAL');
    });

    await t.test('palette type and aspect change the canvas as the tool\'s options do', async () => {
      // The first sample offering a second palette type and a second aspect entry.
      let file = null, info = null;
      for (const candidate of all) {
        const result = support.runTool(['info', candidate, '--json']);
        if (result.status !== 0) continue;
        const best = JSON.parse(result.out).engines[0];
        if (best.paletteTypes.length > 1 && best.aspectOffered.length > 1) { file = candidate; info = best; break; }
      }
      assert.ok(file, 'a sample with palette and aspect choices');
      await (await page.$('#files')).uploadFile(file);
      await showing(page, path.basename(file));
      const label = info.paletteTypes.find((l) => l !== info.paletteType);
      await page.select('#palette-type', label);
      await settle(page);
      let shown = await canvasState(page);
      assert.ok(samePixels(shown, support.toolPicture(file, ['--native', '--palette', label])), `palette ${label}`);
      const entry = info.aspectOffered.find((a) => a !== info.aspectIndex);
      await page.select('#aspect', String(entry));
      await settle(page);
      shown = await canvasState(page);
      const tool = support.toolPicture(file, ['--aspect', String(entry), '--palette', label]);
      const toolRatio = (tool.width * tool.pixelAspect) / tool.height;
      assert.ok(Math.abs(shown.shownWidth / shown.shownHeight / toolRatio - 1) < 0.01,
                `aspect ${entry}: shown ${shown.shownWidth}x${shown.shownHeight}, the tool ${tool.width}x${tool.height} at ${tool.pixelAspect}`);
      await page.screenshot({ path: path.join(out, 'page-choices.png') });
    });

    await t.test('a dropped file opens and saves as the tool\'s PNG', async () => {
      const file = three[0];
      await page.evaluate((name, base64) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const transfer = new DataTransfer();
        transfer.items.add(new File([bytes], name));
        window.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      }, path.basename(file), readFileSync(file).toString('base64'));
      await page.waitForFunction((n) => document.getElementById('position').textContent === `1 / 1  ${n}`, {}, path.basename(file));
      await showing(page, path.basename(file));
      await page.click('#save-png');
      const saved = path.join(downloads, path.basename(file).replace(/\.[^.]*$/, '.png'));
      for (let i = 0; i < 100 && !existsSync(saved); ++i) await new Promise((ok) => setTimeout(ok, 50));
      const mine = support.readPng(readFileSync(saved));
      const tool = support.toolPicture(file);
      assert.ok(samePixels(mine, tool) && mine.pixelAspect === tool.pixelAspect, 'the saved PNG differs from the tool\'s');
    });

    await t.test('cycling and flicker animate, stop on their boxes and save as the tool\'s GIF', { skip: needsSamples }, async () => {
      const pictures = [pick(/^atarist\/MAGICMTN\.PC1$/), pick(/^c64\/Viking\.fun$/)];
      assert.ok(pictures.every(Boolean), 'a cycling and a flickering sample');
      for (const [file, box] of [[pictures[0], '#cycle'], [pictures[1], '#flicker']]) {
        const name = path.basename(file);
        await (await page.$('#files')).uploadFile(file);
        await showing(page, name);
        // The canvas changes while it animates.
        const hashes = new Set();
        for (let i = 0; i < 12 && hashes.size < 2; ++i) {
          const shown = await canvasState(page);
          hashes.add(support.pixelHash(shown.width, shown.height, Uint8Array.from(shown.data)));
          await new Promise((ok) => setTimeout(ok, 60));
        }
        assert.equal(hashes.size, 2, `${name} does not animate`);
        const saved = path.join(downloads, name.replace(/\.[^.]*$/, '.gif'));
        rmSync(saved, { force: true });
        await page.click('#save-gif');
        for (let i = 0; i < 100 && !existsSync(saved); ++i) await new Promise((ok) => setTimeout(ok, 50));
        const tool = path.join(support.scratch(), 'tool.gif');
        support.runTool(['convert', file, '--animate', '-o', tool]);
        await new Promise((ok) => setTimeout(ok, 100));
        assert.ok(readFileSync(saved).equals(readFileSync(tool)), `${name}: the saved GIF is not the tool's animation`);
        await page.click(box);  // still: the picture as the tool converts it
        await settle(page);
        assert.ok(samePixels(await canvasState(page), support.toolPicture(file, ['--native'])), `${name} still`);
        await page.click(box);
      }
    });

    await t.test('bad input names the file and the page goes on', { skip: needsSamples }, async () => {
      const dir = support.scratch();
      const huge = path.join(dir, 'huge.pi1');
      writeFileSync(huge, Buffer.alloc(10 * 1048576));
      const junk = path.join(dir, 'junk.xyz');
      writeFileSync(junk, Buffer.from('not a picture of any machine'));
      // Given in name order: a ROM whose size claims were set aside, the picture, the large
      // file, the unknown one, then round again.
      const rom = path.join(support.samplesDir, 'nonpictures', 'apple2c.rom');
      await (await page.$('#files')).uploadFile(huge, junk, three[0], rom);
      await showing(page, 'apple2c.rom');
      assert.match((await canvasState(page)).message, /^apple2c\.rom: no engine accepts this file; \d+ claims told by size alone did not look like a picture/);
      await page.click('#force');
      await page.waitForFunction(() => !document.getElementById('stage').classList.contains('hidden'));
      assert.ok(samePixels(await canvasState(page), support.toolPicture(rom, ['--native', '--force'])), 'forced picture');
      await page.keyboard.press('n');
      await showing(page, path.basename(three[0]));
      await page.keyboard.press('n');
      await showing(page, 'huge.pi1');
      assert.match((await canvasState(page)).message, /^huge\.pi1: .*10 MiB/);
      await page.keyboard.press('n');
      await showing(page, 'junk.xyz');
      assert.match((await canvasState(page)).message, /^junk\.xyz: /);
      await page.keyboard.press('n');
      await showing(page, 'apple2c.rom');  // round again, unforced
      await page.keyboard.press('n');
      await showing(page, path.basename(three[0]));
      const shown = await canvasState(page);
      assert.equal(shown.message, '');
      assert.ok(samePixels(shown, support.toolPicture(three[0], ['--native'])));
    });

    await t.test('300 files opened in turn leave the wasm heap as it was', async () => {
      await (await page.$('#files')).uploadFile(...all.slice(0, 40));
      await showing(page, path.basename([...all.slice(0, 40)].sort((a, b) => path.basename(a).localeCompare(path.basename(b)))[0]));
      const [before, after] = await page.evaluate(async () => {
        const p = window.orvalonPage;
        const step = async (k) => { const shown = p.shown; document.getElementById('next').click();
          while (p.shown === shown) await new Promise((ok) => setTimeout(ok, 0)); };
        for (let k = 0; k < 40; ++k) await step(k);  // every file once: tables made on first use
        const first = p.orvalon.heapUsed();
        for (let k = 0; k < 300; ++k) await step(k);
        return [first, p.orvalon.heapUsed()];
      });
      assert.ok(after <= before, `the heap grew from ${before} to ${after} bytes`);
    });

    await t.test('the gallery shows twenty samples and opens the one clicked', async () => {
      const twenty = all.filter((f) => !/nonpictures/.test(f)).slice(0, 20);
      await (await page.$('#files')).uploadFile(...twenty);
      await page.click('#show-gallery');
      await page.waitForFunction(() => /Gallery: 20 \/ 20/.test(document.getElementById('progress').textContent), { timeout: 60000 });
      assert.ok(await page.evaluate(() => Boolean(window.orvalonPage.gallery.worker)), 'the thumbnails were not made in a worker');
      const failed = await page.$$eval('.thumb.failed', (cells) => cells.length);
      const names = [...twenty].map((f) => path.basename(f)).sort((a, b) => a.localeCompare(b));
      const byName = new Map(twenty.map((f) => [path.basename(f), f]));
      const notRecognised = names.filter((n) => support.runTool(['info', byName.get(n)]).status !== 0).length;
      assert.equal(failed, notRecognised);
      await page.screenshot({ path: path.join(out, 'page-gallery.png') });
      const index = names.findIndex((n) => support.runTool(['info', byName.get(n)]).status === 0);
      await (await page.$$('.thumb'))[index].click();
      await showing(page, names[index]);
      assert.ok(samePixels(await canvasState(page), support.toolPicture(byName.get(names[index]), ['--native'])));
    });

    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
    server.stop();
  }
});
