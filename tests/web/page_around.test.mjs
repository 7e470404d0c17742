// The page around the program's screen, in a headless Chromium emulating
// each condition: the 25 rows visible or reached by scrolling at every
// window size and zoom, never cut sideways; the keys the browser keeps
// (copy with a selection, find, print, reload...), a paste wherever the
// focus is, and the keys the program keeps; the focus out of the screen by
// Tab and back; a run by touch keys alone; "Copy screen"; print on one
// sheet; the cursor in forced colours. Screenshots go to the logs
// (web-around-*.png): look at them.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { launchChromium, pageUrl, waitQuiet } from './browser.mjs';
import { env, recordSnapshots, runWithInput, workedDialogues } from './dialogues.mjs';

const linux = env('PIPEHEAD_LINUX');
const logs = env('PIPEHEAD_LOGS');
const w = workedDialogues();

let browser;
before(async () => { browser = await launchChromium(); });
after(async () => { if (browser) await browser.close(); });

async function openPage(viewport) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewport(viewport);
  await page.goto(pageUrl);
  await waitQuiet(page);
  page.checkClean = () => assert.deepEqual(errors, [], 'the page had errors');
  return page;
}

// Text typed into the page as a paste, worked through.
async function paste(page, text) {
  await page.evaluate((t) => {
    const data = new DataTransfer();
    data.setData('text/plain', t);
    document.getElementById('keys').dispatchEvent(
      new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
  await waitQuiet(page);
}

// A new window size, and the frame after it (where the resize is handled).
async function resize(page, viewport) {
  await page.setViewport(viewport);
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

const screenText = (page) => page.evaluate(() => window.pipehead.screenText());
const linuxScreen = async (bytes) => recordSnapshots((await runWithInput([linux], bytes)).out).pop();
const shot = (page, name) => page.screenshot({ path: path.join(logs, `web-around-${name}.png`) });

async function chord(page, ...keys) {
  const key = keys.pop();
  for (const m of keys) await page.keyboard.down(m);
  await page.keyboard.press(key);
  for (const m of keys.reverse()) await page.keyboard.up(m);
}

// A run with all 25 rows written: two sections, the pumping power and the
// re-estimates at the bottom, waiting at the next flow's question.
const FULL = ` ${w.firstSection}y\r${w.secondSection}${w.pumping}${w.newFlow}${w.newFlow}`;

// Where the screen stands: its cells, its scroll room, the cursor.
function layout(page) {
  return page.evaluate(() => {
    // The page's height but for the plot the totals add below the screen;
    // measured first, since hiding the plot may scroll the page.
    const figures = document.getElementById('figures');
    figures.style.display = 'none';
    const heightWithoutPlot = document.documentElement.scrollHeight;
    figures.style.display = '';
    const screen = document.getElementById('screen');
    const cursor = document.getElementById('cursor');
    const r = screen.getBoundingClientRect();
    const style = getComputedStyle(screen);
    return {
      cssWidth: r.width, cssHeight: r.height, cellW: r.width / 80, cellH: r.height / 25,
      fontPx: parseFloat(style.fontSize), ratio: devicePixelRatio,
      docHeight: document.documentElement.scrollHeight, docWidth: document.documentElement.scrollWidth,
      heightWithoutPlot,
      innerHeight, clientWidth: document.documentElement.clientWidth,
      cursor: cursor.style.display === 'none' ? null
        : { x: cursor.getBoundingClientRect().left - r.left, y: cursor.getBoundingClientRect().top - r.top },
    };
  });
}

// Every row scrolled to, left end and right end: wholly in the window, and
// the row is what shows there (nothing clips or covers it). Sideways only
// the screen's frame scrolls, never the document.
async function assertEveryRowReached(page, label) {
  const misses = await page.evaluate(() => {
    const rows = [...document.querySelectorAll('#screen .row')];
    const cellW = document.getElementById('screen').getBoundingClientRect().width / 80;
    const out = [];
    rows.forEach((row, i) => {
      for (const inline of ['start', 'end']) {
        row.scrollIntoView({ block: 'nearest', inline });
        const r = row.getBoundingClientRect();
        const x = inline === 'start' ? r.left + cellW / 2 : r.right - cellW / 2;
        const y = (r.top + r.bottom) / 2;
        const inside = r.top >= -0.5 && r.bottom <= innerHeight + 0.5 && x >= 0 &&
                       x <= document.documentElement.clientWidth;
        const hit = document.elementFromPoint(x, y);
        if (!inside || !hit || !row.contains(hit)) out.push(`row ${i + 1} ${inline}`);
      }
    });
    window.scrollTo(0, 0);
    return out;
  });
  assert.deepEqual(misses, [], `${label}: rows cut or out of reach`);
  const { docWidth, clientWidth } = await layout(page);
  assert.ok(docWidth <= clientWidth, `${label}: the document scrolls sideways (${docWidth} > ${clientWidth})`);
}

// Where the cursor of FULL's last question stands: after "New gpm (y,n)? ".
function cursorCell(text) {
  const prompt = 'New gpm (y,n)? ';
  const row = text.split('\n').findIndex((r) => r.startsWith(prompt));
  assert.ok(row >= 0);
  return { row: row + 1, col: prompt.length + 1 };
}

test('the 25 rows are seen or reached at every window size and zoom; zoom enlarges them', async () => {
  const page = await openPage({ width: 1280, height: 800 });
  await paste(page, FULL);
  const text = await screenText(page);
  assert.equal(text, (await linuxScreen(FULL)).screen);
  assert.match(text.split('\n')[22], /System delta/, 'the run does not reach row 23');
  const cell = cursorCell(text);
  const fitted = await layout(page);
  // At 100 % on 1280x800 the screen and all around it fit: no scroll bar
  // but for the plot the totals add below them.
  assert.ok(fitted.heightWithoutPlot <= fitted.innerHeight,
            `the page is taller than the window: ${fitted.heightWithoutPlot}`);
  assert.ok(fitted.cellW >= 10, `cells of ${fitted.cellW} px at 1280x800`);
  assert.equal(await page.$eval('#touch', (e) => getComputedStyle(e).display), 'none', 'touch keys with a mouse');

  const cursorAt = (l) => assert.deepEqual(l.cursor, { x: (cell.col - 1) * l.cellW, y: (cell.row - 1) * l.cellH },
                                           'the cursor is not on its cell');
  cursorAt(fitted);
  // A zoom is a resize that changes the device pixel ratio: the screen keeps
  // its CSS size, so on the device it grows as the zoom does.
  for (const zoom of [0.5, 1.25, 1.5, 1.75, 2, 2.5, 3, 4, 1]) {
    const label = `1280x800 at ${zoom * 100} %`;
    await resize(page, { width: Math.round(1280 / zoom), height: Math.round(800 / zoom), deviceScaleFactor: zoom });
    const l = await layout(page);
    assert.equal(l.ratio, zoom);
    assert.equal(l.cssWidth, fitted.cssWidth, `${label}: the screen's width changed`);
    assert.equal(l.fontPx, fitted.fontPx, `${label}: the screen's font changed`);
    cursorAt(l);
    await assertEveryRowReached(page, label);
    await page.evaluate(() => document.querySelectorAll('#screen .row')[24].scrollIntoView({ block: 'nearest' }));
    if ([1.75, 2.5, 4].includes(zoom)) await shot(page, `zoom-${zoom * 100}`);
    if (zoom === 4) {
      // Scrolled away from the cursor, a key brings it back into view.
      await page.evaluate(() => {
        window.scrollTo(0, 0);
        document.getElementById('frame').scrollLeft = 10000;
      });
      await page.keyboard.press('y');
      await waitQuiet(page);
      const seen = await page.$eval('#cursor', (c) => {
        const r = c.getBoundingClientRect();
        return r.left >= -0.5 && r.right <= document.documentElement.clientWidth + 0.5 && r.top >= -0.5 &&
               r.bottom <= innerHeight + 0.5;
      });
      assert.ok(seen, 'the cursor is out of view after a key');
      await shot(page, 'zoom-400-typed');
      await page.keyboard.press('Backspace');
      await waitQuiet(page);
    }
  }
  // A window of another size: the screen fits again, never under 8 px
  // cells; where it cannot fit at that size, the page scrolls.
  for (const [width, height] of [[800, 600], [844, 390], [390, 844], [320, 568], [1280, 800]]) {
    const label = `${width}x${height}`;
    await resize(page, { width, height });
    const l = await layout(page);
    assert.ok(l.cellW >= 8, `${label}: cells of ${l.cellW} px`);
    assert.ok(l.cssWidth <= width - 16 || l.cellW === 8, `${label}: the screen could be narrower`);
    if (l.cellW > 8) assert.ok(l.heightWithoutPlot <= height, `${label}: the page is taller than the window`);
    cursorAt(l);
    await assertEveryRowReached(page, label);
    await page.evaluate(() => document.querySelectorAll('#screen .row')[24].scrollIntoView({ block: 'nearest' }));
    await shot(page, label);
  }
  assert.deepEqual(await layout(page), fitted, 'back at 1280x800 the fit is the first one');
  // Typing goes on as ever.
  await paste(page, '100\r');
  assert.equal(await screenText(page), (await linuxScreen(`${FULL}y\x7f100\r`)).screen);
  page.checkClean();
  await page.close();
});

test('on a phone, upright and on its side, every row is reached with the touch keys shown', async () => {
  for (const [width, height] of [[390, 844], [844, 390]]) {
    const label = `a phone at ${width}x${height}`;
    const page = await openPage({ width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    await paste(page, FULL);
    assert.equal(await screenText(page), (await linuxScreen(FULL)).screen);
    assert.equal(await page.$eval('#touch', (e) => getComputedStyle(e).display), 'flex', `${label}: no touch keys`);
    const l = await layout(page);
    assert.equal(l.cellW, 8, `${label}: cells of ${l.cellW} px`);
    await assertEveryRowReached(page, label);
    await shot(page, `phone-${width}x${height}`);
    page.checkClean();
    await page.close();
  }
});

test('the browser keeps copy with a selection, find, print, save, reload and the address bar', async () => {
  const page = await openPage({ width: 1280, height: 800 });
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.grantPermissions', { permissions: ['clipboardReadWrite', 'clipboardSanitizedWrite'] });
  await page.keyboard.press('Space');
  await page.keyboard.type('2.0');
  await waitQuiet(page);
  const before = await screenText(page);
  await page.evaluate(() => {
    window.keysSeen = [];
    window.addEventListener('keydown', (e) => window.keysSeen.push([e.key, e.defaultPrevented]));
  });

  // Row 1 selected with the mouse, copied by Ctrl+C, then by Ctrl+Insert.
  const row = await page.$eval('#screen .row', (r) => { const b = r.getBoundingClientRect(); return [b.left, b.top, b.width, b.height]; });
  await page.mouse.move(row[0] + 2, row[1] + row[3] / 2);
  await page.mouse.down();
  await page.mouse.move(row[0] + row[2] - 2, row[1] + row[3] / 2, { steps: 5 });
  await page.mouse.up();
  const selected = await page.evaluate(() => String(window.getSelection()));
  assert.match(selected, /Piping Head Loss and Pumping Power/);
  for (const copy of [['Control', 'KeyC'], ['Control', 'Insert']]) {
    await page.evaluate(() => navigator.clipboard.writeText(''));
    await chord(page, ...copy);
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), selected, `${copy.join('+')} copied`);
    await waitQuiet(page);
    assert.equal(await screenText(page), before, `${copy.join('+')} changed the entry`);
  }
  // Find, print, save, reload, the address bar: the browser's, not typed.
  for (const k of ['KeyF', 'KeyP', 'KeyS', 'KeyR', 'KeyL']) await chord(page, 'Control', k);
  await page.keyboard.press('F5');
  await waitQuiet(page);
  assert.equal(await screenText(page), before, 'a browser key was typed');
  const browsers = await page.evaluate(() => window.keysSeen.filter(([k]) => k !== 'Control'));
  assert.deepEqual(browsers, [['c', false], ['Insert', false], ['f', false], ['p', false], ['s', false],
                              ['r', false], ['l', false], ['F5', false]]);

  // With nothing selected Ctrl+C is the key it is on the console (code 3);
  // Backspace, then the entry goes on; the keys stay the program's.
  await page.evaluate(() => window.getSelection().removeAllRanges());
  await chord(page, 'Control', 'KeyC');
  await waitQuiet(page);
  assert.equal(await screenText(page), (await linuxScreen(' 2.0\x03')).screen);
  await page.keyboard.press('Backspace');
  await page.keyboard.type('67');
  await page.keyboard.press('Enter');
  await waitQuiet(page);
  assert.equal(await screenText(page), (await linuxScreen(' 2.0\x03\x7f67\r')).screen);
  page.checkClean();
  await page.close();
});

test('Shift+Tab, and Tab in an empty entry, take the focus out of the screen; it comes back', async () => {
  const page = await openPage({ width: 1280, height: 800 });
  const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
  const cursorShown = () => page.$eval('#cursor', (c) => c.style.display !== 'none');
  // At the help screen Tab is the key that goes on.
  await page.keyboard.press('Tab');
  await waitQuiet(page);
  assert.equal(await screenText(page), (await linuxScreen('\t')).screen);
  assert.equal(await focused(), 'keys');
  // Tab with text in the entry is typed; in an empty entry it leaves for the buttons.
  await page.keyboard.type('2');
  await page.keyboard.press('Tab');
  await waitQuiet(page);
  assert.equal(await screenText(page), (await linuxScreen('\t2\t')).screen);
  await page.keyboard.press('Escape');
  await waitQuiet(page);
  assert.ok(await cursorShown());
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'save-record');
  assert.equal(await cursorShown(), false, 'a cursor where the keys do not go');
  // Keys on a button are the button's: Space and a digit type nothing.
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'save-answers');
  await page.keyboard.type('5');
  // Back by Shift+Tab, the keys are the program's again.
  await chord(page, 'Shift', 'Tab');
  await chord(page, 'Shift', 'Tab');
  assert.equal(await focused(), 'keys');
  assert.ok(await cursorShown());
  await page.keyboard.type('3');
  await waitQuiet(page);
  assert.equal(await screenText(page), (await linuxScreen('\t2\t\x1b3')).screen);
  // Shift+Tab leaves even with text in the entry; Tab comes back to the screen.
  await chord(page, 'Shift', 'Tab');
  assert.notEqual(await focused(), 'keys');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'keys');
  await page.keyboard.press('Enter');
  await waitQuiet(page);
  assert.equal(await screenText(page), (await linuxScreen('\t2\t\x1b3\r')).screen);
  // After the end no cursor is drawn, though the program's last screen has one.
  await page.keyboard.press('F10');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.pipehead.ended());
  assert.equal(await cursorShown(), false, 'a cursor after the end');
  // The run ended inside an entry; at the next run's help screen Tab is
  // again the key that goes on.
  await page.click('#again');
  await waitQuiet(page);
  await page.keyboard.press('Tab');
  await waitQuiet(page);
  assert.equal(await focused(), 'keys');
  assert.equal(await screenText(page), (await linuxScreen('\t')).screen);
  page.checkClean();
  await page.close();
});

