// The WebAssembly core against the native batch runner: the same patients, the same 20
// cycles, every index within 1e-9 of the runner's (relative).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { test } from 'node:test';
import { coreDir, largestDifference, nativeCycles } from './support.mjs';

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
    for (let i = 0; i < 20; ++i) {
      assert.equal(web[i].steps, native[i].steps, `cycle ${i + 1} steps`);
      for (const part of ['indices', 'P', 'V', 'measured']) {
        const d = largestDifference(web[i][part], native[i][part]);
        assert.ok(d.relative <= 1e-9, `cycle ${i + 1} ${part}${d.path}: relative difference ${d.relative}`);
        bitForBit &&= JSON.stringify(web[i][part]) === JSON.stringify(native[i][part]);
      }
      assert.deepEqual(web[i].warnings, native[i].warnings ?? []);
    }
    console.log(`# ${scenario || 'built-in'}: ${bitForBit ? 'bit for bit' : 'within 1e-9, not bit for bit'}`);
  });
}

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
