#!/usr/bin/env bash
# Cross builds of the core, its tests and reactance-cli for Windows (MinGW-w64,
# run under wine), 64-bit ARM and big-endian s390x (both under qemu-user) and
# WebAssembly (Emscripten, run under node), with GoogleTest built from its
# sources. On each target the core and driver tests
# run (the oracle vectors among them), and a few hundred driver runs, in
# argument mode and --batch, must print byte for byte what this machine's own
# driver prints for the same inputs.
#
# REACTANCE_CROSS_TARGETS picks some of the targets (space-separated triples).
set -euo pipefail
# shellcheck source=../lib/check.sh
. "$(dirname "$0")/../lib/check.sh"

gtest_source=/usr/src/googletest
[ -f "$gtest_source/CMakeLists.txt" ] || skip "$gtest_source missing (package googletest)"
json_config=/usr/share/cmake/nlohmann_json
[ -f "$json_config/nlohmann_jsonConfig.cmake" ] || skip "nlohmann_json missing (package nlohmann-json3-dev)"
read -ra targets <<<"${REACTANCE_CROSS_TARGETS:-x86_64-w64-mingw32 aarch64-linux-gnu s390x-linux-gnu wasm32-emscripten}"
work="$main_build-cross"
mkdir -p "$work"


# The JSON library is headers only, but a cross build looks for packages only
# under the target's root; a prefix of links lets it find the host's copy
# without putting all of /usr/include on the cross compiler's path.
json_prefix="$work/json-prefix"
mkdir -p "$json_prefix/share/cmake/nlohmann_json" "$json_prefix/include"
ln -sf "$json_config"/*.cmake "$json_prefix/share/cmake/nlohmann_json/"
ln -sfn /usr/include/nlohmann "$json_prefix/include/nlohmann"

# This machine's driver gives the expected outputs.
host_cli="$main_build/cli/reactance-cli"
if [ ! -x "$host_cli" ]; then
  host_build="$work/host"
  configure_variant "$host_build" -DREACTANCE_BUILD_UI=OFF -DREACTANCE_BUILD_BENCH=OFF \
    -DREACTANCE_BUILD_TESTS=OFF -DREACTANCE_BUILD_FUZZ=OFF
  cmake --build "$host_build" -j"$(nproc)" --target reactance-cli
  host_cli="$host_build/cli/reactance-cli"
fi

# ---- Driver cases ------------------------------------------------------------
# Arguments of one run a line, separated by tabs: the worked examples with
# their Cyrillic units, errors and prompts, then random values and units.
worked_cases() {
  cat <<'EOF'
CalcXc	Edit1=100	ComboBox1=нФ	Edit2=50
CalcXc	Edit1=100	ComboBox1=нФ	Edit2=50	ComboBox9=кОм
CalcXc	Edit1=100	ComboBox1=нФ	Edit2=50	ComboBox9=МОм
CalcXc	Edit1=100	Edit2=1	ComboBox5=МГц
CalcXc	Edit1=100	ComboBox1=нФ	Edit2=0,05	ComboBox5=кГц
CalcC	Edit3=1000	Edit5=50
CalcC	Edit3=1000	Edit5=50	ComboBox2=нФ
CalcC	Edit3=1000	Edit5=50	ComboBox2=мкФ
CalcXL	Edit7=10	ComboBox3=мГн	Edit8=50
CalcXL	Edit7=10	ComboBox3=мГн	Edit8=50	ComboBox11=кОм
CalcXL	Edit7=100	ComboBox3=мкГн	Edit8=1	ComboBox7=МГц
CalcXL	Edit7=1	ComboBox3=Гн	Edit8=50
CalcL	Edit10=100	Edit11=50	ComboBox4=пГн
CalcL	Edit10=100	Edit11=50	ComboBox4=нГн
CalcL	Edit10=100	Edit11=50	ComboBox4=мкГн
CalcL	Edit10=100	Edit11=50	ComboBox4=мГн
CalcL	Edit10=100	Edit11=50
CalcXc	Edit2=50	Edit4=old
CalcXc	Edit1=100
CalcXc	Edit1=0	Edit2=50
CalcXc	Edit1=12.5	Edit2=50
CalcL	Edit10=1	Edit11=0
CalcXc	Edit1=1e-400	ComboBox1=нФ	Edit2=50
CalcXL	Edit7=1e4000	Edit8=1e1000
parse	1e4932
parse	-,
parse	 1 000
format	4001C90FDAA22168C235
format	7FFEFFFFFFFFFFFFFFFF
EOF
}

# Each calculation with its two input fields and its three unit selectors.
calculations=(
  "CalcXc Edit1 Edit2 ComboBox1 ComboBox5 ComboBox9"
  "CalcC Edit3 Edit5 ComboBox10 ComboBox6 ComboBox2"
  "CalcXL Edit7 Edit8 ComboBox3 ComboBox7 ComboBox11"
  "CalcL Edit10 Edit11 ComboBox12 ComboBox8 ComboBox4"
)
units=(пФ нФ мкФ Гц кГц МГц ГГц пГн нГн мкГн мГн Гн Ом кОм МОм Hz "")

# A number text into $number: a few digits, maybe a separator and an exponent.
random_number() {
  number=$((RANDOM % 100000))
  if ((RANDOM % 3)); then number="$number,$((RANDOM % 1000))"; fi
  if ((RANDOM % 2)); then number="${number}e$((RANDOM % 41 - 20))"; fi
  if ((RANDOM % 6 == 0)); then number="-$number"; fi
}

random_cases() {
  local i k line number
  local -a calculation
  for ((i = 0; i < $1; ++i)); do
    case $((i % 6)) in
      4)
        random_number
        line="parse	$number"
        ;;
      5)
        printf -v line 'format\t%04X%04X%04X%04X%04X' $((RANDOM * 2 % 65536)) \
          $((32768 + RANDOM)) $((RANDOM * 2)) $((RANDOM * 2)) $((RANDOM * 2))
        ;;
      *)
        # Mostly both inputs, now and then one missing or set twice.
        read -ra calculation <<<"${calculations[RANDOM % 4]}"
        line=${calculation[0]}
        for ((k = 0; k < 2 + (RANDOM % 8 == 0); ++k)); do
          if ((RANDOM % 10 == 0)); then continue; fi
          random_number
          line+="	${calculation[1 + k % 2]}=$number"
        done
        for ((k = 3; k < 6; ++k)); do
          if ((RANDOM % 2)); then line+="	${calculation[k]}=${units[RANDOM % ${#units[@]}]}"; fi
        done
        ;;
    esac
    printf '%s\n' "$line"
  done
}

# The same runs as JSON requests for --batch (no text here needs escaping).
batch_requests() {
  local -a args
  local separators=("," ".") fields pair separator value
  while IFS=$'\t' read -ra args; do
    case ${args[0]} in
      parse) printf '{"op":"parse","separator":",","text":"%s"}\n' "${args[1]}" ;;
      format) printf '{"op":"format","separator":".","bits":"%s"}\n' "${args[1]}" ;;
      *)
        fields=""
        separator=${separators[RANDOM % 2]}
        for pair in "${args[@]:1}"; do
          value=${pair#*=}
          fields+="${fields:+,}\"${pair%%=*}\":\"${value//,/$separator}\""
        done
        printf '{"op":"%s","separator":"%s","fields":{%s}}\n' "${args[0]}" "$separator" "$fields"
        ;;
    esac
  done
}

# run_cases CASES OUT COMMAND...: each line's run, its output and exit status.
run_cases() {
  local cases=$1 out=$2 status
  shift 2
  local -a args
  : >"$out"
  while IFS=$'\t' read -ra args; do
    status=0
    printf '$ %s\n' "${args[*]}" >>"$out"
    "$@" --separator=, "${args[@]}" >>"$out" 2>&1 </dev/null || status=$?
    echo "exit $status" >>"$out"
  done <"$cases"
}

RANDOM=1215
worked_cases >"$work/args.txt"
random_cases 60 >>"$work/args.txt"
worked_cases >"$work/batch-args.txt"
random_cases 400 >>"$work/batch-args.txt"
batch_requests <"$work/batch-args.txt" >"$work/batch.jsonl"
printf '%s\n' '{"op":"CalcXc","fields":"none"}' 'not json' '{}' >>"$work/batch.jsonl"
args_count=$(wc -l <"$work/args.txt")
batch_count=$(wc -l <"$work/batch.jsonl")

# Both drivers read the UTF-8 arguments the same way only under a UTF-8 locale.
export LC_ALL=C.UTF-8
run_cases "$work/args.txt" "$work/args.expected" "$host_cli"
"$host_cli" --batch <"$work/batch.jsonl" >"$work/batch.expected"

# ---- The targets -------------------------------------------------------------
declare -A emulator_package=([wine]=wine [qemu-aarch64]=qemu-user [qemu-s390x]=qemu-user [node]=nodejs)
declare -A compiler_package=(
  [x86_64-w64-mingw32]=g++-mingw-w64-x86-64-posix
  [aarch64-linux-gnu]=g++-aarch64-linux-gnu
  [s390x-linux-gnu]=g++-s390x-linux-gnu
  [wasm32-emscripten]=emscripten
)
declare -A binary_kind=(
  [x86_64-w64-mingw32]='PE32\+ executable \(console\) x86-64'
  [aarch64-linux-gnu]='ELF 64-bit LSB .*ARM aarch64'
  [s390x-linux-gnu]='ELF 64-bit MSB .*IBM S/390'
  [wasm32-emscripten]='WebAssembly \(wasm\) binary module'
)

failures=()
cleanup() {
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
}
trap cleanup EXIT

for triple in "${targets[@]}"; do
  toolchain="$root/cmake/toolchains/$triple.cmake"
  [ -f "$toolchain" ] || fail "no toolchain file for $triple"
  case $triple in
    *-mingw32) compiler=$triple-g++-posix emulator=(wine) exe=.exe ;;
    wasm32-*)
      # Node runs the programs (node 18 and later with their own fetch off,
      # which Emscripten's glue brings itself); emcc needs Debian's node
      # modules when the node on the path is not Debian's.
      compiler=em++ emulator=(node --no-experimental-fetch) exe=.js
      export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
      ;;
    *) compiler=$triple-g++ emulator=("qemu-${triple%%-*}" -L "/usr/$triple") exe="" ;;
  esac
  # WebAssembly's C library has the C locale's data alone (it takes any
  # locale name) and no threads, and node gives its programs no signals,
  # memory limits or non-blocking pipes: the tests of regional settings and
  # of the driver under hostile input and output cannot run.
  ctest_skips=()
  case $triple in
    wasm32-*) ctest_skips=(-E 'LocaleEnvironment|russian_locale|hostile_io') ;;
  esac
  require "$compiler" "${compiler_package[$triple]}"
  require "${emulator[0]}" "${emulator_package[${emulator[0]}]}"
  build="$work/$triple"
  start=$SECONDS

  if [ "${emulator[0]}" = wine ]; then
    # A prefix of the check's own, made once (about a minute); no window
    # system and no downloads of wine's optional parts.
    export WINEPREFIX="$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    unset DISPLAY
    mkdir -p "$build"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wineboot -i >/dev/null 2>&1 </dev/null || fail "wineboot could not make $WINEPREFIX"
    fi
    # One server for all the runs, with wine's own background processes
    # started now: started by a test run, they would hold on to its output
    # pipe and keep the test from ending.
    wineserver -w # the boot's own server, if still there, ends first
    wineserver -p
    wine cmd /c exit >/dev/null 2>&1 </dev/null || fail "wine cannot run programs in $WINEPREFIX"
    # Once under the Russian locale too, which a test uses, before tests run
    # side by side (a first Russian run on a new prefix once read ".").
    LC_ALL=ru_RU.UTF-8 wine cmd /c exit >/dev/null 2>&1 </dev/null || true
  fi

  say "$triple: building"
  build_variant "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DREACTANCE_BUILD_UI=OFF -DREACTANCE_BUILD_BENCH=OFF -DREACTANCE_BUILD_FUZZ=OFF -DREACTANCE_BUILD_TESTS=ON \
    -DREACTANCE_GTEST_SOURCE="$gtest_source" -Dnlohmann_json_DIR="$json_prefix/share/cmake/nlohmann_json" \
    >"$build.log" 2>&1 || { tail -n 40 "$build.log"; fail "$triple: build failed"; }
  cli="$build/cli/reactance-cli$exe"
  for binary in "$cli" "$build/tests/core/core_tests$exe"; do
    # A WebAssembly program is a script that loads the module beside it.
    [ "$exe" != .js ] || binary=${binary%.js}.wasm
    file -b "$binary" | grep -Eq "${binary_kind[$triple]}" ||
      fail "$binary is not a $triple program: $(file -b "$binary")"
  done

  # The host's compiled locales have the host's byte order; a target of the
  # other order gets the Russian locale the tests need compiled for it.
  locales=()
  if [ "$exe" = "" ] && [ "$(file -b "$cli" | grep -o '[LM]SB' | head -n 1)" = MSB ]; then
    mkdir -p "$build/locale"
    localedef --big-endian -i ru_RU -f UTF-8 "$build/locale/ru_RU.UTF-8" 2>/dev/null || true
    [ -f "$build/locale/ru_RU.UTF-8/LC_NUMERIC" ] || fail "localedef could not make a big-endian ru_RU.UTF-8"
    locales=("LOCPATH=$build/locale")
  fi

  say "$triple: tests under ${emulator[0]}"
  if (cd "$build" && env "${locales[@]}" ctest -j"$(nproc)" --timeout 900 "${ctest_skips[@]}" >"$build/ctest.log"); then
    grep -E 'tests passed|Total Test time' "$build/ctest.log"
  else
    (cd "$build" && env "${locales[@]}" ctest --rerun-failed --output-on-failure --timeout 900 "${ctest_skips[@]}" | tail -n 60) || true
    failures+=("$triple: tests")
  fi

  say "$triple: $args_count driver runs with arguments, $batch_count in --batch"
  run_cases "$work/args.txt" "$build/args.actual" "${emulator[@]}" "$cli"
  "${emulator[@]}" "$cli" --batch <"$work/batch.jsonl" >"$build/batch.actual" || true
  for mode in args batch; do
    if ! cmp -s "$work/$mode.expected" "$build/$mode.actual"; then
      diff "$work/$mode.expected" "$build/$mode.actual" | head -n 20 || true
      failures+=("$triple: driver $mode output differs from this machine's ($build/$mode.actual)")
    fi
  done
  if [ "${emulator[0]}" = wine ]; then
    wineserver -k 2>/dev/null || true
    unset WINEPREFIX
  fi
  say "$triple: done in $((SECONDS - start)) s"
done

if [ ${#failures[@]} -gt 0 ]; then
  printf '%s\n' "${failures[@]}" >&2
  fail "${#failures[@]} part(s) failed"
fi