test('a whole run by touch: the touch keys and the screen keyboard\'s text', async () => {
  const page = await openPage({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  assert.equal(await page.$eval('#touch', (e) => getComputedStyle(e).display), 'flex', 'no touch keys on a phone');
  // A full keyboard (with - . and E), never a decimal pad.
  assert.equal(await page.$eval('#keys', (e) => e.inputMode), 'text');
  const tapKey = async (key) => {
    const [x, y] = await page.$eval(`#touch [data-key="${key}"]`, (b) => {
      b.scrollIntoView({ block: 'nearest' });
      const r = b.getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2];
    });
    await page.touchscreen.tap(x, y);
    // The focus, and with it the screen keyboard, stays on the input.
    const [focus, ended] = await page.evaluate(() => [document.activeElement.id, window.pipehead.ended()]);
    if (!ended) assert.equal(focus, 'keys', `the focus left the input at ${key}`);
  };
  // The screen tapped: its keyboard comes up (the focus on its input).
  const box = await page.$eval('#screen', (s) => { const r = s.getBoundingClientRect(); return [r.left + 40, r.top + 40]; });
  await page.touchscreen.tap(box[0], box[1]);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'keys');
  const script = ['\r', w.firstSection, 'y\r', w.secondSection, w.pumping, '-', { key: 'Backspace' }, 'y\r1',
                  { key: 'Escape' }, '150\r', { key: 'F10' }, '\r'];
  const touchKeys = new Set(['y', 'n', '.', '-']);
  let bytes = '';
  for (const step of script) {
    if (typeof step !== 'string') {
      await tapKey(step.key);
      bytes += { Backspace: '\x7f', Escape: '\x1b', F10: '\x1b[21~' }[step.key];
      continue;
    }
    for (const c of step) {
      if (c === '\r') await tapKey('Enter');
      else if (touchKeys.has(c)) await tapKey(c);
      else await page.keyboard.sendCharacter(c);  // what a screen keyboard types
      bytes += c;
    }
    await waitQuiet(page);
  }
  await page.waitForFunction(() => window.pipehead.ended(), { timeout: 20000 });
  const linuxEnd = await runWithInput([linux], bytes);
  assert.equal(await screenText(page), recordSnapshots(linuxEnd.out).pop().screen);
  assert.equal(await page.evaluate(() => window.pipehead.status()), linuxEnd.status);
  await shot(page, 'touch');
  await assertEveryRowReached(page, 'a phone, 390x844');
  // Ctrl+Break by touch ends a new run at once.
  await page.click('#again');
  await waitQuiet(page);
  await page.keyboard.sendCharacter(' ');
  await page.keyboard.sendCharacter('2');
  await tapKey('Break');
  await page.waitForFunction(() => window.pipehead.ended(), { timeout: 20000 });
  const broken = await runWithInput([linux], ' 2\x1c');
  assert.equal(await page.evaluate(() => window.pipehead.status()), broken.status);
  assert.equal(await screenText(page), recordSnapshots(broken.out).pop().screen);
  page.checkClean();
  await page.close();
});

