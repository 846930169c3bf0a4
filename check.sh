#!/usr/bin/env bash
# Builds Nimbrel and runs every test: the native build, the sanitizer build, the Windows
# cross-build with its zip under Wine (a static Qt is built once into ~/.cache/nimbrel), a short
# run of each fuzzer, and the install with its Debian package.
#   ./check.sh                 everything
#   ./check.sh native asan     only the stages named (native, asan, windows, fuzz, install)
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
jobs=$(nproc)
stages=("$@")
[[ ${#stages[@]} -eq 0 ]] && stages=(native asan windows fuzz install)

tools/install-deps.sh --test

banner() { printf '\n==== %s ====\n' "$*"; }

# ctest, with its counts added to the totals printed at the end.
passed=0
failed=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
run_ctest() {
    local status=0
    ctest --no-tests=error "$@" 2>&1 | tee "$log" || status=$?
    local total failures
    total=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$log" | tail -n 1)
    failures=$(sed -n 's/.*, \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -n 1)
    passed=$((passed + ${total:-0} - ${failures:-0}))
    failed=$((failed + ${failures:-0}))
    return "$status"
}

run_native() {
    banner "native build and tests"
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNIMBREL_BUILD_TESTS=ON \
        -DNIMBREL_BUILD_BENCH=ON >/dev/null
    cmake --build build -j"$jobs"
    run_ctest --test-dir build --output-on-failure -j"$jobs"
}

run_asan() {
    banner "AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DNIMBREL_SANITIZE=ON \
        -DNIMBREL_BUILD_TESTS=ON -DNIMBREL_BUILD_BENCH=OFF >/dev/null
    cmake --build build-asan -j"$jobs"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        run_ctest --test-dir build-asan --output-on-failure -j"$jobs"
}

run_windows() {
    banner "Windows: static Qt, cross-build (MinGW-w64), the zip, tests under Wine"
    local start=$SECONDS
    WINEPREFIX=$(mktemp -d /tmp/nimbrel-wine.XXXXXX)
    export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' RETURN
    wineboot -i >/dev/null 2>&1 || true
    # The Linux nimbrel-cli whose themes the Windows one must match byte for byte.
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNIMBREL_BUILD_TESTS=ON \
        -DNIMBREL_BUILD_BENCH=ON >/dev/null
    cmake --build build -j"$jobs" --target nimbrel-cli nimbrel_assets
    # The static Qt (built once, then cached), the programs and the zip; then the tests.
    NIMBREL_WINDOWS_CMAKE_OPTIONS="-DNIMBREL_LINUX_CLI=$root/build/bin/nimbrel-cli" \
        tools/build-windows.sh build-win | tee "$log"
    echo "windows: zip $(tail -n 1 "$log")"
    # The installer beside the zip, installed, run and uninstalled under Wine.
    tools/check-windows-installer.sh "$(tail -n 2 "$log" | head -n 1)"
    cmake --build build-win -j"$jobs"
    run_ctest --test-dir build-win --output-on-failure -j"$jobs"
    echo "windows: stage took $((SECONDS - start)) s"
}

run_fuzz() {
    banner "fuzzers (libFuzzer), a short run each"
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DNIMBREL_FUZZ=ON -DNIMBREL_BUILD_TESTS=OFF -DNIMBREL_BUILD_BENCH=OFF >/dev/null
    cmake --build build-fuzz -j"$jobs" --target nimbrel_fuzzers
    tools/run-fuzzers.sh build-fuzz "${NIMBREL_FUZZ_SECONDS:-60}"
}

run_install() {
    banner "install tree and Debian package"
    cmake -S . -B build-install -DCMAKE_BUILD_TYPE=Release -DNIMBREL_BUILD_TESTS=OFF \
        -DNIMBREL_BUILD_BENCH=OFF >/dev/null
    cmake --build build-install -j"$jobs"
    tools/check-install.sh build-install
}

for stage in "${stages[@]}"; do
    case "$stage" in
        native | asan | windows | fuzz | install) "run_$stage" ;;
        *) echo "check.sh: unknown stage '$stage' (native, asan, windows, fuzz, install)" >&2; exit 2 ;;
    esac
done
banner "all checks passed"
echo "check: $passed passed, $failed failed"
