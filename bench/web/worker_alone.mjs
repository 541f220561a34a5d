// The page's worker alone in headless Chromium, without the page: the built-in patient
// as fast as it goes, in simulated seconds per second, and the batches it posts per second
// (beside bench_web.mjs, what the page's drawing costs; beside core_cycles.mjs, what the
// worker's slices and messages cost).
//   node bench/web/worker_alone.mjs [SECONDS]
import { loadavg } from 'node:os';
import { launchBrowser, serve } from '../../tests/web/support.mjs';

const seconds = Number(process.argv[2] ?? 20);
const server = await serve();
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  // A document of the page's origin that starts no worker of its own.
  await page.goto(server.url + 'manifest.json');
  const rate = await page.evaluate(async (seconds) => {
    const w = new Worker('worker.js');
    let time = 0;
    let batches = 0;
    w.onmessage = (event) => {
      if (event.data.kind === 'batch') {
        time = event.data.time;
        ++batches;
      }
    };
    // The channels the page samples for its presets (presets.ts).
    const channels = [[1, 8], [1, 7], [1, 6], [2, 7], [2, 1], [1, 1], [3, 0], [3, 1], [3, 6], [3, 7]];
    w.postMessage({ kind: 'channels', channels });
    w.postMessage({ kind: 'open', epoch: 1 });
    w.postMessage({ kind: 'speed', factor: 0 });
    w.postMessage({ kind: 'run', on: true });
    await new Promise((resolve) => setTimeout(resolve, 2000)); // loaded and compiled
    const [wall0, sim0, batches0] = [performance.now(), time, batches];
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    const wall = (performance.now() - wall0) / 1000;
    return { rate: (time - sim0) / wall, batchesPerSecond: (batches - batches0) / wall };
  }, seconds);
  console.log(
    `worker alone, ${seconds} s: ${rate.rate.toFixed(2)} simulated s per s, ${rate.batchesPerSecond.toFixed(0)} batches per s; ` +
      `load average ${loadavg()[0].toFixed(1)}`,
  );
} finally {
  await browser.close();
  server.close();
}
