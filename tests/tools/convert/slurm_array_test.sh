#!/usr/bin/env bash
# Converts the document corpus on a real, single-node Slurm cluster started
# for this test alone, through contrib/slurm/convert-array.sbatch as a 4-task
# job array, and checks that the shards together do exactly what one
# tessavane-convert run does: every document once, the tree kept, one report
# line per document, identical results, and a second submission that
# converts nothing.
#
# Usage: slurm_array_test.sh TESSAVANE_CONVERT SBATCH_SCRIPT CORPUS_DIR
# Needs root (munged and slurmd) and the packages slurm-wlm and munge
# (scripts/deps test). Every daemon is stopped by its PID when the test ends,
# however it ends. Exit 77: skipped (no corpus, TESSAVANE_REQUIRE_CORPUS unset).
set -euo pipefail

program=$1
job_script=$2
corpus=${TESSAVANE_CORPUS_DIR:-$3}

fail() {
  echo "slurm_array_test: FAILED: $*" >&2
  exit 1
}

if [[ ! -f "$corpus/manifest.tsv" ]]; then
  message="the document corpus is not at $corpus (no manifest.tsv); set TESSAVANE_CORPUS_DIR"
  [[ -n "${TESSAVANE_REQUIRE_CORPUS:-}" && "${TESSAVANE_REQUIRE_CORPUS}" != 0 ]] && fail "$message"
  echo "slurm_array_test: skipped: $message"
  exit 77
fi
[[ $(id -u) -eq 0 ]] || fail "the test cluster's daemons (munged, slurmd) must run as root; run the test as root"
for tool in munged slurmctld slurmd sbatch squeue sinfo; do
  command -v "$tool" >/dev/null || fail "'$tool' is missing: install slurm-wlm and munge (scripts/deps test)"
done
[[ -x "$program" ]] || fail "the program '$program' is not built"

work=$(mktemp -d /tmp/tessavane-slurm.XXXXXX)
chmod 700 "$work"
pids=()

