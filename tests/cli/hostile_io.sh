#!/usr/bin/env bash
# The real driver against hostile surroundings, each in a child process: an
# output that cannot be written (a full device, a reader that has gone while
# SIGPIPE is ignored), a co-process waiting for each answer, and an
# address-space limit with an over-long line.
# Usage: hostile_io.sh [--no-memory-limit] [EMULATOR] CLI
# --no-memory-limit leaves out the cases under `ulimit -v`, for builds whose
# runtime reserves huge address ranges (AddressSanitizer, an emulator).
set -euo pipefail
memory_limit=1
if [ "${1:-}" = --no-memory-limit ]; then
  memory_limit=0
  shift
fi
[ $# -ge 1 ] || { echo "usage: $0 [--no-memory-limit] [EMULATOR] CLI" >&2; exit 2; }
cli=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
request='{"op":"parse","text":"1"}'
answer='{"bits":"3FFF8000000000000000","text":"1"}'

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# expect_status NAME WANTED ACTUAL
expect_status() {
  [ "$3" = "$2" ] || fail "$1: exit status $3, wanted $2"
}

expect_write_error_message() {
  grep -qx 'reactance-cli: cannot write the output' "$work/err" ||
    fail "$1: no message on standard error: $(head -c 300 "$work/err")"
}

# A full device: one answer, and a batch that would never end by itself.
status=0
"${cli[@]}" parse 1 >/dev/full 2>"$work/err" || status=$?
expect_status "parse to /dev/full" 3 "$status"
expect_write_error_message "parse to /dev/full"

status=0
yes "$request" 2>/dev/null | timeout 20 "${cli[@]}" --batch >/dev/full 2>"$work/err" || status=$?
expect_status "--batch to /dev/full" 3 "$status"
expect_write_error_message "--batch to /dev/full"

# The reader goes away after one answer; SIGPIPE is ignored, so only the
# failed write can tell.
statuses=$(
  trap '' PIPE
  yes "$request" 2>/dev/null | timeout 20 "${cli[@]}" --batch 2>"$work/err" | head -n 1 >"$work/out"
  echo "${PIPESTATUS[1]}"
)
expect_status "--batch into a closed pipe" 3 "$statuses"
expect_write_error_message "--batch into a closed pipe"
[ "$(cat "$work/out")" = "$answer" ] || fail "closed pipe: first answer $(cat "$work/out")"

# A co-process gets each answer as soon as the driver waits for the next request.
coproc driver { "${cli[@]}" --batch; }
# Bash forgets driver_PID once the co-process has ended; keep it for the wait.
# shellcheck disable=SC2154 # coproc sets driver_PID
driver_pid=$driver_PID
echo "$request" >&"${driver[1]}"
reply=""
read -r -t 20 reply <&"${driver[0]}" || true
[ "$reply" = "$answer" ] || fail "co-process: no answer while the input stays open: $reply"
input_fd=${driver[1]}
exec {input_fd}>&-
wait "$driver_pid" || fail "co-process: exit status $?"

if [ "$memory_limit" = 1 ]; then
  # A 100 MB line under a 600 MB address-space limit is refused without being
  # read whole, and the next request is still answered.
  {
    head -c 100000000 /dev/zero | tr '\0' x
    echo
    echo "$request"
  } >"$work/long"
  status=0
  (ulimit -v 600000 && exec "${cli[@]}" --batch) <"$work/long" >"$work/out" 2>"$work/err" || status=$?
  expect_status "over-long line" 0 "$status"
  printf '%s\n' '{"error":{"kind":"BadRequest","message":"a request line is longer than 4194304 bytes"}}' \
    "$answer" >"$work/want"
  cmp -s "$work/out" "$work/want" || fail "over-long line: answers $(head -c 300 "$work/out")"

  # A 40 MB text allowed by --max-line but beyond the memory: that request
  # fails on its own, the next one is answered.
  {
    printf '{"op":"parse","text":"'
    head -c 40000000 /dev/zero | tr '\0' 1
    echo '"}'
    echo "$request"
  } >"$work/big"
  status=0
  (ulimit -v 200000 && exec "${cli[@]}" --max-line=100000000 --batch) <"$work/big" >"$work/out" \
    2>"$work/err" || status=$?
  expect_status "request beyond the memory" 0 "$status"
  printf '%s\n' '{"error":{"kind":"OutOfMemory","message":"not enough memory for this request"}}' \
    "$answer" >"$work/want"
  cmp -s "$work/out" "$work/want" || fail "request beyond the memory: $(head -c 300 "$work/out")"
else
  echo "hostile_io: the address-space cases are left to the plain build"
fi

if [ "$failures" != 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "hostile_io: all cases passed"
