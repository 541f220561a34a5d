// Lessons in the page, as a student takes one: the contractility lesson opened from the
// page's own list, its panel and steps, predictions made, a step applied and settled and
// each measured direction shown beside the prediction; one step with the keyboard alone;
// a bad lesson refused naming its line; a lesson that names its patient file opened only
// with that file.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { inspectPage, kWait, launchBrowser, root, serve, simulator, untilPage } from './support.mjs';

const dir = mkdtempSync(join(tmpdir(), 'quorvan-web-lesson-'));
let server;
let browser;
let page;

function inspect() {
  return inspectPage(page);
}

async function until(what, check, timeout = kWait.timeout) {
  return untilPage(page, what, check, timeout, (state) => ({ ...state.state, lesson: state.lesson }));
}

// The step's results once its settling has been compared.
const compared = (step) => (s) => Array.isArray(s.lesson?.results[step]);

before(async () => {
  server = await serve();
  browser = await launchBrowser();
  page = await browser.newPage({ viewport: { width: 1366, height: 768 } });
  page.on('pageerror', (error) => console.log(`# page error: ${error.message}`));
  await page.goto(server.url);
  await page.waitForFunction(() => document.body.dataset.ready === 'true', null, kWait);
});

after(async () => {
  await browser?.close();
  server?.close();
});

test('the contractility lesson: its panel and steps, a prediction, a step applied and compared', async () => {
  // The list holds every shipped lesson by its title.
  const titles = readdirSync(join(root, 'lessons'))
    .filter((f) => f.endsWith('.qlesson'))
    .sort()
    .map((f) => /^title: (.*)$/m.exec(readFileSync(join(root, 'lessons', f), 'utf8'))[1]);
  assert.ok(titles.length >= 3);
  assert.deepEqual(await page.locator('#lesson-pick option').allTextContents(), ['None', ...titles]);
  const shipped = readFileSync(join(root, 'lessons/contractility.qlesson'), 'utf8');
  const title = /^title: (.*)$/m.exec(shipped)[1];
  await page.selectOption('#lesson-pick', 'contractility.qlesson');
  await page.waitForSelector('#lesson:not([hidden])', kWait);
  assert.equal(await page.textContent('#lesson-title'), title);
  const opened = await until('the lesson open', (s) => s.lesson?.title === title);
  const steps = opened.lesson.steps;
  assert.ok(steps >= 2, `${steps} steps`);
  assert.equal(await page.locator('#lesson-steps li').count(), steps);
  assert.equal(await page.textContent('#lesson-step-title'), `Step 1 of ${steps}`);
  // Its windows are the graph presets now, the first one shown.
  const windows = [...shipped.matchAll(/^window: (.*)$/gm)].map((m) => m[1].trim());
  assert.deepEqual(opened.presets, windows);
  // The lesson's patient settles before the step is taken.
  await until('the settled patient', (s) => s.state.settle.state === 2, 120000);

  // Predict each quantity of the first step: the first one down, the others up.
  const quantities = await page.locator('#lesson-predictions .prediction').evaluateAll((rows) => rows.map((r) => r.dataset.quantity));
  assert.ok(quantities.length >= 1, 'the first step asks for a prediction');
  for (const [i, name] of quantities.entries()) {
    await page.check(`#lesson-predictions .prediction[data-quantity="${name}"] input[value="${i === 0 ? 'down' : 'up'}"]`);
  }
  assert.equal(await page.textContent('#lesson-act'), 'Apply and Settle');
  await page.click('#lesson-act');
  const done = await until('the step compared', compared(0), 120000);
  const results = done.lesson.results[0];
  assert.deepEqual(results.map((r) => r.q.name), quantities);
  for (const [i, r] of results.entries()) {
    assert.ok(['up', 'down', 'unchanged'].includes(r.measured), `${r.q.name} measured ${r.measured}`);
    assert.ok(Number.isFinite(r.before) && Number.isFinite(r.after), `${r.q.name} ${r.before} -> ${r.after}`);
    assert.equal(r.predicted, i === 0 ? 'down' : 'up');
    const row = page.locator(`#lesson-results li[data-quantity="${r.q.name}"]`);
    assert.equal(await row.getAttribute('data-verdict'), r.predicted === r.measured ? 'right' : 'wrong');
    assert.match(await row.textContent(), new RegExp(`→.*${r.measured}.*you said ${r.predicted}: (right|wrong)`));
  }
  // Less contractility: a smaller ejection fraction.
  const ef = results.find((r) => r.q.name === 'EF.LV');
  if (ef && /LV\.kChem/.test(shipped.split(/^step:/m)[1])) {
    assert.equal(ef.measured, 'down');
    assert.ok(ef.after < ef.before, `EF ${ef.before} -> ${ef.after}`);
  }
  const right = results.filter((r) => r.predicted === r.measured).length;
  assert.equal(await page.textContent('#lesson-status'), `Settled. ${right} of ${results.length} predictions right.`);
  mkdirSync(join(root, 'build/web-screenshots'), { recursive: true });
  await page.screenshot({ path: join(root, 'build/web-screenshots/lesson-1366x768.png') });
});

