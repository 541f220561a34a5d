// The page in headless Chromium, as a student uses it: picks heart failure, sees its loop
// inside the axes, lowers the left ventricle's contractility, applies it and sees the
// ejection fraction fall; saves the patient and exports a cycle, which the native
// programs read and reproduce.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import {
  inspectPage,
  kWait,
  largestScaledDifference,
  launchBrowser,
  nativeCycles,
  root,
  serve,
  simulator,
  untilPage,
} from './support.mjs';

let server;
let browser;
let page;
const dir = mkdtempSync(join(tmpdir(), 'quorvan-web-test-'));

function inspect() {
  return inspectPage(page);
}

async function until(what, check, timeout = kWait.timeout) {
  return untilPage(page, what, check, timeout, (state) => state.state);
}

before(async () => {
  server = await serve();
  browser = await launchBrowser();
  page = await browser.newPage({ viewport: { width: 1366, height: 768 }, acceptDownloads: true });
  page.on('pageerror', (error) => console.log(`# page error: ${error.message}`));
  await page.goto(server.url);
  await page.waitForFunction(() => document.body.dataset.ready === 'true', null, kWait);
});

after(async () => {
  await browser?.close();
  server?.close();
});

test('heart failure: the loop inside the axes, less contractility lowers the ejection fraction', async () => {
  // The clock's speed starts afresh with the new patient, whose time starts at 0 again.
  await page.selectOption('#speed', '0');
  await until('the built-in patient some seconds on', (s) => s.state.time > 20);
  await page.selectOption('#speed', '1');
  await page.evaluate(() => {
    window.clockTexts = [];
    new MutationObserver(() => window.clockTexts.push(document.querySelector('#clock').textContent)).observe(document.querySelector('#clock'), { childList: true, characterData: true, subtree: true });
  });
  await page.selectOption('#scenario', 'heart-failure');
  await page.waitForFunction(() => document.querySelector('#scenario-title').textContent === 'Systolic heart failure', null, kWait);
  assert.match(await page.textContent('#scenario-text'), /contracts weakly/);
  // It settles first, as fast as it goes, into the cycle its paragraph describes: by the
  // batch runner's default settling (accelerated, then confirmed by the settle detector),
  // stopping at the runner's cycle with the same numbers.
  const settled = await until('the settled cycle', (s) => s.state.settle.state === 2, 120000);
  const native = nativeCycles(['--scenario', 'heart-failure', '--until-settled=1e-4', '--cycles', '2000']);
  assert.equal(native[0].settle.method, 'anderson');
  assert.equal(settled.state.settle.after, native[0].cycles);
  const report = await page.evaluate((n) => window.quorvan.reportOf(n), settled.state.settle.after);
  for (const [what, page, runner] of [['indices', report.indices, native[0].last.indices], ['extremes', report.P, native[0].last.P]]) {
    const d = largestScaledDifference(page, runner);
    assert.ok(d.relative <= 1e-9, `the settled cycle's ${what}${d.path} differs by ${d.relative} of the largest`);
  }
  assert.match(await page.textContent('#settle-state'), /^Settled after \d+ beats\.$/);
  assert.deepEqual((await page.evaluate(() => window.clockTexts)).filter((t) => /-\d/.test(t)), [], 'no negative speed');
  assert.equal(await page.isVisible('#settle-cancel'), false);
  // The left ventricle's loop, chosen by its key, fitted after the first whole cycle.
  await page.focus('#plot');
  await page.keyboard.press('2');
  // Fitted, the loop spans a good part of the plot.
  const wide = (f) => f.curves[0].xMax - f.curves[0].xMin > 0.3 * (f.plot.right - f.plot.left);
  const drawn = await until('the whole loop drawn', (s) => s.preset === 'lv-loop' && s.frame?.curves[0]?.points > 100 && wide(s.frame));
  const { plot, curves } = drawn.frame;
  assert.ok(curves[0].xMin >= plot.left && curves[0].xMax <= plot.right, `loop x ${curves[0].xMin}..${curves[0].xMax} in ${plot.left}..${plot.right}`);
  assert.ok(curves[0].yMin >= plot.top && curves[0].yMax <= plot.bottom, `loop y ${curves[0].yMin}..${curves[0].yMax} in ${plot.top}..${plot.bottom}`);

  // Paused, an edit waits visibly until the beat that takes it.
  await page.keyboard.press('Space');
  await until('the pause', (s) => !s.state.running);
  const before = (await inspect()).lastReport.indices.EF[7];
  assert.ok(before > 15 && before < 40, `heart failure's EF ${before}`);
  // What is not a number, or outside a parameter's limits, is refused and the value kept.
  await page.fill('#filter', 'Frequency');
  await page.focus('#p-Frequency');
  await page.keyboard.press('Control+A');
  await page.keyboard.type('0');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => /outside its limits/.test(document.querySelector('[data-name="Frequency"] .error').textContent), null, kWait);
  await page.waitForFunction(() => document.querySelector('#p-Frequency').value === '90', null, kWait);
  await page.fill('#filter', 'LV.kChem');
  await page.focus('#p-LV_kChem');
  await page.keyboard.press('Control+A');
  await page.keyboard.type('fast');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => /Please enter a number/.test(document.querySelector('[data-name="LV.kChem"] .error').textContent), null, kWait);
  await page.keyboard.press('Control+A');
  await page.keyboard.type('0.5e8');
  await page.keyboard.press('Enter');
  await until('the edit', (s) => s.edited.includes('LV.kChem'));
  await page.focus('#apply');
  await page.keyboard.press('Enter');
  const waiting = await until('the waiting state', (s) => s.waiting.includes('LV.kChem'));
  assert.equal(waiting.state.running, false);
  // The status line follows at the page's next drawing of the state, not with the model.
  await page.waitForFunction(() => document.querySelector('#edit-state').dataset.state === 'waiting', null, kWait);
  assert.match(await page.textContent('[data-name="LV.kChem"] label'), /kChem/);
  await page.click('#run');
  const applied = await until('the edit applied', (s) => s.waiting.length === 0 && s.state.running);
  await page.waitForFunction(() => document.querySelector('#edit-state').dataset.state === 'applied', null, kWait);
  const cycle = applied.state.cyclesRun;
  const weaker = await until('three cycles with the weaker ventricle', (s) => s.lastReport.cycle >= cycle + 3);
  const after = weaker.lastReport.indices.EF[7];
  assert.ok(after < before - 2, `EF ${before} % before, ${after} % after`);
  // The loop before the change stays as the dashed reference.
  assert.match(await page.evaluate(() => window.quorvan.plot.reference?.label ?? ''), /^before, cycle \d+$/);
  mkdirSync(join(root, 'build/web-screenshots'), { recursive: true });
  await page.screenshot({ path: join(root, 'build/web-screenshots/page-heart-failure-lv-loop.png') });
});

