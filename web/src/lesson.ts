// The lesson side panel: a lesson's title, text and numbered steps; per step its
// questions, the predictions the student makes (up, down or unchanged per quantity) and
// "Apply and Settle" / "Settle and Compare", which hand the step's changes to the model,
// settle the patient and show each quantity before -> after beside the prediction. The
// lesson's windows become the page's graph presets. The core reads the lesson and tells
// the directions; this thread only shows and asks.

import { fixed } from './format';
import type { Direction, LessonInfo, LessonQuantityInfo, LessonStepInfo, LessonTraceInfo, LessonWindowInfo } from './lessonTypes';
import type { Patient } from './patient';
import type { Axes, Reference } from './plot';
import { kChannels, kPresets, kType, type CurveSpec, type Preset } from './presets';
import type { Channel, Library, ScenarioInfo } from './protocol';

// What the panel needs of the page.
export interface LessonHost {
  readonly library: Library;
  activePatient(): Patient;
  say(text: string, problem?: boolean): void;
  // Opens the lesson's patient in the active tab and settles it; false when it could not.
  openLessonPatient(source: { scenario?: string; settings?: string[]; bytes?: ArrayBuffer }, name: string): Promise<boolean>;
  // The graph presets to offer (the page's own when null), with their axes and references.
  usePresets(presets: Preset[] | null, channels: Channel[], axes: Map<string, Axes>, references: Map<string, Reference>): void;
  setReference(presetId: string, reference: Reference): void;
  // The page's pending parameter edits handed to the model (as Apply does).
  applyPendingEdits(): void;
  // Keeps the graph's curves as the reference before a change, where the window has none.
  keepBeforeReference(): void;
  refreshValues(names: string[]): void;
}

// One quantity measured against its prediction.
interface Measured {
  q: LessonQuantityInfo;
  before: number | null;
  after: number | null;
  measured: Direction | null;
  predicted: Direction | null;
}

interface StepState {
  predictions: Map<string, Direction>;
  settle: number; // the settling the step's action started, 0 before
  before: Record<string, number | null> | null;
  // Where the step's comparison stands: nothing yet, under way, a message, or measured.
  outcome: { kind: 'none' } | { kind: 'comparing' } | { kind: 'message'; text: string } | { kind: 'measured'; rows: Measured[] };
}

const kPalette = ['#1f5fbf', '#d62728', '#2ca02c', '#9467bd', '#8c564b', '#e377c2', '#ff7f0e', '#17becf'];
const kArrow: Record<Direction, string> = { up: '↑', down: '↓', unchanged: '→' };

function $(id: string): HTMLElement {
  return document.getElementById(id)!;
}

function element<K extends keyof HTMLElementTagNameMap>(tag: K, props: Partial<HTMLElementTagNameMap[K]> = {}, ...children: Array<Node | string>): HTMLElementTagNameMap[K] {
  const e = document.createElement(tag);
  Object.assign(e, props);
  e.append(...children);
  return e;
}

