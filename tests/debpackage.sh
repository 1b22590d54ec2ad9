#!/bin/sh
# Builds the Debian packages with cpack (the program, the shared library and
# its -dev package) and checks them: each holds its own files, the licence
# and the project's version; the program's Depends: names a versioned libc6,
# the library's names that alone; lintian finds no error and no missing
# hardening. Installs nothing: exits 77 (skipped), naming the package, when
# a tool is missing.
# Usage: debpackage.sh CPACK BUILD-DIR SCRATCH-DIR LICENSE VERSION
set -u
cpack=$1 build=$2 scratch=$3 licence=$4 version=$5

if ! command -v dpkg-deb >/dev/null 2>&1; then
    echo "dpkg-deb is not installed: not a Debian system"
    exit 77
fi
if ! command -v dpkg-shlibdeps >/dev/null 2>&1; then
    echo "dpkg-shlibdeps is not installed (package dpkg-dev): the package's Depends: needs it"
    exit 77
fi
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log"
    echo "cpack failed"
    exit 1
fi
status=0
# The library comes in packages of its own, named as Debian names them:
# each holds its files and none that belongs elsewhere, has the project's
# version and the licence, and the -dev package needs its very library.
for want in "libkshift1 /libkshift.so.1.0.0 kshift.h" \
    "libkshift-dev /include/kshift.h libkshift.so.1.0.0" "libkshift-dev /libkshift.a -" \
    "libkshift-dev /pkgconfig/kshift.pc -" "libkshift-dev /cmake/kshift/kshiftConfig.cmake -" \
    "libkshift-dev /man3/kshift.3.gz -" "kshift /usr/bin/kshift libkshift"; do
    set -- $want
    deb=$(ls "$scratch/$1"_*.deb 2>/dev/null)
    files=$(dpkg-deb -c "$deb" 2>/dev/null)
    if ! echo "$files" | grep -q "$2\( \|$\)"; then
        echo "package $1 is missing or lacks $2"
        status=1
    elif [ "$3" != - ] && echo "$files" | grep -q "$3"; then
        echo "$1 holds $3, which belongs to another package"
        status=1
    fi
done
for name in libkshift1 libkshift-dev; do
    deb=$(ls "$scratch/$name"_*.deb 2>/dev/null) || continue
    got=$(dpkg-deb -f "$deb" Version)
    if [ "$got" != "$version" ]; then
        echo "$name: package version $got, project version $version"
        status=1
    fi
    if ! dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "./usr/share/doc/$name/copyright" |
        cmp -s - "$licence"; then
        echo "usr/share/doc/$name/copyright is missing or differs from LICENSE"
        status=1
    fi
done
depends=$(dpkg-deb -f "$scratch"/libkshift-dev_*.deb Depends 2>/dev/null)
if [ "$depends" != "libkshift1 (= $version)" ]; then
    echo "libkshift-dev depends on '$depends', not on libkshift1 of its version"
    status=1
fi
# The library needs the C library alone, not the C++ runtime.
depends=$(dpkg-deb -f "$scratch"/libkshift1_*.deb Depends 2>/dev/null)
if ! echo "$depends" | grep -Eq '^libc6 \(>= [0-9][^)]*\)$'; then
    echo "libkshift1 depends on '$depends', not on a versioned libc6 alone"
    status=1
fi

# The program's package.
deb=$(ls "$scratch"/kshift_*.deb)
got=$(dpkg-deb -f "$deb" Version)
if [ "$got" != "$version" ]; then
    echo "package version $got, project version $version"
    status=1
fi
if ! dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/kshift/copyright |
    cmp -s - "$licence"; then
    echo "usr/share/doc/kshift/copyright is missing or differs from LICENSE"
    status=1
fi

# Debian's tools take the version the binary needs from its symbols.
depends=$(dpkg-deb -f "$deb" Depends)
if ! echo "$depends" | grep -Eq '(^|, )libc6 \(>= [0-9][^)]*\)'; then
    echo "Depends: is '$depends', not a versioned libc6"
    status=1
fi

if ! command -v lintian >/dev/null 2>&1; then
    echo "lintian is not installed (package lintian)"
    [ $status = 0 ] && exit 77
    exit $status
fi
# Every finding is shown; errors fail, and so does lintian failing to run.
lintian --display-info --fail-on error "$scratch"/*.deb >"$scratch/lintian.log" 2>&1
ran=$?
grep -v '^running with root privileges' "$scratch/lintian.log"
if [ $ran != 0 ] || grep -q '^E: ' "$scratch/lintian.log"; then
    echo "lintian reports errors (status $ran)"
    status=1
fi
# Built without Debian's hardening flags, lintian says so only as info.
# KSHIFT_FORTIFIED=0: the compiler cannot fortify what kshift calls.
hardening=' hardening-'
if [ "${KSHIFT_FORTIFIED:-1}" = 0 ]; then
    hardening=' hardening-no-\(bindnow\|relro\|pie\|stackprotector\)'
fi
if grep -q "$hardening" "$scratch/lintian.log"; then
    echo "lintian finds hardening missing"
    status=1
fi
exit $status
