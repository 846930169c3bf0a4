#!/usr/bin/env bash
# Runs each libFuzzer target of a fuzz build for a while, on a copy of its seed corpus, and fails
# when any of them finds a crash, a sanitizer report, a leak or a time-out.
#   tools/run-fuzzers.sh BUILD_DIR SECONDS
# BUILD_DIR was configured with -DNIMBREL_FUZZ=ON and built with --target nimbrel_fuzzers. The
# fuzzers run are those the build lists in BUILD_DIR/fuzz/fuzzers.txt; a fuzz/fuzz_*.cpp that the
# build neither makes nor leaves out with a reason (fuzzers-left-out.txt) fails the run.
# A crashing input is kept in BUILD_DIR/fuzz/findings/<target>/; make it a fixture under
# tests/robustness/fixtures/<target>/ so the normal tests read it from then on.
set -euo pipefail

if [[ $# -ne 2 || ! "$2" =~ ^[0-9]+$ ]]; then
    echo "usage: $0 BUILD_DIR SECONDS" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
seconds=$2
fuzz_dir=$build/fuzz
for list in fuzzers.txt fuzzers-left-out.txt; do
    if [[ ! -f $fuzz_dir/$list ]]; then
        echo "run-fuzzers: $fuzz_dir/$list is missing (configure with -DNIMBREL_FUZZ=ON)" >&2
        exit 1
    fi
done
mapfile -t built <"$fuzz_dir/fuzzers.txt"

work=$(mktemp -d "${TMPDIR:-/tmp}/nimbrel-fuzz-run.XXXXXX")
# The targets that read files rewrite one for every input: in memory where there is some.
scratch_base=/dev/shm
[[ -d $scratch_base && -w $scratch_base ]] || scratch_base=$work
NIMBREL_FUZZ_SCRATCH=$(mktemp -d "$scratch_base/nimbrel-fuzz-scratch.XXXXXX")
export NIMBREL_FUZZ_SCRATCH
trap 'rm -rf "$work" "$NIMBREL_FUZZ_SCRATCH"' EXIT

declare -a summary
failed=0
# Every fuzzer of the sources is built, or left out by the build with its reason.
for source in "$root"/fuzz/fuzz_*.cpp; do
    target=$(basename "$source" .cpp)
    reason=$(sed -n "s/^$target: //p" "$fuzz_dir/fuzzers-left-out.txt")
    if [[ " ${built[*]} " == *" $target "* ]]; then
        continue
    elif [[ -n $reason ]]; then
        summary+=("$target: left out of this build, $reason")
    else
        failed=1
        echo "run-fuzzers: $build makes no $target and gives no reason (fuzz/CMakeLists.txt)" >&2
        summary+=("$target: FAILED, not built and no reason given")
    fi
done

for target in "${built[@]}"; do
    [[ -n $target ]] || continue
    name=${target#fuzz_}
    binary=$fuzz_dir/fuzz_$name
    if [[ ! -x $binary ]]; then
        failed=1
        echo "run-fuzzers: $binary is missing (build the target nimbrel_fuzzers)" >&2
        summary+=("fuzz_$name: FAILED, $binary is missing")
        continue
    fi
    # The fuzzer adds what it finds to the corpus; the committed seeds stay as they are.
    corpus=$work/corpus/$name
    findings=$fuzz_dir/findings/$name
    mkdir -p "$corpus" "$findings"
    for seeds in "$root/fuzz/corpus/$name" "$fuzz_dir/corpus/$name"; do
        if [[ -d $seeds ]]; then cp -R "$seeds/." "$corpus/"; fi
    done
    seeds=$(find "$corpus" -type f | wc -l)
    log=$work/$name.log

    echo "== fuzz_$name: ${seconds}s from $seeds seeds"
    status=0
    (cd "$work" && "$binary" "$corpus" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$findings/") >"$log" 2>&1 ||
        status=$?

    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    grown=$(find "$corpus" -type f | wc -l)
    if [[ $status -ne 0 ]]; then
        failed=1
        echo "fuzz_$name FAILED (exit $status); the end of its log:"
        tail -n 40 "$log"
        summary+=("fuzz_$name: FAILED, exit $status, ${runs:-?} runs; the input is in $findings/,"
                  "  copy it to tests/robustness/fixtures/$name/ so the tests keep reading it")
    else
        summary+=("fuzz_$name: clean, ${runs:-?} runs in ${seconds}s, corpus $seeds -> $grown")
    fi
done

echo
echo "== fuzz summary"
printf '  %s\n' "${summary[@]}"
exit $failed
