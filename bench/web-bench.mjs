// The page's speed in headless Chromium (make web-bench): how soon the module is ready
// after the page is asked for, load-to-paint of a 320 x 200 picture once it is ready (its
// bytes opened, its candidates listed, decoded, drawn into the canvas with its palette and
// lists shown; and the same with the browser reading the file first), and the gallery: its first screen of thumbnails for 100 files and
// the whole samples folder. Medians of several runs; nothing is asserted.
import path from 'node:path';
import * as support from '../tests/web/support.mjs';
import { launch, startServer } from '../tests/web/browser.mjs';

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(1)} ms`;
const files = support.samples();
const picture = files.find((f) => /atarist\/EMPIRE1\.PI1$/.test(f));
const server = await startServer(support.webDir);
const browser = await launch(support.outDir);
try {
  const page = await browser.newPage();
  const ready = [];
  for (let i = 0; i < 7; ++i) {
    await page.goto(server.url + `?run=${i}`);
    await page.evaluate(() => window.orvalonPage.ready);
    ready.push(await page.evaluate(() => window.orvalonPage.timings.moduleReady));
  }
  await (await page.$('#files')).uploadFile(picture);
  await page.waitForFunction(() => window.orvalonPage.timings.loadToPaint !== undefined);
  const paint = await page.evaluate(async () => {
    const times = [];
    for (let i = 0; i < 30; ++i) {
      await window.orvalonPage.showFile(0);
      const { loadToPaint, fileToPaint } = window.orvalonPage.timings;
      times.push([loadToPaint, fileToPaint]);
    }
    return times;
  });
  const gallery = async (list) => {
    await page.goto(server.url);
    await page.evaluate(() => window.orvalonPage.ready);
    await (await page.$('#files')).uploadFile(...list);
    await page.click('#show-gallery');
    await page.waitForFunction((n) => document.getElementById('progress').textContent.includes(`${n} / ${n}`), { timeout: 120000 }, list.length);
    return page.evaluate(() => window.orvalonPage.timings);
  };
  const hundred = await gallery(files.slice(0, 100));
  const all = await gallery(files);
  const version = await browser.version();
  console.log(`| browser | ${version}, headless, 127.0.0.1 |`);
  console.log(`| module ready after the page is asked for (median of ${ready.length}) | ${ms(median(ready))} |`);
  console.log(`| load-to-paint, ${path.basename(picture)} 320 x 200: its bytes opened, listed, decoded, drawn with its palette and lists (median of ${paint.length}) | ${ms(median(paint.map((p) => p[0])))} |`);
  console.log(`| the same with the browser reading the dropped file first | ${ms(median(paint.map((p) => p[1])))} |`);
  console.log(`| gallery, first screen (24 thumbnails) of 100 files | ${ms(hundred.galleryFirstScreen)} |`);
  console.log(`| gallery, all ${files.length} sample files | ${ms(all.galleryAll)} |`);
} finally {
  await browser.close();
  server.stop();
}
