// The page: the patients' tabs, the toolbar, the parameters of the info bar, the graph
// presets and the last cycle's indices, measured flows and warnings. Everything the
// model does happens in the patients' workers; this thread only draws and asks.

import { fixed, general, parseDecimal } from './format';
import { Patient } from './patient';
import { Plot } from './plot';
import { LessonHost, LessonPanel } from './lesson';
import type { Reference } from './plot';
import { kChannels, kPresets, Preset } from './presets';
import type { Axes } from './plot';
import type { Channel, CycleReport, Library, ParameterInfo, ScenarioInfo } from './protocol';

const kFastFrameMs = 30; // the frames' spacing while the patient runs fast
const kLV = 7;
const kRV = 1;
const kAo = 8;
const kLA = 6;
const kRA = 0;
const kPa = 2;
// The most a lesson file may hold, as the core's reader allows.
const kLessonFileBytes = 4 << 20;

function $(id: string): HTMLElement {
  const element = document.getElementById(id);
  if (!element) {
    throw new Error(`the page has no #${id}`);
  }
  return element;
}

function element<K extends keyof HTMLElementTagNameMap>(tag: K, props: Partial<HTMLElementTagNameMap[K]> = {}, ...children: Array<Node | string>): HTMLElementTagNameMap[K] {
  const e = document.createElement(tag);
  Object.assign(e, props);
  for (const child of children) {
    e.append(child);
  }
  return e;
}