test('the saved patient is read by the native runner with the same parameters and state', async () => {
  const [download] = await Promise.all([page.waitForEvent('download', kWait), page.keyboard.press('Control+S')]);
  const file = join(dir, 'web.ptn');
  await download.saveAs(file);
  // The runner reads it and writes it back to the byte.
  const again = join(dir, 'again.ptn');
  execFileSync(simulator, [file, '--cycles', '0', '--save', again]);
  assert.deepEqual(readFileSync(again), readFileSync(file));
  // With the edit in it.
  const python = execFileSync(
    '/usr/bin/python3',
    ['-c', 'import sys, quorvan; p = quorvan.Patient.open(sys.argv[1]); print(repr(p["LV.kChem"]), repr(p["Frequency"]))', file],
    { env: { ...process.env, PYTHONPATH: join(root, 'build/release/python/package') }, encoding: 'utf8' },
  );
  assert.equal(python.trim(), '50000000.0 90.0');
});

test('the exported cycle holds the values the native runner records for that cycle', async () => {
  // The built-in patient, which runs its cycles as they come (a scenario first settles,
  // and the settling moves the state between its cycles).
  await page.selectOption('#scenario', '');
  await until('three cycles', (s) => s.state.cyclesRun >= 3 && s.patients.length === 1 && s.state.settle.state === 0);
  await page.click('#run');
  const paused = await until('the pause', (s) => !s.state.running);
  const [download] = await Promise.all([page.waitForEvent('download', kWait), page.click('#export-csv')]);
  const csv = readFileSync(await download.path(), 'utf8').trim().split('\n');
  // The file names the last whole cycle at the export: the one seen at the pause, or the
  // one the worker finished while the pause was on its way.
  const named = /cycle-(\d+)\.csv$/.exec(download.suggestedFilename());
  assert.ok(named, `the file ${download.suggestedFilename()} names its cycle`);
  const cycle = Number(named[1]);
  assert.ok(cycle === paused.state.cyclesRun || cycle === paused.state.cyclesRun + 1,
            `exported cycle ${cycle} after a pause at cycle ${paused.state.cyclesRun}`);
  const record = join(dir, 'record');
  execFileSync(simulator, ['--cycles', String(cycle), '--record', record]);
  const header = csv[0].split(';');
  const rows = csv.slice(1).map((line) => line.split(';'));
  assert.ok(rows.length > 500, `${rows.length} rows`);
  for (const [file, quantity] of [['pressure.dat', 'P'], ['volume.dat', 'V'], ['flow.dat', 'F']]) {
    const lines = readFileSync(join(record, file), 'utf8').trim().split('\r\n');
    const names = lines[0].split(';').slice(1);
    const at = lines.findIndex((line) => line.split(';')[0] === rows[0][0]);
    assert.ok(at > 0, `${file} has the cycle's first time ${rows[0][0]}`);
    names.forEach((name, c) => {
      const column = header.indexOf(`${quantity} ${name}`);
      assert.ok(column > 0, `${quantity} ${name} in the export`);
      const scale = Math.max(...rows.map((r) => Math.abs(Number(r[column]))));
      rows.forEach((row, i) => {
        const native = lines[at + i].split(';');
        assert.equal(row[0], native[0], `${file} row ${i} time`);
        const a = Number(row[column]);
        const b = Number(native[c + 1]);
        // Six digits each: apart by at most the last digit's rounding.
        assert.ok(Math.abs(a - b) <= 1e-5 * Math.abs(b) + 1e-9 * scale, `${file} ${name} row ${i}: ${a} against ${b}`);
      });
    });
  }
});

test('the settling shows its progress, and Cancel ends it at the end of a beat', async () => {
  await page.selectOption('#scenario', 'dialysis');
  const settling = await until('the settling under way', (s) => s.state.settle.state === 1 && s.state.settle.after >= 2, 60000);
  assert.ok(settling.state.settle.limit >= 100);
  assert.equal(await page.isVisible('#settle-progress'), true);
  assert.match(await page.textContent('#settle-state'), /^Settling: beat \d+ \(at most \d+\), as fast as it goes…$/);
  // With the keyboard: Escape, with no field focused.
  await page.focus('#plot');
  await page.keyboard.press('Escape');
  const cancelled = await until('the cancel', (s) => s.state.settle.state === 4);
  assert.match(await page.textContent('#settle-state'), /^Settling cancelled after \d+ beats/);
  assert.equal(await page.isVisible('#settle-cancel'), false);
  // The patient runs on from the beat it ended with.
  await until('a further beat', (s) => s.state.cyclesRun > cancelled.state.cyclesRun && s.state.running);
});
