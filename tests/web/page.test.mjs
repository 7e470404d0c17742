// The page (build/web/pipehead.html) in a real headless Chromium, opened
// from file:// with nothing else reachable: the worked dialogues typed as
// real key events give, after every Enter, the screen the Linux build's
// --record snapshot shows at the same moment (the "More pipe" and "New
// gpm" questions among them), and at the end its last snapshot and status.
// F10 after Enter, Ctrl+Pause, Ctrl+Cancel, Ctrl+\, Backspace, Esc, the help
// screen's any key, composed text and a paste of the long dialogue; "Start
// again" and "Save record". Screenshots go to the logs; figures to
// web-figures.txt there.
//
// PIPEHEAD_CHROMIUM names the browser and PIPEHEAD_WEB_MODULES the
// node_modules that npm ci filled (scripts/test-web sets both).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { launchChromium, pageUrl, waitQuiet } from './browser.mjs';
import {
  KEYS, env, figure, median, recordSnapshots, runWithInput, scriptBytes, scriptChunks, undated, workedDialogues,
} from './dialogues.mjs';

const linux = env('PIPEHEAD_LINUX');
const logs = env('PIPEHEAD_LOGS');
const w = workedDialogues();

let browser;
const helpTimes = [], keyTimes = [], frameTimes = [];

before(async () => { browser = await launchChromium(); });

after(async () => {
  if (browser) await browser.close();
  if (helpTimes.length)
    figure(`page: navigation to the help screen drawn: median ${median(helpTimes).toFixed(1)} ms, ` +
           `slowest ${Math.max(...helpTimes).toFixed(1)} ms over ${helpTimes.length} fresh pages`);
  const times = (what, list) => {
    const sorted = [...list].sort((a, b) => a - b);
    figure(`page: keydown to ${what}: median ${median(list).toFixed(3)} ms, ` +
           `99th percentile ${sorted[Math.floor(sorted.length * 0.99)].toFixed(3)} ms over ${list.length} keys`);
  };
  if (keyTimes.length) times('the end of its flush into the page', keyTimes);
  if (frameTimes.length) times('the animation frame that shows it (requestAnimationFrame)', frameTimes);
});

// A fresh page at the help screen, waiting for its key; every request it
// makes is kept (there must be none beyond the file itself and data: URLs).
async function openPage() {
  const page = await browser.newPage();
  const outside = [], errors = [];
  page.on('request', (r) => { if (!/^(file|data|blob):/.test(r.url())) outside.push(r.url()); });
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewport({ width: 900, height: 640 });
  await page.goto(pageUrl);
  // Every key down, and whether the page kept it from the browser.
  await page.evaluate(() => {
    window.keysSeen = [];
    window.addEventListener('keydown', (e) => window.keysSeen.push([e.key, e.defaultPrevented]));
  });
  await waitQuiet(page);
  const drawn = await page.evaluate(() => window.pipehead.helpDrawnAt);
  helpTimes.push(drawn);
  page.checkClean = () => {
    assert.deepEqual(outside, [], 'the page asked for something outside itself');
    assert.deepEqual(errors, [], 'the page had errors');
  };
  return page;
}

// Presses the keypad's digit or point `c` with NumLock on, as a keyboard
// sends it (puppeteer's own keypad is the one with NumLock off).
async function pressNumpad(page, c) {
  const cdp = page.numpadSession || (page.numpadSession = await page.createCDPSession());
  const vk = c === '.' ? 110 : 96 + Number(c);
  const code = c === '.' ? 'NumpadDecimal' : `Numpad${c}`;
  const event = { key: c, code, windowsVirtualKeyCode: vk, location: 3, text: c, unmodifiedText: c };
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', ...event });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...event });
}

// Presses the steps of a chunk as real key events.
async function press(page, chunk) {
  for (const step of chunk) {
    if (step.numpad) await pressNumpad(page, step.numpad);
    else if (typeof step !== 'string') {
      const parts = step.key.split('+');
      const key = parts.pop();
      for (const m of parts) await page.keyboard.down(m);
      await page.keyboard.press(key);
      for (const m of parts.reverse()) await page.keyboard.up(m);
    } else if (step === '\r') await page.keyboard.press('Enter');
    else if (step === ' ') await page.keyboard.press('Space');
    else await page.keyboard.press(step);
  }
}

