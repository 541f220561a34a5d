// One graph of the page: a preset's curves from the trace, drawn as the desktop draws
// them: a time plot sweeps from left to right, a phase plot draws the cycle in hand over
// the last whole one. Axes with round ticks, a legend, and a dashed reference curve.

import { CanvasPainter, Painter, SvgPainter } from './painter';
import type { Preset } from './presets';
import type { QuantityInfo } from './protocol';
import { makeTicks, Ticks } from './ticks';
import { Trace } from './trace';

export interface Axes {
  xMin: number;
  xMax: number;
  yMin: number;
  yMax: number;
}

// A curve kept to compare with: its points in display units.
export interface Reference {
  label: string;
  curves: Array<{ xs: number[]; ys: number[] }>;
}

// What the last frame drew, for the page's tests and for the keyboard's readout.
export interface DrawnFrame {
  plot: { left: number; top: number; right: number; bottom: number };
  legend: { left: number; top: number; right: number; bottom: number; entries: number };
  curves: Array<{ label: string; points: number; xMin: number; xMax: number; yMin: number; yMax: number }>;
}

const kMargin = { left: 62, right: 14, top: 26, bottom: 40 };
// The legend lies above the plot area, right of the y axis's title, so that it covers no
// curve; its rows lower the plot's top when one does not hold every entry.
const kLegend = { row: 16, sample: 22, gap: 5, spacing: 16, firstRow: 11, size: 12 };

interface LegendEntry {
  label: string;
  color: string;
  dash: number[];
}

interface LegendPlace {
  entry: LegendEntry;
  x: number; // where its line sample starts
  y: number; // the middle of its row
}
const kSweepSeconds = 2.4;

export function axisTitle(q: QuantityInfo): string {
  // The flow's catalogue label has no unit; its factor gives l/s.
  return q.label.endsWith('[]') ? q.label.replace('[]', '[l/s]') : q.label;
}

export class Plot {
  axes: Axes = { xMin: 0, xMax: kSweepSeconds, yMin: 0, yMax: 1 };
  reference: Reference | null = null;
  lastFrame: DrawnFrame | null = null;
  private buffer = new Float64Array(4096);

  constructor(
    readonly canvas: HTMLCanvasElement,
    public preset: Preset,
    private readonly quantities: QuantityInfo[],
  ) {}

  get isTime(): boolean {
    return this.preset.xType === 0;
  }

  private factor(type: number): number {
    return this.quantities[type]?.factor ?? 1;
  }

  // The axes a preset starts with: the catalogue's default ranges.
  defaultAxes(): Axes {
    const x = this.quantities[this.preset.xType];
    const y = this.quantities[this.preset.yType];
    return {
      xMin: this.isTime ? 0 : x.defaultMin * x.factor,
      xMax: this.isTime ? kSweepSeconds : x.defaultMax * x.factor,
      yMin: y.defaultMin * y.factor,
      yMax: y.defaultMax * y.factor,
    };
  }

