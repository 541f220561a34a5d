// What a plot draws with: the page's canvas, or an SVG document for export. Coordinates
// are CSS pixels; the canvas painter scales them to the device's pixels.

export interface TextStyle {
  align?: 'left' | 'center' | 'right';
  baseline?: 'top' | 'middle' | 'bottom';
  color: string;
  size?: number;
  bold?: boolean;
}

export interface Painter {
  fill(x: number, y: number, w: number, h: number, color: string): void;
  // A polyline through points [x0, y0, x1, y1, ...].
  polyline(points: ArrayLike<number>, count: number, color: string, width: number, dash?: number[]): void;
  text(s: string, x: number, y: number, style: TextStyle): void;
  // The width of a text in CSS pixels, for laying out what is drawn beside it.
  measure(s: string, style: TextStyle): number;
  clip(x: number, y: number, w: number, h: number): void;
  unclip(): void;
}

const kFont = 'system-ui, "DejaVu Sans", sans-serif';

function fontOf(style: TextStyle): string {
  return `${style.bold ? '600 ' : ''}${style.size ?? 12}px ${kFont}`;
}

// The page's own text metrics for the SVG too, so that an export is laid out as the
// screen is.
let measuring: CanvasRenderingContext2D | null = null;
function measureText(s: string, style: TextStyle): number {
  measuring ??= typeof document !== 'undefined' ? document.createElement('canvas').getContext('2d') : null;
  if (!measuring) {
    return s.length * (style.size ?? 12) * 0.6;
  }
  measuring.font = fontOf(style);
  return measuring.measureText(s).width;
}

export class CanvasPainter implements Painter {
  constructor(private readonly ctx: CanvasRenderingContext2D) {}

  fill(x: number, y: number, w: number, h: number, color: string): void {
    this.ctx.fillStyle = color;
    this.ctx.fillRect(x, y, w, h);
  }

  polyline(points: ArrayLike<number>, count: number, color: string, width: number, dash: number[] = []): void {
    if (count < 2) {
      return;
    }
    const c = this.ctx;
    c.beginPath();
    c.moveTo(points[0], points[1]);
    for (let i = 1; i < count; ++i) {
      c.lineTo(points[2 * i], points[2 * i + 1]);
    }
    c.strokeStyle = color;
    c.lineWidth = width;
    // Bevelled joins look as round ones at these widths and cost a third less of the
    // page's drawing where the canvas is drawn without a graphics processor.
    c.lineJoin = 'bevel';
    c.setLineDash(dash);
    c.stroke();
    c.setLineDash([]);
  }

  text(s: string, x: number, y: number, style: TextStyle): void {
    const c = this.ctx;
    c.font = fontOf(style);
    c.fillStyle = style.color;
    c.textAlign = style.align ?? 'left';
    c.textBaseline = style.baseline ?? 'middle';
    c.fillText(s, x, y);
  }

  measure(s: string, style: TextStyle): number {
    return measureText(s, style);
  }

  clip(x: number, y: number, w: number, h: number): void {
    this.ctx.save();
    this.ctx.beginPath();
    this.ctx.rect(x, y, w, h);
    this.ctx.clip();
  }

  unclip(): void {
    this.ctx.restore();
  }
}

function escape(s: string): string {
  return s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

function n(x: number): string {
  return (Math.round(x * 100) / 100).toString();
}

export class SvgPainter implements Painter {
  private readonly parts: string[] = [];
  private clipCount = 0;
  private open = 0;

  constructor(private readonly width: number, private readonly height: number) {}

  fill(x: number, y: number, w: number, h: number, color: string): void {
    this.parts.push(`<rect x="${n(x)}" y="${n(y)}" width="${n(w)}" height="${n(h)}" fill="${color}"/>`);
  }

  polyline(points: ArrayLike<number>, count: number, color: string, width: number, dash: number[] = []): void {
    if (count < 2) {
      return;
    }
    const xy: string[] = [];
    for (let i = 0; i < count; ++i) {
      xy.push(`${n(points[2 * i])},${n(points[2 * i + 1])}`);
    }
    const dashes = dash.length ? ` stroke-dasharray="${dash.join(' ')}"` : '';
    this.parts.push(
      `<polyline points="${xy.join(' ')}" fill="none" stroke="${color}" stroke-width="${width}" stroke-linejoin="round"${dashes}/>`,
    );
  }

  text(s: string, x: number, y: number, style: TextStyle): void {
    const anchor = { left: 'start', center: 'middle', right: 'end' }[style.align ?? 'left'];
    const baseline = { top: 'hanging', middle: 'central', bottom: 'text-after-edge' }[style.baseline ?? 'middle'];
    this.parts.push(
      `<text x="${n(x)}" y="${n(y)}" fill="${style.color}" font-size="${style.size ?? 12}" font-family='${kFont}'` +
        `${style.bold ? ' font-weight="600"' : ''} text-anchor="${anchor}" dominant-baseline="${baseline}">${escape(s)}</text>`,
    );
  }

  measure(s: string, style: TextStyle): number {
    return measureText(s, style);
  }

  clip(x: number, y: number, w: number, h: number): void {
    const id = `clip${++this.clipCount}`;
    this.parts.push(
      `<clipPath id="${id}"><rect x="${n(x)}" y="${n(y)}" width="${n(w)}" height="${n(h)}"/></clipPath><g clip-path="url(#${id})">`,
    );
    ++this.open;
  }

  unclip(): void {
    if (this.open > 0) {
      this.parts.push('</g>');
      --this.open;
    }
  }

  document(): string {
    return (
      `<?xml version="1.0" encoding="UTF-8"?>\n<svg xmlns="http://www.w3.org/2000/svg" width="${this.width}" height="${this.height}" ` +
      `viewBox="0 0 ${this.width} ${this.height}">\n${this.parts.join('\n')}\n</svg>\n`
    );
  }
}
