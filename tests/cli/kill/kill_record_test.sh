#!/usr/bin/env bash
# Stops `quorvan-sim --record DIR --save FILE` with SIGKILL, SIGTERM or SIGINT at a random
# moment (or SIGKILL just as it appends to one of the files), runs it again into the same folder, and reads every value file back whole
# against a run recorded alone; a run stopped by SIGTERM or SIGINT has status 143 or 130,
# all its files hold the same whole cycles, its save is a patient, and no temporary file
# is left.
#
# usage: kill_record_test.sh QUORVAN_SIM ITERATIONS [PYTHON]
set -u
sim=$1
iterations=$2
python=${3:-python3}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cycles=20
second=2
per_cycle=1112 # lines of a cycle at 600 beats per minute
run() { "$sim" --format csv --set Frequency=600 "$@"; }

run --cycles "$cycles" --record "$work/reference" >/dev/null || exit 1
counts="KILL:0 TERM:0 INT:0 KILL-APPEND:0"
torn=0
for i in $(seq "$iterations"); do
    # A save that SIGKILL ends leaves its temporary file: nothing can remove it.
    rm -rf "$work/values" "$work/p.ptn" "$work"/.quorvan-*.tmp
    # KILL-APPEND: SIGKILL inside an append of a random file, at a random cycle.
    signals=(KILL TERM INT KILL-APPEND)
    signal=${signals[$((RANDOM % 4))]}
    # Not through run: the signal must reach the runner, not a subshell around it.
    "$sim" --format csv --set Frequency=600 --cycles "$cycles" --record "$work/values" \
        --save "$work/p.ptn" >/dev/null 2>"$work/first.err" &
    pid=$!
    if [ "$signal" = KILL-APPEND ]; then
        names=(flow.dat volume.dat Ik.dat cca.dat)
        "$python" "$here/kill_inside_append.py" "$work/values/${names[$((RANDOM % 4))]}" \
            "$pid" $((1 + RANDOM % 8))
    else
        sleep "0.$(printf %03d $((RANDOM % 350)))"
        kill -s "$signal" "$pid" 2>/dev/null
    fi
    wait "$pid" 2>/dev/null
    status=$?
    case "$signal:$status" in
    KILL*:137 | TERM:143 | INT:130 | *:0) ;;
    *)
        echo "iteration $i: $signal gave status $status: $(cat "$work/first.err")"
        exit 1
        ;;
    esac
    if ! run --cycles "$second" --record "$work/values" >/dev/null 2>"$work/second.err"; then
        echo "iteration $i: the second run failed: $(cat "$work/second.err")"
        exit 1
    fi
    same=0
    [ "${signal%-APPEND}" != KILL ] && same=1
    if ! appended=$("$python" "$here/check_after_kill.py" "$work/reference" "$work/values" \
        "$second" "$per_cycle" "$same"); then
        echo "iteration $i ($signal, status $status): $appended"
        [ -n "${KEEP:-}" ] && cp -r "$work" "$KEEP"
        exit 1
    fi
    # A signal that comes before the runner's handlers (as it starts) ends it at once,
    # before anything is written; one that the run took says so.
    if grep -q "stopped by" "$work/first.err"; then
        if ! "$sim" "$work/p.ptn" --cycles 0 >/dev/null 2>"$work/open.err"; then
            echo "iteration $i: the save after $signal is not a patient: $(cat "$work/open.err")"
            exit 1
        fi
    fi
    if [ "${signal%-APPEND}" != KILL ] && ls -a "$work" | grep -q '^\.quorvan-.*\.tmp$'; then
        echo "iteration $i: $signal left a temporary file"
        exit 1
    fi
    grep -q "cut back\|was completed" "$work/second.err" && torn=$((torn + 1))
    counts=$(echo "$counts" | sed "s/\(^\| \)$signal:\([0-9]*\)/\1$signal:\$((\2+1))/")
    counts=$(eval echo "\"$counts\"")
    [ "${VERBOSE:-0}" = 1 ] && echo "iteration $i: $signal, status $status, $appended cycles kept"
done
echo "$iterations runs stopped ($counts), $torn of them left a torn file the next run mended; every file whole"
