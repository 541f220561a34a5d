// The WebAssembly core against the native batch runner: the same patients, the same 20
// cycles, every index within 1e-9 of the runner's (relative).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { test } from 'node:test';
import { coreDir, largestDifference, largestScaledDifference, nativeCycles, simulator } from './support.mjs';

const createQuorvanCore = createRequire(import.meta.url)(join(coreDir, 'quorvan_core.js'));

async function webCycles(scenario, cycles) {
  const core = await createQuorvanCore({ wasmBinary: readFileSync(join(coreDir, 'quorvan_core.wasm')) });
  const opened = scenario ? core.ccall('qv_scenario', 'number', ['string'], [scenario]) : core._qv_new();
  assert.equal(opened, 1, core.UTF8ToString(core._qv_error()));
  while (core._qv_cycles_run() < cycles) {
    assert.ok(core._qv_run(1e9, 1) > 0);
  }
  return JSON.parse(core.UTF8ToString(core._qv_cycles()));
}

for (const scenario of ['', 'heart-failure', 'aortic-stenosis', 'mitral-regurgitation']) {
  test(`indices of 20 cycles of ${scenario || 'the built-in patient'} as the native runner's`, async () => {
    const web = await webCycles(scenario, 20);
    const native = nativeCycles(scenario ? ['--scenario', scenario, '--cycles', '20'] : ['--cycles', '20']);
    assert.equal(web.length, 20);
    assert.equal(native.length, 20);
    let bitForBit = true;
    let largest = 0;
    for (let i = 0; i < 20; ++i) {
      assert.equal(web[i].steps, native[i].steps, `cycle ${i + 1} steps`);
      for (const part of ['indices', 'P', 'V', 'measured']) {
        const d = largestDifference(web[i][part], native[i][part]);
        assert.ok(d.relative <= 1e-9, `cycle ${i + 1} ${part}${d.path}: relative difference ${d.relative}`);
        largest = Math.max(largest, d.relative);
        bitForBit &&= JSON.stringify(web[i][part]) === JSON.stringify(native[i][part]);
      }
      assert.deepEqual(web[i].warnings, native[i].warnings ?? []);
    }
    console.log(`# ${scenario || 'built-in'}: ${bitForBit ? 'bit for bit' : `not bit for bit, at most ${largest.toExponential(1)} relative`}`);
  });
}

// Settled by the accelerated settling, cycle by cycle as the page's worker runs it in
// slices: the cycle the runner's --until-settled stops at, with its numbers (dialysis
// settles over several beats, the period of its pump). The extrapolation carries the last
// digits apart further than plain cycles do: each number within 1e-9 of the largest of
// its kind (a compartment's volume against the largest volume).
for (const scenario of ['healthy', 'aortic-stenosis', 'dialysis']) {
  test(`${scenario} settles where the native runner's default settling does`, async () => {
    const core = await createQuorvanCore({ wasmBinary: readFileSync(join(coreDir, 'quorvan_core.wasm')) });
    assert.equal(core.ccall('qv_scenario', 'number', ['string'], [scenario]), 1);
    const { settleTolerance, settleLimit } = JSON.parse(core.UTF8ToString(core._qv_scenarios())).find((s) => s.name === scenario);
    core._qv_settle(settleTolerance, settleLimit);
    let cycles = [];
    while (core._qv_settle_state() === 1) {
      assert.ok(core._qv_run(20000, 0) > 0);
      cycles = cycles.concat(JSON.parse(core.UTF8ToString(core._qv_cycles())));
    }
    const report = JSON.parse(core.UTF8ToString(core._qv_settle_report()));
    const [native] = nativeCycles(['--scenario', scenario, '--until-settled=' + settleTolerance, '--cycles', String(settleLimit)]);
    assert.equal(report.state, 2);
    assert.deepEqual([report.cycles, report.method, report.period], [native.cycles, native.settle.method, native.period]);
    const last = cycles.find((c) => c.cycle === report.cycles);
    for (const part of ['indices', 'P', 'V', 'measured']) {
      const d = largestScaledDifference(last[part], native.last[part]);
      assert.ok(d.relative <= 1e-9, `settled cycle ${part}${d.path}: difference ${d.relative} of the largest`);
    }
  });
}

