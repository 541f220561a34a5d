// Builds the page into a folder of static files: node build.mjs CORE_DIR OUT_DIR
// (CORE_DIR holds quorvan_core.js and .wasm as Emscripten built them).
import { build } from 'esbuild';
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const [coreDir, outDir] = process.argv.slice(2).map((p) => resolve(p));
if (!coreDir || !outDir) {
  console.error('usage: node build.mjs CORE_DIR OUT_DIR');
  process.exit(2);
}
mkdirSync(outDir, { recursive: true });

const common = { bundle: true, minify: true, target: 'es2022', format: 'iife', logLevel: 'warning', legalComments: 'none' };
await build({ ...common, entryPoints: [join(here, 'src/main.ts')], outfile: join(outDir, 'app.js') });
await build({ ...common, entryPoints: [join(here, 'src/worker.ts')], outfile: join(outDir, 'worker.js') });
for (const name of readdirSync(join(here, 'static'))) {
  copyFileSync(join(here, 'static', name), join(outDir, name));
}
for (const name of ['quorvan_core.js', 'quorvan_core.wasm']) {
  copyFileSync(join(coreDir, name), join(outDir, name));
}

// The service worker keeps every file for offline use; its cache is named after their
// contents, so a new build replaces the old cache.
const files = readdirSync(outDir).filter((name) => name !== 'sw.js').sort();
const hash = createHash('sha256');
for (const name of files) {
  hash.update(name).update(readFileSync(join(outDir, name)));
}
const cache = `quorvan-${hash.digest('hex').slice(0, 16)}`;
const template = readFileSync(join(here, 'src/sw.template.js'), 'utf8');
writeFileSync(
  join(outDir, 'sw.js'),
  template.replace('__CACHE__', cache).replace('__FILES__', JSON.stringify(['./', ...files.map((f) => `./${f}`)])),
);
console.log(`build: the page in ${outDir} (${files.length + 1} files, cache ${cache})`);
