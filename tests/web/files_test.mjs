// The page's files and tabs: PNG and SVG of the graph, patient files opened into tabs of
// their own (and a file that is no patient refused with the reader's reason), and the
// page working on with the network gone once it has been loaded.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { kWait, launchBrowser, serve } from './support.mjs';

const dir = mkdtempSync(join(tmpdir(), 'quorvan-web-files-'));
let server;
let browser;
let context;
let page;

before(async () => {
  server = await serve();
  browser = await launchBrowser();
  context = await browser.newContext({ viewport: { width: 1366, height: 768 }, deviceScaleFactor: 2, acceptDownloads: true });
  page = await context.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => document.body.dataset.ready === 'true', null, kWait);
  await page.waitForFunction(() => window.quorvan.inspect().state.cyclesRun >= 1, null, kWait);
});

after(async () => {
  await browser?.close();
  server?.close();
});

async function download(button) {
  const [file] = await Promise.all([page.waitForEvent('download', kWait), page.click(button)]);
  return { name: file.suggestedFilename(), bytes: readFileSync(await file.path()) };
}

test('the graph as PNG at the screen density and as SVG with its curves and legend', async () => {
  const png = await download('#export-png');
  assert.match(png.name, /\.png$/);
  assert.equal(png.bytes.subarray(1, 4).toString(), 'PNG');
  const [cssWidth, cssHeight] = await page.evaluate(() => [document.querySelector('#plot').clientWidth, document.querySelector('#plot').clientHeight]);
  assert.equal(png.bytes.readUInt32BE(16), cssWidth * 2);
  assert.equal(png.bytes.readUInt32BE(20), cssHeight * 2);
  const svg = (await download('#export-svg')).bytes.toString();
  assert.match(svg, /^<\?xml[^>]*>\s*<svg xmlns="http:\/\/www.w3.org\/2000\/svg"/);
  assert.ok((svg.match(/<polyline /g) ?? []).length > 10);
  for (const label of ['Aorta', 'Left Ventricle', 'Left Atrium', 'P[mmHg]', 't[s]']) {
    assert.ok(svg.includes(`>${label}</text>`), `the SVG shows ${label}`);
  }
});

test('a patient file opens in a tab of its own; a file that is no patient is refused', async () => {
  const saved = await download('#save');
  const file = join(dir, 'Ward 3.ptn');
  writeFileSync(file, saved.bytes);
  await page.setInputFiles('#open-file', file);
  await page.waitForFunction(() => window.quorvan.inspect().patients.length === 2, null, kWait);
  assert.deepEqual((await page.evaluate(() => window.quorvan.inspect())).patients, ['healthy', 'Ward 3']);
  await page.waitForFunction(() => window.quorvan.inspect().state.cyclesRun >= 1, null, kWait);
  const junk = join(dir, 'notes.ptn');
  writeFileSync(junk, 'these are my notes, not a patient');
  await page.setInputFiles('#open-file', junk);
  await page.waitForFunction(() => /not a readable patient file/.test(document.querySelector('#message').textContent), null, kWait);
  assert.equal((await page.evaluate(() => window.quorvan.inspect())).patients.length, 2);
  // Back to the first tab: its own patient, still running.
  await page.click('#patients button:first-child');
  const first = await page.evaluate(() => window.quorvan.inspect());
  assert.equal(first.state.running, true);
});

test('once loaded, the page works with the network gone', async () => {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.reload();
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, kWait);
  server.close();
  await context.setOffline(true);
  await page.reload();
  await page.waitForFunction(() => document.body.dataset.ready === 'true', null, kWait);
  await page.waitForFunction(() => window.quorvan.inspect().state.cyclesRun >= 1, null, kWait);
  await context.setOffline(false);
});
