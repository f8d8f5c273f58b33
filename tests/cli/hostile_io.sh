#!/usr/bin/env bash
# The real driver against hostile surroundings, each in a child process: an
# output that cannot be written (a full device, a reader that has gone while
# SIGPIPE is ignored), a co-process waiting for each answer, non-blocking
# pipes with a slow writer or reader, signals at random moments of a long
# batch, and address-space limits from far too small upwards.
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

# A stop signal while the driver waits for its next request ends it at once,
# its answers given.
mkfifo "$work/requests-fifo"
"${cli[@]}" --batch <"$work/requests-fifo" >"$work/out" 2>"$work/err" &
pid=$!
exec {writer}>"$work/requests-fifo"
echo "$request" >&"$writer"
sleep 0.5
kill -TERM "$pid"
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
if kill -0 "$pid" 2>/dev/null; then
  kill -KILL "$pid"
  fail "SIGTERM while waiting for input: still running after 5 s"
fi
status=0
wait "$pid" || status=$?
exec {writer}>&-
expect_status "SIGTERM while waiting for input" 143 "$status"
[ "$(cat "$work/out")" = "$answer" ] || fail "SIGTERM while waiting for input: $(head -c 300 "$work/out")"

# Unicode line breaks in a text come back escaped, so no reader splits the answer.
printf '{"op":"parse","text":"\u2028\xe2\x80\xa9\xc2\x85"}\n' | "${cli[@]}" --batch >"$work/out"
printf '%s\n' '{"error":{"kind":"EConvertError","message":"'"'"'\u2028\u2029\u0085'"'"' is not a valid floating point value"}}' \
  >"$work/want"
cmp -s "$work/out" "$work/want" || fail "Unicode line breaks: $(cat "$work/out")"

# Non-blocking pipes, as event-loop programs hand them over: a writer that
# pauses, a reader slower than the driver (200,000 answers).
here=$(dirname "$0")
for end in stdin stdout; do
  python3 "$here/nonblocking_pipe.py" "$end" "${cli[@]}" || fail "non-blocking $end"
done

# SIGTERM (and SIGHUP) at random moments of a 3-million-line batch, its output
# into a file or a pipe: whatever came out ends with a whole answer, and the
# driver ends by the signal (143 and 129 in the shell). Half the signals come
# at a moment counted from the start, half from the first answer, so that
# however slow the machine (or an emulator) most come mid-batch.
mkfifo "$work/fifo"
mid_batch=0
for run in $(seq 1 22); do
  signal=TERM
  [ "$run" -le 20 ] || signal=HUP
  delay=$(printf '0.%03d' $((10 + RANDOM % 490)))
  rm -f "$work/out"
  if [ $((run % 2)) = 0 ]; then
    cat "$work/fifo" >"$work/out" &
    reader=$!
    # Held open here too, so that the reader is not left waiting for a writer
    # if the signal comes before the driver has opened the pipe.
    exec {keep}<>"$work/fifo"
    yes "$request" 2>/dev/null | head -n 3000000 | "${cli[@]}" --batch >"$work/fifo" 2>"$work/err" &
  else
    reader=""
    yes "$request" 2>/dev/null | head -n 3000000 | "${cli[@]}" --batch >"$work/out" 2>"$work/err" &
  fi
  pid=$!
  if [ $((run % 4)) -ge 2 ]; then
    for _ in $(seq 1 3000); do
      [ ! -s "$work/out" ] || break
      sleep 0.01
    done
  fi
  sleep "$delay"
  kill -"$signal" "$pid" 2>/dev/null || true
  status=0
  wait "$pid" || status=$?
  if [ -n "$reader" ]; then
    exec {keep}>&-
    wait "$reader"
  fi
  lines=$(wc -l <"$work/out")
  if [ "$status" = 0 ]; then
    [ "$lines" = 3000000 ] || fail "SIG$signal run $run: status 0 after $lines answers"
  else
    expect_status "SIG$signal run $run after ${delay}s" $((128 + $(kill -l "$signal"))) "$status"
    [ "$lines" = 0 ] || mid_batch=$((mid_batch + 1))
  fi
  if [ -s "$work/out" ] && [ "$(tail -c 1 "$work/out" | od -An -c | tr -d ' ')" != '\n' ]; then
    fail "SIG$signal run $run after ${delay}s: torn last line: $(tail -c 60 "$work/out")"
  fi
  bad=$(grep -cvxF "$answer" "$work/out" || true)
  [ "$bad" = 0 ] || fail "SIG$signal run $run: $bad lines that are no answer"
  [ ! -s "$work/err" ] || fail "SIG$signal run $run: $(head -c 300 "$work/err")"
