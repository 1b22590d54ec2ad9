// npm run build: the WebAssembly modules built with CMake (cmake/wasm32.cmake
// at the top of the tree), and the package's files made from them in dist/:
// the modules as base64 in JavaScript, so that both entry points load them
// synchronously, in Node and in a browser, with nothing to fetch.
//   KSHIFT_WASM_BUILD  the CMake build directory (default: ../build-wasm)
import {execFileSync} from 'node:child_process';
import {copyFileSync, mkdirSync, readFileSync, writeFileSync} from 'node:fs';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const top = resolve(here, '..');
const build = resolve(process.env.KSHIFT_WASM_BUILD ?? join(top, 'build-wasm'));
const dist = join(here, 'dist');

function run(...args) {
    execFileSync('cmake', args, {stdio: 'inherit'});
}

// Warnings fail the build where KSHIFT_WERROR says so, as in CI, also in a
// build directory configured before without it.
const werror = process.env.KSHIFT_WERROR ? [`-DKSHIFT_WERROR=${process.env.KSHIFT_WERROR}`] : [];
run('-S', top, '-B', build, '--toolchain', join(top, 'cmake', 'wasm32.cmake'), ...werror);
run('--build', build, '--parallel');

const version = readFileSync(join(build, 'version.txt'), 'utf8').trim();
const modules = {};
for (const flavour of ['scalar', 'simd128'])
    modules[flavour] = readFileSync(join(build, `kshift-${flavour}.wasm`)).toString('base64');

const made = '// Made by build.mjs from src/; do not edit.\n';
const core = readFileSync(join(here, 'src', 'core.js'), 'utf8');
const entry = readFileSync(join(here, 'src', 'kshift.js'), 'utf8');
const moduletext = Object.entries(modules)
    .map(([name, text]) => `const ${name} = '${text}';\n`)
    .join('');

mkdirSync(dist, {recursive: true});
writeFileSync(join(dist, 'core.mjs'), made + core);
writeFileSync(join(dist, 'modules.mjs'), made + moduletext + 'export {scalar, simd128};\n');
writeFileSync(join(dist, 'kshift.mjs'), made + entry);

// The CommonJS entry: the same code in one file, the exports gathered.
const exported = entry.match(/^export const \{([^}]*)\} = api;$/m);
if (!core.includes('export ') || !exported) throw new Error('build.mjs: src/ changed its shape');
const cjs = [
    made + "'use strict';\n",
    core.replace(/^export /gm, ''),
    moduletext,
    'const api = makekshift(frombase64(simd128supported() ? simd128 : scalar));\n',
    `const {${exported[1].trim()}} = api;\n`,
    `module.exports = {${exported[1].trim()}};\n`,
];
writeFileSync(join(dist, 'kshift.cjs'), cjs.join('\n'));

// The package's version is the project's.
const manifest = join(here, 'package.json');
const json = JSON.parse(readFileSync(manifest, 'utf8'));
if (json.version !== version) {
    json.version = version;
    writeFileSync(manifest, JSON.stringify(json, null, 2) + '\n');
}
copyFileSync(join(top, 'LICENSE'), join(here, 'LICENSE'));

const sizes = Object.keys(modules)
    .map((f) => `kshift-${f}.wasm ${readFileSync(join(build, `kshift-${f}.wasm`)).length} bytes`)
    .join(', ');
console.log(`kshift ${version}: ${sizes}`);
