// The headless program for node (build/web/pipehead-cli.js) against the
// Linux build: the same script on standard input gives byte for byte the
// same standard output and the same exit status, for the worked dialogues
// and a few hundred generated ones; with --record - the same snapshots (the
// date aside); the command line answers alike.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import {
  KEYS, env, figure, generatedDialogue, inParallel, median, runWithInput, undated, workedDialogues,
} from './dialogues.mjs';

const linux = env('PIPEHEAD_LINUX');
const cli = path.join(env('PIPEHEAD_WEB'), 'pipehead-cli.js');
const node = process.execPath;
const width = Math.max(1, os.availableParallelism ? os.availableParallelism() : os.cpus().length);
const GENERATED = Number(process.env.PIPEHEAD_WEB_GENERATED || 300);

async function bothAgree(name, keys, args = [], extraEnv = {}) {
  const [onLinux, onNode] = await Promise.all([
    runWithInput([linux, ...args], keys, extraEnv),
    runWithInput([node, cli, ...args], keys, extraEnv),
  ]);
  const shown = JSON.stringify(keys).slice(0, 400);
  assert.equal(onNode.status, onLinux.status, `${name}: status differs for ${shown}\n${onNode.err}`);
  assert.equal(undated(onNode.out), undated(onLinux.out), `${name}: output differs for ${shown}`);
  assert.equal(onNode.err, onLinux.err, `${name}: standard error differs for ${shown}`);
  return onLinux;
}

test('the worked dialogues give the Linux build\'s screen and status', async () => {
  const w = workedDialogues();
  const scripts = {
    twoSectionsPumpingAndNewFlows: ` ${w.firstSection}y\r${w.secondSection}${w.pumping}${w.newFlow}y\r50\r`,
    twoSectionsNoPumpThenRestart: ` ${w.firstSection}y\r${w.secondSection}n\r\r${w.newFlow}n\r1\r`,
    endedByF10: ` ${w.firstSection}y\r4.026${KEYS.F10}\r250\r`,
    endedByCtrlBackslash: ` ${w.firstSection}n\r0.8\r0.9\r${w.newFlow}y\r12\x1c`,
    errorReport: ` 0${w.firstPipe.slice(w.firstPipe.indexOf("\r"))}`,
    glyphsOfTypedCodes: ' \x01\t\xc3\xa9\x1b[3~\x1a\r',
    long: w.long,
  };
  const statuses = {};
  for (const [name, keys] of Object.entries(scripts)) statuses[name] = (await bothAgree(name, keys)).status;
  assert.equal(statuses.errorReport, 11, 'the error report ends with its number');
  assert.equal(statuses.twoSectionsPumpingAndNewFlows, 0);
  // The record, to standard output before the final screen.
  await bothAgree('record', scripts.twoSectionsPumpingAndNewFlows, ['--record', '-']);
});

test(`${GENERATED} generated dialogues give the Linux build's screen and status`, async () => {
  const seeds = Array.from({ length: GENERATED }, (_, i) => 1000 + i);
  const runs = await inParallel(seeds.map((seed) => () => {
    const args = seed % 3 === 0 ? ['--record', '-'] : [];
    // One in ten in the C locale: every glyph outside ASCII as "?".
    const locale = seed % 10 === 7 ? { LC_ALL: 'C' } : {};
    return bothAgree(`seed ${seed}`, generatedDialogue(seed), args, locale);
  }), Math.max(1, Math.floor(width / 2)));
  // The generated dialogues reach every way out, or they prove little.
  const statuses = new Set(runs.map((r) => r.status));
  for (const s of [0, 6, 11]) assert.ok(statuses.has(s), `no generated dialogue ended with status ${s}`);
});

test('the command line answers as the Linux build does', async () => {
  for (const args of [['--help'], ['--version'], ['--bogus'], ['--record'], ['--record', '/nonexistent/dir/record.txt']])
    await bothAgree(args.join(' '), '', args);
});

test('the answers files: saved and replayed alike, a misfit told alike', async () => {
  const w = workedDialogues();
  const keys = ` ${w.firstSection}y\r${w.secondSection}${w.pumping}${w.newFlow}`;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pipehead-web-answers-'));
  try {
    const saved = {};
    for (const [who, argv] of [['linux', [linux]], ['node', [node, cli]]]) {
      const file = path.join(dir, `${who}.txt`);
      const run = await runWithInput([...argv, '--save-answers', file], keys);
      assert.equal(run.status, 0, run.err);
      saved[who] = fs.readFileSync(file, 'utf8').replace(/^# .*\n/, '');
    }
    assert.equal(saved.node, saved.linux);
    assert.match(saved.linux, /^Pipe ID \(inches\)\? 2\.067$/m);
    const replay = path.join(dir, 'replay.txt');
    fs.writeFileSync(replay, saved.linux);
    await bothAgree('replay', 'y\r80\r', ['--answers', replay]);
    // A "y" changed to "n": another way through the dialogue, status 4.
    fs.writeFileSync(replay, saved.linux.replace('More pipe (y/n) ? y', 'More pipe (y/n) ? n'));
    const misfit = await bothAgree('misfit', '', ['--answers', replay]);
    assert.equal(misfit.status, 4);
  } finally {
    fs.rmSync(dir, { recursive: true });
  }
});

test('figure: the long dialogue headless, node build against the Linux build', async () => {
  const keys = workedDialogues().long;
  const time = async (argv) => {
    const times = [];
    for (let i = 0; i < 5; ++i) {
      const start = process.hrtime.bigint();
      const run = await runWithInput(argv, keys);
      times.push(Number(process.hrtime.bigint() - start) / 1e6);
      assert.equal(run.status, 0);
    }
    return median(times);
  };
  const onLinux = await time([linux]);
  const onNode = await time([node, cli]);
  const startOnly = await time([node, cli, '--version']);
  figure(`node build, long dialogue (${keys.length} keys) headless: ${onNode.toFixed(1)} ms against ` +
         `${onLinux.toFixed(1)} ms for the Linux build (${(onNode / onLinux).toFixed(1)}x), median of 5; ` +
         `node's start with --version alone: ${startOnly.toFixed(1)} ms`);
});

test('the README\'s example for node prints the Linux build\'s screen', () => {
  const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
  const readme = fs.readFileSync(path.join(root, 'README.md'), 'utf8');
  const example = readme.split('\n').find((l) => /^ {4}.*\| node build\/web\/pipehead-cli\.js$/.test(l));
  assert.ok(example, 'no example piping into node build/web/pipehead-cli.js in the README');
  const command = example.trim();
  const onNode = execFileSync('sh', ['-c', command], { cwd: root, env: { ...process.env, LC_ALL: 'C.UTF-8' } });
  const onLinux = execFileSync('sh', ['-c', command.replace(/node build\/web\/pipehead-cli\.js$/, '"$0"'), linux],
                               { env: { ...process.env, LC_ALL: 'C.UTF-8' } });
  assert.ok(onLinux.toString().includes('Section Head Loss (ft)=  17.82378'));
  assert.equal(onNode.toString(), onLinux.toString());
});