done
[ "$mid_batch" -gt 0 ] || fail "no signal came in the middle of the batch"
echo "hostile_io: $mid_batch of 22 signals came in the middle of the batch"

if [ "$memory_limit" = 1 ]; then
  # Every address-space limit from far too small upwards: a status of 0 to 3,
  # never an abort, and the output in whole answers. Below about 6 MB the
  # dynamic loader cannot map the C and C++ libraries and says so itself
  # (127) before any of the driver runs; that is the only other outcome.
  huge=$(head -c 131000 /dev/zero | tr '\0' 1)
  { echo "$request"; echo '{"op":"parse","text":"x'"$huge"'"}'; echo "$request"; } >"$work/requests"
  # The answers a line may get, as a pattern file: one is longer than an argument may be.
  {
    echo "$answer"
    echo '{"error":{"kind":"EConvertError","message":"'"'"'x'"$huge"''"'"' is not a valid floating point value"}}'
    echo '{"error":{"kind":"OutOfMemory","message":"not enough memory for this request"}}'
  } >"$work/answers"
  loader=0
  for kb in $(seq 2000 500 20000); do
    for mode in empty requests arguments; do
      status=0
      case $mode in
        empty) prlimit --as=$((kb * 1024)) "${cli[@]}" --batch </dev/null >"$work/out" 2>"$work/err" || status=$? ;;
        requests) prlimit --as=$((kb * 1024)) "${cli[@]}" --batch <"$work/requests" >"$work/out" 2>"$work/err" || status=$? ;;
        arguments) prlimit --as=$((kb * 1024)) "${cli[@]}" parse "x$huge" >"$work/out" 2>"$work/err" || status=$? ;;
      esac
      what="$mode under $kb KB"
      if [ "$status" = 127 ] && grep -q 'error while loading shared libraries' "$work/err"; then
        loader=$((loader + 1))
        [ ! -s "$work/out" ] || fail "$what: output although the loader failed"
        continue
      fi
      [ "$status" -le 3 ] || fail "$what: exit status $status: $(head -c 300 "$work/err")"
      ! grep -q 'terminate called' "$work/err" || fail "$what: $(head -c 300 "$work/err")"
      if [ "$status" = 3 ]; then
        grep -qx 'reactance-cli: not enough memory' "$work/err" || fail "$what: $(head -c 300 "$work/err")"
      elif [ -s "$work/err" ]; then
        fail "$what: status $status with $(head -c 300 "$work/err")"
      fi
      case $mode in
        requests)
          # Each line a whole answer; with status 0 all three of them.
          bad=$(grep -cvxFf "$work/answers" "$work/out" || true)
          [ "$bad" = 0 ] || fail "$what: $bad lines that are no answer"
          [ "$status" != 0 ] || [ "$(wc -l <"$work/out")" = 3 ] || fail "$what: $(wc -l <"$work/out") answers"
          ;;
        arguments)
          if [ "$status" = 1 ]; then
            [ "$(cat "$work/out")" = "EConvertError: 'x$huge' is not a valid floating point value" ] ||
              fail "$what: $(head -c 300 "$work/out")"
          else
            expect_status "$what" 3 "$status"
          fi
          ;;
      esac
      if [ -s "$work/out" ] && [ "$(tail -c 1 "$work/out" | od -An -c | tr -d ' ')" != '\n' ]; then
        fail "$what: torn last line"
      fi
    done
  done
  echo "hostile_io: $loader of 111 runs under an address-space limit ended in the loader"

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
