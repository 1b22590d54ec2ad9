// The package's JavaScript around one WebAssembly module of the codec. The
// build makes an ES module of this file and, with its exports gathered into
// module.exports, a CommonJS one; both run unchanged in Node and browsers.

// Input goes into the module a block at a time, as the program reads it.
const INSIZE = 128 * 1024;
// Room for all a block can make, a full hold of the encoder released with
// it (1.5 MiB), so that output never has to wait inside the converter.
const OUTSIZE = 2 * 1024 * 1024;
// kshift_convert's four arguments, at the start of the package's area.
const ARGSIZE = 16;

const ENCODE = 0;
const DECODE = 1;

// The smallest module with a SIMD128 instruction: a function returning
// i8x16.splat(0). Engines without SIMD128 refuse it.
const SIMDPROBE = new Uint8Array([
    0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, // magic, version 1
    0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b, // type: () -> v128
    0x03, 0x02, 0x01, 0x00, // one function of that type
    0x0a, 0x08, 0x01, 0x06, 0x00, 0x41, 0x00, 0xfd, 0x0f, 0x0b, // i32.const 0, i8x16.splat
]);

export function simd128supported() {
    try {
        return WebAssembly.validate(SIMDPROBE);
    } catch {
        return false;
    }
}

export function frombase64(text) {
    const s = atob(text);
    const bytes = new Uint8Array(s.length);
    for (let i = 0; i < s.length; i++) bytes[i] = s.charCodeAt(i);
    return bytes;
}

// The engine's own test for a Uint8Array, which a Buffer passes, an array
// of another realm too, and nothing else does.
const typedarrayname = Object.getOwnPropertyDescriptor(
    Object.getPrototypeOf(Uint8Array.prototype),
    Symbol.toStringTag,
).get;

function bytesof(value, what) {
    if (typedarrayname.call(value) !== 'Uint8Array')
        throw new TypeError(`kshift: ${what} takes a Uint8Array, not ${describe(value)}`);
    return value;
}

function describe(value) {
    if (value === null) return 'null';
    if (typeof value !== 'object') return typeof value;
    return typedarrayname.call(value) ?? value.constructor?.name ?? 'an object';
}

// Output gathered from the module's room. The output of one call stays a
// view of the module's memory until the next call, which overwrites it:
// output of a single call (a push of a block or less) is then copied out
// once, to its size. More goes into one array, sized by how much output
// the input so far made; writing fresh memory costs more than converting.
class Sink {
    constructor(total) {
        this.total = total; // bytes of input
        this.bytes = null;
        this.length = 0;
        this.view = null;
        this.taken = 0; // input behind the output so far, the view's included
    }

    hold(view, taken) {
        this.view = view;
        this.taken = taken;
    }

    keep() {
        const v = this.view;
        this.view = null;
        if (v === null || v.length === 0) return;
        const need = this.length + v.length;
        if (this.bytes === null || need > this.bytes.length) this.grow(need);
        this.bytes.set(v, this.length);
        this.length = need;
    }

    // Room for the output the rest of the input will make at the rate so
    // far, a sixteenth more to spare.
    grow(need) {
        const rate = need / Math.max(this.taken, 1);
        const rest = Math.ceil((this.total - this.taken) * rate * 1.0625) + 64;
        const size = Math.max(need + rest, this.bytes === null ? 0 : this.bytes.length * 1.25);
        const bytes = new Uint8Array(size);
        if (this.bytes !== null) bytes.set(this.bytes.subarray(0, this.length));
        this.bytes = bytes;
    }

    // An array a little too long is handed out as a view of its first
    // bytes; one far off is copied to size, so little memory stays tied up.
    result() {
        if (this.bytes === null) return this.view === null ? new Uint8Array(0) : this.view.slice();
        this.keep();
        const size = this.bytes.length;
        if (this.length === size) return this.bytes;
        if (this.length >= size - (size >> 4)) return this.bytes.subarray(0, this.length);
        return this.bytes.slice(0, this.length);
    }
}