function download(name: string, data: BlobPart, type: string): void {
  const url = URL.createObjectURL(new Blob([data], { type }));
  const a = element('a', { href: url, download: name });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// What a parameter can hold at all (refused outside) and the range its law is made for.
function limitsText(p: ParameterInfo): string {
  const limit = p.type === 'switch' ? '0 (off) or 1 (on)' : p.limit.text || 'any number';
  let range = '';
  if (p.lowest !== null && p.highest !== null) {
    range = `; works from ${general(p.lowest)} to ${general(p.highest)}`;
  } else if (p.lowest !== null) {
    range = `; works from ${general(p.lowest)}`;
  }
  return limit + range;
}

function allowed(p: ParameterInfo, value: number): boolean {
  const { lowest, above, highest } = p.limit;
  if (lowest !== null && (above ? value <= lowest : value < lowest)) {
    return false;
  }
  if (highest !== null && value > highest) {
    return false;
  }
  return p.type === 'real' || Number.isInteger(value);
}

class Page implements LessonHost {
  library!: Library;
  private patients: Patient[] = [];
  private active!: Patient;
  plot!: Plot; // read by the page's tests
  private presets: Preset[] = kPresets; // the page's, or an open lesson's windows
  private channels: Channel[] = kChannels; // what the presets' curves sample
  private preset: Preset = kPresets[0];
  lessons!: LessonPanel;
  private speed = 1;
  private dark = false;
  private inputs = new Map<string, HTMLInputElement>();
  private rows = new Map<string, HTMLElement>();
  private shown = new Map<string, string>(); // the text each value field shows
  private shownMarks = ''; // the edited and waiting rows last marked
  private frameAsked = false;
  private frameUrgent = false;
  private lastDrawn = 0;
  private shownCycle = -1;

  async start(): Promise<void> {
    const first = new Patient('healthy');
    this.library = (await first.ask({ kind: 'library' }, 'library')).library;
    $('version').textContent = `version ${this.library.version}`;
    this.plot = new Plot($('plot') as HTMLCanvasElement, this.preset, this.library.quantities);
    this.buildToolbar();
    this.buildPresets();
    this.buildParameters();
    this.buildKeyboard();
    this.buildLessons();
    await this.adopt(first, { scenario: 'healthy' }, 'healthy');
    new ResizeObserver(() => this.requestFrame()).observe($('plot'));
    window.matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', () => this.requestFrame());
    document.body.dataset.ready = 'true';
  }

  // Opens source in the patient and makes it the active one.
  private async adopt(patient: Patient, source: { scenario?: string; settings?: string[]; bytes?: ArrayBuffer }, scenario: string | null): Promise<boolean> {
    const { error, warning } = await patient.open(source);
    if (error) {
      this.say(`Cannot open ${patient.name}: ${error}`, true);
      if (!this.patients.includes(patient)) {
        patient.close();
      }
      return false;
    }
    if (!this.patients.includes(patient)) {
      this.patients.push(patient);
    }
    patient.scenario = scenario;
    patient.onBatch = () => this.batchArrived(patient);
    patient.send({ kind: 'speed', factor: this.speed });
    this.activate(patient);
    this.showScenario(scenario);
    // A scenario's paragraph describes its settled cycle: it gets there first, from its
    // first cycle on, as the batch runner settles it.
    if (scenario) {
      this.settle();
    }
    patient.send({ kind: 'run', on: true });
    if (warning) {
      this.say(`${patient.name}: ${warning}`, true);
    }
    return true;
  }

  private activate(patient: Patient): void {
    if (this.active && this.active !== patient) {
      this.active.axes.set(this.preset.id, { ...this.plot.axes });
    }
    this.active = patient;
    patient.setChannels(this.channels);
    this.restorePlot();
    this.shownMarks = '';
    this.renderTabs();
    void this.refreshValues();
    this.shownCycle = -1;
    this.requestFrame();
  }

  private restorePlot(): void {
    this.plot.preset = this.preset;
    this.plot.axes = { ...(this.active.axes.get(this.preset.id) ?? this.plot.defaultAxes()) };
    this.plot.reference = this.active.references.get(this.preset.id) ?? null;
  }

  // ---- toolbar -------------------------------------------------------------------------

  private buildToolbar(): void {
    const picker = $('scenario') as HTMLSelectElement;
    picker.append(element('option', { value: '', textContent: 'Built-in patient' }));
    for (const s of this.library.scenarios) {
      picker.append(element('option', { value: s.name, textContent: s.title }));
    }
    picker.addEventListener('change', () => {
      this.lessons.close();
      void this.openScenario(picker.value);
    });
    $('new-patient').addEventListener('click', () => void this.newPatient());
    $('run').addEventListener('click', () => this.toggleRun());
    $('beat').addEventListener('click', () => this.oneBeat());
    $('settle').addEventListener('click', () => this.settle());
    $('settle-cancel').addEventListener('click', () => this.cancelSettling());
    const speed = $('speed') as HTMLSelectElement;
    speed.addEventListener('change', () => {
      this.speed = Number(speed.value);
      for (const p of this.patients) {
        p.send({ kind: 'speed', factor: this.speed });
      }
    });
    const file = $('open-file') as HTMLInputElement;
    $('open').addEventListener('click', () => file.click());
    file.addEventListener('change', () => {
      const chosen = file.files?.[0];
      if (chosen) {
        void this.openFile(chosen);
      }
      file.value = '';
    });
    $('save').addEventListener('click', () => void this.save());
    $('export-csv').addEventListener('click', () => void this.exportCsv());
    $('export-png').addEventListener('click', () => this.exportPng());
    $('export-svg').addEventListener('click', () => this.exportSvg());
    $('apply').addEventListener('click', () => this.apply());
    $('dark').addEventListener('change', () => {
      this.dark = ($('dark') as HTMLInputElement).checked;
      this.requestFrame();
    });
  }

  private async openScenario(name: string): Promise<void> {
    await this.openInActive(name ? { scenario: name } : {}, name || null, name ? name : 'built-in patient');
  }

  // Replaces the active tab's patient.
  private async openInActive(source: { scenario?: string; settings?: string[]; bytes?: ArrayBuffer }, scenario: string | null, name: string): Promise<boolean> {
    const patient = this.active;
    patient.edited.clear();
    patient.waiting.clear();
    patient.appliedAt = null;
    patient.axes.clear();
    patient.references.clear();
    patient.fitted.clear();
    patient.autoFitted.clear();
    patient.name = name;
    return this.adopt(patient, source, scenario);
  }

  private async newPatient(): Promise<void> {
    const patient = new Patient(`Patient ${this.patients.length + 1}`);
    await this.adopt(patient, {}, null);
  }

  private async openFile(file: File): Promise<void> {
    const patient = new Patient(file.name.replace(/\.ptn$/i, ''));
    const bytes = await file.arrayBuffer();
    if (await this.adopt(patient, { bytes }, null)) {
      this.say(`Opened ${file.name}.`);
    }
  }

  private toggleRun(): void {
    const on = !this.active.state.running;
    this.active.state.running = on;
    this.active.send({ kind: 'run', on });
    this.renderState();
  }

  private oneBeat(): void {
    this.active.state.running = true;
    this.active.send({ kind: 'beat' });
    this.renderState();
  }

  private settle(): void {
    const scenario = this.library.scenarios.find((s) => s.name === this.active.scenario);
    this.active.state.running = true;
    this.active.send({ kind: 'settle', tolerance: scenario?.settleTolerance ?? 1e-4, limit: scenario?.settleLimit ?? 1000 });
    this.renderState();
  }

  private async save(): Promise<void> {
    const reply = await this.active.ask({ kind: 'save' }, 'saved');
    download(`${this.active.name}.ptn`, reply.bytes, 'application/octet-stream');
    this.say(`Saved ${this.active.name}.ptn.`);
  }

  private async exportCsv(): Promise<void> {
    const reply = await this.active.ask({ kind: 'csv' }, 'csv');
    if (!reply.text) {
      this.say('No whole cycle yet: the values of a cycle can be exported once it has ended.', true);
      return;
    }
    download(`${this.active.name}-cycle-${reply.cycle}.csv`, reply.text, 'text/csv');
    this.say(`Exported cycle ${reply.cycle} as CSV.`);
  }

  private exportPng(): void {
    this.drawNow();
    ($('plot') as HTMLCanvasElement).toBlob((blob) => {
      if (blob) {
        download(`${this.active.name}-${this.preset.id}.png`, blob, 'image/png');
      }
    }, 'image/png');
  }

  private exportSvg(): void {
    const canvas = $('plot');
    const svg = this.plot.svg(this.active.trace, canvas.clientWidth, canvas.clientHeight);
    download(`${this.active.name}-${this.preset.id}.svg`, svg, 'image/svg+xml');
  }

  private renderTabs(): void {
    const tabs = $('patients');
    tabs.replaceChildren();
    for (const p of this.patients) {
      const tab = element('button', { type: 'button', textContent: p.name, className: 'tab' });
      tab.setAttribute('role', 'tab');
      tab.setAttribute('aria-selected', String(p === this.active));
      tab.addEventListener('click', () => this.activate(p));
      tabs.append(tab);
    }
  }

  private showScenario(name: string | null): void {
    const scenario: ScenarioInfo | undefined = this.library.scenarios.find((s) => s.name === name);
    ($('scenario') as HTMLSelectElement).value = scenario ? scenario.name : '';
    $('scenario-title').textContent = scenario ? scenario.title : this.active.name;
    $('scenario-text').textContent = scenario
      ? scenario.text
      : 'The built-in patient, or a patient file as it was saved: a resting adult heart at 75 beats a minute.';
  }

  // ---- presets and the plot ------------------------------------------------------------

  private buildPresets(): void {
    this.renderPresetTabs();
    $('fit').addEventListener('click', () => this.fit());
    $('reference').addEventListener('click', () => this.keepReference());
    $('clear-reference').addEventListener('click', () => {
      this.active.references.delete(this.preset.id);
      this.plot.reference = null;
      this.requestFrame();
    });
    this.markPreset();
  }

  private renderPresetTabs(): void {
    const bar = $('presets');
    bar.replaceChildren();
    this.presets.forEach((preset, i) => {
      const tab = element('button', { type: 'button', textContent: `${i + 1} ${preset.name}`, className: 'tab', id: `preset-${preset.id}` });
      tab.setAttribute('role', 'tab');
      tab.addEventListener('click', () => this.choosePreset(preset));
      bar.append(tab);
    });
  }

  private choosePreset(preset: Preset): void {
    this.active.axes.set(this.preset.id, { ...this.plot.axes });
    this.preset = preset;
    this.restorePlot();
    this.fitOnce(this.active);
    this.markPreset();
    this.requestFrame();
  }

  private markPreset(): void {
    for (const p of this.presets) {
      $(`preset-${p.id}`).setAttribute('aria-selected', String(p === this.preset));
    }
    $('legend-note').textContent = this.plot?.isTime ? 'Sweeps from left to right, 2.4 s a screen.' : 'The last whole cycle and the cycle in hand.';
  }

  private fit(): void {
    if (this.plot.fit(this.active.trace)) {
      this.active.fitted.add(this.preset.id);
      this.active.axes.set(this.preset.id, { ...this.plot.axes });
      this.requestFrame();
    } else {
      this.say('Fit needs a whole cycle.', true);
    }
  }

  private keepReference(): void {
    if (this.plot.captureReference(this.active.trace, `cycle ${this.active.state.cyclesRun}`)) {
      this.active.references.set(this.preset.id, this.plot.reference!);
      this.requestFrame();
    } else {
      this.say('A reference needs a whole cycle.', true);
    }
  }

  // A frame for what the user did comes at once; one for the worker's batches, while it
  // runs fast, at most every kFastFrameMs: a sweep then crosses the screen in a fraction of
  // a second, and the drawing's time is the worker's where processors are short.
  private requestFrame(forBatches = false): void {
    this.frameUrgent ||= !forBatches;
    if (!this.frameAsked) {
      this.frameAsked = true;
      requestAnimationFrame((now) => {
        this.frameAsked = false;
        const fast = this.active.state.running && (this.speed === 0 || this.speed > 2);
        if (!this.frameUrgent && fast && now - this.lastDrawn < kFastFrameMs) {
          this.requestFrame(true);
          return;
        }
        this.frameUrgent = false;
        this.lastDrawn = now;
        this.showBatches();
        this.drawNow();
      });
    }
  }

  private drawNow(): void {
    this.plot.draw(this.active.trace, this.dark);
  }

  // ---- what the worker posted ----------------------------------------------------------

  // A preset fits itself after its first whole cycle, and again after a cycle whose curves
  // left the axes (a patient still finding its cycle), until the user fits it.
  private fitOnce(patient: Patient): void {
    const id = this.preset.id;
    if (patient !== this.active || patient.fitted.has(id)) {
      return;
    }
    const first = !patient.autoFitted.has(id);
    if ((first || this.plot.needsFit()) && this.plot.fit(patient.trace)) {
      patient.autoFitted.add(id);
      patient.axes.set(id, { ...this.plot.axes });
    }
  }

  // Batches come a hundred times a second: what they change is shown once a frame.
  private batchArrived(patient: Patient): void {
    if (patient === this.active) {
      this.requestFrame(true);
    }
  }

  private showBatches(): void {
    const patient = this.active;
    this.renderState();
    const report = patient.lastReport();
    if (report && report.cycle !== this.shownCycle) {
      this.shownCycle = report.cycle;
      this.fitOnce(patient);
      this.renderReport(report);
    }
    this.lessons.update();
  }

  // What changed since the last batch only: the page's thread stays free for drawing and
  // input while batches arrive a hundred times a second.
  private renderState(): void {
    const s = this.active.state;
    const set = (id: string, text: string) => {
      const e = $(id);
      if (e.textContent !== text) {
        e.textContent = text;
      }
    };
    set('run', s.running ? 'Pause' : 'Start');
    $('run').setAttribute('aria-pressed', String(s.running));
    const speedText = s.running ? `, ${s.rate.toFixed(1)}× real time` : ', paused';
    set('clock', `t = ${s.time.toFixed(1)} s${speedText} · cycle ${s.cyclesRun}`);
    if (s.error) {
      this.say(s.error, true);
    }
    this.renderSettle(set);
    const editsWaiting = this.active.edited.size;
    const handed = this.active.waiting.size;
    const apply = $('apply') as HTMLButtonElement;
    apply.disabled = editsWaiting === 0;
    const state = $('edit-state');
    let mark: string;
    if (handed > 0) {
      set('edit-state', `Waiting for the next beat: ${handed} ${handed === 1 ? 'edit' : 'edits'} handed to the model.`);
      mark = 'waiting';
    } else if (editsWaiting > 0) {
      set('edit-state', `${editsWaiting} ${editsWaiting === 1 ? 'edit' : 'edits'} not applied yet: Apply hands them to the model at the next beat.`);
      mark = 'edited';
    } else if (this.active.appliedAt !== null) {
      set('edit-state', `Parameters applied at t = ${this.active.appliedAt.toFixed(1)} s.`);
      mark = 'applied';
    } else {
      set('edit-state', 'Edits are taken at the next beat after Apply.');
      mark = 'none';
    }
    if (state.dataset.state !== mark) {
      state.dataset.state = mark;
    }
    const marks = `${[...this.active.edited.keys()]}|${[...this.active.waiting]}`;
    if (marks !== this.shownMarks) {
      this.shownMarks = marks;
      for (const [name, row] of this.rows) {
        row.dataset.state = this.active.waiting.has(name) ? 'waiting' : this.active.edited.has(name) ? 'edited' : '';
      }
    }
  }

  // The settling's progress in the status bar, with its Cancel while it runs.
  private renderSettle(set: (id: string, text: string) => void): void {
    const s = this.active.state;
    const t = s.settle;
    const texts = [
      '',
      s.running ? `Settling: beat ${t.after} (at most ${t.limit}), as fast as it goes…` : `Settling, paused at beat ${t.after}.`,
      `Settled after ${t.after} beats.`,
      `Not settled within ${t.after} beats.`,
      `Settling cancelled after ${t.after} beats: the patient runs on from there.`,
      `Not settled: its values stopped being finite in beat ${t.after}.`,
    ];
    set('settle-state', texts[t.state] ?? '');
    const on = t.state === 1;
    const progress = $('settle-progress');
    const cancel = $('settle-cancel') as HTMLButtonElement;
    if (progress.hidden === on) {
      progress.hidden = !on;
      // Cancel keeps the focus it had until the settling is over, then gives it to the graph.
      if (!on && document.activeElement === cancel) {
        $('plot').focus();
      }
      cancel.hidden = !on;
    }
  }

  private cancelSettling(): void {
    if (this.active.state.settle.state === 1) {
      this.active.send({ kind: 'settle-cancel' });
    }
  }

  private renderReport(r: CycleReport): void {
    const h = r.indices as Record<string, number[] | number | null>;
    const at = (key: string, i: number) => (Array.isArray(h[key]) ? (h[key] as number[])[i] : null);
    const vmax = r.V.max;
    const vmin = r.V.min;
    const rate = r.steps > 0 ? 60 / (r.steps * 3e-5) : null;
    const rows: Array<[string, string, string]> = [
      ['Heart rate', fixed(rate, 1), '1/min'],
      ['LV end-diastolic volume', fixed(vmax ? vmax[kLV] * 1e6 : null, 1), 'ml'],
      ['LV end-systolic volume', fixed(vmin ? vmin[kLV] * 1e6 : null, 1), 'ml'],
      ['LV stroke volume', fixed(at('SV', kLV), 1), 'ml'],
      ['LV ejection fraction', fixed(at('EF', kLV), 1), '%'],
      ['LV cardiac output', fixed(at('CO', kLV), 2), 'l/min'],
      ['RV stroke volume', fixed(at('SV', kRV), 1), 'ml'],
      ['RV ejection fraction', fixed(at('EF', kRV), 1), '%'],
      ['Aortic pressure', `${fixed(r.P.max ? r.P.max[kAo] * 0.0075 : null, 0)}/${fixed(r.P.min ? r.P.min[kAo] * 0.0075 : null, 0)}`, 'mmHg'],
      // The desktop's index: (2 diastolic + systolic) / 3 of the cycle's extremes.
      ['Mean Pressure Aorta', fixed(at('MeanP', 2), 1), 'torr'],
      ['Mean Pressure LA', fixed(at('MeanP', 1), 1), 'torr'],
      ['Mean Pressure RA', fixed(at('MeanP', 0), 1), 'torr'],
      ['Mean Pressure Pulmonary Artery', fixed(at('MeanP', 3), 1), 'torr'],
      ['Systemic resistance', fixed(at('VR', 1), 0), 'dyn s/cm5'],
      ['Pulmonary resistance', fixed(at('VR', 0), 0), 'dyn s/cm5'],
      ['LV stroke work', fixed(at('SW', 1), 1), 'g m'],
      ['Cardiac index', fixed(at('COI', kLV), 2), 'l/min m2'],
    ];
    this.fillTable($('indices'), rows);
    const m = r.measured;
    const back = m.backward;
    const pmean = m.Pmean;
    this.fillTable($('measured'), [
      ['Forward cardiac output', fixed(m.forwardCO, 2), 'l/min'],
      ['Back through the tricuspid valve', fixed(back ? back[0] : null, 1), 'ml'],
      ['Back through the pulmonary valve', fixed(back ? back[1] : null, 1), 'ml'],
      ['Back through the mitral valve', fixed(back ? back[2] : null, 1), 'ml'],
      ['Back through the aortic valve', fixed(back ? back[3] : null, 1), 'ml'],
      // The pressure averaged over the whole cycle, as the desktop's measured flows.
      ['Mean P Aorta', fixed(pmean ? pmean[kAo] : null, 1), 'mmHg'],
      ['Mean P LA', fixed(pmean ? pmean[kLA] : null, 1), 'mmHg'],
      ['Mean P RA', fixed(pmean ? pmean[kRA] : null, 1), 'mmHg'],
      ['Mean P Pulmonary Artery', fixed(pmean ? pmean[kPa] : null, 1), 'mmHg'],
    ]);
    const warnings = $('warnings');
    warnings.replaceChildren(...r.warnings.map((w) => element('li', { textContent: `Cycle ${r.cycle}: ${w}` })));
    $('warnings-none').hidden = r.warnings.length > 0;
    $('report-cycle').textContent = `cycle ${r.cycle}`;
  }

  private fillTable(table: HTMLElement, rows: Array<[string, string, string]>): void {
    table.replaceChildren(
      ...rows.map(([label, value, unit]) =>
        element('tr', {}, element('th', { scope: 'row', textContent: label }), element('td', { textContent: value, className: 'number' }), element('td', { textContent: unit, className: 'unit' })),
      ),
    );
  }

  // ---- parameters ----------------------------------------------------------------------

  private buildParameters(): void {
    const host = $('parameters');
    const groups = new Map<string, Map<string, ParameterInfo[]>>();
    // In the tree's order: its roots and nodes top to bottom, a node's rows as the table has them.
    const ordered = [...this.library.parameters].sort((a, b) => a.order - b.order);
    for (const p of ordered) {
      const nodes = groups.get(p.group) ?? new Map<string, ParameterInfo[]>();
      const node = p.link ? `${p.node} · ${p.link}` : p.node;
      nodes.set(node, [...(nodes.get(node) ?? []), p]);
      groups.set(p.group, nodes);
    }
    for (const [group, nodes] of groups) {
      const details = element('details', { className: 'group' });
      details.dataset.group = group;
      details.append(element('summary', { textContent: group }));
      for (const [node, entries] of nodes) {
        if (node !== group) {
          details.append(element('h4', { textContent: node }));
        }
        for (const p of entries) {
          details.append(this.parameterRow(p));
        }
      }
      host.append(details);
    }
    ($('filter') as HTMLInputElement).addEventListener('input', (e) => this.filterParameters((e.target as HTMLInputElement).value));
  }

  private parameterRow(p: ParameterInfo): HTMLElement {
    const id = `p-${p.name.replace(/[^A-Za-z0-9]/g, '_')}`;
    const input = element('input', { id, type: 'text', inputMode: 'decimal', spellcheck: false, autocomplete: 'off', className: 'value' });
    input.dataset.name = p.name;
    input.setAttribute('aria-describedby', `${id}-help`);
    const label = element('label', { htmlFor: id, textContent: p.label, title: p.name });
    const unit = element('span', { className: 'unit', textContent: p.unit });
    const help = element('div', { id: `${id}-help`, className: 'help', textContent: `${p.name}: ${p.meaning}. Allowed: ${limitsText(p)}; built-in ${general(p.default)}.` });
    const error = element('div', { className: 'error', role: 'alert' } as Partial<HTMLDivElement>);
    const row = element('div', { className: 'param' }, label, input, unit, help, error);
    row.dataset.name = p.name;
    row.title = `${p.meaning}\nUnit: ${p.unit}\nBuilt-in patient: ${general(p.default)}\nAllowed: ${limitsText(p)}`;
    input.addEventListener('change', () => void this.edit(p, input, error));
    input.addEventListener('keydown', (e) => {
      if (e.key === 'Escape') {
        input.value = this.shown.get(p.name) ?? input.value;
        error.textContent = '';
      }
    });
    this.inputs.set(p.name, input);
    this.rows.set(p.name, row);
    return row;
  }

  private filterParameters(text: string): void {
    const words = text.toLowerCase().split(/\s+/).filter(Boolean);
    for (const p of this.library.parameters) {
      const haystack = `${p.name} ${p.label} ${p.meaning} ${p.node} ${p.link} ${p.group}`.toLowerCase();
      this.rows.get(p.name)!.hidden = !words.every((w) => haystack.includes(w));
    }
    // A node's heading and a group show while any of their rows does.
    for (const details of document.querySelectorAll<HTMLDetailsElement>('#parameters details')) {
      let heading: HTMLElement | null = null;
      let headingRows = 0;
      let rows = 0;
      for (const child of details.children) {
        if (child.tagName === 'H4') {
          if (heading) {
            heading.hidden = headingRows === 0;
          }
          heading = child as HTMLElement;
          headingRows = 0;
        } else if (child.classList.contains('param') && !(child as HTMLElement).hidden) {
          ++headingRows;
          ++rows;
        }
      }
      if (heading) {
        heading.hidden = headingRows === 0;
      }
      details.hidden = rows === 0;
      if (words.length) {
        details.open = true;
      }
    }
  }

  private async edit(p: ParameterInfo, input: HTMLInputElement, error: HTMLElement): Promise<void> {
    const value = parseDecimal(input.value);
    if (value !== null && this.shown.get(p.name) === input.value) {
      return; // the value the row shows already, committed again on leaving the field
    }
    // A refused text gives way to the value kept, at once, so nothing typed after it is lost.
    const keep = () => (input.value = this.shown.get(p.name) ?? input.value);
    if (value === null) {
      error.textContent = 'Please enter a number.';
      keep();
      return;
    }
    if (!allowed(p, value)) {
      error.textContent = `Refused: ${p.name} = ${general(value)} is outside its limits (${p.limit.text || 'a whole number'}).`;
      keep();
      return;
    }
    const patient = this.active;
    const reply = await patient.ask({ kind: 'edit', name: p.name, value }, 'edited');
    if (reply.error) {
      error.textContent = `Refused: ${reply.error}`;
    } else {
      error.textContent = '';
      patient.edited.set(p.name, reply.edited);
    }
    this.show(p.name, reply.edited);
    this.renderState();
  }

  applyPendingEdits(): void {
    this.apply();
  }

  private apply(): void {
    const patient = this.active;
    if (patient.edited.size === 0) {
      return;
    }
    for (const name of patient.edited.keys()) {
      patient.waiting.add(name);
    }
    patient.edited.clear();
    patient.state.pending = true;
    // The loop before the change stays as the reference to compare with (unless a
    // lesson gave the window its own).
    this.keepBeforeReference();
    patient.send({ kind: 'apply', restore: ($('restore') as HTMLInputElement).checked });
    this.renderState();
  }

  async refreshValues(names?: string[]): Promise<void> {
    const patient = this.active;
    const wanted = names ?? this.library.parameters.map((p) => p.name);
    const reply = await patient.ask({ kind: 'values', names: wanted }, 'values');
    if (patient !== this.active) {
      return;
    }
    for (const [name, [edited]] of Object.entries(reply.values)) {
      const input = this.inputs.get(name);
      if (input && (document.activeElement !== input || names)) {
        this.show(name, edited);
      }
    }
  }

  private show(name: string, value: number): void {
    const text = general(value);
    this.inputs.get(name)!.value = text;
    this.shown.set(name, text);
  }

  // ---- lessons -------------------------------------------------------------------------

  private buildLessons(): void {
    this.lessons = new LessonPanel(this);
    const picker = $('lesson-pick') as HTMLSelectElement;
    for (const l of this.library.lessons) {
      picker.append(element('option', { value: l.file, textContent: l.title, title: l.text }));
    }
    picker.addEventListener('change', () => {
      const shipped = this.library.lessons.find((l) => l.file === picker.value);
      if (shipped) {
        void this.lessons.open(shipped.file, shipped.source);
      }
    });
    const file = $('open-lesson-file') as HTMLInputElement;
    $('open-lesson').addEventListener('click', () => file.click());
    file.addEventListener('change', () => {
      const files = [...(file.files ?? [])];
      file.value = '';
      const lesson = files.find((f) => /\.qlesson$/i.test(f.name));
      if (!lesson) {
        this.say(files.length ? 'Open lesson… takes a .qlesson file (with the .ptn it names, where it names one).' : '', files.length > 0);
        return;
      }
      // A larger file picked by mistake is not read into the page only to be refused.
      if (lesson.size > kLessonFileBytes) {
        this.say(`Cannot open the lesson ${lesson.name}: larger than a lesson may be (4 MB).`, true);
        return;
      }
      void lesson.text().then(async (text) => {
        if (await this.lessons.open(lesson.name, text, files)) {
          picker.value = this.library.lessons.find((l) => l.source === text)?.file ?? '';
        }
      });
    });
  }

  activePatient(): Patient {
    return this.active;
  }

  async openLessonPatient(source: { scenario?: string; settings?: string[]; bytes?: ArrayBuffer }, name: string): Promise<boolean> {
    return this.openInActive(source, source.scenario ?? null, name);
  }

  usePresets(presets: Preset[] | null, channels: Channel[], axes: Map<string, Axes>, references: Map<string, Reference>): void {
    const patient = this.active;
    patient.axes.set(this.preset.id, { ...this.plot.axes });
    this.presets = presets ?? kPresets;
    this.channels = channels;
    patient.setChannels(channels);
    for (const [id, a] of axes) {
      patient.axes.set(id, a);
      patient.fitted.add(id); // the lesson's axes stay until the user fits
    }
    for (const [id, r] of references) {
      patient.references.set(id, r);
    }
    this.preset = this.presets[0];
    if (!presets) {
      ($('lesson-pick') as HTMLSelectElement).value = '';
    }
    this.renderPresetTabs();
    this.restorePlot();
    this.fitOnce(patient);
    this.markPreset();
    this.requestFrame();
  }

  setReference(presetId: string, reference: Reference): void {
    this.active.references.set(presetId, reference);
    if (this.preset.id === presetId) {
      this.plot.reference = reference;
      this.requestFrame();
    }
  }

  // The curves before a step's change as the reference, where the lesson gave the window
  // none of its own.
  keepBeforeReference(): void {
    const kept = this.active.references.get(this.preset.id);
    if (kept && !kept.label.startsWith('before, cycle')) {
      return;
    }
    if (this.plot.captureReference(this.active.trace, `before, cycle ${this.active.state.cyclesRun}`)) {
      this.active.references.set(this.preset.id, this.plot.reference!);
      this.requestFrame();
    }
  }

  // ---- keyboard ------------------------------------------------------------------------

  private buildKeyboard(): void {
    document.addEventListener('keydown', (e) => {
      const target = e.target as HTMLElement;
      const typing = target instanceof HTMLInputElement || target instanceof HTMLSelectElement || target instanceof HTMLTextAreaElement;
      if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 's') {
        e.preventDefault();
        void this.save();
        return;
      }
      if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'o') {
        e.preventDefault();
        ($('open-file') as HTMLInputElement).click();
        return;
      }
      if (typing || e.ctrlKey || e.metaKey || e.altKey) {
        return;
      }
      if (e.key === ' ' && !(target instanceof HTMLButtonElement)) {
        e.preventDefault();
        this.toggleRun();
      } else if (e.key === 'b') {
        this.oneBeat();
      } else if (e.key === 's') {
        this.settle();
      } else if (e.key === 'Escape') {
        this.cancelSettling();
      } else if (e.key === 'l' && this.lessons.focus()) {
        e.preventDefault();
      } else if (e.key === 'f') {
        this.fit();
      } else if (e.key === 'r') {
        this.keepReference();
      } else if (e.key >= '1' && e.key <= String(Math.min(9, this.presets.length))) {
        this.choosePreset(this.presets[Number(e.key) - 1]);
      } else if (e.key === '/') {
        e.preventDefault();
        ($('filter') as HTMLInputElement).focus();
      }
    });
  }

  say(text: string, problem = false): void {
    const line = $('message');
    line.textContent = text;
    line.dataset.problem = String(problem);
  }

  // For the page's tests: the report of cycle n, while the page still keeps it.
  reportOf(n: number): CycleReport | null {
    return this.active.reports.find((r) => r.cycle === n) ?? null;
  }

  // For the page's tests.
  inspect() {
    return {
      state: { ...this.active.state },
      lastReport: this.active.lastReport(),
      frame: this.plot.lastFrame,
      axes: { ...this.plot.axes },
      preset: this.preset.id,
      edited: [...this.active.edited.keys()],
      waiting: [...this.active.waiting],
      patients: this.patients.map((p) => p.name),
      presets: this.presets.map((p) => p.name),
      reference: this.plot.reference?.label ?? null,
      lesson: this.lessons.inspect(),
    };
  }
}

const page = new Page();
(window as unknown as { quorvan: Page }).quorvan = page;
page.start().catch((error) => {
  document.body.dataset.ready = 'failed';
  $('message').textContent = `The page could not start: ${error}`;
});

if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  navigator.serviceWorker.register('sw.js').catch(() => {
    // Offline use needs it; the page works without it.
  });
}
