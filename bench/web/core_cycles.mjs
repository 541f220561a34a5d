// Runs N cycles of the built-in patient (or SCENARIO) in the WebAssembly core under
// Node.js, for timing the core as a whole process beside the native runner:
//   farm-bench --vs 'build/release/src/cli/quorvan-sim --cycles 20 --format csv' -- node bench/web/core_cycles.mjs 20
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { coreDir } from '../../tests/web/support.mjs';

const cycles = Number(process.argv[2] ?? 20);
const scenario = process.argv[3] ?? '';
const createQuorvanCore = createRequire(import.meta.url)(join(coreDir, 'quorvan_core.js'));
const core = await createQuorvanCore({ wasmBinary: readFileSync(join(coreDir, 'quorvan_core.wasm')) });
if (!(scenario ? core.ccall('qv_scenario', 'number', ['string'], [scenario]) : core._qv_new())) {
  throw new Error(core.UTF8ToString(core._qv_error()));
}
while (core._qv_cycles_run() < cycles) {
  core._qv_run(1e9, 1);
}
console.log(`${cycles} cycles, ${core._qv_time().toFixed(3)} s simulated`);
