#!/usr/bin/env bash
# Processor time (user + system) of 100,000 calculation requests through
# `reactance-cli --batch`, beside `jq -c .` echoing the same lines: a JSON
# tool's bare reading and writing, as a yardstick that does not depend on the
# machine. The best of three runs of each counts. Then the peak memory (maximum
# resident set) of each on the same lines.
# Usage: bench/batch.sh BUILD_DIR
set -euo pipefail
cli="${1:?build directory}/cli/reactance-cli"
[ -x "$cli" ] || { echo "batch: $cli not built" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
input="$work/requests"
for i in $(seq 1 25000); do
  printf '%s\n' \
    '{"op":"CalcXc","separator":",","fields":{"Edit1":"'"$i"'","ComboBox1":"нФ","Edit2":"50"}}' \
    '{"op":"CalcC","separator":",","fields":{"Edit3":"1000","Edit5":"'"$i"',5"}}' \
    '{"op":"CalcXL","separator":",","fields":{"Edit7":"10","ComboBox3":"мГн","Edit8":"'"$i"'"}}' \
    '{"op":"CalcL","separator":",","fields":{"Edit10":"'"$i"'","Edit11":"50"}}'
done >"$input"

# best_cpu_seconds COMMAND...: the least user + system time of three runs.
best_cpu_seconds() {
  local best="" run
  for _ in 1 2 3; do
    run=$({ TIMEFORMAT='%U %S'; time "$@" <"$input" >"$work/out"; } 2>&1 | awk '{ print $1 + $2 }')
    if [ -z "$best" ] || awk -v a="$run" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$run; fi
  done
  echo "$best"
}

lines=$("$cli" --batch <"$input" | wc -l)
[ "$lines" = 100000 ] || { echo "batch: $lines answers to 100000 requests" >&2; exit 1; }
cli_seconds=$(best_cpu_seconds "$cli" --batch)
echo "reactance-cli --batch: $lines answers in $cli_seconds s of processor time"
if ! command -v jq >/dev/null; then
  echo "batch: jq not found (package jq): no comparison with jq -c ."
  exit 0
fi
jq_seconds=$(best_cpu_seconds jq -c .)
echo "jq -c . on the same lines: $jq_seconds s of processor time"
awk -v a="$cli_seconds" -v b="$jq_seconds" 'BEGIN {
  if (b > 0) printf "reactance-cli / jq: %.2f (goal: 0.80 or less)%s\n", a / b, (a / b > 0.80 ? "  ABOVE GOAL" : "")
}'

# peak_kib COMMAND...: the maximum resident set of one run, in KiB.
peak_kib() {
  /usr/bin/time -f %M -o "$work/peak" "$@" <"$input" >"$work/out"
  cat "$work/peak"
}
if [ ! -x /usr/bin/time ]; then
  echo "batch: /usr/bin/time not found (package time): no peak memory"
  exit 0
fi
cli_kib=$(peak_kib "$cli" --batch)
jq_kib=$(peak_kib jq -c .)
echo "peak memory: reactance-cli --batch $cli_kib KiB, jq -c . $jq_kib KiB"
awk -v a="$cli_kib" -v b="$jq_kib" 'BEGIN {
  if (b > 0) printf "reactance-cli / jq peak memory: %.2f (goal: 1.00 or less)%s\n", a / b, (a / b > 1.00 ? "  ABOVE GOAL" : "")
}'
