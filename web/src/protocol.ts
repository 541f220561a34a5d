// The messages between the page and a patient's worker. The page never steps the model:
// it asks, the worker runs the patient and posts what happened.

import type { LessonFromWorker, LessonToWorker, ShippedLesson } from './lessonTypes';

export interface ParameterInfo {
  name: string;
  label: string;
  meaning: string;
  unit: string;
  default: number;
  lowest: number | null; // the range its law is made for: outside it the run warns
  highest: number | null;
  limit: { lowest: number | null; above: boolean; highest: number | null; text: string }; // refused outside
  type: 'real' | 'integer' | 'switch';
  group: string;
  node: string;
  link: string;
  order: number; // of its node in the info bar's tree
}

export interface ScenarioInfo {
  name: string;
  title: string;
  text: string;
  settings: string[];
  settleTolerance: number;
  settleLimit: number;
  targets: string[];
}

export interface QuantityInfo {
  type: number;
  label: string;
  factor: number;
  defaultMin: number;
  defaultMax: number;
}

export interface Library {
  parameters: ParameterInfo[];
  scenarios: ScenarioInfo[];
  lessons: ShippedLesson[];
  quantities: QuantityInfo[];
  compartments: string[];
  connections: string[];
  version: string;
}

// One completed heart cycle, as the batch runner's JSONL report has it.
export interface CycleReport {
  cycle: number;
  start: number;
  steps: number;
  P: { min: number[] | null; max: number[] | null };
  V: { min: number[] | null; max: number[] | null };
  indices: Record<string, number | null | number[] | null>;
  measured: {
    Fmean: number[] | null;
    Pmean: number[] | null;
    backward: number[] | null;
    forwardCO: number | null;
  };
  warnings: string[];
  lesson?: Record<string, number | null>; // the values of the lesson's quantities
}

export type Channel = [type: number, index: number];

// How a settling stands: the core's accelerated settling, cycle by cycle in the worker.
export interface SettleStatus {
  state: number; // 0 none, 1 settling, 2 settled, 3 not within the limit, 4 cancelled, 5 not finite
  after: number; // the cycles it ran (the settled cycle's count once settled)
  limit: number;
  method: string; // "anderson" while it extrapolates; the detector's watch after it
  maps: number;
  residual: number | null;
  from: number; // the cycles run before its first
  number: number; // of the settlings the worker started
}

export type ToWorker =
  | { kind: 'library' }
  | { kind: 'open'; epoch: number; scenario?: string; settings?: string[]; bytes?: ArrayBuffer }
  | { kind: 'run'; on: boolean }
  | { kind: 'beat' }
  | { kind: 'speed'; factor: number } // times real time; 0: as fast as it goes
  | { kind: 'channels'; channels: Channel[] }
  | { kind: 'edit'; name: string; value: number }
  | { kind: 'apply'; restore: boolean }
  | { kind: 'values'; names: string[] }
  | { kind: 'save' }
  | { kind: 'csv' }
  | { kind: 'settle'; tolerance: number; limit: number } // as fast as it goes until the cycle repeats
  | { kind: 'settle-cancel' } // ends it at the end of the cycle in hand
  | LessonToWorker;

export type FromWorker =
  | { kind: 'library'; library: Library }
  | { kind: 'opened'; ok: boolean; error: string; warning: string }
  | {
      kind: 'batch';
      epoch: number; // of the open that made the patient these come from
      samples: Float64Array; // rows of time and the channels' values
      width: number; // values per row
      cycles: CycleReport[];
      time: number; // simulated s
      cyclesRun: number;
      pending: boolean; // an apply waits for the next cycle start
      running: boolean;
      rate: number; // simulated s per wall-clock s over the last second
      settle: SettleStatus;
      error: string;
    }
  | { kind: 'edited'; name: string; error: string; edited: number; active: number }
  | { kind: 'values'; values: Record<string, [edited: number, active: number]> }
  | { kind: 'saved'; bytes: ArrayBuffer }
  | { kind: 'csv'; text: string; cycle: number }
  | LessonFromWorker;
