# shellcheck shell=bash
# What the build and test scripts share; sourced, not run.

# holds TEXT [GREP_OPTION...] PATTERN: whether TEXT has a line that grep's PATTERN matches.
# The text is whole before grep reads it: a `... | grep -q` would let grep leave at the first
# match, and the writer it cuts off then fails the pipe under pipefail, or decides the check.
holds() {
    local text=$1
    shift
    grep -q "$@" <<<"$text"
}