export function makekshift(wasm) {
    const instance = new WebAssembly.Instance(new WebAssembly.Module(wasm), {});
    const x = instance.exports;
    if (typeof x._initialize === 'function') x._initialize();
    const E2BIG = x.e2big();
    let area = 0;
    let heap = new Uint8Array(x.memory.buffer);
    let words = new DataView(x.memory.buffer);

    // The views of the module's memory, made anew once it has grown.
    function memory() {
        if (heap.buffer !== x.memory.buffer) {
            heap = new Uint8Array(x.memory.buffer);
            words = new DataView(x.memory.buffer);
        }
        return heap;
    }

    function outofmemory() {
        return new RangeError('kshift: out of memory in the WebAssembly module');
    }

    // The arguments block, the input block and the output room, taken once
    // for all converters: a call runs to its end before the next begins.
    function areas() {
        if (area === 0) {
            area = x.alloc(ARGSIZE + INSIZE + OUTSIZE);
            if (area === 0) throw outofmemory();
        }
        return area;
    }

    function setarguments(a, input, inleft) {
        memory();
        words.setUint32(a, input, true);
        words.setUint32(a + 4, inleft, true);
        words.setUint32(a + 8, a + ARGSIZE + INSIZE, true);
        words.setUint32(a + 12, OUTSIZE, true);
    }

    // Calls the module's convert until it has delivered all, handing each
    // room's worth of output to the sink. at: where the block in the input
    // area stands in the whole input.
    function drive(cd, a, end, sink, at, n) {
        for (;;) {
            sink.keep();
            const r = x.convert(cd, a, end);
            const h = memory();
            const out = a + ARGSIZE + INSIZE;
            const taken = end ? sink.total : at + n - words.getUint32(a + 4, true);
            sink.hold(h.subarray(out, words.getUint32(a + 8, true)), taken);
            if (r === 0) return;
            if (r !== E2BIG) throw outofmemory();
            words.setUint32(a + 8, out, true);
            words.setUint32(a + 12, OUTSIZE, true);
        }
    }

    // Converts bytes on the converter in cell (opening one when it has
    // none), and with end, ends the text and frees the converter. A failure
    // frees it too: the next call starts a new text.
    function run(cell, bytes, end) {
        const a = areas();
        if (cell.cd === 0 && (end && bytes.length === 0)) return new Uint8Array(0);
        if (cell.cd === 0) {
            cell.cd = x.open(cell.direction);
            if (cell.cd === 0) throw outofmemory();
        }
        const sink = new Sink(bytes.length);
        try {
            for (let at = 0; at < bytes.length; ) {
                const n = Math.min(INSIZE, bytes.length - at);
                memory().set(bytes.subarray(at, at + n), a + ARGSIZE);
                setarguments(a, a + ARGSIZE, n);
                drive(cell.cd, a, 0, sink, at, n);
                at += n;
            }
            if (end) {
                setarguments(a, 0, 0);
                drive(cell.cd, a, 1, sink, 0, 0);
                free(cell);
            }
        } catch (error) {
            free(cell);
            throw error;
        }
        return sink.result();
    }

    function free(cell) {
        if (cell.cd !== 0) x.close(cell.cd);
        cell.cd = 0;
    }

    // A converter dropped in the middle of a text still gives its memory
    // back, whenever the collector gets to it.
    const registry =
        typeof FinalizationRegistry === 'function' ? new FinalizationRegistry(free) : null;

    // The class of converters for a text in pieces, one direction.
    function converterclass(direction, name) {
        const what = `${name}.push`;
        const classes = {
            [name]: class {
                #cell = {direction, cd: 0};

                constructor() {
                    registry?.register(this, this.#cell);
                }

                push(chunk) {
                    return run(this.#cell, bytesof(chunk, what), false);
                }

                end() {
                    return run(this.#cell, new Uint8Array(0), true);
                }
            },
        };
        return classes[name];
    }

    const Encoder = converterclass(ENCODE, 'Encoder'); // EUC-KR in, ISO-2022-KR out
    const Decoder = converterclass(DECODE, 'Decoder'); // ISO-2022-KR in, EUC-KR out

    function whole(direction, bytes, what) {
        return run({direction, cd: 0}, bytesof(bytes, what), true);
    }

    function encode(bytes) {
        return whole(ENCODE, bytes, 'encode');
    }

    function decode(bytes) {
        return whole(DECODE, bytes, 'decode');
    }

    const Stream = globalThis.TransformStream ?? NoTransformStream;

    function transformer(converter) {
        return {
            transform(chunk, controller) {
                const out = converter.push(chunk);
                if (out.length > 0) controller.enqueue(out);
            },
            flush(controller) {
                const out = converter.end();
                if (out.length > 0) controller.enqueue(out);
            },
        };
    }

    class EncoderStream extends Stream {
        constructor() {
            super(transformer(new Encoder()));
        }
    }

    class DecoderStream extends Stream {
        constructor() {
            super(transformer(new Decoder()));
        }
    }

    function cstring(p) {
        const h = memory();
        let e = p;
        while (h[e] !== 0) e++;
        return String.fromCharCode(...h.subarray(p, e));
    }

    const version = cstring(x.version());
    // Not for the package's users, who get only the names above: what the
    // tests and the benchmark look at.
    const inside = {kernel: cstring(x.kernel()), memory: () => x.memory.buffer.byteLength, x};

    return {encode, decode, Encoder, Decoder, EncoderStream, DecoderStream, version, inside};
}

class NoTransformStream {
    constructor() {
        throw new TypeError('kshift: this JavaScript engine has no TransformStream');
    }
}
