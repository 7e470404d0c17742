// The headless Chromium the page's tests drive (PIPEHEAD_CHROMIUM, with
// npm's puppeteer-core from PIPEHEAD_WEB_MODULES; scripts/test-web sets both),
// and the page's URL.
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { env } from './dialogues.mjs';

const require = createRequire(path.join(env('PIPEHEAD_WEB_MODULES'), 'node_modules', 'x.js'));
export const puppeteer = require('puppeteer-core');

export const pageUrl = pathToFileURL(path.join(env('PIPEHEAD_WEB'), 'pipehead.html')).href;

// The flags keep Chromium from reaching for a network this machine does not
// have (updates, sync, metrics, the first-run pages).
const CHROMIUM_FLAGS = [
  '--headless=new', '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--disable-default-apps', '--disable-extensions', '--no-first-run', '--no-default-browser-check',
  '--metrics-recording-only', '--disable-features=Translate,MediaRouter,OptimizationHints',
  '--disable-domain-reliability', '--disable-breakpad', '--mute-audio',
];

export function launchChromium() {
  const args = [...CHROMIUM_FLAGS];
  // The sandbox cannot start as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: env('PIPEHEAD_CHROMIUM'), headless: true, args });
}

// The program waits for a key with none left, or has ended.
export function waitQuiet(page) {
  return page.waitForFunction(() => window.pipehead && (window.pipehead.idle() || window.pipehead.ended()),
                              { timeout: 20000, polling: 'raf' });
}
