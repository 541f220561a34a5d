// The page at the screen sizes students have (1366x768, 1280x800) and at a device pixel
// ratio of 2, alone and with a lesson's panel: nothing cut off or overflowing, the graph's
// pixels at the screen's density, and every control reached by the keyboard. Screenshots go to build/web-screenshots/.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser, root, serve } from './support.mjs';

const shots = join(root, 'build/web-screenshots');
let server;
let browser;

before(async () => {
  mkdirSync(shots, { recursive: true });
  server = await serve();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  server?.close();
});

for (const [width, height, ratio] of [
  [1366, 768, 1],
  [1366, 768, 2],
  [1280, 800, 1],
]) {
  test(`at ${width}x${height}, pixel ratio ${ratio}: whole and sharp`, async () => {
    const page = await browser.newPage({ viewport: { width, height }, deviceScaleFactor: ratio });
    await page.goto(server.url);
    await page.waitForFunction(() => document.body.dataset.ready === 'true', null, { timeout: 30000 });
    await page.waitForFunction(() => window.quorvan.inspect().state.cyclesRun >= 2, null, { timeout: 30000 });
    await page.waitForTimeout(300);
    const layout = await page.evaluate(() => {
      const canvas = document.querySelector('#plot');
      const outside = [...document.querySelectorAll('header button, header select, .plot-bar button, #apply')]
        .filter((e) => {
          const r = e.getBoundingClientRect();
          return r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5 || r.width === 0;
        })
        .map((e) => e.id || e.textContent);
      const presetRows = new Set([...document.querySelectorAll('#presets .tab')].map((t) => Math.round(t.getBoundingClientRect().top)));
      return {
        presetRows: presetRows.size,
        frame: window.quorvan.inspect().frame,
        scrollWidth: document.documentElement.scrollWidth,
        scrollHeight: document.documentElement.scrollHeight,
        canvas: [canvas.width, canvas.height, canvas.clientWidth, canvas.clientHeight],
        plotHeight: canvas.getBoundingClientRect().height,
        outside,
      };
    });
    assert.ok(layout.scrollWidth <= width, `the page is ${layout.scrollWidth} px wide`);
    assert.ok(layout.scrollHeight <= height, `the page is ${layout.scrollHeight} px high`);
    assert.deepEqual(layout.outside, []);
    assert.equal(layout.presetRows, 1, 'the presets in one row');
    // The legend lies above the plot area, where no curve is drawn.
    assert.ok(layout.frame.legend.bottom <= layout.frame.plot.top, `legend ${JSON.stringify(layout.frame.legend)}, plot ${JSON.stringify(layout.frame.plot)}`);
    const [pw, ph, cw, chh] = layout.canvas;
    assert.equal(pw, Math.round(cw * ratio));
    assert.equal(ph, Math.round(chh * ratio));
    assert.ok(layout.plotHeight >= 300, `the graph is ${layout.plotHeight} px high`);
    await page.screenshot({ path: join(shots, `page-${width}x${height}@${ratio}x.png`) });
    // The widest legend, the valve flows' four, above the plot too.
    await page.keyboard.press('4');
    await page.waitForFunction(() => window.quorvan.inspect().frame?.curves.length === 4, null, { timeout: 10000 });
    const flows = await page.evaluate(() => window.quorvan.inspect().frame);
    assert.ok(flows.legend.bottom <= flows.plot.top && flows.legend.left >= 0, `legend ${JSON.stringify(flows.legend)}, plot ${JSON.stringify(flows.plot)}`);
    // With a reference's entry too, the legend takes the rows it needs and the plot moves down.
    await page.keyboard.press('r');
    await page.waitForFunction(() => window.quorvan.inspect().frame.legend.entries === 5, null, { timeout: 10000 });
    const kept = await page.evaluate(() => window.quorvan.inspect().frame);
    assert.ok(kept.legend.bottom <= kept.plot.top && kept.legend.left >= 0, `legend ${JSON.stringify(kept.legend)}, plot ${JSON.stringify(kept.plot)}`);

    // With a lesson's panel beside the graph: its controls inside the window or its panel,
    // which scrolls only up and down.
    await page.selectOption('#lesson-pick', 'contractility.qlesson');
    await page.waitForFunction(() => window.quorvan.inspect().lesson !== null, null, { timeout: 30000 });
    await page.waitForTimeout(300);
    const lesson = await page.evaluate(() => {
      const aside = document.querySelector('aside.right');
      const box = aside.getBoundingClientRect();
      const outside = (selector, left, right) =>
        [...document.querySelectorAll(selector)]
          .filter((e) => {
            const r = e.getBoundingClientRect();
            return r.width === 0 || r.left < left - 0.5 || r.right > right + 0.5;
          })
          .map((e) => e.id || e.value || e.textContent);
      return {
        scrollWidth: document.documentElement.scrollWidth,
        panel: [aside.scrollWidth, aside.clientWidth],
        outside: [...outside('.lesson-tools select, .lesson-tools button', 0, innerWidth), ...outside('#lesson button, #lesson input', box.left, Math.min(innerWidth, box.right))],
        plotHeight: document.querySelector('#plot').getBoundingClientRect().height,
      };
    });
    assert.ok(lesson.scrollWidth <= width, `with the lesson the page is ${lesson.scrollWidth} px wide`);
    assert.ok(lesson.panel[0] <= lesson.panel[1], `the lesson panel is ${lesson.panel[0]} px wide in ${lesson.panel[1]}`);
    assert.deepEqual(lesson.outside, []);
    assert.ok(lesson.plotHeight >= 300, `beside the lesson the graph is ${lesson.plotHeight} px high`);
    await page.screenshot({ path: join(shots, `lesson-${width}x${height}@${ratio}x.png`) });
    await page.close();
  });
}

