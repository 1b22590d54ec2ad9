#!/bin/sh
# The shared library exports the C interface alone, under its SONAME and the
# interface's version KSHIFT_1, needs nothing but the C library, and the
# program runs without it. Exits 77 (skipped) without readelf.
# Usage: exports.sh LIBRARY PROGRAM
lib=$1 program=$2
if ! command -v readelf >/dev/null 2>&1; then
    echo "readelf is not installed (package binutils)"
    exit 77
fi
status=0
# Defined names of the dynamic symbol table, other than local ones.
got=$(readelf -W --dyn-syms "$lib" |
    awk '$1 ~ /^[0-9]+:$/ && $7 != "UND" && $5 != "LOCAL" && $8 != "" {print $8}' |
    sort | tr '\n' ' ')
want="KSHIFT_1 kshift_close@@KSHIFT_1 kshift_convert@@KSHIFT_1 kshift_open@@KSHIFT_1 \
kshift_version@@KSHIFT_1 "
if [ "$got" != "$want" ]; then
    echo "the library exports: $got"
    echo "it should export:    $want"
    status=1
fi
soname=$(readelf -d "$lib" | sed -n 's/.*Library soname: \[\(.*\)\].*/\1/p')
if [ "$soname" != libkshift.so.1 ]; then
    echo "SONAME is '$soname', not libkshift.so.1"
    status=1
fi
# A C program, a Rust or a Go binding loads it without the C++ runtime.
for needed in $(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\].*/\1/p'); do
    case $needed in
    # The C library, and its loader (aarch64's holds the stack guard).
    libc.so.* | libc.musl-* | ld-linux*.so.* | ld64.so.*) ;;
    *)
        echo "the library needs $needed; it should need the C library alone"
        status=1
        ;;
    esac
done
if readelf -d "$program" | grep -q 'NEEDED.*libkshift'; then
    echo "the program needs the shared library"
    status=1
fi
exit $status