const screenText = (page) => page.evaluate(() => window.pipehead.screenText());

// What the page draws: the text of its 25 rows, trailing blanks removed,
// and the colour of each row's first non-blank cell.
const drawn = (page) => page.evaluate(() => {
  const rows = [...document.querySelectorAll('#screen .row')];
  const text = rows.map((r) => r.textContent.replace(/ +$/, '') + '\n').join('');
  const colours = rows.map((r) => {
    const span = [...r.querySelectorAll('span')].find((x) => x.textContent.trim());
    return span ? getComputedStyle(span).color : null;
  });
  return { text, colours };
});

// The Linux build's record of `bytes` as a headless script: its snapshots,
// the final screen, the status.
async function linuxRecord(bytes) {
  const run = await runWithInput([linux, '--record', '-'], bytes);
  return { shots: recordSnapshots(run.out), status: run.status, out: run.out };
}

// Types `script` key by key into a fresh page. After each chunk the page's
// screen must be the Linux build's at that moment: the last snapshot of the
// record of the keys so far (the end of the input there, which leaves the
// screen as it stands), and where the Linux build took a question's snapshot
// at that moment, that snapshot too. At the end the last snapshot of the
// whole script and its status.
async function typeAndCompare(name, script) {
  const page = await openPage();
  const chunks = scriptChunks(script);
  let typed = [], questions = 0, compared = 0;
  for (const chunk of chunks) {
    await press(page, chunk);
    typed = typed.concat(chunk);
    await waitQuiet(page);
    if (await page.evaluate(() => window.pipehead.ended())) break;
    const record = await linuxRecord(scriptBytes(typed));
    const shown = await screenText(page);
    const asked = record.shots.filter((s) => s.caption && !s.caption.startsWith('== end'));
    if (asked.length > questions) {
      assert.equal(shown, asked[asked.length - 1].screen, `${name}: at ${asked[asked.length - 1].caption}`);
      questions = asked.length;
    }
    assert.equal(shown, record.shots[record.shots.length - 1].screen,
                 `${name}: after ${JSON.stringify(scriptBytes(typed))}`);
    // The page draws what the model holds.
    assert.equal((await drawn(page)).text, shown, `${name}: the drawn rows`);
    compared++;
  }
  const whole = await linuxRecord(scriptBytes(script));
  await page.waitForFunction(() => window.pipehead.ended(), { timeout: 20000 });
  assert.equal(await screenText(page), whole.shots[whole.shots.length - 1].screen, `${name}: the last screen`);
  assert.equal(await page.evaluate(() => window.pipehead.status()), whole.status, `${name}: the status`);
  keyTimes.push(...await page.evaluate(() => window.pipehead.keyTimes));
  // Every frame after a flush has come by now.
  frameTimes.push(...await page.evaluate(() => window.pipehead.frameTimes));
  // The browser did nothing with a key the program took (no Backspace
  // navigation, no F10 menu, no scrolling); modifiers alone are the browser's.
  const seen = await page.evaluate(() => window.keysSeen);
  const kept = seen.filter(([key]) => !['Control', 'Shift', 'Alt'].includes(key));
  assert.ok(kept.length > 0);
  assert.deepEqual(kept.filter(([, prevented]) => !prevented), [], `${name}: keys the browser acted on`);
  page.checkClean();
  return { page, whole, compared, questions };
}

const F10 = { key: 'F10' };

// Clicks `button` and returns the text of the file the page saves, whose
// name must be pipehead-KIND-date-time.txt.
async function download(page, button, kind) {
  const downloads = fs.mkdtempSync(path.join(logs, 'web-downloads-'));
  try {
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await page.click(button);
    let saved = [];
    for (let i = 0; i < 100 && !saved.length; ++i) {
      await new Promise((r) => setTimeout(r, 50));
      saved = fs.readdirSync(downloads).filter((f) => f.endsWith('.txt'));
    }
    assert.equal(saved.length, 1, `nothing was saved by ${button}`);
    assert.match(saved[0], new RegExp(`^pipehead-${kind}-\\d{8}-\\d{6}\\.txt$`));
    return fs.readFileSync(path.join(downloads, saved[0]), 'utf8');
  } finally {
    fs.rmSync(downloads, { recursive: true });
  }
}

