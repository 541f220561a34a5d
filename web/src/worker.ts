// One patient's worker: loads the core, holds the patient, runs it in slices of a few
// milliseconds (at real speed, paced by the clock) and posts the samples of the plotted
// quantities and the report of every completed cycle after each slice.

import type { Channel, FromWorker, Library, SettleStatus, ToWorker } from './protocol';
import { handleLesson } from './workerLesson';

interface CoreModule {
  HEAPU8: Uint8Array;
  HEAPF64: Float64Array;
  UTF8ToString(pointer: number): string;
  ccall(name: string, ret: string | null, types: string[], args: unknown[]): unknown;
  _malloc(size: number): number;
  _free(pointer: number): void;
  [name: `_qv_${string}`]: (...args: number[]) => number;
}

declare function importScripts(...urls: string[]): void;
declare function createQuorvanCore(options?: object): Promise<CoreModule>;

importScripts('quorvan_core.js');

const scope = self as unknown as {
  postMessage(message: FromWorker, transfer?: Transferable[]): void;
  onmessage: ((event: MessageEvent<ToWorker>) => void) | null;
};

const kStep = 3e-5; // s per pass
const kSliceMs = 8; // work per slice, so that messages are answered within a few ms
const kSampleEvery = 10; // passes between two samples

let core: CoreModule | null = null;
const ready: Promise<CoreModule> = createQuorvanCore().then((module) => (core = module));

let open = false;
let epoch = 0;
let running = false;
let beatPending = false;
let speed = 1; // times real time; 0: as fast as it goes
let channels: Channel[] = []; // kept for every patient the worker opens
let channelCount = 0;
// The pace of real speed: the simulated time that should have passed since `paceWall`.
let paceWall = 0;
let paceSim = 0;
let passesPerMs = 20; // measured as it runs
const rateWindow: Array<[wall: number, sim: number]> = [];
let lastError = '';
let settleWasOn = false;

function text(pointer: number): string {
  return core!.UTF8ToString(pointer);
}

function call(name: string, types: string[], args: unknown[], ret: string | null = 'number') {
  return core!.ccall(name, ret, types, args);
}

function library(): Library {
  const m = core!;
  const catalogue = JSON.parse(text(m._qv_catalogue()));
  return {
    parameters: JSON.parse(text(m._qv_parameters())),
    scenarios: JSON.parse(text(m._qv_scenarios())),
    lessons: JSON.parse(text(m._qv_lessons())),
    quantities: catalogue.quantities,
    compartments: catalogue.compartments,
    connections: catalogue.connections,
    version: catalogue.version,
  };
}

function setChannels(): void {
  const m = core!;
  const pointer = m._malloc(8 * Math.max(1, channels.length));
  const pairs = new Int32Array(m.HEAPU8.buffer, pointer, 2 * channels.length);
  channels.forEach(([type, index], i) => {
    pairs[2 * i] = type;
    pairs[2 * i + 1] = index;
  });
  m._qv_channels(pointer, channels.length, kSampleEvery);
  m._free(pointer);
  channelCount = channels.length;
}

function restartPace(): void {
  paceWall = performance.now();
  paceSim = core!._qv_time();
}

function rate(now: number, sim: number): number {
  // A newly opened patient's time starts at 0 again: its speed owes nothing to the last one's.
  if (rateWindow.length && sim < rateWindow[rateWindow.length - 1][1]) {
    rateWindow.length = 0;
  }
  rateWindow.push([now, sim]);
  while (rateWindow.length > 2 && now - rateWindow[0][0] > 1000) {
    rateWindow.shift();
  }
  const [wall0, sim0] = rateWindow[0];
  return now > wall0 ? ((sim - sim0) * 1000) / (now - wall0) : 0;
}

// Runs what this slice may run and posts it.
function slice(): void {
  if (!core || !open) {
    return;
  }
  const m = core;
  const begin = performance.now();
  if (running || beatPending) {
    const slicePasses = Math.max(100, Math.round(passesPerMs * kSliceMs));
    let budget = slicePasses;
    if (running && !beatPending && speed > 0 && !settling()) {
      const due = paceSim + ((begin - paceWall) / 1000) * speed - m._qv_time();
      budget = Math.min(budget, Math.max(0, Math.ceil(due / kStep)));
    }
    if (budget > 0) {
      const done = m._qv_run(budget, beatPending ? 1 : 0);
      const spent = performance.now() - begin;
      if (done < 0) {
        lastError = text(m._qv_error());
        running = false;
        beatPending = false;
      } else {
        lastError = '';
        if (done === slicePasses) {
          // A slice far shorter than meant says too little to time it by the clock's
          // coarse steps, but that the estimate is low: without growing it, slices of a
          // fraction of a millisecond would stay, each with its message.
          passesPerMs = spent > 1 ? 0.7 * passesPerMs + 0.3 * (done / spent) : 2 * passesPerMs;
        }
        if (beatPending && done < budget) {
          beatPending = false; // the beat has ended
          if (!running) {
            restartPace();
          }
        }
      }
    }
  }
  post();
  schedule();
}

function settling(): boolean {
  return open && core!._qv_settle_state() === 1;
}

