// The SIMD128 kernels against the scalar ones, through the whole codec, on
// the inputs the native kernel tests use: every byte value at every
// position of a few vectors on backgrounds that take different paths,
// control bytes at every pair of positions, runs of Korean starting and
// ending everywhere, every length, and long random blocks.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {concat, flavours, hex, latin1, random} from './helpers.mjs';

const {scalar, simd128} = flavours;
const WIDE = 144; // a few vectors
// Ahead of each probe: the designator, so the kernels convert the probe.
const ENCODED = latin1('\xb0\xa1\n');
const DECODED = latin1('\x1b$)C\n');

function fill(pattern, n) {
    return Uint8Array.from({length: n}, (_, i) => pattern[i % pattern.length]);
}

function same(decode, probe) {
    const input = concat([decode ? DECODED : ENCODED, probe]);
    const convert = decode ? 'decode' : 'encode';
    const want = scalar[convert](input);
    const got = simd128[convert](input);
    if (got.length !== want.length || !got.every((b, i) => b === want[i]))
        assert.equal(hex(got), hex(want), `${convert} ${hex(probe)}`);
}

test('the modules run the kernels they are named for', () => {
    assert.equal(scalar.inside.kernel, 'scalar');
    assert.equal(simd128.inside.kernel, 'simd128');
});

const backgrounds = [
    [false, 'ASCII', [0x61]],
    [false, 'Korean', [0xb0, 0xa1]],
    [false, 'short words', [0xc7, 0xd1, 0xb1, 0xdb, 0x20, 0x78, 0xb0]],
    [false, 'range edges', [0xa0, 0xa1, 0xfe, 0xff]],
    [true, 'graphic', [0x41, 0x7e, 0x21]],
    [true, 'space and DEL', [0x20, 0x7f, 0x20]],
    [true, 'shifted words', [0x0e, 0x30, 0x21, 0x0f, 0x20]],
    [true, 'high bytes', [0x80, 0xa1, 0xff, 0x7e]],
];

for (const [decode, what, pattern] of backgrounds) {
    test(`${decode ? 'decode' : 'encode'}: every byte at every position, ${what}`, () => {
        const probe = fill(pattern, WIDE);
        for (let pos = 0; pos < WIDE; pos++) {
            for (let b = 0; b < 256; b++) {
                const saved = probe[pos];
                probe[pos] = b;
                same(decode, probe);
                probe[pos] = saved;
            }
        }
    });
}

test('decode: control bytes at every pair of positions', () => {
    const n = 80;
    for (const a of [0x0e, 0x0f, 0x0a, 0x1b])
        for (const b of [0x0e, 0x0f, 0x0a, 0x1b])
            for (let i = 0; i < n; i++)
                for (let j = i; j < n; j++) {
                    const probe = fill([0x41, 0x21, 0x7e, 0x20], n);
                    probe[i] = a;
                    probe[j] = b;
                    same(true, probe);
                }
});

test('encode: runs of Korean at every placement', () => {
    const n = 80;
    for (let i = 0; i < n; i++)
        for (let j = i; j <= n; j++) {
            const probe = fill([0x61, 0x0a, 0x20], n);
            for (let p = i; p < j; p++) probe[p] = 0xa1 + (p % 94);
            same(false, probe);
        }
});

test('every length, and long random blocks', () => {
    const r = random(2024);
    for (let n = 0; n <= 3 * WIDE; n++) {
        const probe = Uint8Array.from({length: n}, () => Math.floor(r() * 256));
        same(false, probe);
        same(true, probe);
    }
    for (const [korean, control] of [[0, 0], [45, 2], [95, 1], [100, 0], [20, 20], [50, 50]]) {
        for (let round = 0; round < 40; round++) {
            const probe = Uint8Array.from({length: Math.floor(r() * 5000)}, () => {
                const x = r() * 100;
                if (x < korean) return 0xa1 + Math.floor(r() * 94);
                if (x < korean + control) return [0x0e, 0x0f, 0x0a, 0x1b][Math.floor(r() * 4)];
                return r() < 0.5 ? 0x20 + Math.floor(r() * 95) : Math.floor(r() * 256);
            });
            same(false, probe);
            same(true, probe);
        }
    }
});
