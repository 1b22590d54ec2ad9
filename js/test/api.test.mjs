// The package as its users meet it: both entry points, the names and their
// types, TypeError for anything but bytes, converters that start a new
// text after end(), streams, and memory that stays bounded.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {readFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {join} from 'node:path';
import {Duplex, Readable, Writable} from 'node:stream';
import {pipeline} from 'node:stream/promises';
import {test} from 'node:test';
import vm from 'node:vm';

import {frombase64, simd128supported} from '../dist/core.mjs';
import {scalar, simd128} from '../dist/modules.mjs';
import {binary, concat, flavours, here, hex, jsdir, latin1, nobinary, oracle, top} from './helpers.mjs';

const esm = await import('kshift');
const cjs = createRequire(import.meta.url)('kshift');
const names = ['encode', 'decode', 'Encoder', 'Decoder', 'EncoderStream', 'DecoderStream', 'version'];
const manifest = JSON.parse(readFileSync(join(jsdir, 'package.json'), 'utf8'));
const prose = new Uint8Array(readFileSync(join(top, 'bench', 'samples', 'prose.euc.txt')));

test('both entry points export the same names, and only those', () => {
    for (const [how, api] of [['import', esm], ['require', cjs]]) {
        assert.deepEqual(Object.keys(api).sort(), [...names].sort(), how);
        for (const name of names.slice(0, 6)) assert.equal(typeof api[name], 'function', how);
        assert.equal(api.version, manifest.version, how);
    }
});

test('the version is the program\'s', {skip: nobinary}, () => {
    const r = spawnSync(binary, ['--version'], {encoding: 'utf8'});
    assert.equal(r.stdout.split('\n')[0], `kshift ${esm.version}`);
});

test('both entry points convert as the program does', {skip: nobinary}, () => {
    const encoded = oracle(false, prose);
    for (const [how, api] of [['import', esm], ['require', cjs]]) {
        assert.equal(hex(api.encode(prose)), hex(encoded), how);
        assert.equal(hex(api.decode(encoded)), hex(prose), how);
    }
});

// Neither the page nor Node has anything to give the module.
test('the modules import nothing', () => {
    for (const text of [scalar, simd128]) {
        const module = new WebAssembly.Module(frombase64(text));
        assert.deepEqual(WebAssembly.Module.imports(module), []);
    }
});

test('this engine runs SIMD128', () => {
    assert.ok(simd128supported());
    assert.equal(flavours.simd128.inside.kernel, 'simd128');
});

// Each entry point in a process of its own, on an engine that validates
// the SIMD128 probe or, as one without SIMD128 does, refuses it: the module
// it compiles is the one for that engine, and converts alike.
test('each entry point picks the module the engine can run', () => {
    const sizes = {scalar: frombase64(scalar).length, simd128: frombase64(simd128).length};
    const want = hex(esm.encode(prose.subarray(0, 5000)));
    for (const simd of [true, false]) {
        for (const load of ["await import('kshift')", "createRequire(import.meta.url)('kshift')"]) {
            const script = `
                import {createRequire} from 'node:module';
                import {readFileSync} from 'node:fs';
                const compiled = [];
                const Module = WebAssembly.Module;
                WebAssembly.Module = function (bytes) {
                    compiled.push(bytes.length);
                    return new Module(bytes);
                };
                const validate = WebAssembly.validate;
                WebAssembly.validate = (bytes) => ${simd} && validate(bytes);
                const k = ${load};
                const text = new Uint8Array(readFileSync(${JSON.stringify(join(top, 'bench', 'samples', 'prose.euc.txt'))})).subarray(0, 5000);
                const out = Array.from(k.encode(text), (b) => b.toString(16).toUpperCase().padStart(2, '0')).join(' ');
                console.log(JSON.stringify({compiled, out}));
            `;
            const r = spawnSync(process.execPath, ['--input-type=module', '-e', script], {
                cwd: here,
                encoding: 'utf8',
            });
            assert.equal(r.status, 0, r.stderr);
            const got = JSON.parse(r.stdout);
            const what = `${load}, SIMD128 ${simd ? 'there' : 'missing'}`;
            assert.deepEqual(got.compiled, [simd ? sizes.simd128 : sizes.scalar], what);
            assert.equal(got.out, want, what);
        }
    }
});

