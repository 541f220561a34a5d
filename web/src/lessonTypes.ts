// A lesson as the core's reader gives it to the page, and the messages about lessons
// between the page and a worker.

export interface LessonTraceInfo {
  x: number; // x and y index of the curve it was kept from
  y: number;
  color: number;
  points: number[]; // x y pairs in model units
}

export interface LessonWindowInfo {
  preset: string; // a preset's name, or empty
  xType: number;
  yType: number;
  curves: Array<[x: number, y: number]>;
  place: number[] | null;
  axes: { xMin: number; xMax: number; yMin: number; yMax: number } | null; // model units
  reference: { name: string; scenario: string; traces: LessonTraceInfo[] } | null;
}

export interface LessonQuantityInfo {
  name: string; // EF.LV, ForwardCO, ...
  words: string; // "Ejection fraction"
  unit: string;
}

export interface LessonStepInfo {
  text: string;
  questions: string[];
  predict: LessonQuantityInfo[];
  changes: string[]; // NAME=NUMBER
}

export interface LessonInfo {
  title: string;
  text: string;
  scenario: string;
  patientFile: string;
  settings: string[];
  windows: LessonWindowInfo[];
  steps: LessonStepInfo[];
}

// A lesson built into the page.
export interface ShippedLesson {
  file: string;
  title: string;
  text: string;
  source: string;
}

export type Direction = 'up' | 'down' | 'unchanged';

export type LessonToWorker =
  | { kind: 'lesson-parse'; text: string }
  | { kind: 'lesson-quantities'; names: string[] }
  // The step's changes into the edited set, handed to the model and settled.
  | { kind: 'lesson-step'; changes: string[]; tolerance: number; limit: number }
  | { kind: 'directions'; items: Array<{ name: string; before: number; after: number }> }
  | { kind: 'lesson-references'; text: string; windows: Array<{ index: number; seconds: number }> };

export type LessonFromWorker =
  | { kind: 'lesson'; lesson: LessonInfo | null; error: string }
  | { kind: 'lesson-stepped'; error: string; settle: number }
  | { kind: 'directions'; words: Direction[] }
  | { kind: 'references'; traces: Record<number, LessonTraceInfo[]>; errors: string[] };
