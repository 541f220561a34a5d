// What the browser edition's tests share: the built page served on a free port of the
// loopback, Debian's Chromium found on the PATH and started headless by Playwright, and
// the native batch runner to compare with.
import { spawn, execFileSync } from 'node:child_process';
import { accessSync, constants } from 'node:fs';
import { delimiter, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = resolve(fileURLToPath(new URL('../..', import.meta.url)));
export const webDir = process.env.QUORVAN_WEB_DIR ?? join(root, 'build/web');
export const coreDir = process.env.QUORVAN_WEB_CORE_DIR ?? join(root, 'build/web-core');
export const simulator = process.env.QUORVAN_SIM ?? join(root, 'build/release/src/cli/quorvan-sim');

const { chromium } = await import(join(root, 'web/node_modules/playwright-core/index.mjs'));

// A browser the user has: $QUORVAN_CHROMIUM, else chromium on the PATH.
export function findChromium() {
  if (process.env.QUORVAN_CHROMIUM) {
    return process.env.QUORVAN_CHROMIUM;
  }
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {
        // not here
      }
    }
  }
  throw new Error('no chromium on the PATH (scripts/install-deps.sh installs Debian\'s)');
}

// Headless, with nothing that reaches out to the network; Playwright gives every launch a
// fresh profile of its own.
export async function launchBrowser() {
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: [
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

// Serves dir with Python's static server on a free port; resolves to its address.
export function serve(dir = webDir) {
  return new Promise((resolvePromise, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', dir], {
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    const timer = setTimeout(() => reject(new Error('the static server did not start within 10 s')), 10000);
    server.stdout.on('data', (chunk) => {
      const match = /port (\d+)/.exec(String(chunk));
      if (match) {
        clearTimeout(timer);
        resolvePromise({ url: `http://127.0.0.1:${match[1]}/`, close: () => server.kill() });
      }
    });
    server.stderr.resume();
    server.on('exit', (code) => reject(new Error(`the static server ended (${code})`)));
  });
}

// The batch runner's JSONL report of a run.
export function nativeCycles(args) {
  const out = execFileSync(simulator, [...args, '--format', 'jsonl'], { encoding: 'utf8', maxBuffer: 1 << 28 });
  return out.trim().split('\n').map((line) => JSON.parse(line));
}

// The largest relative difference between two reports' numbers, walked side by side.
export function largestDifference(a, b, path = '') {
  if (typeof b === 'number' && typeof a === 'number') {
    const scale = Math.max(Math.abs(a), Math.abs(b));
    return { relative: scale === 0 ? 0 : Math.abs(a - b) / scale, path };
  }
  let worst = { relative: 0, path };
  if (b && typeof b === 'object') {
    for (const key of Object.keys(b)) {
      if (a && key in a) {
        const d = largestDifference(a[key], b[key], `${path}.${key}`);
        if (d.relative > worst.relative) {
          worst = d;
        }
      }
    }
  }
  return worst;
}

// As largestDifference, but each number of an array against the array's largest one: a
// quantity near 0 in one compartment (a volume, a mean flow) is told at the scale of its
// kind, as a settled state is only defined to that scale.
export function largestScaledDifference(a, b, path = '') {
  if (Array.isArray(b) && Array.isArray(a)) {
    const scale = Math.max(...b.map((x) => Math.abs(x ?? 0)));
    let worst = { relative: 0, path };
    b.forEach((x, i) => {
      const relative = scale === 0 ? 0 : Math.abs(a[i] - x) / scale;
      if (relative > worst.relative || Number.isNaN(relative)) {
        worst = { relative, path: `${path}.${i}` };
      }
    });
    return worst;
  }
  if (b && typeof b === 'object' && a && typeof a === 'object') {
    let worst = { relative: 0, path };
    for (const key of Object.keys(b)) {
      if (key in a) {
        const d = largestScaledDifference(a[key], b[key], `${path}.${key}`);
        if (d.relative > worst.relative || Number.isNaN(d.relative)) {
          worst = d;
        }
      }
    }
    return worst;
  }
  return largestDifference(a, b, path);
}

// How long a test waits for the page, at most.
export const kWait = { timeout: 30000 };

// The page's state as its test hook reports it.
export function inspectPage(page) {
  return page.evaluate(() => window.quorvan.inspect());
}

// Waits until check(state) holds for the page's state, at most timeout ms; the error names
// what was awaited and shows shown(state) of the state seen last.
export async function untilPage(page, what, check, timeout, shown) {
  const end = Date.now() + timeout;
  for (;;) {
    const state = await inspectPage(page);
    if (check(state)) {
      return state;
    }
    if (Date.now() > end) {
      throw new Error(`gave up waiting for ${what}: ${JSON.stringify(shown(state))}`);
    }
    await page.waitForTimeout(100);
  }
}