test("a lesson's scenario takes its further settings; a step's changes go through the edit check", async () => {
  const core = await createQuorvanCore({ wasmBinary: readFileSync(join(coreDir, 'quorvan_core.wasm')) });
  const open = (settings) => core.ccall('qv_scenario_with', 'number', ['string', 'string'], ['heart-failure', settings]);
  const value = (name) => {
    const out = core._malloc(16);
    core.ccall('qv_values', 'number', ['string', 'number'], [name, out]);
    const values = [...new Float64Array(core.HEAPU8.buffer, out, 2)];
    core._free(out);
    return values;
  };
  assert.equal(open('LV.kChem=1.0e8\nFrequency=80'), 1);
  assert.deepEqual(value('LV.kChem'), [1e8, 1e8]);
  assert.deepEqual(value('Frequency'), [80, 80]);
  assert.equal(open('Frequency=0'), 0);
  assert.match(core.UTF8ToString(core._qv_error()), /^Frequency = 0 is not allowed/);
  assert.equal(open(''), 1);
  const edit = (settings) => core.ccall('qv_edit_settings', 'string', ['string'], [settings]);
  assert.equal(edit('LV.kChem=1.2e8'), '');
  assert.deepEqual(value('LV.kChem'), [1.2e8, 0.65e8]); // edited, not yet applied
  assert.match(edit('LV.kChem=fast'), /not NAME=NUMBER/);
  assert.match(edit('Incompetence[0]=1.5'), /not allowed/);
  // A step's changes are taken whole or not at all.
  assert.match(edit('Frequency=70\nIncompetence[0]=1.5'), /not allowed/);
  assert.deepEqual(value('Frequency'), [90, 90]);
});

test('an edit outside its limits is refused with the reason, one inside is taken', async () => {
  const core = await createQuorvanCore({ wasmBinary: readFileSync(join(coreDir, 'quorvan_core.wasm')) });
  core._qv_new();
  const edit = (name, value) => core.ccall('qv_edit', 'string', ['string', 'number'], [name, value]);
  assert.match(edit('Frequency', 0), /^Frequency = 0 is not allowed/);
  assert.match(edit('Incompetence[0]', 1.5), /not allowed/);
  assert.match(edit('Activate[0]', 0.5), /not allowed/);
  assert.match(edit('No.Such', 1), /.+/);
  // Outside the range its law is made for, but allowed: the run warns.
  assert.equal(edit('Speed', 5000), '');
  assert.equal(edit('LV.kChem', 1.2e8), '');
});

test('a scenario patient saved from the page is the file the native programs write, date aside', async () => {
  const core = await createQuorvanCore({ wasmBinary: readFileSync(join(coreDir, 'quorvan_core.wasm')) });
  assert.equal(core.ccall('qv_scenario', 'number', ['string'], ['heart-failure']), 1);
  core._qv_run(1000, 0); // within the first cycle, whose start is the patient as made
  const at = core._qv_save();
  const web = Buffer.from(core.HEAPU8.slice(at, at + core._qv_file_size()));
  const dir = mkdtempSync(join(tmpdir(), 'quorvan-web-file-'));
  execFileSync(simulator, ['--scenario', 'heart-failure', '--cycles', '0', '--save', join(dir, 'native.ptn')]);
  const native = readFileSync(join(dir, 'native.ptn'));
  assert.equal(web.length, native.length);
  const differ = [...web.keys()].filter((i) => web[i] !== native[i]);
  // Only the date of investigation, the 32-bit seconds of "now" when each was made.
  const now = Date.now() / 1000;
  const dated = (start) =>
    differ.every((i) => i >= start && i < start + 4) && [web, native].every((b) => Math.abs(b.readInt32LE(start) - now) < 3600);
  const first = differ.length ? differ[0] : 0;
  assert.ok(differ.length === 0 || [0, 1, 2, 3].some((back) => first - back >= 0 && dated(first - back)), `bytes ${differ} differ`);
});