  // Axes around the last whole cycle (a time plot keeps its sweep); false without one.
  fit(trace: Trace): boolean {
    const cycle = trace.lastWholeCycle();
    if (!cycle) {
      return false;
    }
    const first = trace.rowAt(cycle[0]);
    const last = trace.rowAt(cycle[1]);
    if (last - first < 2) {
      return false;
    }
    let xLo = Infinity;
    let xHi = -Infinity;
    let yLo = Infinity;
    let yHi = -Infinity;
    const fx = this.factor(this.preset.xType);
    const fy = this.factor(this.preset.yType);
    for (const curve of this.preset.curves) {
      for (let r = first; r < last; ++r) {
        const y = trace.value(r, curve.y) * fy;
        yLo = Math.min(yLo, y);
        yHi = Math.max(yHi, y);
        if (curve.x >= 0) {
          const x = trace.value(r, curve.x) * fx;
          xLo = Math.min(xLo, x);
          xHi = Math.max(xHi, x);
        }
      }
    }
    // A comparison needs both in view: the reference's curves count too.
    for (const curve of this.reference?.curves ?? []) {
      for (let i = 0; i < curve.ys.length; ++i) {
        yLo = Math.min(yLo, curve.ys[i]);
        yHi = Math.max(yHi, curve.ys[i]);
        if (!this.isTime) {
          xLo = Math.min(xLo, curve.xs[i]);
          xHi = Math.max(xHi, curve.xs[i]);
        }
      }
    }
    if (!Number.isFinite(yLo + yHi)) {
      return false;
    }
    const margin = (hi: number, lo: number) => (hi - lo) * 0.06 || Math.abs(hi) * 0.1 || 1;
    const yt = makeTicks(yLo - margin(yHi, yLo), yHi + margin(yHi, yLo), 10, true);
    this.axes.yMin = yt.min;
    this.axes.yMax = yt.max;
    if (this.isTime) {
      this.axes.xMin = 0;
      this.axes.xMax = kSweepSeconds;
    } else if (Number.isFinite(xLo + xHi)) {
      const xt = makeTicks(xLo - margin(xHi, xLo), xHi + margin(xHi, xLo), 10, true);
      this.axes.xMin = xt.min;
      this.axes.xMax = xt.max;
    }
    return true;
  }

  // Whether the last frame's curves left the axes or fill too little of them.
  needsFit(): boolean {
    const f = this.lastFrame;
    if (!f || !f.curves.length) {
      return false;
    }
    const { left, top, right, bottom } = f.plot;
    const xs = f.curves.map((c) => [c.xMin, c.xMax]).flat();
    const ys = f.curves.map((c) => [c.yMin, c.yMax]).flat();
    const outside = Math.min(...xs) < left - 1 || Math.max(...xs) > right + 1 || Math.min(...ys) < top - 1 || Math.max(...ys) > bottom + 1;
    const small = Math.max(...ys) - Math.min(...ys) < 0.3 * (bottom - top) && (this.isTime || Math.max(...xs) - Math.min(...xs) < 0.3 * (right - left));
    return outside || small;
  }

  // Where the reference is drawn: a loop as it is; on a time axis its beats start where the
  // live ones do, in the sweep in hand from its last beat start and in the rest of the
  // sweep before from that one's, repeated every span of the reference (its whole beats).
  private referenceParts(trace: Trace): Array<{ from: number; to: number; shifts: number[] }> {
    const r = this.reference;
    if (!r) {
      return [];
    }
    const starts = trace.cycleStarts;
    const span = Math.max(0, ...r.curves.map((c) => (c.xs.length ? c.xs[c.xs.length - 1] : 0)));
    if (!this.isTime || !starts.length || !(span > 0)) {
      return [{ from: 0, to: 0, shifts: [0] }];
    }
    const a = this.axes;
    const w = a.xMax - a.xMin;
    const now = trace.lastTime();
    const sweepStart = Math.floor(now / w) * w;
    const lastStartBefore = (t: number) => {
      for (let i = starts.length - 1; i >= 0; --i) {
        if (starts[i] <= t) {
          return starts[i];
        }
      }
      return starts[0];
    };
    const part = (from: number, to: number, base: number) => {
      const shifts: number[] = [];
      for (let k = Math.floor((from - base) / span) - 1; base + k * span < to; ++k) {
        shifts.push(base + k * span);
      }
      return { from, to, shifts };
    };
    const inHand = a.xMin + (now - sweepStart);
    return [
      part(a.xMin, inHand, lastStartBefore(now) - sweepStart + a.xMin),
      part(inHand + w * 0.02, a.xMax, lastStartBefore(sweepStart) - sweepStart + w + a.xMin),
    ];
  }

