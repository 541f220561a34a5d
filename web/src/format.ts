// Numbers as the page shows and reads them.

// "%.6g", as the desktop's lists show values.
export function general(x: number | null | undefined, digits = 6): string {
  if (x === null || x === undefined || !Number.isFinite(x)) {
    return '-';
  }
  if (x === 0) {
    return '0';
  }
  const exponent = Math.floor(Math.log10(Math.abs(x)));
  if (exponent < -4 || exponent >= digits) {
    const [m, e] = x.toExponential(digits - 1).split('e');
    const mantissa = m.includes('.') ? m.replace(/\.?0+$/, '') : m;
    const sign = e.startsWith('-') ? '-' : '+';
    const power = e.replace(/^[+-]/, '').padStart(2, '0');
    return `${mantissa}e${sign}${power}`;
  }
  const fixed = x.toFixed(Math.max(0, digits - 1 - exponent));
  return fixed.includes('.') ? fixed.replace(/\.?0+$/, '') : fixed;
}

export function fixed(x: number | null | undefined, decimals: number): string {
  return x === null || x === undefined || !Number.isFinite(x) ? '-' : x.toFixed(decimals);
}

// A typed parameter value: the whole text one decimal number (blanks around it allowed),
// as the desktop's fields take it; null otherwise.
export function parseDecimal(text: string): number | null {
  if (!/^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$/.test(text)) {
    return null;
  }
  const value = Number(text.trim());
  return Number.isFinite(value) ? value : null;
}