const notbytes = [
    ['undefined', undefined],
    ['null', null],
    ['a string', '\xb0\xa1'],
    ['a number', 65],
    ['an array', [0xb0, 0xa1]],
    ['an ArrayBuffer', new ArrayBuffer(2)],
    ['a DataView', new DataView(new ArrayBuffer(2))],
    ['a Uint8ClampedArray', new Uint8ClampedArray(2)],
    ['an Int8Array', new Int8Array(2)],
    ['a Uint16Array', new Uint16Array(2)],
    ['an array-like', {length: 2, 0: 0xb0, 1: 0xa1}],
    ['a fake tag', {[Symbol.toStringTag]: 'Uint8Array', length: 0}],
];

test('anything but a Uint8Array gets a TypeError', () => {
    for (const api of [esm, cjs]) {
        for (const [what, value] of notbytes) {
            assert.throws(() => api.encode(value), TypeError, `encode(${what})`);
            assert.throws(() => api.decode(value), TypeError, `decode(${what})`);
            assert.throws(() => new api.Encoder().push(value), TypeError, `Encoder.push(${what})`);
            assert.throws(() => new api.Decoder().push(value), TypeError, `Decoder.push(${what})`);
        }
    }
});

test('a Buffer, a view into a larger buffer and an array of another realm are bytes', () => {
    const text = latin1('a\n\xb0\xa1\n');
    const want = hex(esm.encode(text));
    const inside = new Uint8Array(16);
    inside.set(text, 5);
    assert.equal(hex(esm.encode(Buffer.from(text))), want);
    assert.equal(hex(esm.encode(inside.subarray(5, 5 + text.length))), want);
    const foreign = vm.runInNewContext('new Uint8Array([0x61, 0x0a, 0xb0, 0xa1, 0x0a])');
    assert.equal(hex(esm.encode(foreign)), want);
});

test('a rejected push leaves the text as it was', () => {
    const e = new esm.Encoder();
    const out = [e.push(latin1('a\n\xb0'))];
    assert.throws(() => e.push('\xa1'), TypeError);
    out.push(e.push(latin1('\xa1\n')), e.end());
    assert.equal(hex(concat(out)), hex(esm.encode(latin1('a\n\xb0\xa1\n'))));
});

test('push() gives what is ready, end() the rest, then a new text begins', () => {
    for (const [Converter, convert, text] of [
        [esm.Encoder, esm.encode, latin1('x\n\xb0\xa1 y\n')],
        [esm.Decoder, esm.decode, latin1('x\n\x1b$)C\n\x0e0!\x0f\n')],
    ]) {
        const c = new Converter();
        for (let round = 0; round < 3; round++) {
            const first = c.push(text);
            assert.ok(first instanceof Uint8Array);
            const out = concat([first, c.end()]);
            assert.equal(hex(out), hex(convert(text)), `round ${round}`);
        }
        assert.equal(c.end().length, 0, 'end() of an empty text');
        assert.equal(c.push(new Uint8Array(0)).length, 0, 'an empty push');
    }
    // The encoder holds a line back until it knows the designator's place.
    const e = new esm.Encoder();
    assert.equal(e.push(latin1('abc')).length, 0);
    assert.equal(hex(e.push(latin1('\n'))), hex(latin1('abc\n')));
    assert.equal(e.end().length, 0);
});

function chunks(bytes, size) {
    const out = [];
    for (let at = 0; at < bytes.length; at += size) out.push(bytes.subarray(at, at + size));
    return out;
}

async function collect(readable) {
    const pieces = [];
    for await (const piece of readable) pieces.push(piece);
    return concat(pieces);
}

