#!/usr/bin/env bash
# Times 100,000 calculation requests through `reactance-cli --batch`.
# Usage: bench/batch.sh BUILD_DIR
set -euo pipefail
cli="${1:?build directory}/cli/reactance-cli"
input=$(mktemp)
trap 'rm -f "$input"' EXIT
for i in $(seq 1 25000); do
  printf '%s\n' \
    '{"op":"CalcXc","separator":",","fields":{"Edit1":"'"$i"'","ComboBox1":"нФ","Edit2":"50"}}' \
    '{"op":"CalcC","separator":",","fields":{"Edit3":"1000","Edit5":"'"$i"',5"}}' \
    '{"op":"CalcXL","separator":",","fields":{"Edit7":"10","ComboBox3":"мГн","Edit8":"'"$i"'"}}' \
    '{"op":"CalcL","separator":",","fields":{"Edit10":"'"$i"'","Edit11":"50"}}'
done >"$input"
start=$(date +%s.%N)
lines=$("$cli" --batch <"$input" | wc -l)
end=$(date +%s.%N)
echo "$lines answers in $(echo "$end - $start" | bc) s"