test('two sections, pumping and new flows, ended by F10 after Enter', async () => {
  const script = ['q', w.firstSection, 'y\r', w.secondSection, w.pumping, w.newFlow, 'y\r50', F10, '\r'];
  const { page, whole, questions } = await typeAndCompare('F10', script);
  assert.ok(questions >= 4, `only ${questions} question snapshots were compared`);
  assert.equal(whole.status, 0);
  // The header's colours: light cyan, light red, light cyan; the body light grey.
  const { colours } = await drawn(page);
  assert.deepEqual(colours.slice(0, 4), ['rgb(85, 255, 255)', 'rgb(255, 85, 85)', 'rgb(85, 255, 255)',
                                         'rgb(170, 170, 170)']);
  // The last question was told to a screen reader.
  assert.equal(await page.$eval('#live', (e) => e.textContent), 'gpm?');
  // The end offers a new run; the page says so.
  assert.ok(await page.$eval('#again', (b) => !b.hidden));
  // Keys typed on after the end leave it as it is: the last screen stays.
  const last = await screenText(page);
  await press(page, ['1', '\r', ' ']);
  assert.equal(await page.evaluate(() => window.pipehead.ended()), true);
  assert.equal(await screenText(page), last);
  // Tab reaches "Start again".
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'again');
  await page.screenshot({ path: path.join(logs, 'web-page.png') });
  await page.close();
});

test('Ctrl+Pause, Ctrl+Cancel and Ctrl+\\ end the program at once, inside an entry', async () => {
  for (const key of ['Control+Pause', 'Control+Cancel', 'Control+Backslash']) {
    const script = [' ', w.firstSection, 'n\r0.8\r0.9\r', w.newFlow, 'y\r12', { key }];
    const { page } = await typeAndCompare(key, script);
    await page.close();
  }
});

test('Backspace, Left arrow and Esc edit an entry; F10 is the help screen\'s key', async () => {
  const back = { key: 'Backspace' }, esc = { key: 'Escape' }, left = { key: 'ArrowLeft' };
  const script = [F10, '2.0x', back, '67\r', '1000', esc, '100\r\r\r\r', '1009', left, '\r\r\rs\ry\r60\r', 'n\r\r',
                  'y\r75', { key: 'Shift+F10' }, '\r'];
  const { page } = await typeAndCompare('editing', script);
  await page.close();
});

test('the keypad types its digits and Enter; Ctrl+V is a key of its own', async () => {
  const pad = (numpad) => ({ numpad });
  const script = [' ', pad('1'), pad('.'), pad('5'), { key: 'NumpadEnter' }, '100', { key: 'Control+KeyV' }, '\r',
                  '7', { key: 'Numpad1' }, '\r', F10, '\r'];
  const { page } = await typeAndCompare('keypad', script);
  assert.match(await screenText(page), /Pipe ID \(inches\)\? 1\.5\n/);
  await page.close();
});

test('an error report ends the run with its number and its report on the screen', async () => {
  const script = [' 0', w.firstPipe.slice(w.firstPipe.indexOf('\r'))];
  const { page, whole } = await typeAndCompare('error', script);
  assert.equal(whole.status, 11);
  assert.match(await screenText(page), /Error 11 at pgm-ctr: \d+/);
  await page.close();
});

