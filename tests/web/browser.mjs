// Debian's Chromium, headless, driven by puppeteer-core, and the page's own server.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

// puppeteer-core is installed beside the test's output (npm ci from the lock file).
export async function puppeteer(modulesDir) {
  const require = createRequire(path.join(modulesDir, 'package.json'));
  return (await import(require.resolve('puppeteer-core'))).default;
}

export async function startServer(root) {
  const here = path.dirname(new URL(import.meta.url).pathname);
  const child = spawn(process.execPath, [path.join(here, 'serve.mjs'), root], { stdio: ['ignore', 'pipe', 'inherit'] });
  const port = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const match = /PORT (\d+)/.exec(text);
      if (match) resolve(Number(match[1]));
    });
    child.on('exit', (code) => reject(new Error(`the server ended (${code})`)));
  });
  return { url: `http://127.0.0.1:${port}/`, stop: () => process.kill(child.pid) };
}

export async function launch(modulesDir) {
  const driver = await puppeteer(modulesDir);
  const profile = mkdtempSync(path.join(tmpdir(), 'orvalon-chromium-'));
  const browser = await driver.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--window-size=1280,800'],
    defaultViewport: { width: 1280, height: 800 },
  });
  const close = browser.close.bind(browser);
  browser.close = async () => { await close(); rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 }); };
  return browser;
}