test('every control is reached with Tab, and the keys drive the run and the graph', async () => {
  const page = await browser.newPage({ viewport: { width: 1366, height: 768 } });
  await page.goto(server.url);
  await page.waitForFunction(() => document.body.dataset.ready === 'true', null, { timeout: 30000 });
  const reached = new Set();
  for (let i = 0; i < 60; ++i) {
    await page.keyboard.press('Tab');
    reached.add(await page.evaluate(() => document.activeElement?.id || document.activeElement?.textContent?.trim()));
  }
  for (const id of ['scenario', 'run', 'beat', 'speed', 'new-patient', 'open', 'save', 'export-csv', 'lesson-pick', 'open-lesson', 'fit', 'reference']) {
    assert.ok(reached.has(id), `Tab reaches #${id}`);
  }
  // Focus visible: the focused control draws an outline.
  await page.focus('#fit');
  assert.notEqual(await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle), 'none');
  await page.focus('#plot').catch(() => {});
  await page.evaluate(() => document.activeElement?.blur());
  await page.keyboard.press('3');
  assert.equal((await page.evaluate(() => window.quorvan.inspect())).preset, 'rv-loop');
  await page.keyboard.press('Space');
  await page.waitForFunction(() => !window.quorvan.inspect().state.running, null, { timeout: 10000 });
  // The page shows the pause at once; the worker may end a cycle before it takes it.
  let cycles = -1;
  for (let i = 0; i < 50; ++i) {
    const now = await page.evaluate(() => window.quorvan.inspect().state);
    if (!now.running && now.cyclesRun === cycles) {
      break;
    }
    cycles = now.cyclesRun;
    await page.waitForTimeout(400);
  }
  await page.keyboard.press('b');
  await page.waitForFunction((n) => window.quorvan.inspect().state.cyclesRun >= n + 1 && !window.quorvan.inspect().state.running, cycles, { timeout: 10000 });
  assert.equal(await page.evaluate(() => window.quorvan.inspect().state.cyclesRun), cycles + 1);
  await page.keyboard.press('/');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'filter');
  await page.screenshot({ path: join(shots, 'page-keyboard-rv-loop.png') });
  await page.close();
});
