// What the package's tests share: the package built both ways, the native
// program as the oracle, the codec's own test tables, and ways to cut an
// input into pushes.
import {spawnSync} from 'node:child_process';
import {existsSync, readFileSync} from 'node:fs';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

import {frombase64, makekshift} from '../dist/core.mjs';
import {scalar, simd128} from '../dist/modules.mjs';

export const here = dirname(fileURLToPath(import.meta.url));
export const jsdir = resolve(here, '..');
export const top = resolve(jsdir, '..');

// Both modules, whatever this engine would pick.
export const flavours = {
    scalar: makekshift(frombase64(scalar)),
    simd128: makekshift(frombase64(simd128)),
};

// The native program, built by the README's commands (or named by
// KSHIFT_BINARY): what it writes is what the package must write.
export const binary = resolve(process.env.KSHIFT_BINARY ?? join(top, 'build', 'kshift'));
export const nobinary = existsSync(binary)
    ? false
    : `no native kshift at ${binary}: build it first (cmake -S . -B build && cmake --build build)`;

export function oracle(decode, input) {
    const r = spawnSync(binary, decode ? ['-u'] : [], {input, maxBuffer: 1 << 30});
    if (r.status !== 0) throw new Error(`kshift exited with ${r.status}: ${r.stderr}`);
    return new Uint8Array(r.stdout.buffer, r.stdout.byteOffset, r.stdout.length);
}

export function hex(bytes) {
    return Array.from(bytes, (b) => b.toString(16).toUpperCase().padStart(2, '0')).join(' ');
}

export function unhex(text) {
    const digits = text.replace(/\s+/g, '');
    if (digits.length % 2) throw new Error(`odd hex: ${text}`);
    const out = new Uint8Array(digits.length / 2);
    for (let i = 0; i < out.length; i++) out[i] = parseInt(digits.slice(2 * i, 2 * i + 2), 16);
    return out;
}

export function concat(pieces) {
    const out = new Uint8Array(pieces.reduce((n, p) => n + p.length, 0));
    let at = 0;
    for (const p of pieces) {
        out.set(p, at);
        at += p.length;
    }
    return out;
}

export function latin1(text) {
    return Uint8Array.from(text, (c) => c.charCodeAt(0));
}

// A small seeded generator (mulberry32), so a failure repeats.
export function random(seed) {
    let s = seed >>> 0;
    return () => {
        s = (s + 0x6d2b79f5) >>> 0;
        let t = s;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
}

// Converts input through the streaming API, in pushes of the sizes next()
// gives, collecting push() and end() outputs.
export function pushed(api, decode, input, next) {
    const c = decode ? new api.Decoder() : new api.Encoder();
    const pieces = [];
    for (let at = 0; at < input.length; ) {
        const n = Math.max(1, Math.min(next(), input.length - at));
        pieces.push(c.push(input.subarray(at, at + n)));
        at += n;
    }
    pieces.push(c.end());
    return concat(pieces);
}

// The ways every table input is fed: whole, a byte per push, and pushes of
// random sizes, small and large.
export function feeds(seed) {
    const r = random(seed);
    return [
        ['whole', (api, decode, input) => (decode ? api.decode(input) : api.encode(input))],
        ['1-byte pushes', (api, decode, input) => pushed(api, decode, input, () => 1)],
        [
            'random pushes',
            (api, decode, input) =>
                pushed(api, decode, input, () =>
                    r() < 0.8 ? 1 + Math.floor(r() * 16) : 1 + Math.floor(r() * 200000),
                ),
        ],
    ];
}

// The codec's tables, read from its C++ tests: every
// `const codeccase NAME[] = {...};` with its hex macros expanded. Tables
// named encodecases are encoder tables, all others decoder tables.
export function codectables() {
    const files = ['encoder_test.cpp', 'decoder_test.cpp', 'crlf_test.cpp'];
    const macros = definitions(readFileSync(join(top, 'tests', 'codeccase.h'), 'utf8'));
    const tables = [];
    for (const file of files) {
        const text = readFileSync(join(top, 'tests', file), 'utf8');
        Object.assign(macros, definitions(text));
        const re = /const codeccase (\w+)\[\] = \{([\s\S]*?)\n\};/g;
        for (let m; (m = re.exec(text)) !== null; ) {
            tables.push({
                name: `${file} ${m[1]}`,
                decode: m[1] !== 'encodecases',
                cases: entries(m[2], macros),
            });
        }
    }
    return tables;
}

function definitions(text) {
    const macros = {};
    for (const m of text.matchAll(/^#define (\w+) ((?:"[^"]*"\s*)+)$/gm))
        macros[m[1]] = literals(m[2], {});
    return macros;
}

// A field of an entry: string literals and macro names, side by side.
function literals(field, macros) {
    let out = '';
    for (const m of field.matchAll(/"((?:[^"\\]|\\.)*)"|(\w+)/g)) {
        if (m[1] !== undefined) out += m[1].replace(/\\(.)/g, '$1');
        else if (m[2] in macros) out += macros[m[2]];
        else throw new Error(`unknown name in a codec table: ${m[2]}`);
    }
    return out;
}

function entries(body, macros) {
    const cases = [];
    // Each entry is {what, in, out}; no field holds a brace or a comma
    // outside its string literals.
    const re = /\{((?:"(?:[^"\\]|\\.)*"|[^{}"])*)\}/g;
    for (let m; (m = re.exec(body)) !== null; ) {
        const fields = [];
        let current = '';
        for (const part of m[1].match(/"(?:[^"\\]|\\.)*"|[^",]+|,/g)) {
            if (part === ',') {
                fields.push(current);
                current = '';
            } else {
                current += part;
            }
        }
        fields.push(current);
        if (fields.length !== 3) throw new Error(`not a codec case: {${m[1]}}`);
        const [what, input, output] = fields.map((f) => literals(f, macros));
        cases.push({what, input: unhex(input), output: unhex(output)});
    }
    return cases;
}
