// The samples the worker posted, kept for the last minute of simulated time: a ring of
// rows (time, then the channels' values in model units), and where each cycle began.

export class Trace {
  private readonly data: Float64Array;
  private start = 0; // first row
  private count = 0;
  readonly cycleStarts: number[] = [];

  constructor(readonly width: number, readonly capacity: number) {
    this.data = new Float64Array(width * capacity);
  }

  clear(): void {
    this.start = 0;
    this.count = 0;
    this.cycleStarts.length = 0;
  }

  append(rows: Float64Array): void {
    const n = rows.length / this.width;
    for (let r = 0; r < n; ++r) {
      const at = ((this.start + this.count) % this.capacity) * this.width;
      this.data.set(rows.subarray(r * this.width, (r + 1) * this.width), at);
      if (this.count < this.capacity) {
        ++this.count;
      } else {
        this.start = (this.start + 1) % this.capacity;
      }
    }
  }

  // A completed cycle from its start to its end, in simulated s.
  addCycle(start: number, end: number): void {
    const s = this.cycleStarts;
    if (s.length === 0 || Math.abs(s[s.length - 1] - start) > 1e-9) {
      s.push(start);
    }
    s.push(end);
    while (s.length > 200) {
      s.shift();
    }
  }

  get length(): number {
    return this.count;
  }

  time(row: number): number {
    return this.data[((this.start + row) % this.capacity) * this.width];
  }

  value(row: number, channel: number): number {
    return this.data[((this.start + row) % this.capacity) * this.width + 1 + channel];
  }

  lastTime(): number {
    return this.count ? this.time(this.count - 1) : 0;
  }

  // The first row at or after time t.
  rowAt(t: number): number {
    let lo = 0;
    let hi = this.count;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (this.time(mid) < t) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return lo;
  }

  // The last whole cycle: [begin, end) of its start times, or null.
  lastWholeCycle(): [number, number] | null {
    const s = this.cycleStarts;
    if (s.length < 2) {
      return null;
    }
    return [s[s.length - 2], s[s.length - 1]];
  }
}