  // The last whole cycle's curves as a reference.
  captureReference(trace: Trace, label: string): boolean {
    const cycle = trace.lastWholeCycle();
    if (!cycle) {
      return false;
    }
    const first = trace.rowAt(cycle[0]);
    const last = trace.rowAt(cycle[1]);
    const fx = this.factor(this.preset.xType);
    const fy = this.factor(this.preset.yType);
    this.reference = {
      label,
      curves: this.preset.curves.map((curve) => {
        const xs: number[] = [];
        const ys: number[] = [];
        for (let r = first; r < last; ++r) {
          xs.push(curve.x >= 0 ? trace.value(r, curve.x) * fx : trace.time(r) - cycle[0]);
          ys.push(trace.value(r, curve.y) * fy);
        }
        return { xs, ys };
      }),
    };
    return true;
  }

  // Draws on the canvas at its CSS size and the screen's pixel ratio.
  draw(trace: Trace, dark: boolean): void {
    const ratio = window.devicePixelRatio || 1;
    const width = this.canvas.clientWidth;
    const height = this.canvas.clientHeight;
    if (width === 0 || height === 0) {
      return;
    }
    const pw = Math.round(width * ratio);
    const ph = Math.round(height * ratio);
    if (this.canvas.width !== pw || this.canvas.height !== ph) {
      this.canvas.width = pw;
      this.canvas.height = ph;
    }
    const ctx = this.canvas.getContext('2d')!;
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    this.lastFrame = this.paint(new CanvasPainter(ctx), width, height, trace, dark);
  }

  svg(trace: Trace, width: number, height: number): string {
    const painter = new SvgPainter(width, height);
    this.paint(painter, width, height, trace, false);
    return painter.document();
  }

  private paint(p: Painter, width: number, height: number, trace: Trace, dark: boolean): DrawnFrame {
    const ink = dark ? '#e8e8e8' : '#222222';
    const grid = dark ? '#3a3a3a' : '#e4e4e4';
    const referenceInk = dark ? '#9a9a9a' : '#7a7a7a';
    p.fill(0, 0, width, height, dark ? '#111111' : '#ffffff');
    const left = kMargin.left;
    const right = width - kMargin.right;
    const yTitle = axisTitle(this.quantities[this.preset.yType]);
    const legend = this.legendLayout(p, 6 + p.measure(yTitle, { color: ink, size: 12 }), right, referenceInk);
    const top = kMargin.top + (legend.rows - 1) * kLegend.row;
    const bottom = height - kMargin.bottom;
    const a = this.axes;
    const X = (x: number) => left + ((x - a.xMin) / (a.xMax - a.xMin)) * (right - left);
    const Y = (y: number) => bottom - ((y - a.yMin) / (a.yMax - a.yMin)) * (bottom - top);

    const xt = makeTicks(a.xMin, a.xMax, Math.max(2, Math.floor((right - left) / 80)), false);
    const yt = makeTicks(a.yMin, a.yMax, Math.max(2, Math.floor((bottom - top) / 45)), false);
    this.gridLines(p, xt, yt, X, Y, left, top, right, bottom, grid, ink);

    const frame: DrawnFrame = { plot: { left, top, right, bottom }, legend: legend.box, curves: [] };
    p.clip(left, top, right - left, bottom - top);
    for (const part of this.referenceParts(trace)) {
      if (part.to > part.from) {
        p.clip(X(part.from), top, X(part.to) - X(part.from), bottom - top);
      }
      for (const shift of part.shifts) {
        for (const curve of this.reference!.curves) {
          this.ensure(curve.xs.length);
          for (let i = 0; i < curve.xs.length; ++i) {
            this.buffer[2 * i] = X(curve.xs[i] + shift);
            this.buffer[2 * i + 1] = Y(curve.ys[i]);
          }
          p.polyline(this.buffer, curve.xs.length, referenceInk, 1.5, [6, 4]);
        }
      }
      if (part.to > part.from) {
        p.unclip();
      }
    }
    for (const curve of this.preset.curves) {
      frame.curves.push(this.isTime ? this.sweep(p, trace, curve.y, curve.color, X, Y) : this.loop(p, trace, curve.x, curve.y, curve.color, X, Y));
      frame.curves[frame.curves.length - 1].label = curve.label;
    }
    p.unclip();

    // Axis frame and titles.
    p.polyline([left, top, left, bottom, right, bottom], 3, ink, 1);
    const xTitle = this.isTime ? 't[s]' : axisTitle(this.quantities[this.preset.xType]);
    p.text(xTitle, (left + right) / 2, height - 6, { color: ink, align: 'center', baseline: 'bottom', size: 12 });
    p.text(yTitle, 6, 4, { color: ink, baseline: 'top', size: 12 });
    for (const { entry, x, y } of legend.places) {
      p.polyline([x, y, x + kLegend.sample, y], 2, entry.color, 2.5, entry.dash);
      p.text(entry.label, x + kLegend.sample + kLegend.gap, y, { color: ink, size: kLegend.size });
    }
    return frame;
  }

