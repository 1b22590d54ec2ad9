#!/bin/sh
# Builds C programs against the installed files, as other projects will:
# `cmake --install` into a scratch prefix, then tests/consumer through the
# CMake package (shared and static library), through add_subdirectory() of
# the source tree and through pkg-config (--static too), and the examples of
# the README and the manual page through pkg-config, checked against the
# program. No program needs the C++ runtime. Exits 77 (skipped) when the C
# compiler or pkg-config is missing.
# Usage: consumer.sh CMAKE BUILD-DIR SOURCE-DIR SCRATCH-DIR CC CXX FLAGS LINKER-FLAGS VERSION KSHIFT
set -u
cmake=$1 build=$2 src=$3 scratch=$4 cc=$5 cxx=$6 flags=$7 ldflags=$8 version=$9
shift 9
kshift=$1

# Runs a command quietly; shows its log and fails the test when it fails.
quiet() {
    log=$scratch/$1.log
    shift
    if ! "$@" >"$log" 2>&1; then
        cat "$log"
        echo "failed: $*"
        exit 1
    fi
}

# A consumer prints the library's version and "ok".
check() {
    out=$("$1")
    if [ "$out" != "kshift $version: ok" ]; then
        echo "$1 printed: $out"
        exit 1
    fi
}

# Whether the program loads the shared library.
needsshared() {
    readelf -d "$1" | grep -q 'NEEDED.*libkshift\.so\.1'
}

# The consumers of the CMake project in $1, one with each library.
checkcmake() {
    check "$1/consumer"
    check "$1/consumer_static"
    if ! needsshared "$1/consumer" || needsshared "$1/consumer_static"; then
        echo "kshift::kshift should be the shared library, kshift::kshift_static the static one"
        exit 1
    fi
    if readelf -d "$1/consumer" "$1/consumer_static" | grep -Eq 'NEEDED.*lib(std)?c\+\+'; then
        echo "a C program of $1 needs the C++ runtime"
        exit 1
    fi
}

if ! command -v "$cc" >/dev/null 2>&1; then
    echo "no C compiler $cc (package gcc, or clang for clang++)"
    exit 77
fi
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
prefix=$scratch/prefix
quiet install "$cmake" --install "$build" --prefix "$prefix"

quiet cmake-configure "$cmake" -S "$src/tests/consumer" -B "$scratch/cmake" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags"
quiet cmake-build "$cmake" --build "$scratch/cmake"
checkcmake "$scratch/cmake"

# The source tree as part of another project, which keeps its own build
# type (none here) and builds only what it needs of kshift.
quiet subdirectory-configure "$cmake" -S "$src/tests/consumer" -B "$scratch/subdirectory" \
    -DKSHIFT_SOURCE_DIR="$src" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_SHARED_LINKER_FLAGS="$ldflags"
quiet subdirectory-build "$cmake" --build "$scratch/subdirectory" --parallel \
    --target consumer consumer_static
checkcmake "$scratch/subdirectory"
if ! grep -qx 'CMAKE_BUILD_TYPE:STRING=' "$scratch/subdirectory/CMakeCache.txt"; then
    echo "add_subdirectory(kshift) set the project's build type:"
    grep '^CMAKE_BUILD_TYPE' "$scratch/subdirectory/CMakeCache.txt"
    exit 1
fi

if ! command -v pkg-config >/dev/null 2>&1; then
    echo "pkg-config is not installed (package pkgconf): only the CMake package was tried"
    exit 77
fi
PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name kshift.pc)")
export PKG_CONFIG_PATH
libdir=$(pkg-config --variable=libdir kshift)
# shellcheck disable=SC2046 # pkg-config gives several words
quiet pkg-config-build "$cc" $flags -o "$scratch/consumer" "$src/tests/consumer/consumer.c" \
    $(pkg-config --cflags kshift) $ldflags $(pkg-config --libs kshift) -Wl,-rpath,"$libdir"
check "$scratch/consumer"
# The static library alone, with what pkg-config --static adds for it.
# shellcheck disable=SC2046
quiet pkg-config-static-build "$cc" $flags -o "$scratch/consumer_static" \
    "$src/tests/consumer/consumer.c" $(pkg-config --cflags kshift) $ldflags \
    -Wl,-Bstatic $(pkg-config --static --libs kshift) -Wl,-Bdynamic
check "$scratch/consumer_static"
if needsshared "$scratch/consumer_static"; then
    echo "pkg-config --static linked the shared library"
    exit 1
fi

# The example is the README's first C block; it is a filter like kshift.
awk '/^```c$/ {on = 1; next} on && /^```$/ {exit} on' "$src/README.md" >"$scratch/filter.c"
# shellcheck disable=SC2046
quiet example-build "$cc" $flags -o "$scratch/filter" "$scratch/filter.c" \
    $(pkg-config --cflags kshift) $ldflags $(pkg-config --libs kshift) -Wl,-rpath,"$libdir"
status=0
for text in "$src"/tests/data/*.euckr; do
    "$kshift" <"$text" >"$scratch/want" || exit 1
    if ! "$scratch/filter" <"$text" >"$scratch/got" || ! cmp -s "$scratch/got" "$scratch/want"; then
        echo "the README's example encodes $text otherwise than kshift"
        status=1
    fi
    if ! "$scratch/filter" -u <"$scratch/want" | cmp -s - "$text"; then
        echo "the README's example does not decode $text back"
        status=1
    fi
done

# So is the manual page's example, with the page's escapes undone.
sed -n '/^\.EX$/,/^\.EE$/p' "$src/docs/kshift.3" | sed -e '/^\.E[XE]$/d' -e 's/\\-/-/g' \
    -e 's/\\e/\\/g' >"$scratch/page.c"
# shellcheck disable=SC2046
quiet page-example-build "$cc" $flags -o "$scratch/page" "$scratch/page.c" \
    $(pkg-config --cflags kshift) $ldflags $(pkg-config --libs kshift) -Wl,-rpath,"$libdir"
printf '\307\321\261\333\n' | "$kshift" >"$scratch/want" || exit 1
if ! "$scratch/page" | cmp -s - "$scratch/want"; then
    echo "the manual page's example writes otherwise than kshift"
    status=1
fi
exit $status
