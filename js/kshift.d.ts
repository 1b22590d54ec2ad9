// kshift: Korean text between EUC-KR (KS C 5601) and ISO-2022-KR.

/** EUC-KR in, ISO-2022-KR out: a whole text, byte for byte what `kshift` writes. */
export function encode(bytes: Uint8Array): Uint8Array;

/** ISO-2022-KR in, EUC-KR out: a whole text, byte for byte what `kshift -u` writes. */
export function decode(bytes: Uint8Array): Uint8Array;

/** Encodes a text given in pieces; however it is cut, the output is the same. */
export class Encoder {
    constructor();
    /** The output ready so far, possibly empty. */
    push(chunk: Uint8Array): Uint8Array;
    /** The rest of the output; the encoder then starts a new text. */
    end(): Uint8Array;
}

/** Decodes a text given in pieces; however it is cut, the output is the same. */
export class Decoder {
    constructor();
    /** The output ready so far, possibly empty. */
    push(chunk: Uint8Array): Uint8Array;
    /** The rest of the output; the decoder then starts a new text. */
    end(): Uint8Array;
}

/** A TransformStream of Uint8Array chunks, EUC-KR to ISO-2022-KR. */
export class EncoderStream extends TransformStream<Uint8Array, Uint8Array> {
    constructor();
}

/** A TransformStream of Uint8Array chunks, ISO-2022-KR to EUC-KR. */
export class DecoderStream extends TransformStream<Uint8Array, Uint8Array> {
    constructor();
}

/** The library's version, such as "1.0.0". */
export const version: string;