stop_daemons() {
  # The daemons write their PID files themselves; stop each by its PID,
  # controller and node first, munged last, and wait for them to go.
  for name in slurmd slurmctld munged; do
    local file="$work/$name.pid"
    [[ -s "$file" ]] || continue
    local pid
    pid=$(<"$file")
    [[ "$pid" =~ ^[0-9]+$ ]] || continue
    kill "$pid" 2>/dev/null || continue
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
  done
}
on_exit() {
  local status=$?
  # Nothing may stop the clean-up halfway: not a failing command, nor a
  # reader of the output that went away.
  set +e
  trap '' PIPE
  stop_daemons
  if [[ $status -ne 0 && $status -ne 77 ]]; then
    for log in "$work"/*.log; do
      [[ -f "$log" ]] || continue
      echo "---- $(basename "$log") (last lines)" >&2
      tail -n 15 "$log" >&2
    done
  fi
  rm -rf "$work"
  exit "$status"
}
trap on_exit EXIT
trap 'exit 1' INT TERM

# A TCP port nobody listens on or uses: not in /proc/net/tcp{,6}.
port_in_use() {
  local hex
  hex=$(printf ':%04X ' "$1")
  grep -qi "$hex" /proc/net/tcp /proc/net/tcp6 2>/dev/null
}
free_port() {
  local port
  for _ in $(seq 200); do
    port=$((20000 + RANDOM % 40000))
    if ! port_in_use "$port" && ! port_in_use $((port + 1)); then
      echo "$port"
      return
    fi
  done
  fail "no free TCP port found for the test cluster"
}

# --- munge: a generated key and its own socket
dd if=/dev/urandom of="$work/munge.key" bs=1024 count=1 status=none
chmod 400 "$work/munge.key"
munged --force --key-file="$work/munge.key" --socket="$work/munge.sock" --pid-file="$work/munged.pid" \
  --log-file="$work/munged.log" --seed-file="$work/munged.seed" ||
  fail "munged did not start (see munged.log below)"
for _ in $(seq 50); do [[ -S "$work/munge.sock" ]] && break; sleep 0.1; done
[[ -S "$work/munge.sock" ]] || fail "munged started but made no socket at $work/munge.sock"

# --- Slurm: one node, this machine, configured in the temporary folder
ctld_port=$(free_port)
slurmd_port=$(free_port)
while [[ "$slurmd_port" == "$ctld_port" ]]; do slurmd_port=$(free_port); done
node=tessanode
cpus=$(nproc)
mkdir -p "$work/state" "$work/spool" "$work/jobs"
export SLURM_CONF="$work/slurm.conf"
cat >"$SLURM_CONF" <<CONF
ClusterName=tessavanetest
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge.sock
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
SlurmctldDebug=info
SlurmdDebug=info
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SwitchType=switch/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
SlurmdTimeout=60
InactiveLimit=0
KillWait=5
NodeName=$node NodeHostname=$(hostname -s) NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=convert Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF

# proctrack/linuxproc and task/none need no cgroups. slurmd still sets up
# its cgroup plugin; where systemd would create its scope but cannot (no D-Bus
# on a minimal machine), it goes on without.
printf 'CgroupPlugin=autodetect\nIgnoreSystemdOnFailure=yes\n' >"$work/cgroup.conf"

slurmctld -i || fail "slurmctld did not start (see slurmctld.log below)"
slurmd -N "$node" || fail "slurmd did not start (see slurmd.log below)"

up=""
for _ in $(seq 60); do
  state=$(sinfo -h -n "$node" -o %T 2>/dev/null || true)
  if [[ "$state" == idle* || "$state" == mixed* ]]; then
    up=yes
    break
  fi
  sleep 0.5
done
[[ -n "$up" ]] || fail "the node never became idle (sinfo says '${state:-nothing}')"

# --- the job array, twice
out="$work/out"
submit() {
  local reports=$1 job
  job=$(sbatch --parsable --array=0-3 --output="$work/jobs/%A_%a.log" \
    --export=ALL,TESSAVANE_CONVERT="$program" "$job_script" "$corpus/files" "$out" "$reports") ||
    fail "sbatch refused the job array (see slurmctld.log below)"
  job=${job%%;*}
  # Poll the queue rather than `sbatch --wait`, whose backing-off poll adds
  # tens of seconds to a job this short.
  local waited=0
  local queued
  until queued=$(squeue -h -j "$job" -o %i 2>/dev/null) && [[ -z "$queued" ]]; do
    ((waited++ < 300)) || fail "the job array $job did not finish within 150 s (squeue: ${queued:-no answer})"
    sleep 0.5
  done
  # A task exits 1 when one of its documents failed (the corpus holds a
  # truncated one); the checks below judge the outcome from the reports.
  [[ $(ls "$reports"/shard-*-of-4.jsonl 2>/dev/null | wc -l) -eq 4 ]] ||
    fail "the array did not leave 4 reports in $reports; job logs: $(cat "$work"/jobs/*.log 2>/dev/null | head -20)"
  cat "$reports"/shard-*-of-4.jsonl | wc -l
}

lines=$(submit "$work/reports1")
cat "$work"/reports1/shard-*-of-4.jsonl >"$work/cluster.jsonl"

documents=$(find "$corpus/files" -type f \( -iname '*.psd' -o -iname '*.psb' \) | wc -l)
[[ "$lines" -eq "$documents" ]] || fail "the shards' reports hold $lines lines for $documents documents"
duplicates=$(grep -o '^{"source":"[^"]*"' "$work/cluster.jsonl" | sort | uniq -d)
[[ -z "$duplicates" ]] || fail "documents reported by two shards: $duplicates"
converted=$(grep -c '"status":"converted"' "$work/cluster.jsonl" || true)
results=$(find "$out" -name '*.png' | wc -l)
[[ "$converted" -eq "$results" ]] || fail "$converted conversions reported but $results results written"

# The tree is kept: every result sits at its source's place below the corpus.
while IFS= read -r result; do
  relative=${result#"$out"/}
  base=${relative%.png}
  [[ -f "$corpus/files/$base.psd" || -f "$corpus/files/$base.psb" ]] ||
    fail "result $relative has no source at the same place in the corpus"
done < <(find "$out" -name '*.png')

# One machine, the same arguments, no shards: the same results and report.
single="$work/single"
"$program" --keep-folders --skip-up-to-date --report "$work/single.jsonl" -o "$single" -- "$corpus/files" \
  >/dev/null 2>&1 || true
comparable() {
  # The report without the timings and with the output folder's name removed, sorted.
  sed -e 's/"seconds":[^,]*,//' -e "s|\"$2/|\"OUT/|g" "$1" | sort
}
diff <(comparable "$work/cluster.jsonl" "$out") <(comparable "$work/single.jsonl" "$single") >"$work/report.diff" ||
  fail "the shards' report differs from a single run's: $(head -5 "$work/report.diff")"
diff -r --exclude=tessavane-reports "$out" "$single" >"$work/results.diff" ||
  fail "the shards' results differ from a single run's: $(head -5 "$work/results.diff")"

# Submitted again, everything is up to date.
lines=$(submit "$work/reports2")
[[ "$lines" -eq "$documents" ]] || fail "the second submission reported $lines lines for $documents documents"
reconverted=$(cat "$work"/reports2/*.jsonl | grep -c '"status":"converted"' || true)
[[ "$reconverted" -eq 0 ]] || fail "the second submission converted $reconverted documents again"
uptodate=$(cat "$work"/reports2/*.jsonl | grep -c '"reason":"its result is up to date"' || true)
[[ "$uptodate" -eq "$converted" ]] || fail "$uptodate up to date on the second submission, $converted converted on the first"

echo "slurm_array_test: $documents documents, $converted converted by 4 shards as by one run; the second submission converted none"