test('Ctrl+Shift+V pastes wherever the focus is on the page; "Copy screen" copies the 25 rows', async () => {
  const page = await openPage({ width: 1280, height: 800 });
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.grantPermissions', { permissions: ['clipboardReadWrite', 'clipboardSanitizedWrite'] });
  // On the screen's input, on the page's body (as after a mouse selection),
  // on a button: each paste is typed.
  const pieces = [' 2.067\r100\r', '\r\r\r100\r', '\r\rs\ry\r60\r'];
  for (const [i, where] of ['keys', 'body', 'save-answers'].entries()) {
    await page.evaluate((w) => {
      if (w === 'body') document.activeElement.blur();
      else document.getElementById(w).focus();
    }, where);
    await page.evaluate((t) => navigator.clipboard.writeText(t), pieces[i]);
    await chord(page, 'Control', 'Shift', 'KeyV');
    await waitQuiet(page);
    assert.equal(await screenText(page), (await linuxScreen(pieces.slice(0, i + 1).join(''))).screen,
                 `a paste with the focus on ${where}`);
  }
  const text = await screenText(page);
  await page.click('#copy-screen');
  await page.waitForFunction(() => document.getElementById('copy-screen').textContent === 'Copied');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), text);
  assert.equal(text.split('\n').length, 26);
  page.checkClean();
  await page.close();
});

