#!/bin/sh
# Builds the Debian packages with dpkg-buildpackage from a copy of the source
# tree whose files are group-writable, as in a tarball from `git archive`,
# and checks them: each package holds its own files at their multiarch
# paths, with the fields Debian asks of it, and the symbols file names the
# library's symbols; lintian finds no error and no warning on the packages,
# the .changes or the source package. Installs nothing: exits 77 (skipped),
# naming the package, when a tool or build dependency is missing.
# Usage: debpackage.sh SOURCE-DIR SCRATCH-DIR VERSION [check]
# The suite runs inside the build only with "check"; the packages are left
# in SCRATCH-DIR/src.
set -u
source=$1 scratch=$2 version=$3 check=${4:-nocheck}

for tool in dpkg-buildpackage:dpkg-dev dh:debhelper lintian:lintian; do
    if ! command -v "${tool%:*}" >/dev/null 2>&1; then
        echo "${tool%:*} is not installed (package ${tool#*:})"
        exit 77
    fi
done
profile=
if [ "$check" != check ]; then
    profile=-Pnocheck
fi
# shellcheck disable=SC2086 # no profile is no word
if ! unmet=$(dpkg-checkbuilddeps $profile "$source/debian/control" 2>&1); then
    echo "$unmet"
    exit 77
fi

rm -rf "$scratch" && mkdir -p "$scratch/src/kshift-$version" || exit 1
tree=$scratch/src/kshift-$version
# What builds made inside the source (build directories, this test's own
# among them, and the JavaScript package's files) stays out: in a git work
# tree all that git ignores, while changes not yet committed come along (a
# file deleted but not yet committed is named, then left out).
top=$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)
if [ -n "$top" ] && [ "$top" = "$(cd "$source" && pwd -P)" ]; then
    (cd "$source" && git ls-files -z --cached --others --exclude-standard |
        tar --null --no-recursion --ignore-failed-read -T - -cf -) |
        (cd "$tree" && tar -xf -) || exit 1
else
    (cd "$source" && tar --exclude-vcs --exclude=./build --exclude='./build-*' \
        --exclude='./obj-*' --exclude=./js/node_modules --exclude=./js/dist -cf - .) |
        (cd "$tree" && tar -xf -) || exit 1
fi
chmod -R g+w "$tree" || exit 1

# The source package too, made before the build leaves its files in the tree.
if ! (cd "$scratch/src" && dpkg-source -b "kshift-$version") >"$scratch/source.log" 2>&1; then
    cat "$scratch/source.log"
    echo "dpkg-source failed"
    exit 1
fi

jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
options="parallel=$jobs"
[ "$check" = check ] || options="nocheck $options"
# The program and library are built as Debian builds them, with its
# default compiler and flags.
if ! (cd "$tree" && env -u CC -u CXX -u CFLAGS -u CXXFLAGS -u LDFLAGS \
    DEB_BUILD_OPTIONS="$options" dpkg-buildpackage -us -uc -b $profile) >"$scratch/build.log" 2>&1; then
    tail -n 60 "$scratch/build.log"
    echo "dpkg-buildpackage failed; the whole log is $scratch/build.log"
    exit 1
fi

status=0
fail() {
    echo "$*"
    status=1
}
debs=$scratch/src
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
lib=/usr/lib/$triplet

# Each package holds its files and none that belongs to another.
for want in "kshift /usr/bin/kshift libkshift" "kshift /usr/share/man/man1/kshift.1.gz -" \
    "kshift /usr/share/doc/kshift/README.md.gz -" \
    "libkshift1 $lib/libkshift.so.1.0.0 kshift.h" "libkshift1 $lib/libkshift.so.1 -" \
    "libkshift-dev /usr/include/kshift.h libkshift.so.1.0.0" "libkshift-dev $lib/libkshift.so -" \
    "libkshift-dev $lib/libkshift.a -" "libkshift-dev $lib/pkgconfig/kshift.pc -" \
    "libkshift-dev $lib/cmake/kshift/kshiftConfig.cmake -" \
    "libkshift-dev /usr/share/man/man3/kshift.3.gz -"; do
    # shellcheck disable=SC2086 # the words of one entry
    set -- $want
    files=$(dpkg-deb -c "$debs/$1_${version}_"*.deb 2>/dev/null)
    if ! echo "$files" | grep -q " \.$2\( \|$\)"; then
        fail "package $1 is missing or lacks $2"
    elif [ "$3" != - ] && echo "$files" | grep -q "$3"; then
        fail "$1 holds $3, which belongs to another package"
    fi
