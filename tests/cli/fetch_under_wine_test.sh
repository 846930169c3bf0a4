#!/usr/bin/env bash
# nimbrel-cli.exe under Wine fetches an area's reports as the Linux program does: over HTTPS
# through the Schannel back end linked into the static build (an authority given with --ca-file
# is trusted, a certificate nothing trusts is refused with a certificate error), and over plain
# HTTP. The servers are the tests' stand-in of the weather service, on 127.0.0.1 only.
#   fetch_under_wine_test.sh WINDOWS_CLI PYTHON SERVER_SCRIPT CERTIFICATES
# CERTIFICATES holds ca.pem, server.pem, server-key.pem, untrusted.pem and untrusted-key.pem
# (tools/make-test-certificates.sh).
set -euo pipefail
windows_cli=$(realpath "$1")
python=$2
server_script=$3
certificates=$4
command -v wine >/dev/null || { echo "SKIP: wine is not installed"; exit 77; }

work=$(mktemp -d /tmp/nimbrel-fetch-wine.XXXXXX)
servers=()
cleanup() {
    local pid
    for pid in "${servers[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
export WINEDEBUG=-all
unset NIMBREL_WEATHER_SOURCE
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Starts the stand-in (`name`, then its options), waits at most 30 s for the port it prints and
# keeps it as port[name].
declare -A port
start_server() {
    local name=$1 listening=
    shift
    "$python" "$server_script" --log "$work/$name.log" "$@" >"$work/$name.port" &
    servers+=("$!")
    for _ in $(seq 300); do
        [[ -s $work/$name.port ]] && listening=$(head -n 1 "$work/$name.port")
        [[ $listening =~ ^[0-9]+$ ]] && break
        kill -0 "${servers[-1]}" 2>/dev/null || fail "the $name server ended before listening"
        sleep 0.1
    done
    [[ $listening =~ ^[0-9]+$ ]] || fail "the $name server gave no port within 30 s"
    port[$name]=$listening
}

# Schannel builds the chain from what the server sends and the system's store: Qt 6.4's Schannel
# back end trusts an authority of --ca-file when it is the root of that chain, so the trusted
# server sends its authority's certificate after its own, as servers of a private authority do.
cat "$certificates/server.pem" "$certificates/ca.pem" >"$work/server-chain.pem"
start_server plain
start_server trusted --cert "$work/server-chain.pem" --key "$certificates/server-key.pem"
start_server untrusted --cert "$certificates/untrusted.pem" --key "$certificates/untrusted-key.pem"
cp "$certificates/ca.pem" "$work/ca.pem"

# Runs nimbrel-cli.exe weather in the work folder with at most two minutes for it; its exit
# status in `status`, its output in NAME.out and NAME.err without carriage returns. Wine's own
# Schannel, on GnuTLS, prints lines "GnuTLS error: ..." during a handshake: they are Wine's, not
# the program's, and are left out of NAME.err.
run_weather() {
    local name=$1
    shift
    status=0
    (cd "$work" && timeout 120 wine "$windows_cli" weather "$@") >"$work/$name.out.raw" \
        2>"$work/$name.err.raw" || status=$?
    tr -d '\r' <"$work/$name.out.raw" >"$work/$name.out"
    tr -d '\r' <"$work/$name.err.raw" | { grep -v '^GnuTLS error: ' || true; } >"$work/$name.err"
}

# The box of the map around 50.03,8.57 and its margin, as the service is asked for it.
query="bbox=45.07,0.38,54.78,16.76&format=json"
area=(--around "50.03,8.57" --seed 7)
maps=(clouds.png height.png visibility.png nb.ini weather.txt)

# Fetched over HTTPS from a server of the authority --ca-file names, and over plain HTTP: the same
# answer gives the same maps, settings and report, and the saved answer read again gives them too.
run_weather https "${area[@]}" --fetch --source "https://127.0.0.1:${port[trusted]}/normal" \
    --ca-file ca.pem --timeout 30 --out-dir https
[[ $status -eq 0 ]] || fail "HTTPS fetch: exit $status: $(cat "$work/https.err")"
[[ ! -s $work/https.err ]] || fail "HTTPS fetch said on stderr: $(cat "$work/https.err")"
[[ -f $work/https/reports.json ]] || fail "HTTPS fetch kept no reports.json"
for station in EDDF ETOU EDDK EDDS EDDN EDFH; do
    grep -q "\"icaoId\": *\"$station\"" "$work/https/reports.json" ||
        fail "the fetched reports.json lacks $station"
done
request=$(head -n 1 "$work/trusted.log")
[[ $request == *"\"path\": \"/normal\""* && $request == *"\"query\": \"$query\""* ]] ||
    fail "the HTTPS server was asked: $request"
[[ $request =~ \"user_agent\":\ \"Nimbrel/[0-9] ]] || fail "no Nimbrel User-Agent: $request"
echo "fetched over HTTPS with the authority of --ca-file"

run_weather plain "${area[@]}" --fetch --source "http://127.0.0.1:${port[plain]}/normal" \
    --out-dir plain
[[ $status -eq 0 ]] || fail "HTTP fetch: exit $status: $(cat "$work/plain.err")"
run_weather saved "${area[@]}" --reports https/reports.json --out-dir saved
[[ $status -eq 0 ]] || fail "--reports of the fetched answer: exit $status: $(cat "$work/saved.err")"
for folder in plain saved; do
    [[ $(head -n 1 "$work/$folder.out") == "$(head -n 1 "$work/https.out")" ]] ||
        fail "$folder: $(head -n 1 "$work/$folder.out"), HTTPS: $(head -n 1 "$work/https.out")"
    for file in "${maps[@]}"; do
        cmp "$work/https/$file" "$work/$folder/$file" || fail "$file differs: HTTPS and $folder"
    done
done
echo "fetched over HTTP: the same maps; read again from reports.json: the same maps"

# Certificates that do not verify: one line naming the address and the reason, exit 1, no folder.
refusals=(
    "a certificate nothing trusts|untrusted|--ca-file ca.pem"
    "an authority not trusted here|trusted|"
)
for entry in "${refusals[@]}"; do
    IFS='|' read -r what server options <<<"$entry"
    read -r -a options <<<"$options"
    address="https://127.0.0.1:${port[$server]}/normal"
    run_weather refused "${area[@]}" --fetch --source "$address" "${options[@]}" --out-dir refused
    [[ $status -eq 1 ]] || fail "$what: exit $status, not 1"
    [[ ! -e $work/refused ]] || fail "$what: the folder was written"
    [[ ! -s $work/refused.out ]] || fail "$what: said on stdout: $(cat "$work/refused.out")"
    [[ $(wc -l <"$work/refused.err") -eq 1 ]] ||
        fail "$what: not one line: $(cat "$work/refused.err")"
    line="nimbrel-cli: cannot fetch $address?$query: certificate not trusted: "
    err=$(cat "$work/refused.err")
    [[ $err == "$line"?* ]] || fail "$what: $err"
    echo "refused, $what: ${err#"$line"}"
done
echo "PASS"