// The number of pages of a PDF.
const pages = (pdf) => (Buffer.from(pdf).toString('latin1').match(/\/Type\s*\/Page[^s]/g) || []).length;

test('printed: black on white, no buttons, the screen and a figure on one A4 or Letter sheet', async () => {
  const page = await openPage({ width: 1280, height: 800 });
  await paste(page, FULL);
  await page.emulateMediaType('print');
  const look = await page.evaluate(() => ({
    buttons: [...document.querySelectorAll('button')].filter((b) => getComputedStyle(b).display !== 'none').length,
    colours: [...new Set([...document.querySelectorAll('#screen span')].map((s) => getComputedStyle(s).color))],
    backgrounds: [...new Set([...document.querySelectorAll('#screen span')]
      .map((s) => getComputedStyle(s).backgroundColor))],
    page: getComputedStyle(document.body).backgroundColor,
  }));
  assert.deepEqual(look, { buttons: 0, colours: ['rgb(0, 0, 0)'], backgrounds: ['rgb(255, 255, 255)'],
                           page: 'rgb(255, 255, 255)' });
  await shot(page, 'print');
  for (const format of ['A4', 'Letter']) assert.equal(pages(await page.pdf({ format })), 1, `${format}: pages`);
  // A plot of the run, where the page shows one, goes on the same sheet.
  await page.evaluate(() => {
    document.getElementById('figures').innerHTML =
      '<svg xmlns="http://www.w3.org/2000/svg" width="900" height="600"><rect width="900" height="600" fill="#ccc"/></svg>';
  });
  await shot(page, 'print-figure');
  for (const format of ['A4', 'Letter']) assert.equal(pages(await page.pdf({ format })), 1, `${format} with a figure`);
  page.checkClean();
  await page.close();
});

test('in forced colours the cursor is drawn in the system\'s text colour', async () => {
  const page = await openPage({ width: 1280, height: 800 });
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setEmulatedMedia', { features: [{ name: 'forced-colors', value: 'active' }] });
  await page.keyboard.press('Space');
  await waitQuiet(page);
  const colours = await page.evaluate(() => {
    const c = getComputedStyle(document.getElementById('cursor'));
    return { line: c.borderBottomColor, width: parseFloat(c.borderBottomWidth), display: c.display,
             text: getComputedStyle(document.querySelector('#screen .row')).color,
             ground: getComputedStyle(document.getElementById('screen')).backgroundColor };
  });
  assert.equal(colours.display, 'block');
  assert.ok(colours.width >= 1);
  assert.equal(colours.line, colours.text, 'the cursor is not in the text colour');
  assert.notEqual(colours.line, colours.ground);
  await shot(page, 'forced-colours');
  page.checkClean();
  await page.close();
});
