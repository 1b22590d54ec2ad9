// kshift: EUC-KR (KS C 5601) to ISO-2022-KR and back, on WebAssembly. The
// module with the SIMD128 kernels where the engine runs them, else the one
// with the scalar kernels; either is compiled here, synchronously, so the
// package is ready as soon as it is imported.
import {frombase64, makekshift, simd128supported} from './core.mjs';
import {scalar, simd128} from './modules.mjs';

const api = makekshift(frombase64(simd128supported() ? simd128 : scalar));

export const {encode, decode, Encoder, Decoder, EncoderStream, DecoderStream, version} = api;
