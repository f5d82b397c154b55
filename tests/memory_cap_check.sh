#!/bin/sh
# Runs the program under caps on the address space, as `ulimit -v` sets them:
#  - endless input that cannot seek, then the example, under a cap that holds
#    the most such input may hold and under one that does not: that input
#    alone fails, with a diagnostic that names it, and the example after it
#    is listed whole;
#  - a small compiled file through a pipe under the lower of the two, which
#    it needs only its first block of memory for;
#  - the example under every cap from one too low for the system to load the
#    program up to one that lists it, its standard output a file and then a
#    pipe: no cap ends it with std::terminate or on a signal. Where each outcome begins is shown: too low to start (127,
#    the loader's), no room for the streams (status 1 without a word), no
#    room for the file ("not enough memory"), listed (0). The streams and the
#    listing must each be met; no room for the file only where the allocator
#    leaves a gap for it. Where it takes the buffers from the heap, as it does
#    under libc++, a heap that cannot grow makes it ask for a new arena of a
#    whole MiB, and the file's buffer fails only with the streams'. The
#    driver's tests cover that diagnostic with a failing allocation;
#  - the example named three times under each cap at which it is listed
#    once, between 2,600 and 4,200 KiB: it is listed three times.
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

# The banner's lines that begin as a diagnostic does, counted in a run that
# has no diagnostic, so that the runs below count only theirs.
if ! "$program" example.sys >/dev/null 2>"$work/err"; then
    echo "the example was not listed without a cap:"
    cat "$work/err"
    exit 1
fi
banner=$(grep -c '^cfgshow: ' "$work/err")

for cap in 120000 60000; do
    status=0
    (ulimit -v "$cap" && yes | "$program" /dev/stdin example.sys >"$work/out" 2>"$work/err") || status=$?
    if [ "$status" -ne 1 ]; then
        echo "under ulimit -v $cap the run ended with status $status, not 1"
        failed=1
    fi
    if ! grep -q '^cfgshow: .*/DEV/STDIN' "$work/err" || [ "$(grep -c '^cfgshow: ' "$work/err")" -ne $((banner + 1)) ]; then
        echo "under ulimit -v $cap the diagnostics are not one line naming /DEV/STDIN after the banner:"
        cat "$work/err"
        failed=1
    fi
    if ! cmp -s "$work/out" example.lst; then
        echo "under ulimit -v $cap the example was not listed whole"
        failed=1
    fi
done

status=0
cat example.sys | (ulimit -v 60000 && exec "$program" /dev/stdin) >"$work/out" 2>"$work/err" || status=$?
if [ "$status" -ne 0 ] || [ "$(grep -c '^cfgshow: ' "$work/err")" -ne "$banner" ] || [ ! -s "$work/out" ]; then
    echo "under ulimit -v 60000 the example through a pipe was not listed (status $status):"
    cat "$work/err"
    failed=1
fi

# Runs the program under a cap with the arguments after it, its standard
# output to a file or, where the first argument is "pipe", through a pipe,
# whose blocks and so whose buffer are larger; sets status.
run_capped() {
    how=$1 cap=$2
    shift 2
    if [ "$how" = pipe ]; then
        status=$({ (ulimit -v "$cap" && exec "$program" "$@") 2>"$work/err"; echo $? >"$work/status"; } |
            cat >"$work/out"; cat "$work/status")
    else
        status=0
        (ulimit -v "$cap" && exec "$program" "$@") >"$work/out" 2>"$work/err" || status=$?
    fi
}

# One run a cap, from 1 MiB up in steps of 8 KiB, until the example is listed.
sweep() {
    how=$1
    unstarted="" silent="" short="" listed=""
    cap=1024
    while [ -z "$listed" ] && [ "$cap" -le 16384 ]; do
        run_capped "$how" "$cap" example.sys
        if grep -q terminate "$work/err" || { [ "$status" -gt 1 ] && [ "$status" -ne 127 ]; }; then
            echo "to a $how under ulimit -v $cap the run ended with status $status:"
            cat "$work/err"
            failed=1
        fi
        case $status in
        127) unstarted=$cap ;;
        0) listed=$cap ;;
        1)
            if [ ! -s "$work/err" ] && [ ! -s "$work/out" ]; then
                silent=${silent:-$cap}
            elif grep -q '^cfgshow: not enough memory to list EXAMPLE.SYS.$' "$work/err" && [ ! -s "$work/out" ]; then
                short=${short:-$cap}
            else
                echo "to a $how under ulimit -v $cap the run failed otherwise:"
                cat "$work/err"
                failed=1
            fi
            ;;
        esac
        cap=$((cap + 8))
    done
    echo "caps (KiB) to a $how: the highest too low to start ${unstarted:-none}; the lowest with no room for" \
        "the streams ${silent:-none}, with no room for the file ${short:-none}, that lists ${listed:-none}"
    if [ -z "$silent" ] || [ -z "$listed" ]; then
        echo "no cap failed for the streams, or none listed the example"
        failed=1
    elif [ -n "$short" ] && { [ "$short" -le "$silent" ] || [ "$short" -ge "$listed" ]; }; then
        echo "the outcomes did not come in the order of the memory each needs"
        failed=1
    fi
}
sweep file
sweep pipe

# Memory in which one file is listed lists any number: under every cap from
# 2,600 to 4,200 KiB at which the example is listed, it is listed three times
# when named three times.
cat example.lst example.lst example.lst >"$work/three.lst"
once=0
cap=2600
while [ "$cap" -le 4200 ]; do
    run_capped file "$cap" example.sys
    if [ "$status" -eq 0 ]; then
        once=$((once + 1))
        run_capped file "$cap" example.sys example.sys example.sys
        if [ "$status" -ne 0 ] || ! cmp -s "$work/out" "$work/three.lst"; then
            echo "under ulimit -v $cap the example is listed once, but named three times (status $status):"
            cat "$work/err"
            failed=1
        fi
    fi
    cap=$((cap + 8))
done
echo "caps from 2600 to 4200 KiB at which the example is listed: $once"
exit "$failed"
