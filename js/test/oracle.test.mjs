// Texts large and small, both directions, on both modules and however they
// are pushed, against the native program: real Korean text, dense Korean,
// bytes of every value, CR LF mail text, lines around the encoder's hold
// of 1 MiB, and designator lines wherever they may stand.
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {test} from 'node:test';

import {
    concat,
    feeds,
    flavours,
    hex,
    latin1,
    nobinary,
    oracle,
    pushed,
    random,
    top,
} from './helpers.mjs';

const HOLDSIZE = 1024 * 1024;

function file(...path) {
    return new Uint8Array(readFileSync(join(top, ...path)));
}

function densekorean(n, seed) {
    const r = random(seed);
    const out = new Uint8Array(n);
    for (let i = 0; i < n; i += 2) {
        const x = r();
        if (x < 0.02) out[i] = 0x0a;
        else if (x < 0.12) out[i] = 0x20;
        else out[i] = 0xb0 + Math.floor(r() * 0x19);
        if (i + 1 < n) out[i + 1] = out[i] < 0xa1 ? 0x20 : 0xa1 + Math.floor(r() * 94);
    }
    return out;
}

// Every byte value, the codec's own bytes often.
function noise(n, seed) {
    const r = random(seed);
    const special = [0x0a, 0x0d, 0x0e, 0x0f, 0x1b, 0x24, 0x29, 0x43, 0xa1, 0xfe, 0xff, 0];
    return Uint8Array.from({length: n}, () =>
        r() < 0.3 ? special[Math.floor(r() * special.length)] : Math.floor(r() * 256),
    );
}

// ISO-2022-KR as encoders write it and as it gets mangled: designators at
// line starts, inside lines and cut short, CR LF, SO and SI left open.
function mixediso(n, seed) {
    const r = random(seed);
    const parts = ['\x1b$)C\n', '\x1b$)C\r\n', '\x1b$)C', '\x1b$)', '\x0e', '\x0f', '\n', '\r\n'];
    parts.push('\x0e0!1"\x0f', 'abc ', '\x0e\x21\x7e \t\x7f\x0f', '\r');
    let text = '';
    while (text.length < n) text += parts[Math.floor(r() * parts.length)];
    return latin1(text);
}

function crlf(bytes) {
    const out = [];
    for (const b of bytes) {
        if (b === 0x0a) out.push(0x0d);
        out.push(b);
    }
    return Uint8Array.from(out);
}

const prose = file('bench', 'samples', 'prose.euc.txt');

// Output that grows slowly at first and fast at the end: what the first
// blocks foretold of the output's size falls short.
function speedingup() {
    const start = concat(Array(20).fill(prose));
    const end = new Uint8Array(300000);
    for (let i = 0; i < end.length; i += 2) end.set([0x61, 0xb0], i);
    return concat([start, end]);
}
const texts = [
    ['a reader about Hangul', file('tests', 'data', 'hangul.euckr')],
    ['every KS C 5601 character', file('tests', 'data', 'ksc5601.euckr')],
    ['prose', prose],
    ['a web page', file('bench', 'samples', 'page.euc.html')],
    ['prose with CR LF', crlf(prose)],
    ['dense Korean', densekorean(300000, 1)],
    ['bytes of every value', noise(200000, 2)],
    ['ASCII only', latin1('plain text\n'.repeat(5000))],
    ['prose, then Korean bytes alone', speedingup()],
];

function agree(name, decode, input, {bytewise = input.length <= 70000} = {}) {
    const want = oracle(decode, input);
    for (const [flavour, api] of Object.entries(flavours)) {
        for (const [how, convert] of feeds(input.length)) {
            if (how === '1-byte pushes' && !bytewise) continue;
            const got = convert(api, decode, input);
            if (got.length !== want.length || !got.every((b, i) => b === want[i])) {
                let i = 0;
                while (i < got.length && got[i] === want[i]) i++;
                assert.fail(
                    `${name}, ${flavour}, ${how}: first difference at byte ${i}: ` +
                        `got ${hex(got.subarray(i, i + 8))}, want ${hex(want.subarray(i, i + 8))}`,
                );
            }
        }
    }
}

test('texts encoded, and decoded back', {skip: nobinary}, () => {
    for (const [name, text] of texts) {
        agree(name, false, text);
        const encoded = oracle(false, text);
        agree(`${name}, encoded`, true, encoded);
    }
});

test('decoding what no encoder writes', {skip: nobinary}, () => {
    agree('bytes of every value', true, noise(200000, 3));
    agree('ISO-2022-KR with designators anywhere', true, mixediso(200000, 4));
    agree('the same with CR LF everywhere', true, crlf(mixediso(100000, 5)));
});

// Where the first Korean byte stands against the hold decides whether
// the designator line comes first, with LF or CR LF, or goes in bare.
test('lines around the 1 MiB hold', {skip: nobinary}, () => {
    const korean = latin1('\xb0\xa1');
    for (const at of [HOLDSIZE - 2, HOLDSIZE - 1, HOLDSIZE, HOLDSIZE + 1]) {
        const start = new Uint8Array(at).fill(0x61);
        agree(`Korean after ${at} ASCII bytes`, false, concat([latin1('x\n'), start, korean]));
        agree(
            `the same with CR LF`,
            false,
            concat([latin1('x\r\n'), start, korean, latin1('\r\n')]),
        );
    }
    // The converted line up to its LF fits the hold or outgrows it.
    for (const pairs of [(HOLDSIZE >> 1) - 4, HOLDSIZE >> 1, (HOLDSIZE >> 1) + 4]) {
        const line = new Uint8Array(2 * pairs);
        for (let i = 0; i < line.length; i += 2) line.set(korean, i);
        agree(`${pairs} Korean characters before CR LF`, false, concat([line, latin1('\r\n')]));
    }
});

test('designator lines, however the text is cut', {skip: nobinary}, () => {
    const lines = ['\x1b$)C\n', '\x1b$)C\r\n', '\x1b$)Cx\n', 'a\x1b$)C\n', '\x0e0!\x0f\n', '\n'];
    const r = random(6);
    for (let round = 0; round < 200; round++) {
        let text = '';
        for (let i = 0; i < 8; i++) text += lines[Math.floor(r() * lines.length)];
        const input = latin1(text);
        const want = hex(oracle(true, input));
        for (const [flavour, api] of Object.entries(flavours)) {
            for (let piece = 1; piece <= 6; piece++) {
                const got = pushed(api, true, input, () => piece);
                assert.equal(hex(got), want, `${flavour}, pushes of ${piece}: ${hex(input)}`);
            }
        }
    }
});