test('streams convert as the functions do', async () => {
    for (const api of [esm, cjs]) {
        const encoded = api.encode(prose);
        for (const size of [1, 7, 4096, 1 << 20]) {
            // Bytes one by one only for the start of the text: web streams
            // take their time per chunk.
            const text = size === 1 ? prose.subarray(0, 3000) : prose;
            const e = Readable.toWeb(Readable.from(chunks(text, size))).pipeThrough(
                new api.EncoderStream(),
            );
            const want = size === 1 ? api.encode(text) : encoded;
            assert.equal(hex(await collect(e)), hex(want), `EncoderStream, chunks of ${size}`);
            const d = Readable.toWeb(Readable.from(chunks(want, size))).pipeThrough(
                new api.DecoderStream(),
            );
            assert.equal(hex(await collect(d)), hex(text), `DecoderStream, chunks of ${size}`);
        }
        assert.ok(new api.EncoderStream() instanceof TransformStream);
        assert.ok(new api.DecoderStream().readable instanceof ReadableStream);
    }
});

test('a Node stream through Duplex.fromWeb', async () => {
    const pieces = [];
    const sink = new Writable({
        write(chunk, _, done) {
            pieces.push(chunk);
            done();
        },
    });
    await pipeline(Readable.from(chunks(prose, 1000)), Duplex.fromWeb(new esm.EncoderStream()), sink);
    assert.equal(hex(concat(pieces)), hex(esm.encode(prose)));
});

test('a stream given something else than bytes fails with a TypeError', async () => {
    const s = new esm.DecoderStream();
    const writer = s.writable.getWriter();
    const reading = collect(s.readable);
    await assert.rejects(writer.write('text'), TypeError);
    await assert.rejects(reading, TypeError);
});

// 1 GiB in 64 KiB pushes, each way, with a converter given up and one
// ended in the middle: the module's memory stays at a few MiB.
test('memory stays bounded whatever is pushed', () => {
    const MiB = 1024 * 1024;
    for (const [name, api] of Object.entries(flavours)) {
        const plain = new Uint8Array(64 * 1024);
        for (let i = 0; i < plain.length; i++) plain[i] = prose[i % prose.length];
        const encoded = api.encode(plain);
        for (const [Converter, chunk] of [
            [api.Encoder, plain],
            [api.Decoder, encoded.subarray(0, 64 * 1024)],
        ]) {
            const c = new Converter();
            let made = 0;
            for (let pushed = 0; pushed < 1024 * MiB; pushed += chunk.length) made += c.push(chunk).length;
            made += c.end().length;
            assert.ok(made > 768 * MiB, `${name}: ${made} bytes out`);
        }
        // A line that never ends, and Korean that never stops.
        const e = new api.Encoder();
        const a = new Uint8Array(64 * 1024).fill(0x61);
        for (let i = 0; i < 64; i++) e.push(a);
        const k = new Uint8Array(64 * 1024).fill(0xb0);
        for (let i = 0; i < 64; i++) e.push(k);
        e.end();
        for (let i = 0; i < 100; i++) {
            const c = new api.Encoder();
            c.push(prose);
            c.end();
        }
        const size = api.inside.memory();
        assert.ok(size <= 8 * MiB, `${name}: the module's memory grew to ${size / MiB} MiB`);
    }
});

// Converters dropped in the middle of a text: the collector's backstop
// frees them, and the memory is used again.
test('converters that are never ended are freed once collected', () => {
    const script = `
        const {makekshift, frombase64} = await import(${JSON.stringify(join(jsdir, 'dist', 'core.mjs'))});
        const {simd128} = await import(${JSON.stringify(join(jsdir, 'dist', 'modules.mjs'))});
        const api = makekshift(frombase64(simd128));
        const line = new Uint8Array(4096).fill(0x61);
        for (let round = 0; round < 40; round++) {
            for (let i = 0; i < 10; i++) new api.Encoder().push(line);
            globalThis.gc();
            await new Promise((done) => setTimeout(done, 10));
        }
        console.log(api.inside.memory());
    `;
    const r = spawnSync(process.execPath, ['--expose-gc', '--input-type=module', '-e', script], {
        encoding: 'utf8',
    });
    assert.equal(r.status, 0, r.stderr);
    const size = Number(r.stdout.trim());
    assert.ok(size < 64 * 1024 * 1024, `400 encoders dropped left ${size} bytes of memory`);
});
