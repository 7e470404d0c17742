// The page (build/web/pipehead.html) in a real headless Chromium, opened
// from file:// with nothing else reachable: the worked dialogues typed as
// real key events give, after every Enter, the screen the Linux build's
// --record snapshot shows at the same moment (the "More pipe" and "New
// gpm" questions among them), and at the end its last snapshot and status.
// F10 after Enter, Ctrl+Pause, Ctrl+Cancel, Ctrl+\, Backspace, Esc, the help
// screen's any key, composed text and a paste of the long dialogue; a
// 300 KB paste and a long replay, worked through in turns and ended at once
// by Ctrl+\; "Start again" and "Save record"; a run kept in the browser and
// resumed, and one carried by a link. Screenshots go to the logs; figures to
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
async function openPage({ context = browser, url = pageUrl } = {}) {
  const page = await context.newPage();
  const outside = [], errors = [];
  page.on('request', (r) => { if (!/^(file|data|blob):/.test(r.url())) outside.push(r.url()); });
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewport({ width: 900, height: 640 });
  await page.goto(url);
  // Every key down, and whether the page kept it from the browser.
  await page.evaluate(() => {
    window.keysSeen = [];
    window.addEventListener('keydown', (e) => window.keysSeen.push([e.key, e.defaultPrevented]));
  });
  await waitQuiet(page);
  const drawn = await page.evaluate(() => window.pipehead.helpDrawnAt);
  // The figure is of a plain opening in the warm browser (a fresh context
  // starts cold; a link replays).
  if (context === browser && url === pageUrl) helpTimes.push(drawn);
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
    const context = page.browserContext().id;  // none for the default one
    await cdp.send('Browser.setDownloadBehavior',
                   { behavior: 'allow', downloadPath: downloads, ...(context ? { browserContextId: context } : {}) });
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

// Pastes `text` where the keys go, as the browser's paste does.
function paste(page, text) {
  return page.evaluate((t) => {
    const data = new DataTransfer();
    data.setData('text/plain', t);
    document.getElementById('keys').dispatchEvent(
      new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
}

// Counts the page's changes to its screen from now on (one for every task
// that drew, the program's turns among them) in window.screenDrawn.
function countDrawing(page) {
  return page.evaluate(() => {
    window.screenDrawn = 0;
    new MutationObserver(() => { window.screenDrawn++; })
      .observe(document.getElementById('screen'), { childList: true, subtree: true });
  });
}

// The worked run's first section, then its second again and again ("More
// pipe" y), in whole sections up to `size` keys.
function sectionsUpTo(size) {
  let keys = ' ' + w.firstSection;
  const section = 'y\r' + w.secondSection;
  while (keys.length + section.length <= size) keys += section;
  return keys;
}

// The answers the Linux build saves for the keys `text`, and its run.
async function linuxAnswers(text) {
  const file = path.join(logs, `web-answers-${process.pid}.txt`);
  const run = await runWithInput([linux, '--save-answers', file], text);
  const answers = fs.readFileSync(file, 'utf8');
  fs.rmSync(file);
  return { answers, run };
}

const answerCount = (text) => text.split('\n').filter((line) => line && !line.startsWith('#')).length;
const withoutHeader = (text) => text.replace(/^# .*\n/, '');

test('a paste of the long dialogue is typed as its keys', async () => {
  const page = await openPage();
  const text = w.long;
  const start = Date.now();
  await paste(page, text);
  await waitQuiet(page);
  const took = Date.now() - start;
  const expected = recordSnapshots((await runWithInput([linux], text)).out).pop().screen;
  assert.equal(await screenText(page), expected);
  figure(`page: a paste of ${text.length} keys worked through and shown in ${took} ms`);
  page.checkClean();
  await page.close();
});

test('a 300 KB paste: every key in order, a key typed meanwhile after them, drawn as it goes', async () => {
  const page = await openPage();
  const text = sectionsUpTo(300000);
  await countDrawing(page);
  const start = Date.now();
  await paste(page, text);
  // A key pressed while the paste is worked through comes after it.
  await page.keyboard.press('7');
  await waitQuiet(page);
  const took = Date.now() - start;
  const drawnTimes = await page.evaluate(() => window.screenDrawn);
  const { answers: expected, run: linuxRun } = await linuxAnswers(text + '7');
  assert.equal(await screenText(page), recordSnapshots(linuxRun.out).pop().screen);
  const saved = await download(page, '#save-answers', 'answers');
  assert.ok(answerCount(expected) > 10000, `only ${answerCount(expected)} answers`);
  assert.equal(withoutHeader(saved), withoutHeader(expected), 'the answers of the paste');
  assert.ok(drawnTimes > 2, `the screen was drawn ${drawnTimes} times while the paste was worked through`);
  figure(`page: a paste of ${text.length} keys worked through and shown in ${took} ms, ` +
         `the screen drawn ${drawnTimes} times meanwhile`);
  page.checkClean();
  await page.close();
});

test('Ctrl+\\ during a 300 KB paste ends the program ahead of the keys that wait', async () => {
  const page = await openPage();
  const text = sectionsUpTo(300000);
  await countDrawing(page);
  await paste(page, text);
  await page.waitForFunction(() => window.screenDrawn >= 2, { timeout: 20000 });
  const start = Date.now();
  await press(page, [{ key: 'Control+Backslash' }]);
  await page.waitForFunction(() => window.pipehead.ended(), { timeout: 20000 });
  const took = Date.now() - start;
  const ctrlBreak = await runWithInput([linux], text.slice(0, 20) + '\x1c');
  assert.equal(await page.evaluate(() => window.pipehead.status()), ctrlBreak.status);
  const saved = await download(page, '#save-answers', 'answers');
  const all = answerCount((await linuxAnswers(text)).answers);
  assert.ok(answerCount(saved) < all, `${answerCount(saved)} of the paste's ${all} answers were taken`);
  figure(`page: Ctrl+\\ during a paste of ${text.length} keys ended the program ${took} ms after it was pressed, ` +
         `${answerCount(saved)} answers in`);
  page.checkClean();
  await page.close();
});

// An answers file of `size` bytes or a little more, as the Linux build saves
// it for the worked run's sections: the run of the first section and one
// second section, then the answers of one more second section again and again.
async function longAnswers(size) {
  const first = 1 + w.firstSection.length, section = 2 + w.secondSection.length;
  const one = (await linuxAnswers(sectionsUpTo(first + section))).answers;
  const two = (await linuxAnswers(sectionsUpTo(first + 2 * section))).answers;
  assert.ok(two.startsWith(one));
  const more = two.slice(one.length);
  return one + more.repeat(Math.ceil((size - one.length) / more.length));
}

test('Ctrl+\\ and F10 end a long replay of answers before it is used up; it is drawn as it goes', async () => {
  const file = path.join(logs, 'web-long-answers.txt');
  const text = await longAnswers(16 * 1024 * 1024);
  fs.writeFileSync(file, text);
  const all = answerCount(text);
  const ctrlBreak = await runWithInput([linux], ' 2\x1c');
  for (const key of ['Control+Backslash', 'F10']) {
    const page = await openPage();
    await countDrawing(page);
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#load-answers')]);
    await chooser.accept([file]);
    await page.waitForFunction(() => window.screenDrawn >= 10, { timeout: 20000 });
    const start = Date.now();
    await press(page, [{ key }]);
    await page.waitForFunction(() => window.pipehead.ended(), { timeout: 60000 });
    const took = Date.now() - start;
    if (key !== 'F10') assert.equal(await page.evaluate(() => window.pipehead.status()), ctrlBreak.status);
    else assert.equal(await page.evaluate(() => window.pipehead.status()), 0);
    const saved = await download(page, '#save-answers', 'answers');
    assert.ok(answerCount(saved) < all, `${key}: ${answerCount(saved)} of the file's ${all} answers were replayed`);
    assert.ok(withoutHeader(text).startsWith(withoutHeader(saved)), `${key}: the answers replayed`);
    const name = key.replace('Control+Backslash', 'Ctrl+\\');
    figure(`page: ${name} during a replay of ${(text.length / 1048576).toFixed(0)} MiB of answers ended the ` +
           `program ${took} ms after it was pressed, ${answerCount(saved)} of ${all} answers in`);
    page.checkClean();
    await page.close();
  }
  fs.rmSync(file);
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

// A run typed as far as the second section's lengths, not ended: its screen
// and its answers as "Save answers" gives them.
async function runNotEnded(page) {
  await press(page, scriptChunks([' ', w.firstSection, 'y\r', '3.068\r120\r']).flat());
  await waitQuiet(page);
  return { screen: await screenText(page), answers: await download(page, '#save-answers', 'answers') };
}

// Waits until the page has replayed into `screen` and waits for a key.
async function replayedInto(page, screen) {
  await page.waitForFunction((s) => window.pipehead.idle() && window.pipehead.screenText() === s,
                             { timeout: 20000 }, screen).catch(() => {});
  return screenText(page);
}

const kept = (page) => page.evaluate(() => JSON.parse(Object.values(localStorage)[0] || 'null'));
const shown = (page, id) => page.$eval(id, (b) => !b.hidden && !b.disabled);

test('a run that did not end is offered after a reload and resumed as it was; an ended one is not', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage({ context });
  assert.equal(await shown(page, '#resume'), false, 'nothing to resume in a fresh browser');
  const before = await runNotEnded(page);
  assert.deepEqual(await kept(page), { answers: before.answers, ended: false }, 'kept at each answer');

  await page.reload();
  await waitQuiet(page);
  assert.ok(await shown(page, '#resume'), '"Resume the last run" is offered');
  await page.click('#resume');
  assert.equal(await replayedInto(page, before.screen), before.screen, 'the resumed run\'s screen');
  assert.equal(await shown(page, '#resume'), false);
  // What the replay passed is read aloud where it stops: the first
  // section's results, then the question it waits at.
  const live = await page.$$eval('#live div', (lines) => lines.map((l) => l.textContent));
  assert.deepEqual(live.slice(-2), ['Section Head Loss (ft)=  17.82378', 'Length (feet)?']);
  const resumed = await download(page, '#save-answers', 'answers');
  assert.equal(withoutHeader(resumed), withoutHeader(before.answers), 'the resumed run\'s answers');

  // The run goes on and ends: kept as ended, and not offered again.
  await press(page, scriptChunks(['100\r', F10, '\r']).flat());
  await page.waitForFunction(() => window.pipehead.ended(), { timeout: 20000 });
  assert.equal((await kept(page)).ended, true);
  await page.reload();
  await waitQuiet(page);
  assert.equal(await shown(page, '#resume'), false, 'an ended run is not offered');
  // "Forget" clears what is kept.
  assert.ok(await shown(page, '#forget'));
  await page.click('#forget');
  assert.equal(await kept(page), null);
  assert.equal(await shown(page, '#forget'), false);
  page.checkClean();
  await page.screenshot({ path: path.join(logs, 'web-kept.png') });
  await context.close();
});

test('"Copy link" gives the page\'s address with the answers; the link replays them in a fresh browser', async () => {
  const first = await browser.createBrowserContext();
  const page = await openPage({ context: first });
  const run = await runNotEnded(page);
  await page.evaluate(() => {
    navigator.clipboard.writeText = (text) => { window.copied = text; return Promise.resolve(); };
  });
  assert.match(await page.$eval('#copy-link', (b) => b.title), /this machine only/,
               'the button says a file\'s link is local');
  await page.click('#copy-link');
  const link = await page.evaluate(() => window.copied);
  assert.ok(link.startsWith(`${pageUrl}#answers=`), link.slice(0, 200));
  assert.match(await page.$eval('#link-note', (e) => e.textContent), /Link copied\. .*this machine only/);
  // The keyboard goes on in the run.
  assert.equal(await page.evaluate(() => document.activeElement.id), 'keys');
  page.checkClean();
  await first.close();

  const fresh = await browser.createBrowserContext();
  const opened = await openPage({ context: fresh, url: link });
  assert.equal(await replayedInto(opened, run.screen), run.screen, 'the link\'s screen');
  assert.equal(withoutHeader(await download(opened, '#save-answers', 'answers')), withoutHeader(run.answers),
               'the link\'s answers');
  assert.equal(await opened.evaluate(() => location.hash), '', 'the address has left the answers');
  opened.checkClean();
  await fresh.close();
});

// Keeps every text the page puts in its live region, in order, in
// window.told.
function collectTold(page) {
  return page.evaluate(() => {
    window.told = [];
    new MutationObserver((changes) => {
      for (const c of changes) for (const n of c.addedNodes) window.told.push(n.textContent);
    }).observe(document.getElementById('live'), { childList: true });
  });
}

// The worked run's results, as its screens show them.
const WORKED_TOLD = {
  firstSection: [
    'Total pipe length= 100', 'Total K/ff= 0', 'Total specific K = 0', 'Pipe roughness coeff e= .00015',
    'Viscosity, cPoise= 1.131917', 'Weight Density, lb/ft3= 62.41051', 'Reynolds Number= 134975',
    'Fully turbulent ff= 1.93719159157352E-2', 'Turbulent flow', 'Pipe friction factor= 2.163819E-2',
    'K piping= 12.56209', 'Section K= 12.56209', 'Velocity (ft/sec)= 9.549469', 'Piping head loss (ft)= 17.82378',
    'Section Head Loss (ft)=  17.82378',
  ],
  secondSection: [
    'Total pipe length= 250', 'Total K/ff= 68', 'Total specific K = .5', 'Reynolds Number= 69297.89',
    'Fully turbulent ff= 1.66144713486623E-2', 'Turbulent flow', 'Pipe friction factor= .0221131',
    'K piping= 16.47772', 'Section K= 18.1075', 'Velocity (ft/sec)= 2.51717', 'Piping head loss (ft)= 1.785103',
    'Section Head Loss (ft)=  36.7851',
  ],
  totals: ['Velocity head (ft)=-1.317643', 'Total head loss (ft)= 54.60888', 'System delta (psi)= 23.66783'],
  power: ['Horsepower= 1.870183', 'Kw load= 1.395156'],
  reEstimate: ['Approx head loss= 91.61998', 'System delta (psi)= 39.70868'],
};

test('read aloud: the worked run\'s results, totals, power and re-estimate, once, in reading order', async () => {
  const page = await openPage();
  await collectTold(page);
  const script = [' ', w.firstSection, 'y\r', w.secondSection, w.pumping, w.newFlow, F10, '\r'];
  await press(page, scriptChunks(script).flat());
  await page.waitForFunction(() => window.pipehead.ended(), { timeout: 20000 });
  const told = await page.evaluate(() => window.told);
  // Each group of results, then the question that follows it on the screen.
  const questions = told.filter((t) => /\?$/.test(t));
  const results = [];
  told.forEach((t, i) => {
    if (/\?$/.test(t)) return;
    if (!results.length || /\?$/.test(told[i - 1])) results.push({ lines: [], then: null });
    results[results.length - 1].lines.push(t);
    results[results.length - 1].then = told[i + 1];
  });
  assert.deepEqual(results, [
    { lines: WORKED_TOLD.firstSection, then: 'More pipe (y/n) ?' },
    { lines: WORKED_TOLD.secondSection, then: 'More pipe (y/n) ?' },
    { lines: WORKED_TOLD.totals, then: 'Pump efficiency %=?' },
    { lines: WORKED_TOLD.power, then: 'New gpm (y,n)?' },
    { lines: WORKED_TOLD.reEstimate, then: 'New gpm (y,n)?' },
  ]);
  // Every question asked, in order: the entries of a list each time.
  assert.deepEqual(questions.slice(0, 4), ['Pipe ID (inches)?', 'Length (feet)?', 'Length (feet)?', 'Valve K/ff?']);
  assert.equal(questions.filter((q) => q === 'Pipe ID (inches)?').length, 2);
  page.checkClean();
  await page.close();
});

test('read aloud: an error report, what its number means and the causes the user\'s guide lists', async () => {
  const guide = fs.readFileSync(path.join(path.dirname(new URL(import.meta.url).pathname), '..', '..', 'docs',
                                          'guide.md'), 'utf8');
  const cells = (line) => line.split(' | ').map((c) => c.replace(/^\| |\s*\|$|`/g, '').trim());
  const tableRow = (start) => cells(guide.split('\n').find((l) => l.startsWith(start)));
  for (const { keys, report } of [
    { keys: [' 0', w.firstPipe.slice(w.firstPipe.indexOf('\r'))], report: 'Error 11 at pgm-ctr: 401' },
    { keys: [' ', w.firstSection.replace('\r100\r\r\r\r100\r', '\r100\r\r\r\r\r')],
      report: 'Error 11 at pgm-ctr: 431' },  // the flow left blank
  ]) {
    const page = await openPage();
    await collectTold(page);
    await press(page, scriptChunks(keys).flat());
    await page.waitForFunction(() => window.pipehead.ended(), { timeout: 20000 });
    assert.match(await screenText(page), new RegExp(report));
    const told = await page.evaluate(() => window.told);
    const causes = guide.split('\n').filter((l) => l.includes(`| \`${report}\` |`)).map(cells);
    assert.ok(causes.length > 0, `the guide lists no cause for ${report}`);
    const expected = [report, `Error 11: ${tableRow('| 11 |')[1]}.`,
                      ...causes.map(([change, , cause]) => `${change} — ${cause}`)];
    assert.deepEqual(told.slice(-expected.length), expected);
    page.checkClean();
    await page.close();
  }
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
           screen: box(document.getElementById('screen')), savePlot: !document.getElementById('save-plot').disabled,
           buttons: [...document.querySelectorAll('#report-bar button')].map(box) };
});
const middle = (b) => (b.left + b.right) / 2;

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
  // The plot and the report's row of buttons stand centred under the screen.
  const row = { left: Math.min(...shown.buttons.map((b) => b.left)), right: Math.max(...shown.buttons.map((b) => b.right)) };
  for (const [name, b] of [['the plot', shown.plot], ['the report\'s buttons', row]])
    assert.ok(Math.abs(middle(b) - middle(shown.screen)) <= 1,
              `${name} ${JSON.stringify(b)} not centred under the screen ${JSON.stringify(shown.screen)}`);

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