test('one step with the keyboard alone: into the panel, predict, act, compare, on', async () => {
  const before = await inspect();
  const focused = () => page.evaluate(() => document.activeElement.id);
  const tabTo = async (...ids) => {
    for (let i = 0; i < 30 && !ids.includes(await focused()); ++i) {
      await page.keyboard.press('Tab');
    }
    assert.ok(ids.includes(await focused()), `the focus reached ${ids}`);
  };
  // L takes the focus into the panel; Tab to Next, Enter; L again into the new step.
  await page.focus('#plot');
  await page.keyboard.press('l');
  assert.equal(await page.evaluate(() => document.activeElement.closest('#lesson') !== null), true);
  await tabTo('lesson-next');
  await page.keyboard.press('Enter');
  const step = (await until('the next step', (s) => s.lesson.step === before.lesson.step + 1)).lesson.step;
  await page.keyboard.press('l');
  assert.equal(await page.evaluate(() => document.activeElement.closest('#lesson-step') !== null), true);
  const predictions = await page.locator('#lesson-predictions .prediction').count();
  // Into each group with Tab, the choice with the arrows: "unchanged" is the second.
  for (let i = 0; i < predictions; ++i) {
    if (i > 0) {
      await page.keyboard.press('Tab');
    }
    await page.keyboard.press('ArrowDown');
  }
  // To the step's button and press it.
  await tabTo('lesson-act');
  await page.keyboard.press('Enter');
  const done = await until('the keyboard step compared', compared(step), 120000);
  for (const r of done.lesson.results[step]) {
    assert.equal(r.predicted, 'unchanged');
  }
  await tabTo('lesson-next', 'lesson-back');
  const on = await focused();
  await page.keyboard.press('Enter');
  await until('the step after', (s) => s.lesson.step === (on === 'lesson-next' ? step + 1 : step - 1));
});

test('a lesson file with a bad line is refused naming it; one naming its patient file needs that file', async () => {
  const bad = 'title: Broken\nscenario: healthy\n\nwindow: No Such Preset\n';
  await page.setInputFiles('#open-lesson-file', { name: 'broken.qlesson', mimeType: 'text/plain', buffer: Buffer.from(bad) });
  await page.waitForFunction(() => /^Cannot open the lesson broken\.qlesson: line 4: /.test(document.querySelector('#message').textContent), null, kWait);
  assert.equal(await page.getAttribute('#message', 'data-problem'), 'true');
  // The lesson open before stays as it was.
  assert.ok((await inspect()).lesson);
  // A file larger than a lesson may be is refused before the page reads it.
  const huge = Buffer.concat([Buffer.from('title: Huge\nscenario: healthy\n#'), Buffer.alloc(4 << 20, 'x')]);
  await page.setInputFiles('#open-lesson-file', { name: 'huge.qlesson', mimeType: 'text/plain', buffer: huge });
  await page.waitForFunction(() => /^Cannot open the lesson huge\.qlesson: larger than a lesson may be/.test(document.querySelector('#message').textContent), null, kWait);
  assert.ok((await inspect()).lesson);

  // A window of quantities the presets do not plot: the left atrium's loop.
  const lesson = 'title: A patient of my own\npatient: mine.ptn\n\nwindow: V P\ncurve: LA LA\n\nstep: Look at the loop.\npredict: EF.LV\n';
  const file = { name: 'mine.qlesson', mimeType: 'text/plain', buffer: Buffer.from(lesson) };
  await page.setInputFiles('#open-lesson-file', file);
  await page.waitForFunction(() => /opens its patient from the file mine\.ptn/.test(document.querySelector('#message').textContent), null, kWait);
  const ptn = join(dir, 'mine.ptn');
  execFileSync(simulator, ['--scenario', 'tachycardia', '--cycles', '0', '--save', ptn]);
  await page.setInputFiles('#open-lesson-file', [file, { name: 'mine.ptn', mimeType: 'application/octet-stream', buffer: readFileSync(ptn) }]);
  const opened = await until('the lesson with its patient', (s) => s.lesson?.title === 'A patient of my own');
  assert.deepEqual(opened.presets, ['P against V']);
  await page.waitForFunction(() => document.querySelector('#p-Frequency').value !== '75', null, kWait);
  const drawn = await until('the atrial loop drawn', (s) => s.frame?.curves[0]?.points > 50);
  assert.equal(drawn.frame.curves[0].label, 'Left Atrium');
  await page.click('#lesson-close');
  await until('the lesson closed', (s) => s.lesson === null);
  assert.equal(await page.isVisible('#lesson'), false);
});