done

# The fields of each package: name, section, multiarch, dependencies.
field() {
    dpkg-deb -f "$debs/$1_${version}_"*.deb "$2" 2>/dev/null
}
for want in "kshift Section text" "kshift Multi-Arch foreign" "libkshift1 Section libs" \
    "libkshift1 Multi-Arch same" "libkshift-dev Section libdevel" \
    "libkshift-dev Multi-Arch same" "libkshift-dev Depends libkshift1 (= $version)"; do
    # shellcheck disable=SC2086 # the words of one entry
    set -- $want
    package=$1 name=$2
    shift 2
    got=$(field "$package" "$name")
    [ "$got" = "$*" ] || fail "$package: $name is '$got', not '$*'"
done
# The program needs the C library, in the version its symbols ask for, and
# not its own shared library.
depends=$(field kshift Depends)
if ! echo "$depends" | grep -Eq '(^|, )libc6 \(>= [0-9][^)]*\)'; then
    fail "kshift: Depends is '$depends', not a versioned libc6"
fi
if echo "$depends" | grep -q libkshift; then
    fail "kshift: Depends is '$depends': the program needs no libkshift"
fi
# The library needs the C library alone, not the C++ runtime.
depends=$(field libkshift1 Depends)
if ! echo "$depends" | grep -Eq '^libc6 \(>= [0-9][^)]*\)$'; then
    fail "libkshift1: Depends is '$depends', not a versioned libc6 alone"
fi
synopses=$(for p in kshift libkshift1 libkshift-dev; do field $p Description | head -n 1; done)
if [ "$(echo "$synopses" | sort -u | wc -l)" != 3 ]; then
    fail "the packages share a synopsis: $synopses"
fi
for p in kshift libkshift1 libkshift-dev; do
    copyright=$(dpkg-deb --fsys-tarfile "$debs/${p}_${version}_"*.deb | tar -xOf - "./usr/share/doc/$p/copyright")
    if ! echo "$copyright" | head -n 1 | grep -q '^Format: .*copyright-format/1\.0/'; then
        fail "$p: usr/share/doc/$p/copyright is missing or not machine-readable"
    fi
done

# Programs built against the library get the version of its symbols file.
symbols=$(dpkg-deb --ctrl-tarfile "$debs/libkshift1_${version}_"*.deb | tar -xOf - ./symbols 2>/dev/null)
if ! echo "$symbols" | grep -q '^ kshift_convert@'; then
    fail "libkshift1 has no symbols file naming kshift_convert: $symbols"
fi
# The build's dpkg-gensymbols fails on a symbol the file lacks, but takes
# one the library lost for new in this version: checked as if by the next
# version, the file must name the library's symbols exactly.
dpkg-deb -x "$debs/libkshift1_${version}_"*.deb "$scratch/libkshift1" || exit 1
if ! dpkg-gensymbols -plibkshift1 -v"$version+next" -c4 -O"$scratch/symbols" \
    -I"$source/debian/libkshift1.symbols" -e"$scratch/libkshift1$lib/libkshift.so.1.*" \
    >"$scratch/gensymbols.log" 2>&1; then
    cat "$scratch/gensymbols.log"
    fail "debian/libkshift1.symbols does not name the library's symbols"
fi

# Every finding is shown. Errors and warnings fail, but for the one warning
# this project has no cause to mend: its first entry closes no Debian bug.
lintian --display-info --fail-on error "$debs/kshift_$version.dsc" "$debs/kshift_${version}_"*.changes \
    >"$scratch/lintian.log" 2>&1
ran=$?
grep -v '^running with root privileges' "$scratch/lintian.log"
[ $ran = 0 ] || fail "lintian failed (status $ran)"
if grep '^[EW]: ' "$scratch/lintian.log" | grep -vq ' initial-upload-closes-no-bugs\( \|$\)'; then
    fail "lintian reports errors or warnings"
fi
if grep -q ' hardening-' "$scratch/lintian.log"; then
    fail "lintian finds hardening missing"
fi
exit $status
