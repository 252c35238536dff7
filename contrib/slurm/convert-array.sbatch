#!/usr/bin/env bash
# Converts a folder tree of Photoshop documents on a Slurm cluster, as a job
# array: each task converts its own shard of the tree with tessavane-convert,
# into one output tree on a shared file system. Nothing is coordinated beyond
# that: every task collects and sorts the same input and takes its part.
#
#   sbatch --array=0-15 contrib/slurm/convert-array.sbatch /shared/art /shared/png
#
# Arguments: SOURCE_FOLDER OUTPUT_FOLDER [REPORT_FOLDER]
#   The results keep the source tree below OUTPUT_FOLDER. Each task writes
#   its report to REPORT_FOLDER/shard-K-of-N.jsonl (default:
#   OUTPUT_FOLDER/tessavane-reports); `cat REPORT_FOLDER/*.jsonl` is the
#   report of the whole tree, one JSON line per document.
# Environment:
#   TESSAVANE_CONVERT  the program (default: tessavane-convert on the PATH)
#
# Submitting the same job again converts only documents that are new or
# changed since their result was written (--skip-up-to-date). The array's
# indices must be contiguous (0-15, 1-16); "%4" limits how many run at once.
# A task exits 1 when one of its documents failed; its report says which.
#SBATCH --job-name=tessavane-convert
#SBATCH --array=0-3
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
#SBATCH --output=tessavane-convert-%A_%a.log
set -euo pipefail

if [[ $# -lt 2 || $# -gt 3 ]]; then
  echo "usage: sbatch --array=0-N convert-array.sbatch SOURCE_FOLDER OUTPUT_FOLDER [REPORT_FOLDER]" >&2
  exit 2
fi
if [[ -z "${SLURM_ARRAY_TASK_ID:-}" || -z "${SLURM_ARRAY_TASK_COUNT:-}" ]]; then
  echo "convert-array.sbatch: not a task of a job array; submit it with sbatch --array=..." >&2
  exit 2
fi

source_folder=$1
output_folder=$2
report_folder=${3:-$output_folder/tessavane-reports}
program=${TESSAVANE_CONVERT:-tessavane-convert}

shard=$((SLURM_ARRAY_TASK_ID - ${SLURM_ARRAY_TASK_MIN:-0} + 1))
count=$SLURM_ARRAY_TASK_COUNT
mkdir -p "$report_folder"

exec "$program" \
  --shard "$shard/$count" \
  --keep-folders --skip-up-to-date \
  --jobs "${SLURM_CPUS_PER_TASK:-1}" \
  --report "$report_folder/shard-$shard-of-$count.jsonl" \
  -o "$output_folder" \
  -- "$source_folder"