// The page's presets for a lesson's windows: a window that shows a preset's curves takes
// the preset's colours and names; any other curve is sampled on a channel of its own.
export function lessonPresets(lesson: LessonInfo, library: Library): { presets: Preset[]; channels: Channel[] } {
  const channels: Channel[] = [...kChannels];
  const channelOf = (type: number, index: number) => {
    let at = channels.findIndex(([t, i]) => t === type && i === index);
    if (at < 0) {
      at = channels.push([type, index]) - 1;
    }
    return at;
  };
  const nameOf = (type: number, index: number) => (type === kType.F ? library.connections[index] : library.compartments[index]) ?? String(index);
  const presets = lesson.windows.map((w, i): Preset => {
    const isTime = w.xType === kType.Time;
    const curves = w.curves.map(([x, y]) => ({ x: isTime ? -1 : channelOf(w.xType, x), y: channelOf(w.yType, y) }));
    const same = kPresets.find(
      (p) => p.xType === w.xType && p.yType === w.yType && p.curves.length === curves.length && p.curves.every((c, k) => c.x === curves[k].x && c.y === curves[k].y),
    );
    const specs: CurveSpec[] = same
      ? same.curves
      : curves.map((c, k) => ({ ...c, label: nameOf(w.yType, w.curves[k][1]), color: kPalette[k % kPalette.length] }));
    const quantity = (type: number) => library.quantities[type]?.label.replace(/\[.*$/, '') ?? String(type);
    const name = w.preset || `${quantity(w.yType)} against ${isTime ? 'time' : quantity(w.xType)}`;
    return { id: `lesson-${i}`, name, xType: w.xType, yType: w.yType, curves: specs };
  });
  return { presets, channels };
}

// A kept curve in the page's units; on a time axis its x is the time into the beat.
function referenceOf(window: LessonWindowInfo, traces: LessonTraceInfo[], label: string, library: Library): Reference {
  const fx = window.xType === kType.Time ? 1 : library.quantities[window.xType]?.factor ?? 1;
  const fy = library.quantities[window.yType]?.factor ?? 1;
  return {
    label,
    curves: traces.map((t) => {
      const xs: number[] = [];
      const ys: number[] = [];
      for (let i = 0; i + 1 < t.points.length; i += 2) {
        xs.push(t.points[i] * fx);
        ys.push(t.points[i + 1] * fy);
      }
      return { xs, ys };
    }),
  };
}

export class LessonPanel {
  lesson: LessonInfo | null = null;
  private source = '';
  private step = 0;
  private states: StepState[] = [];
  private referenceWorker: Worker | null = null;

  constructor(private readonly host: LessonHost) {
    $('lesson-back').addEventListener('click', () => this.show(this.step - 1));
    $('lesson-next').addEventListener('click', () => this.show(this.step + 1));
    $('lesson-act').addEventListener('click', () => void this.act());
    $('lesson-close').addEventListener('click', () => this.close());
  }

  // Reads the lesson's text with the core's reader; with the files picked beside it, its
  // patient file. Says why when it cannot.
  async open(name: string, text: string, files: File[] = []): Promise<boolean> {
    const patient = this.host.activePatient();
    const reply = await patient.ask({ kind: 'lesson-parse', text }, 'lesson');
    if (!reply.lesson) {
      this.host.say(`Cannot open the lesson ${name}: ${reply.error}`, true);
      return false;
    }
    const lesson = reply.lesson;
    let source: { scenario?: string; settings?: string[]; bytes?: ArrayBuffer };
    if (lesson.patientFile) {
      const wanted = lesson.patientFile.toLowerCase();
      const file = files.find((f) => f.name === lesson.patientFile) ?? files.find((f) => f.name.toLowerCase() === wanted);
      if (!file) {
        this.host.say(
          `The lesson ${name} opens its patient from the file ${lesson.patientFile}, kept beside it: choose both files together in Open lesson… (the page reads only the files you give it).`,
          true,
        );
        return false;
      }
      source = { bytes: await file.arrayBuffer() };
    } else {
      source = { scenario: lesson.scenario, settings: lesson.settings };
    }
    this.close();
    if (!(await this.host.openLessonPatient(source, lesson.title))) {
      return false;
    }
    this.lesson = lesson;
    this.source = text;
    this.states = lesson.steps.map(() => ({ predictions: new Map(), settle: 0, before: null, outcome: { kind: 'none' } }));
    const names = [...new Set(lesson.steps.flatMap((s) => s.predict.map((p) => p.name)))];
    this.host.activePatient().send({ kind: 'lesson-quantities', names });
    this.useWindows(lesson);
    $('lesson-title').textContent = lesson.title;
    // The lesson's paragraph takes the place of the scenario's, above the parameters.
    $('lesson-about-title').textContent = lesson.title;
    $('lesson-text').textContent = lesson.text;
    const scenario = this.host.library.scenarios.find((s) => s.name === lesson.scenario);
    $('lesson-patient').textContent = lesson.patientFile
      ? `The patient: ${lesson.patientFile}.`
      : `The patient: the scenario "${scenario?.title ?? lesson.scenario}"${lesson.settings.length ? ` with ${lesson.settings.join(', ')}` : ''}, settled.`;
    $('lesson-about').hidden = false;
    $('scenario-card').hidden = true;
    $('lesson-steps').replaceChildren(
      ...lesson.steps.map((s, i) => {
        const item = element('li', {}, element('button', { type: 'button', className: 'link', textContent: firstSentence(s.text), title: unnumbered(s.text) }));
        item.firstElementChild!.addEventListener('click', () => this.show(i));
        return item;
      }),
    );
    $('lesson').hidden = false;
    document.body.classList.add('with-lesson');
    this.show(0);
    this.host.say(`Opened the lesson "${lesson.title}"${this.referenceWorker ? '; its reference curves are being computed…' : '.'}`);
    return true;
  }

  close(): void {
    if (!this.lesson) {
      return;
    }
    this.lesson = null;
    this.referenceWorker?.terminate();
    this.referenceWorker = null;
    $('lesson').hidden = true;
    $('lesson-about').hidden = true;
    $('scenario-card').hidden = false;
    document.body.classList.remove('with-lesson');
    this.host.usePresets(null, kChannels, new Map(), new Map());
  }

  private useWindows(lesson: LessonInfo): void {
    if (!lesson.windows.length) {
      return;
    }
    const { library } = this.host;
    const { presets, channels } = lessonPresets(lesson, library);
    const axes = new Map<string, Axes>();
    const references = new Map<string, Reference>();
    const wanted: Array<{ index: number; seconds: number }> = [];
    lesson.windows.forEach((w, i) => {
      const id = presets[i].id;
      if (w.axes) {
        const fx = w.xType === kType.Time ? 1 : library.quantities[w.xType]?.factor ?? 1;
        const fy = library.quantities[w.yType]?.factor ?? 1;
        axes.set(id, { xMin: w.axes.xMin * fx, xMax: w.axes.xMax * fx, yMin: w.axes.yMin * fy, yMax: w.axes.yMax * fy });
      }
      const r = w.reference;
      if (r && r.traces.length) {
        references.set(id, referenceOf(w, r.traces, r.name || 'reference', library));
      } else if (r && r.scenario) {
        // Whole beats of the scenario's own (0 asks for those): the graph repeats them along
        // its sweep from the live beats' starts.
        wanted.push({ index: i, seconds: 0 });
      }
    });
    this.host.usePresets(presets, channels, axes, references);
    if (wanted.length) {
      this.computeReferences(lesson, presets, wanted);
    }
  }

  // A scenario's settled beat as a window's reference, computed by the core in a worker
  // of its own while the patient runs.
  private computeReferences(lesson: LessonInfo, presets: Preset[], wanted: Array<{ index: number; seconds: number }>): void {
    const worker = new Worker('worker.js');
    this.referenceWorker = worker;
    worker.onmessage = (event) => {
      const reply = event.data;
      if (reply.kind !== 'references' || this.lesson !== lesson) {
        return;
      }
      for (const [index, traces] of Object.entries(reply.traces as Record<number, LessonTraceInfo[]>)) {
        const w = lesson.windows[Number(index)];
        const scenario = this.host.library.scenarios.find((s) => s.name === w.reference!.scenario);
        this.host.setReference(presets[Number(index)].id, referenceOf(w, traces, w.reference!.name || scenario?.title || w.reference!.scenario, this.host.library));
      }
      if (reply.errors.length) {
        this.host.say(`The lesson's reference curves: ${reply.errors.join('; ')}`, true);
      } else {
        this.host.say(`Opened the lesson "${lesson.title}", with its reference curves.`);
      }
      worker.terminate();
      if (this.referenceWorker === worker) {
        this.referenceWorker = null;
      }
    };
    worker.postMessage({ kind: 'lesson-references', text: this.source, windows: wanted });
  }

  private show(index: number): void {
    const lesson = this.lesson;
    const nav = document.querySelector<HTMLElement>('.lesson-nav')!;
    nav.hidden = !lesson || lesson.steps.length < 2;
    if (!lesson || !lesson.steps.length) {
      $('lesson-step').hidden = true;
      return;
    }
    this.step = Math.max(0, Math.min(lesson.steps.length - 1, index));
    const step = lesson.steps[this.step];
    const state = this.states[this.step];
    $('lesson-step').hidden = false;
    $('lesson-step-title').textContent = `Step ${this.step + 1} of ${lesson.steps.length}`;
    $('lesson-step-text').textContent = unnumbered(step.text);
    $('lesson-questions').replaceChildren(...step.questions.map((q) => element('li', { textContent: q })));
    const predict = $('lesson-predict');
    predict.hidden = step.predict.length === 0;
    $('lesson-predictions').replaceChildren(...step.predict.map((q, k) => this.predictionRow(q.name, q.words, q.unit, k, state)));
    const act = $('lesson-act') as HTMLButtonElement;
    act.textContent = step.changes.length ? 'Apply and Settle' : 'Settle and Compare';
    act.title = step.changes.length
      ? `Hands the step's change to the model (${step.changes.join(', ')}), settles the patient and compares`
      : 'Hands your edits to the model, settles the patient and compares';
    $('lesson-changes').textContent = step.changes.length
      ? `The change: ${step.changes.map((c) => this.changeInWords(c)).join('; ')}.`
      : step.predict.length
        ? 'Make the change in Parameters, then Settle and Compare (it applies your edits).'
        : '';
    ($('lesson-back') as HTMLButtonElement).disabled = this.step === 0;
    ($('lesson-next') as HTMLButtonElement).disabled = this.step === lesson.steps.length - 1;
    $('lesson-steps')
      .querySelectorAll('li')
      .forEach((li, i) => li.toggleAttribute('data-current', i === this.step));
    this.renderResult(state);
  }

  // "LV.kChem=1.1e8" as the parameter table names it: its meaning, name, value and unit.
  private changeInWords(change: string): string {
    const at = change.indexOf('=');
    const name = change.slice(0, at);
    const p = this.host.library.parameters.find((q) => q.name === name);
    // The meaning up to its explanation: "Left ventricle contractility".
    return p ? `${p.meaning.split(':')[0]} (${name}) to ${change.slice(at + 1)} ${p.unit}` : change;
  }

  private predictionRow(name: string, words: string, unit: string, k: number, state: StepState): HTMLElement {
    const group = element('div', { className: 'prediction' });
    group.setAttribute('role', 'radiogroup');
    const labelId = `predict-${this.step}-${k}`;
    group.setAttribute('aria-labelledby', labelId);
    group.dataset.quantity = name;
    group.append(element('span', { id: labelId, className: 'quantity', textContent: unit ? `${words} [${unit}]` : words, title: name }));
    for (const direction of ['up', 'unchanged', 'down'] as Direction[]) {
      const input = element('input', { type: 'radio', name: labelId, value: direction, checked: state.predictions.get(name) === direction });
      input.addEventListener('change', () => {
        if (input.checked) {
          state.predictions.set(name, direction);
        }
      });
      group.append(element('label', { className: 'choice' }, input, ` ${direction} ${kArrow[direction]}`));
    }
    return group;
  }

  // Apply and Settle, or Settle and Compare.
  private async act(): Promise<void> {
    const lesson = this.lesson;
    if (!lesson) {
      return;
    }
    const step = lesson.steps[this.step];
    const state = this.states[this.step];
    const patient = this.host.activePatient();
    if (patient.state.settle.state === 1) {
      this.host.say('The patient is still settling: wait for it, or Cancel it (Esc).', true);
      return;
    }
    this.host.applyPendingEdits();
    this.host.keepBeforeReference();
    const scenario: ScenarioInfo | undefined = this.host.library.scenarios.find((s) => s.name === (patient.scenario ?? lesson.scenario));
    const reply = await patient.ask({ kind: 'lesson-step', changes: step.changes, tolerance: scenario?.settleTolerance ?? 1e-4, limit: scenario?.settleLimit ?? 2000 }, 'lesson-stepped');
    if (reply.error) {
      state.outcome = { kind: 'message', text: `The step's change was refused: ${reply.error}` };
      this.renderResult(state);
      return;
    }
    state.settle = reply.settle;
    state.before = null;
    state.outcome = { kind: 'none' };
    patient.state.running = true;
    this.host.refreshValues(step.changes.map((c) => c.slice(0, c.indexOf('='))));
    this.renderResult(state);
  }

  // After every frame's batches: a step's settling that has ended is compared.
  update(): void {
    const lesson = this.lesson;
    if (!lesson) {
      return;
    }
    const patient = this.host.activePatient();
    const settle = patient.state.settle;
    this.states.forEach((state, i) => {
      if (!state.settle || state.outcome.kind !== 'none' || settle.number !== state.settle) {
        return;
      }
      if (!state.before) {
        state.before = patient.reports.find((r) => r.cycle === settle.from)?.lesson ?? null;
      }
      if (settle.state === 1) {
        if (i === this.step) {
          $('lesson-status').textContent = `Settling: beat ${settle.after}…`;
        }
        return;
      }
      if (settle.state !== 2) {
        const text = settle.state === 4 ? 'The settling was cancelled: nothing to compare. Press the button again to settle.' : 'The patient did not settle: nothing to compare.';
        state.outcome = { kind: 'message', text };
        state.settle = 0;
        this.renderResult(state);
        return;
      }
      const after = patient.reports.find((r) => r.cycle === settle.from + settle.after)?.lesson ?? null;
      void this.compare(lesson.steps[i], state, after);
    });
  }

  private async compare(step: LessonStepInfo, state: StepState, after: Record<string, number | null> | null): Promise<void> {
    state.outcome = { kind: 'comparing' };
    const before = state.before;
    const rows = step.predict.map((q) => ({ q, before: before?.[q.name] ?? null, after: after?.[q.name] ?? null }));
    const known = rows.filter((r) => r.before !== null && r.after !== null);
    const reply = await this.host.activePatient().ask({ kind: 'directions', items: known.map((r) => ({ name: r.q.name, before: r.before!, after: r.after! })) }, 'directions');
    const measured = rows.map((r): Measured => {
      const at = known.indexOf(r);
      return { ...r, measured: at >= 0 ? reply.words[at] : null, predicted: state.predictions.get(r.q.name) ?? null };
    });
    state.outcome = { kind: 'measured', rows: measured };
    if (this.lesson && this.lesson.steps[this.step] === step) {
      this.renderResult(state);
      // The answer where the student looks: the panel scrolls to it when it is below.
      $('lesson-results').scrollIntoView({ block: 'nearest' });
    }
  }

  private renderResult(state: StepState): void {
    const status = $('lesson-status');
    const table = $('lesson-results');
    table.replaceChildren();
    const act = $('lesson-act') as HTMLButtonElement;
    const outcome = state.outcome;
    const settling = state.settle !== 0 && outcome.kind === 'none';
    act.disabled = settling || outcome.kind === 'comparing';
    if (outcome.kind !== 'measured') {
      status.textContent = settling ? 'Settling…' : outcome.kind === 'comparing' ? 'Comparing…' : outcome.kind === 'message' ? outcome.text : '';
      return;
    }
    const results = outcome.rows;
    const right = results.filter((r) => r.predicted && r.predicted === r.measured).length;
    const predicted = results.filter((r) => r.predicted).length;
    status.textContent = results.length ? `Settled. ${predicted ? `${right} of ${predicted} predictions right.` : 'No predictions made.'}` : 'Settled.';
    for (const r of results) {
      const digits = Math.abs(r.after ?? 0) >= 100 ? 0 : 1;
      const verdict = !r.predicted ? 'no prediction' : r.predicted === r.measured ? 'right' : 'wrong';
      const row = element(
        'li',
        { className: `result ${verdict.replace(' ', '-')}` },
        element('span', { className: 'quantity', textContent: r.q.words }),
        element('span', { className: 'change', textContent: `${fixed(r.before, digits)} → ${fixed(r.after, digits)} ${r.q.unit}` }),
        element('span', { className: 'measured', textContent: r.measured ? `${r.measured} ${kArrow[r.measured]}` : '-' }),
        element('span', { className: 'verdict', textContent: r.predicted ? `you said ${r.predicted}: ${verdict}` : verdict }),
      );
      row.dataset.quantity = r.q.name;
      row.dataset.measured = r.measured ?? '';
      row.dataset.verdict = verdict;
      table.append(row);
    }
  }

  // The keyboard's way into the panel: the step's first prediction, else its button.
  focus(): boolean {
    if (!this.lesson) {
      return false;
    }
    const target = document.querySelector<HTMLElement>('#lesson-predictions input:checked, #lesson-predictions input') ?? $('lesson-act');
    target.focus();
    return true;
  }

  // For the page's tests.
  inspect() {
    return this.lesson
      ? { title: this.lesson.title, step: this.step, steps: this.lesson.steps.length, results: this.states.map((s) => (s.outcome.kind === 'measured' ? s.outcome.rows : s.outcome.kind)) }
      : null;
  }
}

// A step's text without the number its author wrote before it: the panel numbers them.
function unnumbered(text: string): string {
  return text.replace(/^\s*\d+[.)]\s+/, '');
}

function firstSentence(text: string): string {
  const plain = unnumbered(text);
  const end = plain.search(/[.!?:](\s|$)/);
  return end > 0 ? plain.slice(0, plain[end] === ':' ? end : end + 1) : plain;
}
