#!/bin/sh
# Lists endless input that cannot seek, then the example, under two caps on
# the address space, as `ulimit -v` sets them: one that holds the most such
# input may hold, and one that does not. Under each, that input alone fails,
# with a diagnostic that names it, and the example after it is listed whole.
#   memory_cap_check.sh PROGRAM EXAMPLES_DIR WORK_DIR [REASON TO SKIP, or empty]
set -u
if [ -n "${4:-}" ]; then
    echo "skipped: $4"
    exit 77
fi
program=$1
work=$3
rm -rf "$work" && mkdir -p "$work" || exit 1
cd "$2" || exit 1
failed=0
for cap in 120000 60000; do
    status=0
    (ulimit -v "$cap" && yes | "$program" /dev/stdin example.sys >"$work/out" 2>"$work/err") || status=$?
    if [ "$status" -ne 1 ]; then
        echo "under ulimit -v $cap the run ended with status $status, not 1"
        failed=1
    fi
    if ! grep -q '^cfgshow: .*/DEV/STDIN' "$work/err" || [ "$(grep -c '^cfgshow: ' "$work/err")" -ne 2 ]; then
        echo "under ulimit -v $cap the diagnostics are not one line naming /DEV/STDIN after the banner:"
        cat "$work/err"
        failed=1
    fi
    if ! cmp -s "$work/out" example.lst; then
        echo "under ulimit -v $cap the example was not listed whole"
        failed=1
    fi
done
exit "$failed"
