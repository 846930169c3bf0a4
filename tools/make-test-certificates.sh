#!/usr/bin/env bash
# Makes the certificates of the fetch tests' HTTPS server, valid for a hundred years:
#   ca.pem                                a certificate authority the tests trust (--ca-file)
#   server.pem, server-key.pem            127.0.0.1 and localhost, signed by that authority
#   untrusted.pem, untrusted-key.pem      127.0.0.1 and localhost, signed by nobody
# into the folder given (tests/fetch/fixtures when none is). The files are committed; run this
# again only to replace them.
set -euo pipefail
out=${1:-$(dirname "$0")/../tests/fetch/fixtures}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
days=36500
names="subjectAltName=IP:127.0.0.1,DNS:localhost"

openssl req -x509 -newkey rsa:2048 -nodes -days "$days" -sha256 \
    -subj "/CN=Nimbrel Test Authority" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -keyout "$work/ca-key.pem" -out "$work/ca.pem" 2>/dev/null

openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" \
    -keyout "$work/server-key.pem" -out "$work/server.csr" 2>/dev/null
printf '%s\n' "basicConstraints=critical,CA:FALSE" "keyUsage=critical,digitalSignature,keyEncipherment" \
    "extendedKeyUsage=serverAuth" "$names" > "$work/server.ext"
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca-key.pem" \
    -CAcreateserial -days "$days" -sha256 -extfile "$work/server.ext" \
    -out "$work/server.pem" 2>/dev/null

openssl req -x509 -newkey rsa:2048 -nodes -days "$days" -sha256 -subj "/CN=127.0.0.1" \
    -addext "$names" -addext "extendedKeyUsage=serverAuth" \
    -keyout "$work/untrusted-key.pem" -out "$work/untrusted.pem" 2>/dev/null

# The authority's key is not kept: nothing is to be signed with it again.
for name in ca.pem server.pem server-key.pem untrusted.pem untrusted-key.pem; do
    cp "$work/$name" "$out/$name"
done
openssl verify -CAfile "$out/ca.pem" "$out/server.pem" >/dev/null
echo "certificates written to $out"