  private gridLines(
    p: Painter,
    xt: Ticks,
    yt: Ticks,
    X: (x: number) => number,
    Y: (y: number) => number,
    left: number,
    top: number,
    right: number,
    bottom: number,
    grid: string,
    ink: string,
  ): void {
    for (const v of xt.values) {
      const x = Math.round(X(v)) + 0.5;
      p.polyline([x, top, x, bottom], 2, grid, 1);
      p.polyline([x, bottom, x, bottom + 5], 2, ink, 1);
      p.text(v.toFixed(xt.decimals), x, bottom + 8, { color: ink, align: 'center', baseline: 'top', size: 11 });
    }
    for (const v of yt.values) {
      const y = Math.round(Y(v)) + 0.5;
      p.polyline([left, y, right, y], 2, grid, 1);
      p.polyline([left - 5, y, left, y], 2, ink, 1);
      p.text(v.toFixed(yt.decimals), left - 8, y, { color: ink, align: 'right', baseline: 'middle', size: 11 });
    }
  }

  // The entries in rows from the right edge leftwards to the end of the y axis's title,
  // as many rows as they need.
  private legendLayout(p: Painter, titleEnd: number, right: number, referenceInk: string) {
    const entries: LegendEntry[] = this.preset.curves.map((c) => ({ label: c.label, color: c.color, dash: [] }));
    if (this.reference) {
      entries.push({ label: this.reference.label, color: referenceInk, dash: [6, 4] });
    }
    const widths = entries.map((e) => kLegend.sample + kLegend.gap + p.measure(e.label, { color: '', size: kLegend.size }));
    const room = Math.max(...widths, right - titleEnd - kLegend.spacing);
    const rows: number[][] = [[]];
    let used = 0;
    entries.forEach((_, i) => {
      const need = (used > 0 ? kLegend.spacing : 0) + widths[i];
      if (used > 0 && used + need > room) {
        rows.push([]);
        used = 0;
      }
      used += used > 0 ? kLegend.spacing + widths[i] : widths[i];
      rows[rows.length - 1].push(i);
    });
    const places: LegendPlace[] = [];
    let leftmost = right;
    rows.forEach((row, r) => {
      let x = right - row.reduce((sum, i) => sum + widths[i], 0) - kLegend.spacing * (row.length - 1);
      leftmost = Math.min(leftmost, x);
      for (const i of row) {
        places.push({ entry: entries[i], x, y: kLegend.firstRow + r * kLegend.row });
        x += widths[i] + kLegend.spacing;
      }
    });
    const box = {
      left: leftmost,
      top: kLegend.firstRow - kLegend.row / 2,
      right,
      bottom: kLegend.firstRow + (rows.length - 0.5) * kLegend.row,
      entries: entries.length,
    };
    return { places, rows: rows.length, box };
  }

  private ensure(points: number): void {
    if (this.buffer.length < 2 * points) {
      this.buffer = new Float64Array(2 * points * 2);
    }
  }

