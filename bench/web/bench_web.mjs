// The browser edition's benchmark, in headless Chromium on this machine: one patient
// with its live graph running as fast as it goes for 30 s (simulated seconds per
// wall-clock second, beside the native runner's figure for the same patient), how long
// the page takes to answer keys and clicks meanwhile, and the size of the page and its
// core compressed.
//   node bench/web/bench_web.mjs [SECONDS]
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launchBrowser, serve, simulator, webDir } from '../../tests/web/support.mjs';

const seconds = Number(process.argv[2] ?? 30);

function native() {
  const cycles = 40; // 32 s of the built-in patient
  const begin = process.hrtime.bigint();
  execFileSync(simulator, ['--cycles', String(cycles), '--format', 'csv'], { stdio: 'ignore' });
  const wall = Number(process.hrtime.bigint() - begin) / 1e9;
  return (cycles * 0.8) / wall;
}

function compressedSize() {
  let total = 0;
  for (const name of readdirSync(webDir)) {
    total += gzipSync(readFileSync(join(webDir, name)), { level: 9 }).length;
  }
  return total;
}

const server = await serve();
const browser = await launchBrowser();
try {
  const page = await browser.newPage({ viewport: { width: 1366, height: 768 } });
  await page.goto(server.url);
  await page.waitForFunction(() => document.body.dataset.ready === 'true', null, { timeout: 30000 });
  await page.selectOption('#scenario', '');
  await page.waitForFunction(() => window.quorvan.inspect().state.cyclesRun >= 1, null, { timeout: 30000 });
  // From an input event to the end of its handler, and to the next frame drawn after it.
  await page.evaluate(() => {
    window.latencies = [];
    const note = (event) => {
      const handled = performance.now();
      requestAnimationFrame(() => window.latencies.push({ handled: handled - event.timeStamp, painted: performance.now() - event.timeStamp }));
    };
    document.addEventListener('keydown', note, true);
    document.addEventListener('pointerdown', note, true);
  });
  await page.selectOption('#speed', '0');
  await page.waitForTimeout(1000);
  const start = await page.evaluate(() => ({ wall: performance.now(), sim: window.quorvan.inspect().state.time }));
  const end = Date.now() + seconds * 1000;
  let i = 0;
  while (Date.now() < end) {
    await page.waitForTimeout(400);
    if (i++ % 2 === 0) {
      await page.focus('#filter');
      await page.keyboard.type('LV');
      await page.keyboard.press('Control+A');
      await page.keyboard.press('Backspace');
    } else {
      await page.click('#fit');
    }
  }
  const stop = await page.evaluate(() => ({ wall: performance.now(), sim: window.quorvan.inspect().state.time, latencies: window.latencies }));
  const rate = (stop.sim - start.sim) / ((stop.wall - start.wall) / 1000);
  const handled = stop.latencies.map((l) => l.handled).sort((a, b) => a - b);
  const painted = stop.latencies.map((l) => l.painted).sort((a, b) => a - b);
  const at = (list, q) => list[Math.min(list.length - 1, Math.floor(q * list.length))];
  const nativeRate = native();
  const size = compressedSize();
  console.log(`page, built-in patient, live Wiggers diagram, ${seconds} s: ${rate.toFixed(2)} simulated s per s (goal 10, at least 5)`);
  console.log(`native quorvan-sim, the same patient, 40 cycles: ${nativeRate.toFixed(2)} simulated s per s (page/native ${(rate / nativeRate).toFixed(3)})`);
  console.log(`input events while running: ${handled.length}; to their handler p50 ${at(handled, 0.5).toFixed(1)} ms, max ${handled[handled.length - 1].toFixed(1)} ms; to the next frame p50 ${at(painted, 0.5).toFixed(1)} ms, max ${painted[painted.length - 1].toFixed(1)} ms (at most 50)`);
  console.log(`page and core compressed (gzip -9): ${(size / 1024).toFixed(0)} KiB (under 3 MiB)`);
  console.log(`load average at the end: ${loadavg().map((l) => l.toFixed(1)).join(', ')} (1, 5, 15 min)`);
} finally {
  await browser.close();
  server.close();
}
