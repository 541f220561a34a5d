// One open patient of the page: its worker, what the worker last said, the samples it
// posted and the edits waiting for Apply.

import type { Axes, Reference } from './plot';
import { kChannels } from './presets';
import type { Channel, CycleReport, FromWorker, SettleStatus, ToWorker } from './protocol';
import { Trace } from './trace';

const kStep = 3e-5;
// A minute of samples (one every 10 steps).
const kTraceRows = Math.ceil(60 / (10 * kStep));

export interface PatientState {
  time: number;
  cyclesRun: number;
  running: boolean;
  pending: boolean;
  rate: number;
  settle: SettleStatus;
  error: string;
}

export class Patient {
  readonly worker: Worker;
  trace = new Trace(kChannels.length + 1, kTraceRows);
  channels: Channel[] = kChannels; // what the worker samples; a curve names its channel by position
  readonly reports: CycleReport[] = [];
  readonly state: PatientState = { time: 0, cyclesRun: 0, running: false, pending: false, rate: 0, settle: { state: 0, after: 0, limit: 0, method: '', maps: 0, residual: null, from: 0, number: 0 }, error: '' };
  // Parameters edited (accepted by the core) and not yet handed to the model.
  readonly edited = new Map<string, number>();
  // Handed to the model, waiting for the next beat.
  readonly waiting = new Set<string>();
  appliedAt: number | null = null;
  scenario: string | null = null; // the library's name of the scenario it was opened from
  axes = new Map<string, Axes>();
  references = new Map<string, Reference>();
  fitted = new Set<string>(); // presets the user fitted: they keep their axes
  autoFitted = new Set<string>(); // presets fitted once a whole cycle was drawn
  onBatch: (() => void) | null = null;
  private epoch = 0;
  private replies = new Map<string, Array<(m: FromWorker) => void>>();

  constructor(public name: string) {
    this.worker = new Worker('worker.js');
    this.worker.onmessage = (event: MessageEvent<FromWorker>) => this.receive(event.data);
    this.send({ kind: 'channels', channels: kChannels });
  }

  send(message: ToWorker, transfer: Transferable[] = []): void {
    this.worker.postMessage(message, transfer);
  }

  // Sends and waits for the reply of that kind.
  ask<K extends FromWorker['kind']>(message: ToWorker, reply: K, transfer: Transferable[] = []): Promise<Extract<FromWorker, { kind: K }>> {
    return new Promise((resolve) => {
      const list = this.replies.get(reply) ?? [];
      list.push(resolve as (m: FromWorker) => void);
      this.replies.set(reply, list);
      this.send(message, transfer);
    });
  }

  // Opens a patient in the worker; what the worker posts of the one before is dropped.
  async open(source: { scenario?: string; settings?: string[]; bytes?: ArrayBuffer }): Promise<{ error: string; warning: string }> {
    const transfer = source.bytes ? [source.bytes] : [];
    ++this.epoch;
    this.trace.clear();
    this.reports.length = 0;
    Object.assign(this.state, { time: 0, cyclesRun: 0, pending: false, rate: 0, settle: { state: 0, after: 0, limit: 0, method: '', maps: 0, residual: null, from: 0, number: 0 }, error: '' });
    const reply = await this.ask({ kind: 'open', epoch: this.epoch, ...source }, 'opened', transfer);
    return { error: reply.error, warning: reply.warning };
  }

  // Samples these channels from now on (a lesson's windows may plot more than the presets).
  setChannels(channels: Channel[]): void {
    if (JSON.stringify(channels) === JSON.stringify(this.channels)) {
      return;
    }
    this.channels = channels;
    this.trace = new Trace(channels.length + 1, kTraceRows);
    this.send({ kind: 'channels', channels });
  }

  lastReport(): CycleReport | null {
    return this.reports.length ? this.reports[this.reports.length - 1] : null;
  }

  private receive(message: FromWorker): void {
    if (message.kind === 'batch') {
      if (message.epoch !== this.epoch || message.width !== this.trace.width) {
        return;
      }
      this.trace.append(message.samples);
      for (const report of message.cycles) {
        this.trace.addCycle(report.start, report.start + report.steps * kStep);
        this.reports.push(report);
        if (this.reports.length > 500) {
          this.reports.shift();
        }
      }
      const wasPending = this.state.pending;
      Object.assign(this.state, {
        time: message.time,
        cyclesRun: message.cyclesRun,
        running: message.running,
        pending: message.pending,
        rate: message.rate,
        settle: message.settle,
        error: message.error,
      });
      if (wasPending && !message.pending && this.waiting.size) {
        this.waiting.clear();
        const starts = this.trace.cycleStarts;
        this.appliedAt = starts.length ? starts[starts.length - 1] : message.time;
      }
      this.onBatch?.();
      return;
    }
    const list = this.replies.get(message.kind);
    const resolve = list?.shift();
    resolve?.(message);
  }

  close(): void {
    this.worker.terminate();
  }
}