  // A time plot: the sweep in hand from the left, the one before it to its right.
  private sweep(p: Painter, trace: Trace, channel: number, color: string, X: (x: number) => number, Y: (y: number) => number) {
    const drawn = { label: '', points: 0, xMin: Infinity, xMax: -Infinity, yMin: Infinity, yMax: -Infinity };
    const now = trace.lastTime();
    const w = this.axes.xMax - this.axes.xMin;
    const sweepStart = Math.floor(now / w) * w;
    const gap = w * 0.02;
    const fy = this.factor(this.preset.yType);
    const segments: Array<[number, number, number]> = [
      [sweepStart - w + (now - sweepStart) + gap, sweepStart, sweepStart - w],
      [sweepStart, now + 1e-9, sweepStart],
    ];
    for (const [from, to, origin] of segments) {
      if (to <= from) {
        continue;
      }
      const first = trace.rowAt(from);
      const last = trace.rowAt(to);
      this.ensure(4 * (last - first) + 4);
      // Per pixel column the first, lowest, highest and last point: the shape at any speed.
      let n = 0;
      let column = NaN;
      let lo = 0;
      let hi = 0;
      let end = 0;
      const flush = () => {
        if (!Number.isNaN(column)) {
          this.buffer[2 * n] = column;
          this.buffer[2 * n + 1] = lo;
          ++n;
          if (hi !== lo) {
            this.buffer[2 * n] = column;
            this.buffer[2 * n + 1] = hi;
            ++n;
          }
          this.buffer[2 * n] = column;
          this.buffer[2 * n + 1] = end;
          ++n;
        }
      };
      for (let r = first; r < last; ++r) {
        const x = X(trace.time(r) - origin + this.axes.xMin);
        const y = Y(trace.value(r, channel) * fy);
        const c = Math.round(x * 2) / 2;
        if (c !== column) {
          flush();
          column = c;
          lo = hi = end = y;
        } else {
          lo = Math.min(lo, y);
          hi = Math.max(hi, y);
          end = y;
        }
        drawn.xMin = Math.min(drawn.xMin, x);
        drawn.xMax = Math.max(drawn.xMax, x);
        drawn.yMin = Math.min(drawn.yMin, y);
        drawn.yMax = Math.max(drawn.yMax, y);
      }
      flush();
      drawn.points += n;
      p.polyline(this.buffer, n, color, 2);
    }
    return drawn;
  }

  // A phase plot: the last whole cycle and the cycle in hand, with a marker at the newest
  // point.
  private loop(p: Painter, trace: Trace, cx: number, cy: number, color: string, X: (x: number) => number, Y: (y: number) => number) {
    const drawn = { label: '', points: 0, xMin: Infinity, xMax: -Infinity, yMin: Infinity, yMax: -Infinity };
    const starts = trace.cycleStarts;
    const from = starts.length >= 2 ? starts[starts.length - 2] : trace.length ? trace.time(0) : 0;
    const first = trace.rowAt(from);
    const last = trace.length;
    if (last - first < 2) {
      return drawn;
    }
    const fx = this.factor(this.preset.xType);
    const fy = this.factor(this.preset.yType);
    this.ensure(last - first);
    let n = 0;
    let px = NaN;
    let py = NaN;
    for (let r = first; r < last; ++r) {
      const x = X(trace.value(r, cx) * fx);
      const y = Y(trace.value(r, cy) * fy);
      // Points closer than a third of a pixel add nothing.
      if (Math.abs(x - px) + Math.abs(y - py) < 0.33 && r !== last - 1) {
        continue;
      }
      px = x;
      py = y;
      this.buffer[2 * n] = x;
      this.buffer[2 * n + 1] = y;
      ++n;
      drawn.xMin = Math.min(drawn.xMin, x);
      drawn.xMax = Math.max(drawn.xMax, x);
      drawn.yMin = Math.min(drawn.yMin, y);
      drawn.yMax = Math.max(drawn.yMax, y);
    }
    drawn.points = n;
    p.polyline(this.buffer, n, color, 2);
    p.fill(px - 3, py - 3, 6, 6, color);
    return drawn;
  }
}
