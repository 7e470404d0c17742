// What the web stage's tests share: the worked dialogues (from the one
// source, tests/worked_dialogues.h, through worked_dialogues_json), keys as
// a browser presses them and as a terminal sends them, a seeded generator of
// dialogues, and runs of a program with a script on standard input.
//
// The environment (scripts/test-web sets it):
//   PIPEHEAD_LINUX        the Linux build's pipehead
//   PIPEHEAD_WEB          the folder with pipehead.html and pipehead-cli.js
//   PIPEHEAD_DIALOGUES    the JSON of the worked dialogues
//   PIPEHEAD_LOGS         where figures and screenshots go
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export function env(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (scripts/test-web sets it)`);
  return value;
}

function bytesToString(bytes) { return String.fromCharCode(...bytes); }

// The worked dialogues' pieces, as strings of bytes.
export function workedDialogues() {
  const json = JSON.parse(fs.readFileSync(env('PIPEHEAD_DIALOGUES'), 'utf8'));
  const pieces = {};
  for (const [name, bytes] of Object.entries(json)) pieces[name] = bytesToString(bytes);
  return pieces;
}

// Keys that are not a typed character, by puppeteer's names, with what a
// terminal sends for each (Ctrl+Pause and Ctrl+Cancel have no bytes of
// their own there: Ctrl+\ is the terminal's Ctrl+Break).
export const KEYS = {
  Enter: '\r',
  Backspace: '\x7f',
  Escape: '\x1b',
  ArrowLeft: '\x1b[D',
  Delete: '\x1b[3~',
  F10: '\x1b[21~',
  'Shift+F10': '\x1b[21;2~',
  'Control+F10': '\x1b[21;5~',
  'Control+Backslash': '\x1c',
  'Control+Pause': '\x1c',
  'Control+Cancel': '\x1c',
  // The keypad with NumLock off (puppeteer's keypad): its 1 is End, its
  // Enter is Enter. Ctrl+V is code 22 (the page pastes with Ctrl+Shift+V).
  Numpad1: '\x1b[F',
  NumpadEnter: '\r',
  'Control+KeyV': '\x16',
};

// A script: a list of steps, each a string of typed characters ("\r" is
// Enter), {key: NAME} for a key of KEYS, or {numpad: C} for the keypad's
// digit or point C with NumLock on.

// Its bytes for a terminal build.
export function scriptBytes(script) {
  return script.map((step) => (typeof step === 'string' ? step : step.numpad || KEYS[step.key])).join('');
}

// The script cut after every Enter (and after the help screen's key): the
// places where the page must show what the Linux build shows.
export function scriptChunks(script) {
  const chunks = [];
  let current = [];
  const cut = () => { if (current.length) chunks.push(current); current = []; };
  const add = (step) => {
    current.push(step);
    if (step === '\r' || chunks.length === 0) cut();
  };
  for (const step of script) {
    if (typeof step === 'string') for (const ch of step) add(ch);
    else add(step);
  }
  cut();
  return chunks;
}

// A small seeded generator (mulberry32), so a failing dialogue can be made again.
export function randomSource(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (n) => Math.floor(next() * n);
  const pick = (list) => list[int(list.length)];
  return { next, int, pick, chance: (p) => next() < p };
}

// A generated dialogue as terminal bytes. It takes the dialogue's ways as
// the program asks (sections with their lists and "Same" questions, every
// pipe type and fluid, answers asked again, pumping, new flows, the restart),
// with values of every form an entry takes, editing keys and typing noise,
// and ends by F10, Ctrl+\\, an error report or the end of the input.
export function generatedDialogue(seed) {
  const r = randomSource(seed);
  const odd = () => r.pick(['', '0', 'abc', '1,500', '&H1F', '&HFFFF', '&B101', '1e39', '1E5000', '.5', '1 000',
                            '-.5e1', '1D3', '12345678901234567890', '1e-50']);
  const value = (scale) => r.pick([
    () => String(1 + r.int(scale)),
    () => (r.next() * scale).toFixed(1 + r.int(6)),
    () => `${(1 + r.next() * 8).toFixed(4)}e${r.int(4) - 1}`,
  ])();
  const number = (scale) => (r.chance(0.06) ? odd() : value(scale));
  const wrong = () => r.pick(['Y', ' y', 'yes', '', 'x', 'y,n', '"y"']);
  const answer = (usual) => (r.chance(0.1) ? wrong() : usual);
  const noise = () => r.pick([
    () => KEYS.Backspace,
    () => `x${KEYS.Escape}`,
    () => `9${KEYS.ArrowLeft}`,
    () => KEYS.Delete,
    () => '\t',
    () => '\x01',
    () => 'w'.repeat(70 + r.int(220)),  // past column 80, past the 255 the line holds
  ])();
  let keys = '';
  // A number's entry, now and then with editing or noise around it.
  const entry = (text) => {
    if (!r.chance(0.08)) keys += text;
    else keys += r.chance(0.3) ? noise() + text : text + noise();
    keys += '\r';
    return text;
  };
  // An answer's entry: what the program makes of it (a leading blank
  // skipped, a quoted text, up to a comma).
  const reply = (text) => {
    keys += text + '\r';
    const t = text.replace(/^[ \t]+/, '');
    return t.startsWith('"') ? t.slice(1).split('"')[0] : t.split(',')[0];
  };
  const list = (scale) => {
    for (let n = r.int(3); n > 0; --n) entry(r.chance(0.1) ? `-${value(scale)}` : value(scale));
    entry(r.pick(['', '0']));
  };
  const pipeType = () => {
    for (;;) {
      const a = reply(r.chance(0.12) ? wrong() : r.pick(['s', 't', 'o']));
      if (a === 'o') entry(r.chance(0.5) ? '.0002' : number(1));
      if (['s', 't', 'o'].includes(a)) return;
    }
  };
  const fluid = () => {
    for (;;) {
      const a = reply(r.chance(0.08) ? wrong() : r.pick(['y', 'y', 'n']));
      if (a === 'y') { entry(number(220)); return 'water'; }
      if (a === 'n') { entry(number(50)); entry(number(80)); return 'other'; }
    }
  };
  const calculation = () => {
    let kind = null;
    const sections = 1 + r.int(3);
    for (let s = 1; s <= sections; ++s) {
      entry(r.chance(0.03) ? odd() : value(12));
      list(500); list(100); list(5);
      if (s === 1 || reply(answer('y')) !== 'y') entry(number(800));
      entry(r.chance(0.5) ? '' : number(50));
      entry(r.chance(0.5) ? '' : number(50));
      if (s === 1 || reply(answer('y')) !== 'y') pipeType();
      if (s === 1) kind = fluid();
      else if (reply(r.pick(['y', 'y', 'n', 'x'])) === 'n') {
        if (kind === 'water') entry(number(220));
        else { entry(number(50)); entry(number(80)); }
      }
      reply(s < sections ? 'y' : answer('n'));
    }
    if (entry(r.pick(['80', '65', '0', '', number(100)])) !== '0') entry(r.pick(['90', number(100)]));
    for (let n = r.int(3); n > 0; --n) { reply('y'); entry(number(800)); }
    reply(answer('n'));
  };
  keys = r.pick([' ', 'q', '\r', KEYS.F10]);
  calculation();
  if (r.chance(0.3)) calculation();  // after the restart "New gpm" n leads to
  // Where it ends: cut somewhere, then F10, Ctrl+\\ or nothing (end of input).
  if (r.chance(0.5)) keys = keys.slice(0, 1 + r.int(keys.length - 1));
  keys += r.pick(['', KEYS.F10, `${KEYS.F10}\r`, '7\x1c', `1${KEYS['Control+F10']}\r2\r`]);
  return keys;
}

// Runs `argv` with `input` on standard input (a file, as a redirected script
// is); its output and status.
export function runWithInput(argv, input, extraEnv = {}) {
  const file = path.join(os.tmpdir(), `pipehead-web-${process.pid}-${Math.random().toString(36).slice(2)}`);
  fs.writeFileSync(file, Buffer.from(input, 'latin1'));
  const fd = fs.openSync(file, 'r');
  fs.unlinkSync(file);
  return new Promise((resolve, reject) => {
    const child = spawn(argv[0], argv.slice(1), {
      stdio: [fd, 'pipe', 'pipe'],
      env: { ...process.env, LC_ALL: 'C.UTF-8', ...extraEnv },
    });
    fs.closeSync(fd);
    const out = [], err = [];
    child.stdout.on('data', (d) => out.push(d));
    child.stderr.on('data', (d) => err.push(d));
    child.on('error', reject);
    child.on('close', (code, signal) => resolve({
      status: signal ? `signal ${signal}` : code,
      out: Buffer.concat(out).toString('utf8'),
      err: Buffer.concat(err).toString('utf8'),
    }));
  });
}

// Runs the jobs (functions returning promises), `width` at a time.
export async function inParallel(jobs, width) {
  const results = new Array(jobs.length);
  let next = 0;
  const worker = async () => {
    while (next < jobs.length) {
      const i = next++;
      results[i] = await jobs[i]();
    }
  };
  await Promise.all(Array.from({ length: Math.min(width, jobs.length) }, worker));
  return results;
}

// A record (--record -, then the final screen) cut into its snapshots:
// [{caption, screen}], screen being the 25 lines as screenText() gives them;
// the final screen last, with the caption null.
export function recordSnapshots(output) {
  const lines = output.split('\n');
  const shots = [];
  let i = 0;
  while (i < lines.length && lines[i].startsWith('== ')) {
    shots.push({ caption: lines[i], screen: lines.slice(i + 1, i + 26).join('\n') + '\n' });
    i += 26;
  }
  shots.push({ caption: null, screen: lines.slice(i, i + 25).join('\n') + '\n' });
  return shots;
}

// The record without the date and time of its first caption.
export function undated(record) {
  return record.replace(/^(== .*, pipehead [^,]+), \d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d{4}$/m, '$1, DATE');
}

export function median(values) {
  const v = [...values].sort((a, b) => a - b);
  return v.length ? (v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2) : NaN;
}

// Appends a figure line to the stage's log of figures and prints it.
export function figure(line) {
  console.log(`# figure: ${line}`);
  fs.appendFileSync(path.join(env('PIPEHEAD_LOGS'), 'web-figures.txt'), `${line}\n`);
}
