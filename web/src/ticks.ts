// Round axis ticks: steps of 1, 2 or 5 times a power of ten, about `count` of them.

export interface Ticks {
  min: number;
  max: number;
  step: number;
  values: number[];
  decimals: number;
}

export function roundStep(span: number, count: number): number {
  const raw = span / Math.max(1, count);
  const power = Math.pow(10, Math.floor(Math.log10(raw)));
  const m = raw / power;
  return (m < 1.5 ? 1 : m < 3 ? 2 : m < 7 ? 5 : 10) * power;
}

// Ticks over [lo, hi]; with `widen` the range grows to whole steps.
export function makeTicks(lo: number, hi: number, count: number, widen: boolean): Ticks {
  if (!(hi > lo)) {
    const half = Math.abs(lo) > 0 ? Math.abs(lo) * 0.1 : 1;
    lo -= half;
    hi += half;
  }
  const step = roundStep(hi - lo, count);
  const min = widen ? Math.floor(lo / step + 1e-9) * step : lo;
  const max = widen ? Math.ceil(hi / step - 1e-9) * step : hi;
  const values: number[] = [];
  for (let v = Math.ceil(min / step - 1e-9) * step; v <= max + step * 1e-9; v += step) {
    values.push(Math.abs(v) < step * 1e-9 ? 0 : v);
  }
  const decimals = Math.max(0, -Math.floor(Math.log10(step) + 1e-9));
  return { min, max, step, values, decimals };
}
