#!/usr/bin/env bash
# Builds Nimbrel and runs every test: the native build, the sanitizer build, the Windows
# cross-build with its zip under Wine (a static Qt is built once into ~/.cache/nimbrel), a short
# run of each fuzzer, and the install with its Debian package.
#   ./check.sh                 everything
#   ./check.sh native asan     only the stages named (native, asan, windows, fuzz, install)
# Each stage named runs, whatever became of the one before, and gets a line of its own at the end:
# passed or FAILED, and its time. The last line counts the tests, "check: N passed, N failed"; a
# stage that failed outside its tests (its build, its checks) counts as one failed, a stage without
# tests that passed as one passed. The script fails when any stage failed.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
jobs=$(nproc)
all_stages=(native asan windows fuzz install)
stages=("$@")
[[ ${#stages[@]} -eq 0 ]] && stages=("${all_stages[@]}")
for stage in "${stages[@]}"; do
    if [[ " ${all_stages[*]} " != *" $stage "* ]]; then
        echo "check.sh: unknown stage '$stage' (${all_stages[*]})" >&2
        exit 2
    fi
done

tools/install-deps.sh --test

banner() { printf '\n==== %s ====\n' "$*"; }

scratch=$(mktemp -d /tmp/nimbrel-check.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

# Compiled objects are kept between builds where ccache is there, as tools/build-windows.sh does.
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

# ctest, with its counts added to the stage's ($counts: a line "PASSED FAILED" per run).
run_ctest() {
    local status=0 log=$scratch/ctest.log
    ctest --no-tests=error "$@" 2>&1 | tee "$log" || status=$?
    local total failures
    total=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$log" | tail -n 1)
    failures=$(sed -n 's/.*, \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -n 1)
    echo "$((${total:-0} - ${failures:-0})) ${failures:-0}" >>"$counts"
    return "$status"
}

# The native build folder: the native stage's, and the Windows stage's Linux nimbrel-cli.
configure_native() {
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNIMBREL_BUILD_TESTS=ON \
        -DNIMBREL_BUILD_BENCH=ON "${launcher[@]}" >/dev/null
}

run_native() {
    banner "native build and tests"
    configure_native
    cmake --build build -j"$jobs"
    run_ctest --test-dir build --output-on-failure -j"$jobs"
}

run_asan() {
    banner "AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DNIMBREL_SANITIZE=ON \
        -DNIMBREL_BUILD_TESTS=ON -DNIMBREL_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
    cmake --build build-asan -j"$jobs"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        run_ctest --test-dir build-asan --output-on-failure -j"$jobs"
}

run_windows() {
    banner "Windows: static Qt, cross-build (MinGW-w64), the zip, tests under Wine"
    WINEPREFIX=$(mktemp -d /tmp/nimbrel-wine.XXXXXX)
    export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    # The stage's own subshell ends with it, on a failure too: the Wine session and prefix go.
    trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
    wineboot -i >/dev/null 2>&1 || true
    # The Linux nimbrel-cli whose themes the Windows one must match byte for byte.
    configure_native
    cmake --build build -j"$jobs" --target nimbrel-cli nimbrel_assets
    # The static Qt (built once, then cached), the programs and the zip; then the tests.
    NIMBREL_WINDOWS_CMAKE_OPTIONS="-DNIMBREL_LINUX_CLI=$root/build/bin/nimbrel-cli" \
        tools/build-windows.sh build-win
    local zip setup
    zip=$(<build-win/windows-zip.path)
    setup=$(<build-win/windows-setup.path)
    echo "windows: zip $zip"
    # The installer beside the zip, installed, run and uninstalled under Wine.
    tools/check-windows-installer.sh "$setup"
    cmake --build build-win -j"$jobs"
    run_ctest --test-dir build-win --output-on-failure -j"$jobs"
}

run_fuzz() {
    banner "fuzzers (libFuzzer), a short run each"
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DNIMBREL_FUZZ=ON -DNIMBREL_BUILD_TESTS=OFF -DNIMBREL_BUILD_BENCH=OFF "${launcher[@]}" \
        >/dev/null
    cmake --build build-fuzz -j"$jobs" --target nimbrel_fuzzers
    tools/run-fuzzers.sh build-fuzz "${NIMBREL_FUZZ_SECONDS:-60}"
}

run_install() {
    banner "install tree and Debian package"
    cmake -S . -B build-install -DCMAKE_BUILD_TYPE=Release -DNIMBREL_BUILD_TESTS=OFF \
        -DNIMBREL_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
    cmake --build build-install -j"$jobs"
    tools/check-install.sh build-install
}

passed=0
failed=0
report=()
for stage in "${stages[@]}"; do
    counts=$scratch/$stage.counts
    : >"$counts"
    start=$SECONDS
    # Each stage in a subshell with set -e in force (as the condition of an if or || it would
    # lose it): its first failing command ends the stage, and only the stage.
    set +e
    (
        set -e
        "run_$stage"
    )
    status=$?
    set -e
    stage_passed=0
    stage_failed=0
    while read -r p f; do
        stage_passed=$((stage_passed + p))
        stage_failed=$((stage_failed + f))
    done <"$counts"
    if [[ $status -ne 0 && $stage_failed -eq 0 ]]; then
        stage_failed=1
    elif [[ $status -eq 0 && ! -s $counts ]]; then
        stage_passed=1
    fi
    passed=$((passed + stage_passed))
    failed=$((failed + stage_failed))
    verdict=passed
    [[ $status -eq 0 ]] || verdict="FAILED (exit $status)"
    report+=("$(printf '%-8s %s in %d s: %d passed, %d failed' "$stage" "$verdict" \
        $((SECONDS - start)) "$stage_passed" "$stage_failed")")
    echo "---- ${report[-1]}"
done

banner "stages"
printf '  %s\n' "${report[@]}"
if [[ $failed -eq 0 ]]; then
    banner "all checks passed"
else
    banner "checks failed"
fi
echo "check: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
