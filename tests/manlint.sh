#!/bin/sh
# Fails on any warning that groff, and mandoc where it is installed, gives
# for a manual page. Exits 77 (skipped) without groff.
page=$1
if ! command -v groff >/dev/null 2>&1; then
    echo "groff is not installed (package groff-base)"
    exit 77
fi
status=0
# Filling and adjusting warnings depend on the line length.
for width in 60 80 120; do
    out=$(groff -ww -man -z -rLL=${width}n "$page" 2>&1)
    if [ -n "$out" ]; then
        echo "groff, line length $width:"
        echo "$out"
        status=1
    fi
done
if command -v mandoc >/dev/null 2>&1; then
    if ! mandoc -T lint -W warning "$page"; then status=1; fi
fi
exit $status
