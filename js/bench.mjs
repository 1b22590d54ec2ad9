// Speed of the package in Node, in MB/s of input (10^6 bytes a second):
// 16 MiB of prose (bench/samples/prose.euc.txt repeated) and of dense
// Korean, both directions, whole texts and 64 KiB pushes, with the SIMD128
// and the scalar module; the codec inside each module without the copies
// in and out; the native program through a pipe (its fastest kernels, and
// SSSE3 on x86-64); the native codec with the SSSE3 kernels as the kernel
// benchmark drives it (4 MiB of the same texts in 128 KiB blocks, where a
// build with -DKSHIFT_BENCH=ON has made it); and TextDecoder('euc-kr') on
// the decoded bytes, the step that follows kshift's in reading a Korean mail.
//   node bench.mjs [--runs N] [--only REGEX] [--binary PATH] [--kernelbench PATH]
// --only keeps the rows whose text, direction and what match REGEX.
// Every run times every row once, in turn; the table shows medians and
// the spread (lowest-highest) over the runs.
import {spawnSync} from 'node:child_process';
import {existsSync, readFileSync} from 'node:fs';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {parseArgs} from 'node:util';
import {gzipSync} from 'node:zlib';

import {frombase64, makekshift} from './dist/core.mjs';
import {scalar, simd128} from './dist/modules.mjs';
import {random} from './test/helpers.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const top = resolve(here, '..');
const {values: options} = parseArgs({
    options: {
        runs: {type: 'string', default: '9'},
        only: {type: 'string', default: ''},
        binary: {type: 'string', default: join(top, 'build', 'kshift')},
        kernelbench: {type: 'string', default: join(top, 'build', 'bench', 'kernel_bench')},
    },
});
const runs = Number(options.runs);
const SIZE = 16 * 1024 * 1024;
const PUSH = 64 * 1024;

// The piece repeated to SIZE bytes, cut after its last line end.
function grow(piece) {
    const out = new Uint8Array(SIZE);
    for (let at = 0; at < SIZE; at += piece.length) out.set(piece.subarray(0, SIZE - at), at);
    return out.subarray(0, out.lastIndexOf(0x0a) + 1);
}

// Words of two to five common Hangul syllables in lines of about 60
// columns, as the kernel benchmark's dense text.
function densehangul() {
    const r = random(1);
    const out = [];
    while (out.length < SIZE) {
        for (let col = 0; col < 60; ) {
            const len = 2 + Math.floor(r() * 4);
            for (let s = 0; s < len; s++, col += 2)
                out.push(0xb0 + Math.floor(r() * 25), 0xa1 + Math.floor(r() * 94));
            out.push(0x20);
            col++;
        }
        out[out.length - 1] = 0x0a;
    }
    return grow(Uint8Array.from(out));
}

const apis = {simd128: makekshift(frombase64(simd128)), scalar: makekshift(frombase64(scalar))};
// Each module's size, and gzipped as a server would send it.
const sizes = {};
for (const [name, text] of Object.entries({simd128, scalar})) {
    const bytes = frombase64(text);
    sizes[name] = `${bytes.length} bytes (${gzipSync(bytes, {level: 9}).length} gzipped)`;
}
const corpora = {
    prose: grow(new Uint8Array(readFileSync(join(top, 'bench', 'samples', 'prose.euc.txt')))),
    dense: densehangul(),
};

function pushes(api, Converter, text) {
    const c = new Converter();
    let n = 0;
    for (let at = 0; at < text.length; at += PUSH) n += c.push(text.subarray(at, at + PUSH)).length;
    return n + c.end().length;
}

// The codec in the module on text already in its memory, into room for
// all of the output: what the kernels and the codec cost without the
// copies between JavaScript and the module.
function inmodule(api, decode, text) {
    const x = api.inside.x;
    let input = 0;
    let output = 0;
    let args = 0;
    const room = 2 * text.length + 64;
    return () => {
        // Taken at the first run, so that the package's rows before run
        // in a module memory of their own size.
        if (args === 0) {
            input = x.alloc(text.length);
            output = x.alloc(room);
            args = x.alloc(16);
            new Uint8Array(x.memory.buffer).set(text, input);
        }
        const cd = x.open(decode ? 1 : 0);
        const words = new DataView(x.memory.buffer);
        words.setUint32(args, input, true);
        words.setUint32(args + 4, text.length, true);
        words.setUint32(args + 8, output, true);
        words.setUint32(args + 12, room, true);
        if (x.convert(cd, args, 0) !== 0 || x.convert(cd, args, 1) !== 0) throw new Error('convert');
        x.close(cd);
    };
}

