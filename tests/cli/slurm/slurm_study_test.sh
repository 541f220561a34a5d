#!/usr/bin/env bash
# Runs a small study as the README's Slurm job array on a one-node Slurm started here
# (munged, slurmctld and slurmd on this machine, with their files in a private temporary
# folder), merges the shards' CSV and JSONL with the README's commands and compares the
# merged tables with the same study run unsharded.
#
#   slurm_study_test.sh QUORVAN_SIM
#
# Exit 0 when the merged tables are those of the unsharded study (the CSV byte for byte,
# the JSONL value for value), 1 when they are not or a task failed, 77 (skipped) with one
# line saying why when Slurm cannot run here.
# Every daemon started is stopped by its PID on every path; every wait is bounded.
set -u

readonly SKIP=77
readonly BUDGET_SECONDS=120 # all the waits together
readonly SHARDS=3
# The README's study, shrunk: 6 points of 2 cycles, so the whole test takes seconds.
readonly STUDY='--sweep LV.kChem=1.0e8:1.64e8:3 --sweep Frequency=60:120:2 --cycles 2'

skip() {
    echo "SKIP: $*"
    exit "$SKIP"
}

fail() {
    echo "FAIL: $*"
    for log in "$work"/log/*.log; do
        [[ -s "$log" ]] || continue
        echo "--- last lines of $(basename "$log")"
        tail -n 15 "$log"
    done
    exit 1
}

[[ $# -eq 1 ]] || { echo "usage: $0 QUORVAN_SIM" >&2; exit 2; }
sim=$(realpath "$1") || { echo "FAIL: no quorvan-sim at $1"; exit 1; }
[[ -x "$sim" ]] || { echo "FAIL: $sim is not executable"; exit 1; }

for command in munged slurmctld slurmd sbatch sinfo squeue scontrol scancel python3; do
    command -v "$command" >/dev/null ||
        skip "Slurm is not installed here: no $command on the PATH (Debian: slurm-wlm munge)"
done
# slurmd starts each job as the user who submitted it, which only root can do.
[[ $(id -u) -eq 0 ]] || skip "not root: slurmd must run as root to start jobs as their submitter"

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvan-slurm.XXXXXX") || { echo "FAIL: no temporary folder"; exit 1; }
chmod 0711 "$work" # munged wants the way to its socket open to all
mkdir -p "$work"/{munge,log,state,spool,csv,jsonl,ref}

pids=()     # the daemons started here, stopped by these PIDs
job_ids=()  # the arrays submitted, cancelled on the way out

stop_all() {
    local pid i
    if ((${#job_ids[@]} > 0)); then
        scancel "${job_ids[@]}" >/dev/null 2>&1
        # The cancelled tasks' slurmstepd end on their own once their steps are gone.
        for ((i = 0; i < 50; i++)); do
            [[ -z $(squeue -h -j "$(IFS=,; echo "${job_ids[*]}")" 2>/dev/null) ]] && break
            sleep 0.2
        done
    fi
    # Stop in the reverse order of starting: slurmd, slurmctld, then munged.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid=${pids[i]}
        kill -TERM "$pid" 2>/dev/null || continue
        local tries
        for ((tries = 0; tries < 50; tries++)); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.2
        done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    if [[ -n "${KEEP_SLURM_TEST_FOLDER:-}" ]]; then
        echo "left in $work"
    else
        rm -rf "$work"
    fi
}
trap stop_all EXIT
trap 'exit 1' INT TERM HUP

deadline=$((SECONDS + BUDGET_SECONDS))
time_left() { ((SECONDS < deadline)); }

# A started daemon that is gone again refused to run: its last log line says why.
refused() {
    local name=$1 pid=$2
    kill -0 "$pid" 2>/dev/null && return 1
    local why
    why=$(grep -h -i -E 'error|fatal|refus|denied|cannot|unable' "$work/log/$name".log 2>/dev/null | tail -n 1)
    [[ -n "$why" ]] || why=$(tail -n 1 "$work/log/$name".log 2>/dev/null)
    skip "$name refused to run here: ${why:-it exited without a word}"
}

# Two free ports on the loopback, away from Slurm's own 6817/6818.
read -r ctld_port slurmd_port < <(python3 - <<'PY'
import random, socket
def free(port):
    with socket.socket() as s:
        try:
            s.bind(("127.0.0.1", port))
        except OSError:
            return False
    return True
while True:
    port = random.randrange(30000, 60000, 2)
    if free(port) and free(port + 1):
        print(port, port + 1)
        break
PY
)
[[ -n "${slurmd_port:-}" ]] || fail "no free ports on the loopback"

# munge: a fresh key and a socket of our own, so no system munged is involved.
head -c 1024 /dev/urandom > "$work/munge/munge.key"
chmod 0400 "$work/munge/munge.key"
socket="$work/munge/munge.socket"
munged -F -f --key-file="$work/munge/munge.key" --socket="$socket" \
    --pid-file="$work/munge/munged.pid" --seed-file="$work/munge/munged.seed" \
    --log-file="$work/log/munged.log" >>"$work/log/munged.log" 2>&1 &
pids+=($!)
munged_pid=$!
until [[ -S "$socket" ]]; do
    refused munged "$munged_pid"
    time_left || skip "munged did not open its socket within ${BUDGET_SECONDS} s"
    sleep 0.1
done

node=$(hostname -s)
cpus=$(nproc)
conf="$work/slurm.conf"
: > "$work/plugstack.conf"
cat > "$conf" <<CONF
ClusterName=quorvantest
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SchedulerType=sched/backfill
MpiDefault=none
SwitchType=switch/none
PlugStackConfig=$work/plugstack.conf
ReturnToService=2
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/log/slurmctld.log
SlurmdLogFile=$work/log/slurmd.log
SlurmctldDebug=info
SlurmdDebug=info
NodeName=$node NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=quorvan Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$conf"

slurmctld -D -i -f "$conf" >>"$work/log/slurmctld.log" 2>&1 &
pids+=($!)
slurmctld_pid=$!
slurmd -D -N "$node" -f "$conf" >>"$work/log/slurmd.log" 2>&1 &
pids+=($!)
slurmd_pid=$!

state=""
while :; do
    refused slurmctld "$slurmctld_pid"
    refused slurmd "$slurmd_pid"
    state=$(sinfo -h -n "$node" -o '%T' 2>/dev/null | head -n 1)
    [[ "$state" == idle ]] && break
    time_left || skip "the node did not become idle within ${BUDGET_SECONDS} s (sinfo: ${state:-no answer}; $(sinfo -h -R 2>/dev/null | head -n 1))"
    sleep 0.2
done

# The README's batch script, with the study shrunk and one core per task.
array_script() { # FORMAT
    cat <<SCRIPT
#!/bin/sh
#SBATCH --job-name=quorvan-study
#SBATCH --array=0-$((SHARDS - 1))
#SBATCH --cpus-per-task=1
#SBATCH --output=shard-%a.log
quorvan-sim patient.ptn $STUDY \\
    --format $1 --jobs "\$SLURM_CPUS_PER_TASK" \\
    --shard "\$SLURM_ARRAY_TASK_ID/\$SLURM_ARRAY_TASK_COUNT" > "shard-\$SLURM_ARRAY_TASK_ID.$1"
SCRIPT
}

(cd "$work/ref" && "$sim" --cycles 0 --save patient.ptn >/dev/null) || fail "could not save the patient file"
cp "$work/ref/patient.ptn" "$work/csv/" && cp "$work/ref/patient.ptn" "$work/jsonl/"

for format in csv jsonl; do
    array_script "$format" > "$work/$format/study.sh"
    # The jobs find quorvan-sim on the PATH they are submitted with.
    id=$(cd "$work/$format" && PATH="$(dirname "$sim"):$PATH" sbatch --parsable study.sh 2>"$work/log/sbatch-$format.log") ||
        fail "sbatch refused the $format array: $(cat "$work/log/sbatch-$format.log")"
    job_ids+=("${id%%;*}")
done

# Meanwhile the same study unsharded, for the comparison.
# shellcheck disable=SC2086 # the study's options are words
(cd "$work/ref" && "$sim" patient.ptn $STUDY --format csv > study.csv &&
    "$sim" patient.ptn $STUDY --format jsonl > study.jsonl) || fail "the unsharded study failed"

# squeue lists an array until its last task ends; without accounting, scontrol still
# knows each finished task's state and exit code for a few minutes.
while [[ -n $(squeue -h -j "$(IFS=,; echo "${job_ids[*]}")" 2>/dev/null) ]]; do
    refused slurmctld "$slurmctld_pid"
    refused slurmd "$slurmd_pid"
    time_left || fail "the job arrays did not finish within ${BUDGET_SECONDS} s: $(squeue -h -o '%i %T %R' 2>&1 | head -n 3)"
    sleep 0.2
done
for id in "${job_ids[@]}"; do
    bad=$(scontrol -o show job "$id" 2>&1 | grep -v -E 'JobState=COMPLETED .*ExitCode=0:0' | grep -o -E 'JobId=[0-9]+ ArrayJobId=[0-9]+ ArrayTaskId=[0-9]+|JobState=[A-Z_]+|ExitCode=[0-9:]+|error.*' | tr '\n' ' ')
    [[ -z "$bad" ]] || fail "a task of array $id did not complete: $bad"
done

for format in csv jsonl; do
    for ((k = 0; k < SHARDS; k++)); do
        [[ -s "$work/$format/shard-$k.$format" ]] || fail "array task $k wrote no shard-$k.$format ($(cat "$work/$format/shard-$k.log" 2>/dev/null))"
        [[ ! -s "$work/$format/shard-$k.log" ]] || fail "array task $k of the $format array said: $(cat "$work/$format/shard-$k.log")"
    done
done

# The README's merge commands, as they stand there.
(cd "$work/csv" &&
    head -n 1 shard-0.csv > study.csv &&
    tail -q -n +2 shard-*.csv | sort -t ';' -k 1,1n >> study.csv) || fail "merging the CSV shards failed"
(cd "$work/jsonl" &&
    cat shard-*.jsonl | python3 -c 'import sys, json;
sys.stdout.writelines(sorted(sys.stdin, key=lambda line: json.loads(line)["point"]))' > study.jsonl) ||
    fail "merging the JSONL shards failed"

[[ $(wc -l < "$work/ref/study.csv") -eq 7 ]] || fail "the unsharded study has not a header and 6 rows"
cmp "$work/csv/study.csv" "$work/ref/study.csv" || fail "the merged CSV differs from the unsharded study"
[[ $(wc -l < "$work/ref/study.jsonl") -eq 6 ]] || fail "the unsharded JSONL study has not 6 rows"
cmp "$work/jsonl/study.jsonl" "$work/ref/study.jsonl" ||
    fail "the merged JSONL differs from the unsharded study"

echo "PASS: $SHARDS array tasks on Slurm ($(slurmctld -V)), merged CSV and JSONL equal the unsharded study (${SECONDS} s)"
