// The lesson messages a worker answers: the core reads the lesson, edits a step's changes,
// tells the direction of a change and computes a window's reference from a scenario.

import type { FromWorker } from './protocol';
import type { Direction, LessonToWorker, LessonTraceInfo } from './lessonTypes';

export interface LessonCore {
  ccall(name: string, ret: string | null, types: string[], args: unknown[]): unknown;
  UTF8ToString(pointer: number): string;
  [name: `_qv_${string}`]: (...args: number[]) => number;
}

// Answers the message; returns true when the patient was set settling.
export function handleLesson(m: LessonCore, message: LessonToWorker, post: (reply: FromWorker) => void): boolean {
  const text = (ret: string, name: string, types: string[], args: unknown[]) => m.ccall(name, ret, types, args) as string;
  switch (message.kind) {
    case 'lesson-parse': {
      const json = text('string', 'qv_lesson', ['string'], [message.text]);
      post({ kind: 'lesson', lesson: json ? JSON.parse(json) : null, error: json ? '' : m.UTF8ToString(m._qv_error()) });
      return false;
    }
    case 'lesson-quantities':
      m.ccall('qv_lesson_quantities', null, ['string'], [message.names.join('\n')]);
      return false;
    case 'lesson-step': {
      const error = text('string', 'qv_edit_settings', ['string'], [message.changes.join('\n')]);
      let settle = 0;
      if (!error) {
        m._qv_apply(0);
        m._qv_settle(message.tolerance, message.limit);
        settle = JSON.parse(m.UTF8ToString(m._qv_settle_report())).number;
      }
      post({ kind: 'lesson-stepped', error, settle });
      return !error;
    }
    case 'directions':
      post({
        kind: 'directions',
        words: message.items.map((i) => text('string', 'qv_direction', ['string', 'number', 'number'], [i.name, i.before, i.after]) as Direction),
      });
      return false;
    case 'lesson-references': {
      const traces: Record<number, LessonTraceInfo[]> = {};
      const errors: string[] = [];
      for (const { index, seconds } of message.windows) {
        const json = text('string', 'qv_lesson_reference', ['string', 'number', 'number'], [message.text, index, seconds]);
        if (json) {
          traces[index] = JSON.parse(json);
        } else {
          errors.push(`window ${index + 1}: ${m.UTF8ToString(m._qv_error())}`);
        }
      }
      post({ kind: 'references', traces, errors });
      return false;
    }
  }
}