function native(decode, text, kernel) {
    const env = {...process.env};
    if (kernel) env.KSHIFT_KERNEL = kernel;
    else delete env.KSHIFT_KERNEL;
    return () => {
        const r = spawnSync(options.binary, decode ? ['-u'] : [], {input: text, env, maxBuffer: 1 << 30});
        if (r.status !== 0) throw new Error(`kshift: ${r.stderr}`);
    };
}

const rows = [];
const eucdecoder = new TextDecoder('euc-kr');
for (const [corpus, plain] of Object.entries(corpora)) {
    const iso = apis.scalar.encode(plain);
    for (const [decode, text] of [
        [false, plain],
        [true, iso],
    ]) {
        const way = decode ? 'decode' : 'encode';
        const row = (what, run, group) =>
            rows.push({corpus, way, what, bytes: text.length, run, group, times: []});
        for (const [name, api] of Object.entries(apis)) {
            const whole = decode ? api.decode : api.encode;
            row(`package, ${name}, whole`, () => whole(text), 'package');
            row(
                `package, ${name}, 64 KiB pushes`,
                () => pushes(api, decode ? api.Decoder : api.Encoder, text),
                'package',
            );
            row(`codec in the ${name} module`, inmodule(api, decode, text), 'module');
        }
        if (process.arch === 'x64' && existsSync(options.kernelbench)) {
            row('native codec, SSSE3 (kernel benchmark)', null, 'kernel');
            rows.at(-1).key = `codec/${way}/${corpus}/ssse3`;
        }
        if (existsSync(options.binary)) {
            row('native program through a pipe', native(decode, text, null), 'native');
            if (process.arch === 'x64')
                row('native program through a pipe, SSSE3', native(decode, text, 'ssse3'), 'native');
        }
    }
    rows.push({
        corpus,
        way: 'decode',
        what: "TextDecoder('euc-kr') on the decoded text",
        bytes: plain.length,
        run: () => eucdecoder.decode(plain),
        group: 'package',
        times: [],
    });
}

// One run of the kernel benchmark's SSSE3 codec rows: seconds per byte.
function kernelbench() {
    const r = spawnSync(
        options.kernelbench,
        ['--benchmark_filter=^codec/(en|de)code/(prose|dense)/ssse3$', '--benchmark_format=json'],
        {encoding: 'utf8'},
    );
    if (r.status !== 0) throw new Error(`kernel_bench: ${r.stderr}`);
    const perbyte = {};
    for (const b of JSON.parse(r.stdout).benchmarks) perbyte[b.name] = 1 / b.bytes_per_second;
    return perbyte;
}

const only = new RegExp(options.only);
rows.splice(0, rows.length, ...rows.filter((r) => only.test(`${r.corpus} ${r.way} ${r.what}`)));

// The rows go in groups, each group's runs in turn: the package's rows
// with TextDecoder's, the codec in the modules, the native program, the
// kernel benchmark. A group's runs leave the system's memory in a state
// that slows the next group's fresh output by up to a half. Each group
// has one round untimed first: the engine compiles a module quickly at
// first and optimizes it while it runs.
for (const group of ['package', 'module', 'native', 'kernel']) {
    const mine = rows.filter((r) => r.group === group);
    if (group === 'kernel') {
        for (let i = 0; i < runs && mine.length > 0; i++) {
            const perbyte = kernelbench();
            for (const r of mine) r.times.push(perbyte[r.key] * r.bytes);
        }
        continue;
    }
    for (const r of mine) r.run();
    for (let i = 0; i < runs; i++) {
        for (const r of mine) {
            const t0 = process.hrtime.bigint();
            r.run();
            r.times.push(Number(process.hrtime.bigint() - t0) / 1e9);
        }
    }
}

function median(v) {
    const s = [...v].sort((a, b) => a - b);
    return s.length % 2 ? s[s.length >> 1] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
}

const mbs = (bytes, t) => (bytes / t / 1e6).toFixed(0);
console.log(`Node ${process.version}, ${runs} runs; MB/s of input, median (lowest-highest)`);
console.log(`modules: kshift-simd128.wasm ${sizes.simd128}, kshift-scalar.wasm ${sizes.scalar}`);
console.log('');
console.log('| text | direction | what | MB/s | spread |');
console.log('|---|---|---|---|---|');
for (const r of rows) {
    const m = mbs(r.bytes, median(r.times));
    const spread = `${mbs(r.bytes, Math.max(...r.times))}-${mbs(r.bytes, Math.min(...r.times))}`;
    console.log(`| ${r.corpus} | ${r.way} | ${r.what} | ${m} | ${spread} |`);
}