const kNoSettle: SettleStatus = { state: 0, after: 0, limit: 0, method: '', maps: 0, residual: null, from: 0, number: 0 };

function settleStatus(): SettleStatus {
  if (core!._qv_settle_state() === 0) {
    return kNoSettle;
  }
  const r = JSON.parse(text(core!._qv_settle_report()));
  return { state: r.state, after: r.cycles, limit: r.limit, method: r.method, maps: r.maps, residual: r.residual, from: r.from, number: r.number };
}

function post(): void {
  const m = core!;
  if (settleWasOn && !settling()) {
    restartPace(); // real speed again from where the settling ended
  }
  settleWasOn = settling();
  const count = m._qv_sample_count();
  const samples = new Float64Array(count);
  samples.set(new Float64Array(m.HEAPU8.buffer, m._qv_samples(), count));
  m._qv_clear_samples();
  const cycles = JSON.parse(text(m._qv_cycles()));
  const time = m._qv_time();
  scope.postMessage(
    {
      kind: 'batch',
      epoch,
      samples,
      width: channelCount + 1,
      cycles,
      time,
      cyclesRun: m._qv_cycles_run(),
      pending: m._qv_pending() !== 0,
      running: running || beatPending,
      rate: rate(performance.now(), time),
      settle: settleStatus(),
      error: lastError,
    },
    [samples.buffer],
  );
}

// The next slice: at once while there is work, else at the next frame's pace.
const wake = new MessageChannel();
wake.port1.onmessage = () => slice();
let timer = 0;
function schedule(): void {
  clearTimeout(timer);
  const busy = beatPending || (running && (speed === 0 || settling()));
  if (busy) {
    wake.port2.postMessage(0);
  } else {
    timer = setTimeout(slice, running ? 4 : 100) as unknown as number;
  }
}

function values(names: string[]): Record<string, [number, number]> {
  const m = core!;
  const out: Record<string, [number, number]> = {};
  const pointer = m._malloc(16);
  for (const name of names) {
    if (call('qv_values', ['string', 'number'], [name, pointer])) {
      const v = new Float64Array(m.HEAPU8.buffer, pointer, 2);
      out[name] = [v[0], v[1]];
    }
  }
  m._free(pointer);
  return out;
}

async function handle(message: ToWorker): Promise<void> {
  const m = await ready;
  switch (message.kind) {
    case 'library':
      scope.postMessage({ kind: 'library', library: library() });
      return;
    case 'open': {
      epoch = message.epoch;
      // Nothing runs until the page says so: a scenario settles from its first cycle on.
      running = false;
      beatPending = false;
      let ok: number;
      if (message.bytes) {
        const bytes = new Uint8Array(message.bytes);
        const pointer = m._malloc(Math.max(1, bytes.length));
        m.HEAPU8.set(bytes, pointer);
        ok = m._qv_open(pointer, bytes.length);
        m._free(pointer);
      } else if (message.scenario) {
        ok = call('qv_scenario_with', ['string', 'string'], [message.scenario, (message.settings ?? []).join('\n')]) as number;
      } else {
        ok = m._qv_new();
      }
      open = ok !== 0;
      if (open) {
        setChannels();
        restartPace();
      }
      scope.postMessage({
        kind: 'opened',
        ok: open,
        error: open ? '' : text(m._qv_error()),
        warning: open ? text(m._qv_open_warning()) : '',
      });
      return;
    }
    case 'run':
      running = message.on;
      restartPace();
      break;
    case 'beat':
      running = false;
      beatPending = true;
      break;
    case 'speed':
      speed = message.factor;
      restartPace();
      break;
    case 'channels':
      channels = message.channels;
      if (open) {
        setChannels();
      }
      break;
    case 'edit': {
      const error = call('qv_edit', ['string', 'number'], [message.name, message.value], 'string') as string;
      const v = values([message.name])[message.name] ?? [NaN, NaN];
      scope.postMessage({ kind: 'edited', name: message.name, error, edited: v[0], active: v[1] });
      return;
    }
    case 'apply':
      m._qv_apply(message.restore ? 1 : 0);
      break;
    case 'values':
      scope.postMessage({ kind: 'values', values: values(message.names) });
      return;
    case 'save': {
      const pointer = m._qv_save();
      const size = m._qv_file_size();
      const bytes = m.HEAPU8.slice(pointer, pointer + size);
      scope.postMessage({ kind: 'saved', bytes: bytes.buffer }, [bytes.buffer]);
      return;
    }
    case 'settle':
      m._qv_settle(message.tolerance, message.limit);
      running = true;
      break;
    case 'settle-cancel':
      m._qv_settle_cancel();
      break;
    case 'lesson-parse':
    case 'lesson-quantities':
    case 'lesson-step':
    case 'directions':
    case 'lesson-references':
      if (handleLesson(m, message, (reply) => scope.postMessage(reply))) {
        running = true;
        break;
      }
      return;
    case 'csv':
      scope.postMessage({ kind: 'csv', text: text(m._qv_csv()), cycle: m._qv_cycles_run() });
      return;
  }
  if (open) {
    post();
    schedule();
  }
}

scope.onmessage = (event) => {
  void handle(event.data);
};