test('a paste of the long dialogue is typed as its keys', async () => {
  const page = await openPage();
  const text = w.long;
  const start = Date.now();
  await page.evaluate((t) => {
    const data = new DataTransfer();
    data.setData('text/plain', t);
    document.getElementById('keys').dispatchEvent(
      new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
  await waitQuiet(page);
  const took = Date.now() - start;
  const expected = recordSnapshots((await runWithInput([linux], text)).out).pop().screen;
  assert.equal(await screenText(page), expected);
  figure(`page: a paste of ${text.length} keys worked through and shown in ${took} ms`);
  page.checkClean();
  await page.close();
});

test('composed text reaches the entry as typed characters', async () => {
  const page = await openPage();
  await press(page, [' ']);
  await waitQuiet(page);
  // What an input method or a dead key gives: text, without a key of its own.
  await page.evaluate(() => {
    const keys = document.getElementById('keys');
    keys.dispatchEvent(new CompositionEvent('compositionend', { data: 'é½', bubbles: true }));
  });
  await page.keyboard.sendCharacter('ü');
  await press(page, ['\r']);
  await waitQuiet(page);
  const { out } = await runWithInput([linux], ' \xc3\xa9\xc2\xbd\xc3\xbc\r');
  assert.equal(await screenText(page), recordSnapshots(out).pop().screen);
  assert.match(await screenText(page), /Pipe ID \(inches\)\? é½ü/);
  assert.equal((await drawn(page)).text, await screenText(page));
  page.checkClean();
  await page.close();
});

test('"Start again" runs the program anew; "Save record" saves this run\'s record', async () => {
  const script = [' ', w.firstSection, 'y\r', w.secondSection, w.pumping, '5', F10, '\r'];
  const { page, whole } = await typeAndCompare('first run', script);
  const record = await download(page, '#save-record', 'record');
  // The record ends with the end's snapshot; the Linux record of the same
  // script has the final screen after it (--record - shares standard output).
  const linuxShots = undated(whole.out).split('\n');
  assert.equal(undated(record), linuxShots.slice(0, linuxShots.length - 26).join('\n') + '\n');

  await page.click('#again');
  await waitQuiet(page);
  assert.equal(await page.evaluate(() => window.pipehead.ended()), false);
  const help = recordSnapshots((await runWithInput([linux], '')).out).pop().screen;
  assert.equal(await screenText(page), help, 'the help screen again');
  await press(page, scriptChunks([' ', '4.026\r']).flat());
  await waitQuiet(page);
  assert.equal(await screenText(page), recordSnapshots((await runWithInput([linux], ' 4.026\r')).out).pop().screen);
  page.checkClean();
  await page.close();
});

test('"Start again": the second run\'s record is a fresh page\'s', async () => {
  // The first section, F10 at "More pipe" and Enter; then the same keys again.
  const script = [' ', w.firstSection, F10, '\r'];
  const endRun = async (page) => {
    await press(page, scriptChunks(script).flat());
    await page.waitForFunction(() => window.pipehead.ended(), { timeout: 20000 });
  };
  const fresh = await openPage();
  await endRun(fresh);
  const expected = undated(await download(fresh, '#save-record', 'record'));
  await fresh.close();
  assert.match(expected, /^== More pipe \(y\/n\) \?, section 1, /);
  assert.match(expected, /\n== end by F10 or Ctrl\+Break, section 1\n/);

  const page = await openPage();
  await endRun(page);
  await page.click('#again');
  await waitQuiet(page);
  await endRun(page);
  assert.equal(undated(await download(page, '#save-record', 'record')), expected);
  page.checkClean();
  await page.close();
});

test('"Save answers" saves what --save-answers does; "Load answers…" replays an edited file', async () => {
  const script = [' ', w.firstSection, 'y\r', w.secondSection, 'n\r0.8\r0.9', F10, '\r'];
  const { page } = await typeAndCompare('answers', script);
  const saved = await download(page, '#save-answers', 'answers');
  const file = path.join(logs, 'web-answers.txt');
  await runWithInput([linux, '--save-answers', file], scriptBytes(script));
  const header = /^# .*\n/;
  assert.equal(saved.replace(header, ''), fs.readFileSync(file, 'utf8').replace(header, ''));
  assert.match(saved, /\n[^\n]*\? 0\.8\n$/, 'the entry F10 ended is not saved');

  // One answer changed: the second section's pipe ID. Loaded in the middle
  // of a new run, which ends for the replay.
  const edited = saved.replace('Pipe ID (inches)? 4.026', 'Pipe ID (inches)? 3.068');
  assert.notEqual(edited, saved);
  fs.writeFileSync(file, edited);
  await page.click('#again');
  await waitQuiet(page);
  await press(page, scriptChunks([' ', '6\r']).flat());
  await waitQuiet(page);
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#load-answers')]);
  await chooser.accept([file]);
  const replayed = recordSnapshots((await runWithInput([linux, '--answers', file], '')).out).pop().screen;
  await page.waitForFunction((s) => window.pipehead.idle() && window.pipehead.screenText() === s,
                             { timeout: 20000 }, replayed).catch(() => {});
  assert.equal(await screenText(page), replayed, 'the replayed answers');
  assert.match(replayed, /Pipe ID \(inches\)\? 3\.068/);
  // The keyboard goes on from there.
  await press(page, scriptChunks(['y\r', '200\r']).flat());
  await waitQuiet(page);
  const goneOn = await runWithInput([linux, '--answers', file], 'y\r200\r');
  assert.equal(await screenText(page), recordSnapshots(goneOn.out).pop().screen);
  // The entry that F10 ended is no answer: the file stops before it, and
  // loaded as it is (in the middle of the run just gone on), it replays to
  // the question where the run ended.
  fs.writeFileSync(file, saved);
  const [again] = await Promise.all([page.waitForFileChooser(), page.click('#load-answers')]);
  await again.accept([file]);
  const before = scriptBytes([' ', w.firstSection, 'y\r', w.secondSection, 'n\r0.8\r']);
  const whereItEnded = recordSnapshots((await runWithInput([linux], before)).out).pop().screen;
  await page.waitForFunction((s) => window.pipehead.idle() && window.pipehead.screenText() === s,
                             { timeout: 20000 }, whereItEnded).catch(() => {});
  assert.equal(await screenText(page), whereItEnded, 'the saved answers replayed');
  fs.rmSync(file);
  page.checkClean();
  await page.close();
});

test('"Load answers…" refuses a file larger than a replay reads, as --answers does', async () => {
  const page = await openPage();
  const file = path.join(logs, 'web-too-large.txt');
  fs.writeFileSync(file, 'Pipe ID (inches)? 2.067\n');
  fs.truncateSync(file, (64 << 20) + 1);
  const linuxRun = await runWithInput([linux, '--answers', file], '');
  assert.equal(linuxRun.status, 2);
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#load-answers')]);
  await chooser.accept([file]);
  await page.waitForFunction(() => window.pipehead.ended(), { timeout: 20000 });
  assert.equal(await page.evaluate(() => window.pipehead.status()), 2);
  const told = await page.$eval('#status', (e) => e.textContent);
  assert.equal(told, `The program has ended with status 2. ${linuxRun.err.trim().replace(file, 'web-too-large.txt')}`);
  fs.rmSync(file);
  page.checkClean();
  await page.close();
});

test('answers that do not fit: the keyboard takes over, the end tells it and gives status 4', async () => {
  const page = await openPage();
  const file = path.join(logs, 'web-misfit.txt');
  fs.writeFileSync(file, '# answers\nPipe ID (inches)? 2.067\nGpm thru pipe? 100\n');
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#load-answers')]);
  await chooser.accept([file]);
  const keys = ['100\r', F10, '\r'];
  const linuxRun = await runWithInput([linux, '--answers', file], scriptBytes(keys));
  assert.equal(linuxRun.status, 4);
  await page.waitForFunction(() => window.pipehead.idle() && window.pipehead.screenText().includes('2.067'),
                             { timeout: 20000 });
  await press(page, scriptChunks(keys).flat());
  await page.waitForFunction(() => window.pipehead.ended(), { timeout: 20000 });
  assert.equal(await page.evaluate(() => window.pipehead.status()), 4);
  assert.equal(await screenText(page), recordSnapshots(linuxRun.out).pop().screen);
  // The message, naming the file as it was picked.
  const told = await page.$eval('#status', (e) => e.textContent);
  const message = linuxRun.err.trim().replace(file, 'web-misfit.txt');
  assert.equal(told, `The program has ended with status 4. ${message}`);
  fs.rmSync(file);
  page.checkClean();
  await page.close();
});

// --- the run's report: the plot and its buttons ---

// Clicks `button` and returns the text of the one file the page saves,
// named pipehead-report-date-time ENDING.
async function downloadReport(page, button, ending) {
  const downloads = fs.mkdtempSync(path.join(logs, 'web-downloads-'));
  try {
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await page.click(button);
    let saved = [];
    for (let i = 0; i < 100 && !saved.length; ++i) {
      await new Promise((r) => setTimeout(r, 50));
      saved = fs.readdirSync(downloads).filter((f) => f.endsWith(ending));
    }
    assert.equal(saved.length, 1, `nothing was saved by ${button}`);
    assert.match(saved[0], new RegExp(`^pipehead-report-\\d{8}-\\d{6}\\${ending}$`));
    return fs.readFileSync(path.join(downloads, saved[0]), 'utf8');
  } finally {
    fs.rmSync(downloads, { recursive: true });
  }
}

// The Linux build's report of the same keys, each kind.
async function linuxReport(bytes) {
  const dir = fs.mkdtempSync(path.join(logs, 'web-report-'));
  try {
    const files = ['json', 'csv', 'svg'].map((e) => path.join(dir, `run.${e}`));
    await runWithInput([linux, ...files.flatMap((f) => ['--report', f])], bytes);
    const [json, csv, svg] = files.map((f) => fs.readFileSync(f, 'utf8'));
    return { json, csv, svg };
  } finally {
    fs.rmSync(dir, { recursive: true });
  }
}

const plotBox = (page) => page.evaluate(() => {
  const plot = document.getElementById('plot');
  const box = (e) => { const r = e.getBoundingClientRect(); return { top: r.top, bottom: r.bottom, left: r.left, right: r.right }; };
  return { hidden: plot.hidden, marks: plot.querySelectorAll('svg rect > title').length,
           paths: plot.querySelectorAll('svg path').length, plot: box(plot),
           screen: box(document.getElementById('screen')), savePlot: !document.getElementById('save-plot').disabled };
});

test('the system curve is drawn below the screen once the totals stand; the report\'s buttons save --report\'s files',
     async () => {
  const page = await openPage();
  await press(page, scriptChunks([' ', w.firstSection, 'y\r', w.secondSection]).flat());
  await waitQuiet(page);
  let shown = await plotBox(page);
  assert.equal(shown.hidden, true, 'no curve before the totals');
  assert.equal(shown.savePlot, false);

  await press(page, scriptChunks([w.pumping]).flat());
  await waitQuiet(page);
  shown = await plotBox(page);
  assert.equal(shown.hidden, false, 'the curve once the totals stand');
  assert.equal(shown.savePlot, true);
  assert.ok(shown.paths >= 2, 'the worked-out curve and the quick estimate');
  assert.equal(shown.marks, 0, 'no re-estimate yet');
  assert.ok(shown.plot.top >= shown.screen.bottom || shown.plot.left >= shown.screen.right,
            `the plot ${JSON.stringify(shown.plot)} lies over the screen ${JSON.stringify(shown.screen)}`);

  const keys = [' ', w.firstSection, 'y\r', w.secondSection, w.pumping, w.newFlow, 'y\r50\r'];
  await press(page, scriptChunks([w.newFlow, 'y\r50\r']).flat());
  await waitQuiet(page);
  shown = await plotBox(page);
  assert.equal(shown.marks, 2, 'each re-estimate marked, drawn again at each');

  const linuxFiles = await linuxReport(scriptBytes(keys));
  const json = JSON.parse(await downloadReport(page, '#save-report', '.json'));
  const linuxJson = JSON.parse(linuxFiles.json);
  assert.equal(json.ended, null, 'the page\'s run goes on');
  assert.equal(linuxJson.ended, 'end of input');
  delete json.ended;
  delete linuxJson.ended;
  assert.deepEqual(json, linuxJson);
  assert.equal(await downloadReport(page, '#save-table', '.csv'), linuxFiles.csv);
  assert.equal(await downloadReport(page, '#save-plot', '.svg'), linuxFiles.svg);
  assert.equal(await page.$eval('#plot svg', (s) => new XMLSerializer().serializeToString(s).length > 1000), true);

  // "Copy results" hands the table to the clipboard.
  await page.evaluate(() => {
    window.copied = null;
    Object.defineProperty(navigator, 'clipboard', {
      value: { writeText: (t) => { window.copied = t; return Promise.resolve(); } }, configurable: true });
  });
  await page.click('#copy-results');
  await page.waitForFunction(() => window.copied !== null, { timeout: 5000 });
  assert.equal(await page.evaluate(() => window.copied), linuxFiles.csv);
  assert.match(await page.$eval('#report-said', (e) => e.textContent), /clipboard/);

  await page.screenshot({ path: path.join(logs, 'web-plot.png'), fullPage: true });
  page.checkClean();
  await page.close();
});
